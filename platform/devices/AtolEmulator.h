#pragma once
// The automation object of the ATOL register's driver, emulated: created by its ProgID, driven
// by the dispatch identifiers below. A method answers 0 on success and an error code otherwise;
// property 1 reads 0 while the device is ready.
//
// The emulated register enters a mode (1 cheque, 2 X report, 3 Z report) with the mode's password
// (the cheque password "1", the report password "47", unless set otherwise), registers lines into
// an open cheque, applies a discount to it, closes it with a payment type or cancels it, and
// takes the X report or the Z report (which closes the shift and starts its totals again). Each
// closed cheque and each report is printed on its tape.

#include "platform/devices/DispatchEmulator.h"

namespace devices {

namespace atol {

inline constexpr const char* kProgId = "AddIn.FprnM45";

enum Member
{
    kReadiness = 1,          // get integer: 0 ready
    kShowSettings = 20,      // method: the driver's own settings
    kMode = 35,              // put integer: the mode the next kEnterMode enters
    kPassword = 43,          // put text: its password
    kDiscountSum = 44,       // put double
    kLineName = 45,          // put text
    kUnitPrice = 46,         // put double
    kQuantity = 47,          // put double
    kDepartment = 48,        // put integer
    kPaymentType = 50,       // put integer
    kChequeOpen = 59,        // get integer: non-zero while a cheque is open
    kEnabled = 62,           // get and put BOOL
    kReportType = 63,        // put integer: 2 X report, 1 Z report
    kEnterMode = 71,         // method
    kBeginOperation = 76,    // method: leaves any mode
    kRegisterLine = 80,      // method
    kCloseCheque = 81,       // method
    kCancelCheque = 89,      // method
    kTakeReport = 92,        // method
    kApplyDiscount = 105,    // method
    kDiscountKind = 107,     // put integer
    kLongestName = 209,      // get integer
};

// Error codes of the emulated register.
enum Error
{
    kNotEnabled = -1,
    kWrongMode = -2,
    kWrongPassword = -3,
    kNoChequeOpen = -4,
    kNameTooLong = -5,
    kBadValue = -6,
    kPrinterFailure = -7,
};

} // namespace atol

class AtolEmulator : public DispatchEmulator
{
public:
    explicit AtolEmulator(Tape tape = Tape());

    void SetPasswords(const wxString& cheque, const wxString& report);
    int GetShiftNumber() const { return m_shift; }

protected:
    ole::Variant DoGet(int member) override;
    void DoPut(int member, const ole::Variant& value) override;
    ole::Variant DoCall(int member, const std::vector<ole::Variant>& arguments) override;

private:
    struct Line
    {
        wxString name;
        double price;
        double quantity;
        int department;
    };

    int EnterMode();
    int RegisterLine();
    int ApplyDiscount();
    int CloseCheque();
    int TakeReport();
    int ShowSettings();

    wxString m_chequePassword;
    wxString m_reportPassword;
    bool m_enabled = false;
    int m_mode = 0;
    int m_nextMode = 0;
    wxString m_password;
    double m_discountSum = 0;
    wxString m_lineName;
    double m_unitPrice = 0;
    double m_quantity = 0;
    int m_department = 0;
    int m_paymentType = 0;
    int m_reportType = 0;
    int m_longestName = 40;

    bool m_chequeOpen = false;
    std::vector<Line> m_lines;
    double m_chequeDiscount = 0;

    int m_shift = 1;
    int m_chequeNumber = 0;
    int m_shiftCheques = 0;
    double m_shiftTotal = 0;
};

} // namespace devices
