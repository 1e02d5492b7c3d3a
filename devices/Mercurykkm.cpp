#include "devices/Mercurykkm.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "app/Conversions.h"
#include "app/MessageText.h"
#include "devices/KkmCommon.h"
#include "devices/MercurySettings.h"
#include "devices/ReceiptLines.h"
#include "platform/devices/MercuryEmulator.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ModalRun.h"

using namespace devices::mercury;

namespace {

ole::Variant Int(int value)
{
    return ole::Variant(int32_t(value));
}

ole::Variant Text(const wxString& value)
{
    return ole::Variant(value);
}

ole::Variant Money(double amount)
{
    return ole::Variant(MercuryCurrency(amount));
}

const ole::Variant kFalse(false);
const ole::Variant kEmpty = ole::Variant(wxString());

void ShowError(const char* utf8)
{
    ui::MessageBox(wxString::FromUTF8(utf8), wxString(), ui::MB_OK | ui::MB_ICONERROR);
}

// What a line of the card gives the device: its name cut to 40 characters, a department from 1
// to 99, income and quantity held in single precision.
const size_t kLongestName = 40;

int Department(int department)
{
    return department >= 1 && department <= 99 ? department : 1;
}

} // namespace

double SinglePrecisionDecimal(double value)
{
    // The shortest decimal that reads back as the same single-precision number: 0.29, not
    // 0.28999999165 (the float's exact value), which would lose a hundredth or a ten-thousandth
    // when cut.
    const float narrowed = float(value);
    if (!std::isfinite(narrowed))
        return narrowed;
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, narrowed);
    double decimal = narrowed;
    std::from_chars(text, written.ptr, decimal);
    return decimal;
}

namespace {

// Cut toward zero; the relative nudge only undoes the rounding of the double arithmetic that
// formed the value (0.57 × 100 is 56.99999999999999 in doubles).
double CutTowardZero(double scaled)
{
    return std::trunc(scaled * (1.0 + 1e-12));
}

} // namespace

ole::Currency MercuryCurrency(double amount)
{
    const double scaled = CutTowardZero(amount * double(ole::Currency::kScale));
    if (std::isnan(scaled))
        return ole::Currency();
    if (scaled >= 9.2e18)
        return ole::Currency::FromScaled(std::numeric_limits<int64_t>::max());
    if (scaled <= -9.2e18)
        return ole::Currency::FromScaled(std::numeric_limits<int64_t>::min());
    return ole::Currency::FromScaled(int64_t(scaled));
}

int MercuryQuantity(double quantity)
{
    const double scaled = CutTowardZero(quantity * 100.0);
    if (std::isnan(scaled))
        return 0;
    if (scaled >= 2147483647.0)
        return std::numeric_limits<int>::max();
    if (scaled <= -2147483648.0)
        return std::numeric_limits<int>::min();
    return int(scaled);
}

CMercurykkm::CMercurykkm() = default;

CMercurykkm::~CMercurykkm() = default;

void CMercurykkm::Method(int member, const std::vector<ole::Variant>& arguments)
{
    m_control->Call(member, arguments);
}

void CMercurykkm::Open()
{
    Method(kOpen, {});
    m_opened = true;
}

void CMercurykkm::Close()
{
    m_opened = false;
    Method(kClose, {ole::Variant(true)});
}

bool CMercurykkm::ReadIsOpen()
{
    return OleVariantToBool(m_control->Get(kIsOpen));
}

int CMercurykkm::ReadTypeCode()
{
    return VariantToInt(m_control->Get(kTypeCode));
}

void CMercurykkm::PutPort(int port)
{
    m_control->Put(kPort, Int(port));
}

void CMercurykkm::PutBaudRate(int rate)
{
    m_control->Put(kBaudRate, Int(rate));
}

void CMercurykkm::PutPassword(const wxString& password)
{
    m_control->Put(kPassword, Text(password));
}

wxString CMercurykkm::GetLastErrorText()
{
    return VariantToText(m_control->Get(kLastError));
}

bool CMercurykkm::ApplySettings()
{
    const MercurySettingsValues values = ReadMercurySettings();
    if (!values.complete)
        return false;
    static const int kRates[] = {9600, 19200, 57600, 115200};
    if (values.speedIndex >= 0 && values.speedIndex < 4)
        PutBaudRate(kRates[values.speedIndex]);
    PutPort(values.portIndex + 1);
    PutPassword(values.password);
    return true;
}

bool CMercurykkm::Connect(wxWindow* parent)
{
    m_parent = parent;
    try
    {
        m_control = devices::CreateObject(kClassId);
    }
    catch (const devices::AutomationError&)
    {
        ShowError("Ошибка создания объекта ККМ!");
        return false;
    }
    try
    {
        if (!ApplySettings())
        {
            ShowError("Ошибка чтения настоек ККМ!");
            return false;
        }
    }
    catch (const devices::AutomationError&)
    {
        ShowError("Ошибка подключения ККМ!");
        return false;
    }
    try
    {
        Open();
    }
    catch (const devices::AutomationError&)
    {
        ShowError("Ошибка подключения ККМ Open().");
        return false;
    }
    return true;
}

void CMercurykkm::Disconnect()
{
    if (m_control && ReadIsOpen())
        Close();
    m_opened = false;
}

void CMercurykkm::ShowSettings()
{
    if (!m_control)
        return;
    CMercurySettings dialog(m_parent);
    if (ui::RunModal(dialog) != wxID_OK)
        return;
    Close();
    if (!ApplySettings())
    {
        ShowError("Ошибка чтения настоек ККМ!");
        return;
    }
    Open();
}

