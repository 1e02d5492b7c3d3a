#include "platform/devices/MercuryEmulator.h"

#include <wx/datetime.h>

namespace devices {

using namespace mercury;

namespace {

const wxString kDevice = wxString::FromUTF8("ККМ Меркурий (эмулятор)");

wxString Text(const char* utf8)
{
    return wxString::FromUTF8(utf8);
}

// The lines programmed into the device's header.
const char* const kHeaderLines[4] = {"*** ЭМУЛЯТОР ККМ ***", "МЕРКУРИЙ", "", ""};

} // namespace

MercuryEmulator::MercuryEmulator(Tape tape) : DispatchEmulator(std::move(tape)), m_baudRate(9600) {}

ole::Variant MercuryEmulator::DoGet(int member)
{
    switch (member)
    {
    case kTypeCode:
        return ole::Variant(int32_t(1));
    case kIsOpen:
        return ole::Variant(m_open);
    case kLastError:
        return ole::Variant(m_lastError);
    default:
        Raise(member, Text("нет такого свойства"));
    }
}

void MercuryEmulator::DoPut(int member, const ole::Variant& value)
{
    switch (member)
    {
    case kPort:
        m_port = ToInt(member, value);
        break;
    case kBaudRate:
    {
        const int rate = ToInt(member, value);
        if (rate != 9600 && rate != 19200 && rate != 57600 && rate != 115200)
            Raise(member, wxString::Format(Text("недопустимая скорость %d"), rate));
        m_baudRate = rate;
        break;
    }
    case kPassword:
        m_password = ToText(member, value);
        break;
    default:
        Raise(member, Text("нет такого свойства"));
    }
}

void MercuryEmulator::RequireOpen(int member)
{
    if (!m_open)
        Raise(member, Text("нет связи с ККМ: соединение не открыто"));
}

void MercuryEmulator::BeginCheque(int member, char commandSet)
{
    RequireOpen(member);
    m_commandSet = commandSet;
    m_lastLine = -1;
    m_cheque.clear();
    m_chequeTotal = 0;
}

void MercuryEmulator::RequireCheque(int member, char commandSet)
{
    RequireOpen(member);
    if (m_commandSet == 0 || (commandSet != 0 && m_commandSet != commandSet))
        Raise(member, Text("чек не начат этой командой"));
}

void MercuryEmulator::PrintAt(int member, int line, const wxString& text)
{
    if (line <= m_lastLine)
        Raise(member, wxString::Format(Text("строка %d уже напечатана"), line));
    m_lastLine = line;
    m_cheque.push_back(text);
}

wxString MercuryEmulator::SaleLine(const ole::Currency& price, int department, int quantity100)
{
    const double quantity = quantity100 / 100.0;
    return TapeLine(wxString::Format(Text("  %s x %s  отд. %d"), TapeQuantity(quantity),
                                     TapeAmount(price.ToDouble()), department),
                    "=" + TapeAmount(price.ToDouble() * quantity));
}

void MercuryEmulator::EndCheque(int member)
{
    if (!PrintOnTape(kDevice, m_cheque))
        Raise(member, GetTapeError());
    ++m_shiftCheques;
    m_shiftTotal += m_chequeTotal;
    m_commandSet = 0;
    m_cheque.clear();
}

int MercuryEmulator::TakeReport(int member, bool closeShift)
{
    RequireOpen(member);
    const std::vector<wxString> printed{
        closeShift ? Text("Z-ОТЧЕТ (закрытие смены)") : Text("X-ОТЧЕТ (без гашения)"),
        TapeLine(Text("СМЕНА"), wxString::Format("%d", m_shift)),
        TapeLine(Text("ЧЕКОВ"), wxString::Format("%d", m_shiftCheques)),
        TapeLine(Text("ВЫРУЧКА"), "=" + TapeAmount(m_shiftTotal)),
    };
    if (!PrintOnTape(kDevice, printed))
        Raise(member, GetTapeError());
    if (closeShift)
    {
        ++m_shift;
        m_shiftCheques = 0;
        m_shiftTotal = 0;
    }
    return 0;
}

ole::Variant MercuryEmulator::DoCall(int member, const std::vector<ole::Variant>& arguments)
{
    const auto integer = [&](size_t index) { return IntArgument(member, arguments, index); };
    const auto money = [&](size_t index) { return CurrencyArgument(member, arguments, index); };
    const auto text = [&](size_t index) { return TextArgument(member, arguments, index); };
    switch (member)
    {
    case kOpen:
        if (m_port < 1)
            Raise(member, Text("не задан номер порта"));
        m_open = true;
        break;
    case kClose:
        BoolArgument(member, arguments, 0);
        m_open = false;
        m_commandSet = 0;
        break;
    case kBeginChequeA:
    case kBeginChequeB:
        integer(0);
        BeginCheque(member, member == kBeginChequeA ? 'A' : 'B');
        break;
    case kHeaderLine:
    {
        RequireCheque(member, 0);
        const int number = integer(0);
        if (number < 1 || number > 4)
            Raise(member, wxString::Format(Text("нет строки заголовка %d"), number));
        PrintAt(member, integer(3), Text(kHeaderLines[number - 1]));
        break;
    }
    case kHeaderField1:
        RequireCheque(member, 0);
        PrintAt(member, integer(2), kDevice);
        break;
    case kHeaderField2:
        RequireCheque(member, 0);
        PrintAt(member, integer(2), Text("ЗН ККМ 00000001"));
        break;
    case kHeaderField3:
        RequireCheque(member, 0);
        PrintAt(member, integer(3), wxDateTime::Now().Format("%d.%m.%Y %H:%M"));
        break;
    case kHeaderField4:
        RequireCheque(member, 0);
        PrintAt(member, integer(2), Text("ИНН 000000000000"));
        break;
    case kHeaderField5:
        RequireCheque(member, 0);
        PrintAt(member, integer(2), wxString::Format(Text("СМЕНА %d"), m_shift));
        break;
    case kHeaderField6:
        RequireCheque(member, 0);
        PrintAt(member, integer(3), text(0));
        break;
    case kHeaderField7:
        RequireCheque(member, 0);
        PrintAt(member, integer(2), wxString::Format(Text("ЧЕК № %d"), m_shiftCheques + 1));
        break;
    case kSaleA:
        RequireCheque(member, 'A');
        m_cheque.push_back(text(0));
        m_cheque.push_back(SaleLine(money(1), integer(3), integer(6)));
        break;
    case kPaymentA:
        RequireCheque(member, 'A');
        m_chequeTotal = money(2).ToDouble();
        m_cheque.push_back(TapeLine(Text("ИТОГ"), "=" + TapeAmount(m_chequeTotal)));
        EndCheque(member);
        break;
    case kNameB:
        RequireCheque(member, 'B');
        PrintAt(member, integer(3), text(0));
        break;
    case kSaleB:
        RequireCheque(member, 'B');
        PrintAt(member, integer(12), SaleLine(money(1), integer(3), integer(6)));
        break;
    case kNegativeSumB:
        RequireCheque(member, 'B');
        PrintAt(member, integer(4), TapeLine(Text("СКИДКА"), "=" + TapeAmount(money(0).ToDouble())));
        break;
    case kAfterSalesB:
        RequireCheque(member, 'B');
        PrintAt(member, integer(2), wxString('-', kTapeWidth));
        break;
    case kPaymentB:
        RequireCheque(member, 'B');
        m_chequeTotal = money(1).ToDouble();
        PrintAt(member, integer(6), TapeLine(Text("ИТОГ"), "=" + TapeAmount(m_chequeTotal)));
        break;
    case kAfterPaymentB:
        RequireCheque(member, 'B');
        PrintAt(member, integer(2), Text("СПАСИБО ЗА ПОКУПКУ!"));
        break;
    case kEndChequeB:
        RequireCheque(member, 'B');
        EndCheque(member);
        break;
    case kXReport:
        integer(0);
        return ole::Variant(int32_t(TakeReport(member, false)));
    case kZReport:
        integer(0);
        return ole::Variant(int32_t(TakeReport(member, true)));
    default:
        Raise(member, Text("нет такого метода"));
    }
    return ole::Variant(int32_t(0));
}

} // namespace devices
