#include "devices/KKM.h"

#include "app/Conversions.h"
#include "app/MessageText.h"
#include "devices/KkmCommon.h"
#include "devices/ReceiptLines.h"
#include "platform/devices/Automation.h"
#include "platform/ui/MessageBox.h"

CKKM::CKKM() = default;

CKKM::~CKKM() = default;

void CKKM::Connect(wxWindow* parent)
{
    if (!GetKkmConstant("%use_kkm%").IsSameAs("True", false))
        return;
    if (GetKkmConstant("%kkm_drv_model%").IsSameAs("AMC100K", false))
    {
        m_connected = m_amc.Connect();
        m_model = ModelAmc100K;
    }
    else if (GetKkmConstant("%kkm_drv_model%").IsSameAs("ATOL", false))
    {
        m_connected = m_atol.Connect();
        m_model = ModelAtol;
    }
    else if (GetKkmConstant("%kkm_drv_model%").IsSameAs("MERCURY", false))
    {
        m_connected = m_mercury.Connect(parent);
        m_model = ModelMercury;
    }
}

void CKKM::Disconnect()
{
    if (m_connected)
    {
        switch (m_model)
        {
        case ModelAtol:
            m_atol.Disconnect();
            break;
        case ModelAmc100K:
            m_amc.Disconnect();
            break;
        case ModelMercury:
            try
            {
                m_mercury.Disconnect();
            }
            catch (const devices::AutomationError& error)
            {
                ShowAutomationError(error);
            }
            break;
        }
    }
    m_connected = false;
}

bool CKKM::CanShowSettings() const
{
    return (m_model == ModelAtol && m_connected) || (m_model == ModelMercury && m_mercury.HasControl());
}

bool CKKM::CanPrintReports() const
{
    return m_connected && (m_model == ModelAtol || m_model == ModelMercury);
}

void CKKM::ShowSettings()
{
    if (!CanShowSettings())
        return;
    try
    {
        if (m_model == ModelAtol)
            m_atol.ShowProperties();
        else
            m_mercury.ShowSettings();
    }
    catch (const devices::AutomationError& error)
    {
        ShowAutomationError(error);
    }
    // The Mercury settings reopen the connection: it counts from now on, or no longer.
    if (m_model == ModelMercury)
        m_connected = m_mercury.IsOpened();
}

void CKKM::PrintXReport()
{
    PrintReport(false);
}

void CKKM::PrintZReport()
{
    PrintReport(true);
}

void CKKM::PrintReport(bool closeShift)
{
    if (!CanPrintReports())
        return;
    int result = 0;
    try
    {
        if (m_model == ModelAtol)
            result = closeShift ? m_atol.PrintZReport() : m_atol.PrintXReport();
        else
            result = closeShift ? m_mercury.PrintZReport() : m_mercury.PrintXReport();
    }
    catch (const devices::AutomationError& error)
    {
        ShowAutomationError(error);
        return;
    }
    // A report the register refused is said so, rather than taken for printed.
    if (result != 0)
        ui::MessageBox(FormatMessageText("kkm/report-failed", result), wxString(), ui::MB_OK | ui::MB_ICONERROR);
}

bool CKKM::PrintReceipt(db::Recordset* lines, int payMethodId)
{
    if (!m_connected)
        return false;
    // A register takes sales: a card that comes to less than nothing (its discount, bonuses and
    // payments above what it sells) is no cheque, whatever the register would make of it.
    double total = 0;
    if (!ForEachReceiptLine(lines, false, [&total](const ReceiptLine& line) {
            total += line.income;
            return true;
        }))
        return false;
    total = RoundToKopecks(total);
    if (total < 0)
    {
        ui::MessageBox(FormatMessageText("kkm/negative-cheque", wxString::Format("%0.2f", total)), wxString(),
                       ui::MB_OK | ui::MB_ICONEXCLAMATION);
        return false;
    }
    switch (m_model)
    {
    case ModelAtol:
        return m_atol.PrintReceipt(lines, payMethodId);
    case ModelAmc100K:
        return m_amc.PrintReceipt(lines);
    case ModelMercury:
        return m_mercury.PrintReceipt(lines);
    }
    return false;
}
