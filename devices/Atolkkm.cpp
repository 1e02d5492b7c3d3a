#include "devices/Atolkkm.h"

#include <algorithm>

#include "app/Conversions.h"
#include "app/MessageText.h"
#include "devices/KkmCommon.h"
#include "devices/ReceiptLines.h"
#include "platform/devices/AtolEmulator.h"
#include "platform/ui/MessageBox.h"

using namespace devices::atol;

wxString GetAtolChequePassword()
{
    return GetKkmSetting("AtolChequePassword", "1");
}

wxString GetAtolReportPassword()
{
    return GetKkmSetting("AtolReportPassword", "47");
}

CAtolkkm::CAtolkkm() = default;

CAtolkkm::~CAtolkkm() = default;

int CAtolkkm::Call(int member)
{
    return VariantToInt(m_driver->Call(member, {}));
}

int CAtolkkm::ReadReadiness() { return VariantToInt(m_driver->Get(kReadiness)); }
bool CAtolkkm::IsEnabled() { return OleVariantToBool(m_driver->Get(kEnabled)); }
void CAtolkkm::Enable(bool enabled) { m_driver->Put(kEnabled, ole::Variant(enabled)); }
int CAtolkkm::ReadChequeOpen() { return VariantToInt(m_driver->Get(kChequeOpen)); }
int CAtolkkm::ReadLongestName() { return VariantToInt(m_driver->Get(kLongestName)); }
void CAtolkkm::PutMode(int mode) { m_driver->Put(kMode, ole::Variant(int32_t(mode))); }
void CAtolkkm::PutPassword(const wxString& password) { m_driver->Put(kPassword, ole::Variant(password)); }
void CAtolkkm::PutDiscountSum(double sum) { m_driver->Put(kDiscountSum, ole::Variant(sum)); }
void CAtolkkm::PutLineName(const wxString& name) { m_driver->Put(kLineName, ole::Variant(name)); }
void CAtolkkm::PutUnitPrice(double price) { m_driver->Put(kUnitPrice, ole::Variant(price)); }
void CAtolkkm::PutQuantity(double quantity) { m_driver->Put(kQuantity, ole::Variant(quantity)); }
void CAtolkkm::PutDepartment(int department) { m_driver->Put(kDepartment, ole::Variant(int32_t(department))); }
void CAtolkkm::PutPaymentType(int type) { m_driver->Put(kPaymentType, ole::Variant(int32_t(type))); }
void CAtolkkm::PutReportType(int type) { m_driver->Put(kReportType, ole::Variant(int32_t(type))); }
void CAtolkkm::PutDiscountKind(int kind) { m_driver->Put(kDiscountKind, ole::Variant(int32_t(kind))); }
int CAtolkkm::ShowDriverSettings() { return Call(kShowSettings); }
int CAtolkkm::EnterMode() { return Call(kEnterMode); }
int CAtolkkm::BeginOperation() { return Call(kBeginOperation); }
int CAtolkkm::RegisterLine() { return Call(kRegisterLine); }
int CAtolkkm::CloseCheque() { return Call(kCloseCheque); }
int CAtolkkm::CancelCheque() { return Call(kCancelCheque); }
int CAtolkkm::TakeReport() { return Call(kTakeReport); }
int CAtolkkm::ApplyDiscount() { return Call(kApplyDiscount); }

bool CAtolkkm::Connect()
{
    if (!GetKkmConstant("%use_kkm%").IsSameAs("True", false))
        return false;
    bool ready = false;
    try
    {
        m_driver = devices::CreateObject(kProgId);
        ready = IsEnabled();
        if (!ready)
        {
            Enable(true);
            ready = ReadReadiness() == 0;
        }
    }
    catch (const devices::AutomationError&)
    {
        ready = false;
    }
    if (ready)
        return true;
    ui::MessageBox(wxString::FromUTF8("Ошибка подключения ККМ!"), wxString(), ui::MB_OK | ui::MB_ICONERROR);
    m_driver.reset();
    return false;
}

void CAtolkkm::Disconnect()
{
    m_driver.reset();
}

bool CAtolkkm::PrintReceipt(db::Recordset* lines, int payMethodId)
{
    if (!m_driver)
        return false;
    // The first step that failed, and whether a cheque may be open on the device by then.
    int failedMember = 0;
    int failedResult = 0;
    bool modeEntered = false;
    const auto succeeded = [&](int member, int result) {
        if (result != 0 && failedMember == 0)
        {
            failedMember = member;
            failedResult = result;
        }
        return result == 0;
    };
    try
    {
        bool ok = succeeded(kBeginOperation, BeginOperation());
        if (ok && ReadChequeOpen() != 0)
            ok = succeeded(kCancelCheque, CancelCheque());
        if (ok)
        {
            PutPassword(GetAtolChequePassword());
            PutMode(1);
            ok = succeeded(kEnterMode, EnterMode());
            modeEntered = ok;
        }
        double discount = 0;
        if (ok)
            ok = ForEachReceiptLine(lines, true, [&](const ReceiptLine& line) {
                wxString name = line.name;
                const int longest = ReadLongestName();
                if (int(name.length()) >= longest)
                    name = name.Left(size_t(std::max(longest, 0)));
                if (line.quantity == 0)
                    return true;
                if (line.income < 0)
                {
                    discount = RoundToKopecks(discount - line.income);
                    return true;
                }
                PutLineName(name);
                PutUnitPrice(line.income / line.quantity);
                PutQuantity(line.quantity);
                PutDepartment(line.department >= 0 && line.department <= 99 ? line.department : 0);
                return succeeded(kRegisterLine, RegisterLine());
            }) && failedMember == 0;
        if (ok && discount != 0)
        {
            PutDiscountSum(discount);
            PutDiscountKind(0);
            ok = succeeded(kApplyDiscount, ApplyDiscount());
        }
        if (ok)
        {
            PutPaymentType(payMethodId == 2 ? 1 : 0);
            ok = succeeded(kCloseCheque, CloseCheque());
        }
        if (ok)
            return true;
    }
    catch (const devices::AutomationError& error)
    {
        ShowAutomationError(error, modeEntered ? CancelAfterFailure() : wxString());
        return false;
    }
    wxString text;
    if (failedMember != 0)
        text = FormatMessageText("kkm/cheque-failed", failedMember, failedResult);
    if (modeEntered)
        text += CancelAfterFailure();
    // After a database failure (reported already) only a failed cancel is left to tell.
    text.Trim(false);
    if (!text.empty())
        ui::MessageBox(text, wxString(), ui::MB_OK | ui::MB_ICONERROR);
    return false;
}

wxString CAtolkkm::CancelAfterFailure()
{
    wxString reason;
    try
    {
        const int result = CancelCheque();
        if (result == 0)
            return wxString();
        reason = IntToText(result);
    }
    catch (const devices::AutomationError& error)
    {
        reason = error.GetDescription();
    }
    return "\n" + FormatMessageText("kkm/cheque-cancel-failed", int(kCancelCheque), reason);
}

int CAtolkkm::RunReport(int mode, int reportType)
{
    if (!m_driver)
        return 0;
    int result = BeginOperation();
    if (result != 0)
        return result;
    PutPassword(GetAtolReportPassword());
    PutMode(mode);
    result = EnterMode();
    if (result != 0)
        return result;
    PutReportType(reportType);
    return TakeReport();
}

int CAtolkkm::PrintXReport()
{
    return RunReport(2, 2);
}

int CAtolkkm::PrintZReport()
{
    return RunReport(3, 1);
}

int CAtolkkm::ShowProperties()
{
    return m_driver ? ShowDriverSettings() : 0;
}
