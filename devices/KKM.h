#pragma once
// The one door through which the program talks to a fiscal cash register ("ККМ"): connect at
// start-up, disconnect at exit, the device's settings, the X report, the Z report (closing the
// shift) and the cheque of a service card, each handed to the back-end of the configured model.
//
//   model text ("%kkm_drv_model%")   code   back-end
//   "ATOL"                           0      CAtolkkm: the driver's automation object
//   "AMC100K"                        1      CAMCkkm: the driver library, loaded at run time
//   "MERCURY"                        2      CMercurykkm: the register's control
//
// Nothing is connected unless "%use_kkm%" is "True" (in any case); a change of either constant
// takes effect at the next start. Every operation but connect does nothing while no register is
// connected, and a cheque then answers false; the one exception is the Mercury settings, which
// reach the register's control even when its connection could not be opened, so that the user
// can correct them.

#include "devices/AMCkkm.h"
#include "devices/Atolkkm.h"
#include "devices/Mercurykkm.h"

class wxWindow;

namespace db {
class Recordset;
}

class CKKM
{
public:
    enum Model
    {
        ModelNone = -1,
        ModelAtol = 0,
        ModelAmc100K = 1,
        ModelMercury = 2,
    };

    CKKM();
    virtual ~CKKM();
    CKKM(const CKKM&) = delete;
    CKKM& operator=(const CKKM&) = delete;

    // The parent is the program's main window.
    void Connect(wxWindow* parent);
    void Disconnect();
    void ShowSettings();
    // A failure is shown; nothing else is said.
    void PrintXReport();
    void PrintZReport();
    // The card's lines from the first to the last ("ProductName", "Income", "Quantity",
    // "Department"), the recordset left on its row; payMethodId is the card's [PayMethods] ID.
    // True only when the register printed the cheque. A card whose lines come to less than nothing
    // reaches no register: the user is told, and the answer is false.
    bool PrintReceipt(db::Recordset* lines, int payMethodId);

    // The model chosen at connect (kept after disconnect), and whether a register is connected.
    int GetModel() const { return m_model; }
    bool IsConnected() const { return m_connected; }
    // Whether the commands would do something now: ATOL and Mercury have settings and reports.
    bool CanShowSettings() const;
    bool CanPrintReports() const;

private:
    void PrintReport(bool closeShift);

    int m_model = ModelNone;
    bool m_connected = false;
    CAtolkkm m_atol;
    CAMCkkm m_amc;
    CMercurykkm m_mercury;
};
