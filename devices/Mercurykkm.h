#pragma once
// The Mercury register through its control, an automation object created by its class identifier
// and driven by dispatch identifiers (platform/devices/MercuryEmulator.h lists them). The port,
// speed and password come from the profile's section "KKM" ("PortNum", "BaudRate", "Password"),
// which the settings dialog writes. The device lays a cheque out by line numbers: the program
// numbers the header and, for one family of devices (command set B), every line it prints.

#include <memory>
#include <vector>

#include <wx/string.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include "platform/ole/Variant.h"

namespace db {
class Recordset;
}

namespace devices {
class Dispatch;
}

class CMercurykkm
{
public:
    CMercurykkm();
    virtual ~CMercurykkm();

    // Creates the control, applies the settings and opens the connection; true only when it
    // opened. A failure is shown; once the control exists it stays, so the settings command
    // still reaches it.
    bool Connect(wxWindow* parent);
    // Closes the connection when it is open; the control stays.
    void Disconnect();
    bool HasControl() const { return m_control != nullptr; }
    // Whether the program opened the connection and has not closed it since.
    bool IsOpened() const { return m_opened; }

    // The settings dialog; on OK closes the connection, applies the new settings and opens it
    // again. Automation errors reach the caller.
    void ShowSettings();
    // Port, speed and password of the profile to the control; false, writing nothing, when the
    // port or the speed is missing there.
    bool ApplySettings();

    // The device's results; automation errors reach the caller.
    int PrintXReport();
    int PrintZReport();

    // The cheque of the card's lines; false when the connection is not open or the device
    // failed, which is shown.
    bool PrintReceipt(db::Recordset* lines);
    // The device's four programmed header lines, numbered from counter on.
    void PrintHeaderLines(int& counter);
    // The control's description of its last error.
    wxString GetLastErrorText();

private:
    void Open();
    void Close();
    bool ReadIsOpen();
    int ReadTypeCode();
    void PutPort(int port);
    void PutBaudRate(int rate);
    void PutPassword(const wxString& password);
    void Method(int member, const std::vector<ole::Variant>& arguments);

    bool PrintLinesA(db::Recordset* lines);
    bool PrintLinesB(db::Recordset* lines, int line);

    std::shared_ptr<devices::Dispatch> m_control;
    wxWeakRef<wxWindow> m_parent;
    bool m_opened = false;
};

// A line's income and quantity are held in single precision before the device's values are
// formed from them: the value as the decimal its single-precision number stands for.
double SinglePrecisionDecimal(double value);
// The device's money: the amount times 10000 cut toward zero (saturated at the type's ends).
ole::Currency MercuryCurrency(double amount);
// The device's quantity: hundredths cut toward zero.
int MercuryQuantity(double quantity);
