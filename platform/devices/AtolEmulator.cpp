#include "platform/devices/AtolEmulator.h"

#include "platform/ui/MessageBox.h"

namespace devices {

using namespace atol;

namespace {

const wxString kDevice = wxString::FromUTF8("ККМ АТОЛ (эмулятор)");

wxString Text(const char* utf8)
{
    return wxString::FromUTF8(utf8);
}

} // namespace

AtolEmulator::AtolEmulator(Tape tape)
    : DispatchEmulator(std::move(tape)), m_chequePassword("1"), m_reportPassword("47")
{
}

void AtolEmulator::SetPasswords(const wxString& cheque, const wxString& report)
{
    m_chequePassword = cheque;
    m_reportPassword = report;
}

ole::Variant AtolEmulator::DoGet(int member)
{
    switch (member)
    {
    case kReadiness:
        return ole::Variant(int32_t(0));
    case kChequeOpen:
        return ole::Variant(int32_t(m_chequeOpen ? 1 : 0));
    case kEnabled:
        return ole::Variant(m_enabled);
    case kLongestName:
        return ole::Variant(int32_t(m_longestName));
    default:
        Raise(member, Text("нет такого свойства"));
    }
}

void AtolEmulator::DoPut(int member, const ole::Variant& value)
{
    switch (member)
    {
    case kMode:
        m_nextMode = ToInt(member, value);
        break;
    case kPassword:
        m_password = ToText(member, value);
        break;
    case kDiscountSum:
        m_discountSum = ToDouble(member, value);
        break;
    case kLineName:
        m_lineName = ToText(member, value);
        break;
    case kUnitPrice:
        m_unitPrice = ToDouble(member, value);
        break;
    case kQuantity:
        m_quantity = ToDouble(member, value);
        break;
    case kDepartment:
        m_department = ToInt(member, value);
        break;
    case kPaymentType:
        m_paymentType = ToInt(member, value);
        break;
    case kEnabled:
        m_enabled = ToBool(member, value);
        break;
    case kReportType:
        m_reportType = ToInt(member, value);
        break;
    case kDiscountKind:
        ToInt(member, value);
        break;
    default:
        Raise(member, Text("нет такого свойства"));
    }
}

ole::Variant AtolEmulator::DoCall(int member, const std::vector<ole::Variant>&)
{
    int result = 0;
    switch (member)
    {
    case kShowSettings:
        result = ShowSettings();
        break;
    case kEnterMode:
        result = EnterMode();
        break;
    case kBeginOperation:
        m_mode = 0;
        break;
    case kRegisterLine:
        result = RegisterLine();
        break;
    case kCloseCheque:
        result = CloseCheque();
        break;
    case kCancelCheque:
        m_chequeOpen = false;
        m_lines.clear();
        m_chequeDiscount = 0;
        break;
    case kTakeReport:
        result = TakeReport();
        break;
    case kApplyDiscount:
        result = ApplyDiscount();
        break;
    default:
        Raise(member, Text("нет такого метода"));
    }
    return ole::Variant(int32_t(result));
}

int AtolEmulator::EnterMode()
{
    if (!m_enabled)
        return kNotEnabled;
    if (m_nextMode < 1 || m_nextMode > 3)
        return kWrongMode;
    if (m_password != (m_nextMode == 1 ? m_chequePassword : m_reportPassword))
        return kWrongPassword;
    m_mode = m_nextMode;
    return 0;
}

int AtolEmulator::RegisterLine()
{
    if (m_mode != 1)
        return kWrongMode;
    if (int(m_lineName.length()) > m_longestName)
        return kNameTooLong;
    if (m_quantity <= 0 || m_department < 0 || m_department > 99)
        return kBadValue;
    m_lines.push_back({m_lineName, m_unitPrice, m_quantity, m_department});
    m_chequeOpen = true;
    return 0;
}

int AtolEmulator::ApplyDiscount()
{
    if (m_mode != 1)
        return kWrongMode;
    if (!m_chequeOpen)
        return kNoChequeOpen;
    if (m_discountSum < 0)
        return kBadValue;
    m_chequeDiscount += m_discountSum;
    return 0;
}

int AtolEmulator::CloseCheque()
{
    if (m_mode != 1)
        return kWrongMode;
    if (!m_chequeOpen)
        return kNoChequeOpen;
    std::vector<wxString> printed{Text("КАССОВЫЙ ЧЕК № ") + wxString::Format("%d", m_chequeNumber + 1)};
    double total = 0;
    for (const Line& line : m_lines)
    {
        const double sum = line.price * line.quantity;
        total += sum;
        printed.push_back(line.name);
        printed.push_back(TapeLine(wxString::Format(Text("  %s x %s  отд. %d"),
                                                    TapeQuantity(line.quantity), TapeAmount(line.price),
                                                    line.department),
                                   "=" + TapeAmount(sum)));
    }
    if (m_chequeDiscount != 0)
    {
        printed.push_back(TapeLine(Text("СКИДКА"), "=" + TapeAmount(m_chequeDiscount)));
        total -= m_chequeDiscount;
    }
    printed.push_back(TapeLine(Text("ИТОГ"), "=" + TapeAmount(total)));
    printed.push_back(TapeLine(m_paymentType == 0 ? Text("НАЛИЧНЫМИ") : Text("БЕЗНАЛИЧНЫМИ"),
                               "=" + TapeAmount(total)));
    if (!PrintOnTape(kDevice, printed))
        return kPrinterFailure;
    ++m_chequeNumber;
    ++m_shiftCheques;
    m_shiftTotal += total;
    m_chequeOpen = false;
    m_lines.clear();
    m_chequeDiscount = 0;
    return 0;
}

int AtolEmulator::TakeReport()
{
    const bool x = m_mode == 2 && m_reportType == 2;
    const bool z = m_mode == 3 && m_reportType == 1;
    if (!x && !z)
        return kWrongMode;
    const std::vector<wxString> printed{
        x ? Text("X-ОТЧЕТ (без гашения)") : Text("Z-ОТЧЕТ (закрытие смены)"),
        TapeLine(Text("СМЕНА"), wxString::Format("%d", m_shift)),
        TapeLine(Text("ЧЕКОВ"), wxString::Format("%d", m_shiftCheques)),
        TapeLine(Text("ВЫРУЧКА"), "=" + TapeAmount(m_shiftTotal)),
    };
    if (!PrintOnTape(kDevice, printed))
        return kPrinterFailure;
    if (z)
    {
        ++m_shift;
        m_shiftCheques = 0;
        m_shiftTotal = 0;
    }
    return 0;
}

int AtolEmulator::ShowSettings()
{
    const wxString tape = GetTape().IsOn() ? GetTape().GetPath() : Text("(не ведётся)");
    ui::MessageBox(Text("Эмулятор ККМ АТОЛ.\n\nЧеки и отчёты печатаются на ленту:\n") + tape +
                       wxString::Format(Text("\n\nСмена № %d, чеков в смене: %d."), m_shift, m_shiftCheques),
                   Text("Настройки драйвера ККМ"), ui::MB_OK | ui::MB_ICONINFORMATION);
    return 0;
}

} // namespace devices
