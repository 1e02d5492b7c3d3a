#pragma once
// The ATOL register through its driver's automation object, created by its ProgID and driven by
// dispatch identifiers (platform/devices/AtolEmulator.h lists them). A method answers 0 on
// success. The cheque and report passwords are settings of the profile's section "KKM"
// ("AtolChequePassword", default "1"; "AtolReportPassword", default "47"); they are never shown.

#include <memory>

#include <wx/string.h>

namespace db {
class Recordset;
}

namespace devices {
class Dispatch;
}

class CAtolkkm
{
public:
    CAtolkkm();
    ~CAtolkkm();

    // Creates the object and enables the device; a failure shows "Ошибка подключения ККМ!" and
    // releases the object.
    bool Connect();
    // Releases the object; nothing is said to the device.
    void Disconnect();
    bool IsCreated() const { return m_driver != nullptr; }

    // The cheque of the card's lines. Nothing escapes: a refused step or an automation error is
    // shown with the member it came from, a cheque left open by it is cancelled, and the answer is
    // false.
    bool PrintReceipt(db::Recordset* lines, int payMethodId);
    // 0 on success, else the first non-zero result; automation errors reach the caller.
    int PrintXReport();
    int PrintZReport();
    // The driver's own settings; its result is not looked at.
    int ShowProperties();

private:
    // One typed wrapper per dispatch member the program uses.
    int ReadReadiness();
    bool IsEnabled();
    void Enable(bool enabled);
    int ReadChequeOpen();
    int ReadLongestName();
    void PutMode(int mode);
    void PutPassword(const wxString& password);
    void PutDiscountSum(double sum);
    void PutLineName(const wxString& name);
    void PutUnitPrice(double price);
    void PutQuantity(double quantity);
    void PutDepartment(int department);
    void PutPaymentType(int type);
    void PutReportType(int type);
    void PutDiscountKind(int kind);
    int ShowDriverSettings();
    int EnterMode();
    int BeginOperation();
    int RegisterLine();
    int CloseCheque();
    int CancelCheque();
    int TakeReport();
    int ApplyDiscount();

    int Call(int member);
    int RunReport(int mode, int reportType);
    // Cancels the cheque a failure left open; the line to add to the message when even that
    // failed.
    wxString CancelAfterFailure();

    std::shared_ptr<devices::Dispatch> m_driver;
};

// The passwords of the cheque mode and of the report modes.
wxString GetAtolChequePassword();
wxString GetAtolReportPassword();