int CMercurykkm::PrintXReport()
{
    return m_control ? VariantToInt(m_control->Call(kXReport, {Int(1)})) : 0;
}

int CMercurykkm::PrintZReport()
{
    return m_control ? VariantToInt(m_control->Call(kZReport, {Int(1)})) : 0;
}

void CMercurykkm::PrintHeaderLines(int& counter)
{
    for (int i = 1; i <= 4; ++i)
    {
        Method(kHeaderLine, {Int(i), Int(0), Int(0), Int(counter)});
        ++counter;
    }
}

bool CMercurykkm::PrintReceipt(db::Recordset* lines)
{
    if (!m_control)
        return false;
    try
    {
        if (!ReadIsOpen())
        {
            ui::MessageBox(GetMessageText("kkm/not-connected"), wxString(), ui::MB_OK | ui::MB_ICONERROR);
            return false;
        }
        const int type = ReadTypeCode();
        const bool setB = type == 0 || type == 3 || type == 7 || type == 9;
        Method(setB ? kBeginChequeB : kBeginChequeA, {Int(1)});
        int counter = 0;
        PrintHeaderLines(counter);
        const int n = counter;
        Method(kHeaderField1, {Int(0), Int(0), Int(n)});
        Method(kHeaderField2, {Int(0), Int(0), Int(n + 1)});
        Method(kHeaderField3, {Int(0), Int(0), Int(0), Int(n + 2)});
        Method(kHeaderField4, {Int(0), Int(0), Int(n + 3)});
        Method(kHeaderField6, {kEmpty, Int(0), Int(0), Int(n + 4)});
        Method(kHeaderField5, {Int(0), Int(0), Int(n + 5)});
        Method(kHeaderField7, {Int(0), Int(0), Int(n + 6)});
        return setB ? PrintLinesB(lines, n + 7) : PrintLinesA(lines);
    }
    catch (const devices::AutomationError& error)
    {
        wxString text;
        try
        {
            text = GetLastErrorText();
        }
        catch (const devices::AutomationError&)
        {
            text = error.GetDescription();
        }
        ui::MessageBox("E.PrintCheque(): " + text, wxString(), ui::MB_OK);
        return false;
    }
}

// The discount lines vanish into the prices: each positive line gets its share of the net total,
// the last one what is left of it, so the shares add up to the total.
bool CMercurykkm::PrintLinesA(db::Recordset* lines)
{
    double positiveSum = 0;
    double negativeSum = 0;
    int positiveCount = 0;
    if (!ForEachReceiptLine(lines, true, [&](const ReceiptLine& line) {
            const double income = SinglePrecisionDecimal(line.income);
            if (income > 0)
            {
                positiveSum += income;
                ++positiveCount;
            }
            else
            {
                negativeSum += income;
            }
            return true;
        }))
        return false;
    const double total = RoundToKopecks(positiveSum + negativeSum);

    int index = 1;
    double printed = 0;
    double remaining = total;
    if (!ForEachReceiptLine(lines, true, [&](const ReceiptLine& line) {
            const double income = SinglePrecisionDecimal(line.income);
            const double quantity = SinglePrecisionDecimal(line.quantity);
            if (quantity == 0 || income <= 0)
                return true;
            double amount = income;
            if (negativeSum < 0)
                amount = RoundToKopecks(index == positiveCount ? remaining : income * total / positiveSum);
            printed = RoundToKopecks(printed + amount);
            remaining = RoundToKopecks(remaining - amount);
            Method(kSaleA, {Text(line.name.Left(kLongestName)), Money(amount / quantity), kFalse,
                            Int(Department(line.department)), Int(0), Int(0),
                            Int(MercuryQuantity(quantity)), Int(2), Int(0), kEmpty, Int(0)});
            ++index;
            return true;
        }))
        return false;
    Method(kPaymentA, {kEmpty, Int(0), Money(printed), Money(0), kEmpty, Int(0), Int(1)});
    return true;
}

// Every line numbered: the name on one line, the sale on the next; the discount lines are summed
// onto a line of their own.
bool CMercurykkm::PrintLinesB(db::Recordset* lines, int line)
{
    double printed = 0;
    double negativeSum = 0;
    if (!ForEachReceiptLine(lines, true, [&](const ReceiptLine& row) {
            const double income = SinglePrecisionDecimal(row.income);
            const double quantity = SinglePrecisionDecimal(row.quantity);
            if (quantity == 0)
                return true;
            printed = RoundToKopecks(printed + income);
            if (income < 0)
            {
                negativeSum = RoundToKopecks(negativeSum + income);
                return true;
            }
            Method(kNameB, {Text(row.name.Left(kLongestName)), Int(0), Int(0), Int(line)});
            Method(kSaleB, {Int(0), Money(income / quantity), kFalse, Int(Department(row.department)),
                            Int(0), Int(0), Int(MercuryQuantity(quantity)), Int(2), Int(0), kEmpty,
                            Int(0), Int(0), Int(line + 1), Int(0)});
            line += 2;
            return true;
        }))
        return false;
    if (negativeSum < 0)
    {
        Method(kNegativeSumB, {Money(negativeSum), Int(0), Int(0), Int(0), Int(line), Int(0)});
        ++line;
    }
    Method(kAfterSalesB, {Int(0), Int(0), Int(line), Int(0)});
    ++line;
    Method(kPaymentB, {Int(0), Money(printed), Money(0), kEmpty, Int(0), Int(0), Int(line), Int(0)});
    ++line;
    Method(kAfterPaymentB, {Int(0), Int(0), Int(line), Int(0)});
    Method(kEndChequeB, {});
    return true;
}
