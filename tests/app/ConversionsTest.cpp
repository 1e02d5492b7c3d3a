#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include <wx/filename.h>

#include "app/Conversions.h"
#include "platform/ole/Currency.h"
#include "tests/support/TempFolder.h"

using ole::DateTime;
using ole::Variant;

namespace {

wxString Text(const char* utf8)
{
    return wxString::FromUTF8(utf8);
}

} // namespace

TEST(ConversionsTest, TextAndNumbers)
{
    struct IntCase { const char* text; int expected; };
    const IntCase ints[] = {
        {"12abc", 12}, {"abc", 0}, {" -7", -7}, {"0x10", 0}, {"", 0}, {"+5", 5},
        {"99999999999", 2147483647}, {"\t 42 ", 42},
    };
    for (const auto& c : ints)
        EXPECT_EQ(TextToInt(c.text), c.expected) << c.text;

    EXPECT_EQ(TextToFloat("1.5kg"), 1.5f);
    EXPECT_EQ(TextToFloat("0.1"), 0.1f);
    EXPECT_EQ(TextToFloat("x"), 0.0f);

    EXPECT_EQ(IntToText(-12), "-12");
    EXPECT_EQ(FormatIntText(-12), "-12");
    EXPECT_EQ(BoolToText(true), "True");
    EXPECT_EQ(BoolToText(false), "False");

    struct DoubleCase { double value; const char* expected; };
    const DoubleCase doubles[] = {
        {0.1, "0.1"}, {1234.5, "1234.5"}, {-2.0, "-2"}, {1.0 / 3, "0.33333333333333"},
        {1e20, "1e+20"}, {0.0, "0"},
    };
    for (const auto& c : doubles)
        EXPECT_EQ(DoubleToText(c.value), c.expected) << c.value;
}

TEST(ConversionsTest, RoundToStep)
{
    struct Case { float value; int step; float threshold; float expected; };
    const Case cases[] = {
        {12.34f, -100, 0.5f, 12.34f}, {1234.0f, 10, 0.5f, 1230.0f}, {1235.0f, 10, 0.5f, 1240.0f},
        {12.345f, -10, 0.5f, 12.3f}, {12.35f, -10, 0.5f, 12.4f},
        {-1235.0f, 10, 0.5f, -1230.0f}, // a negative fraction never reaches the threshold
        {1201.0f, 100, 0.001f, 1300.0f}, {1200.0f, 100, 0.001f, 1200.0f},
        {7.0f, 0, 0.5f, 7.0f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(RoundToStep(c.value, c.step, c.threshold), c.expected)
            << c.value << " step " << c.step;
}

TEST(ConversionsTest, CodesVersionsAndCommandLines)
{
    struct Case { const char* text; const char* expected; };
    const Case codes[] = {
        {"A0099", "A0100"}, {"X", "X1"}, {"12", "13"}, {"09", "10"}, {"A9", "A10"},
        {"999", "1000"}, {"", "1"}, {"AB-000", "AB-001"},
        {"4600000000019", "4600000000020"}, {"99999999999999999999", "100000000000000000000"},
    };
    for (const auto& c : codes)
        EXPECT_EQ(IncrementCodeNumber(c.text), c.expected) << c.text;

    struct VersionCase { const char* text; double expected; };
    const VersionCase versions[] = {
        {"5.50.4807", 5.5}, {"6.0.2900", 6.0}, {"8.00.6001", 8.0}, {"5.5", 5.5},
        {"11.05", 11.05}, {"7", 0.0}, {"", 0.0},
    };
    for (const auto& c : versions)
        EXPECT_DOUBLE_EQ(VersionTextToNumber(c.text), c.expected) << c.text;

    struct LineCase { const char* line; const char* key; const char* expected; };
    const LineCase lines[] = {
        {"velmora login=anna password=", "password", ""},
        {"velmora login=anna password=x", "login", "anna"},
        {"velmora password=secret", "password", "secret"},
        {"velmora login=anna", "password", ""},
        {"velmora Login=anna", "login", ""},
    };
    for (const auto& c : lines)
        EXPECT_EQ(GetCommandLineValue(c.line, c.key), c.expected) << c.line;

    EXPECT_EQ(KeepChars("+7 (921) 555-12-34", "0123456789"), "79215551234");
    EXPECT_EQ(KeepChars(Text("Анна 1"), Text("ан")), Text("нна"));
}

TEST(ConversionsTest, VariantsToNumbers)
{
    struct Case { Variant value; int asInt; double asDouble; };
    const Case cases[] = {
        {Variant(), 0, 0.0},
        {Variant::MakeNull(), 0, 0.0},
        {Variant(int16_t(-5)), -5, -5.0},
        {Variant(int32_t(70000)), 70000, 70000.0},
        {Variant(-2.7), -2, -2.7},
        {Variant(2.7f), 2, double(2.7f)},
        {Variant(wxString("0x10")), 16, 0.0},
        {Variant(wxString("017")), 15, 17.0},
        {Variant(wxString("0.1")), 0, double(0.1f)},
        {Variant(wxString("abc")), 0, 0.0},
        {Variant(wxString(" -1.5e2x")), -1, -150.0},
        {Variant(wxString("inf")), 0, 0.0},
        {Variant(true), 1, 1.0},
        {Variant(false), 0, 0.0},
        {Variant(ole::Currency::FromDouble(-12.75)), -12, -12.75},
        {Variant(DateTime(40607.5)), 0, 0.0},
        {Variant(1e12), 2147483647, 1e12},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(VariantToText(c.value, "<null>"));
        EXPECT_EQ(VariantToInt(c.value), c.asInt);
        EXPECT_EQ(OleVariantToInt(c.value), c.asInt);
        EXPECT_EQ(OleVariantToBool(c.value), c.asInt != 0);
        EXPECT_DOUBLE_EQ(VariantToDouble(c.value), c.asDouble);
    }
}

TEST(ConversionsTest, VariantToText)
{
    struct Case { Variant value; const char* nullText; const char* format; const char* expected; };
    const Case cases[] = {
        {Variant::MakeNull(), "", "", ""},
        {Variant::MakeNull(), "-", "%.2f", "-"},
        {Variant(), "-", "", "-"},
        {Variant(int16_t(-3)), "", "", "-3"},
        {Variant(int32_t(12)), "", "", "12"},
        {Variant(0.1), "", "", "0.1"},
        {Variant(0.1f), "", "", "0.100000001490116"},
        {Variant(ole::Currency::FromDouble(1234.5)), "", "", "1234,50"},
        {Variant(ole::Currency::FromDouble(1234.5)), "", "%d", "1234,50"},
        {Variant(DateTime(2011, 3, 5, 14, 30, 0)), "", "", "05 03 11"},
        {Variant(DateTime(2011, 3, 5, 14, 30, 0)), "", "%d.%m.%Y %H:%M", "05.03.2011 14:30"},
        {Variant(wxString("abc")), "", "", "abc"},
        {Variant(true), "", "", "True"},
        {Variant(false), "", "%d", "False"},
        {Variant(3.14159), "", "%.2f", "3.14"},
        {Variant(int32_t(7)), "", "%05d items", "00007 items"},
        {Variant(wxString("abc")), "", "[%5s]", "[  abc]"},
        {Variant(wxString("abc")), "", "100%% %s", "100% abc"},
        // A format from the settings that does not fit the value still reads the value safely.
        {Variant(int32_t(7)), "", "%.2f", "7.00"},
        {Variant(2.9), "", "%d", "2"},
        {Variant(int32_t(7)), "", "%s", "7"},
        {Variant(int32_t(7)), "", "%d and %s%n", "7 and "},
        {Variant(int32_t(7)), "", "%ld", "7"},
        {Variant(int32_t(7)), "", "50%", "50%"},
        {Variant(int32_t(7)), "", "%y %d", "%y 7"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VariantToText(c.value, c.nullText, c.format), Text(c.expected)) << c.format;
}

// Pages write numbers without printf; the text must stay what "%.15g" gives, also at the edges
// of the short form (1e-4, 1e15, 15 digits, four decimals) and for values with no short form.
TEST(ConversionsTest, NumbersAreWrittenAsFifteenDigitsWould)
{
    const double values[] = {0.0, -0.0, 1.0, -2.5, 0.1, 0.05, -0.0005, -12.34, 1234.5678, 1.0 / 3, 2.0 / 3, 0.1 + 0.2,
                             100.0, 1234.5, 1e4, 123456.78901,
                             1e-4, std::nextafter(1e-4, 0.0), -1e-4, 1e-5, 0.000123456789012345,
                             1e14, 999999999999999.0, 999999999999999.5, std::nextafter(1e15, 0.0), 1e15,
                             123456789012345.0, 1234567890123456.0, 12345678901234.56, 1e300, 5e-324,
                             HUGE_VAL, -HUGE_VAL, double(0.1f), double(1234.56f)};
    for (double value : values)
    {
        char expected[64];
        std::snprintf(expected, sizeof expected, "%.15g", value);
        EXPECT_EQ(VariantToTextUtf8(Variant(value)), expected);
        EXPECT_EQ(VariantToText(Variant(value)), expected);
    }
    std::string cells = "<";
    AppendVariantTextUtf8(cells, Variant(int32_t(-12)), "-");
    AppendVariantTextUtf8(cells, Variant::MakeNull(), "-");
    AppendVariantTextUtf8(cells, Variant(wxString::FromUTF8("я")), "-");
    EXPECT_EQ(cells, "<-12-я");
}

TEST(ConversionsTest, VariantToSqlLiteral)
{
    struct Case { Variant value; const char* expected; };
    const Case cases[] = {
        {Variant::MakeNull(), ""},
        {Variant(), ""},
        {Variant(wxString()), "Null"},
        {Variant(wxString("O'Brien")), "'O''Brien'"},
        {Variant(int16_t(-32768)), "-32768"},
        {Variant(int32_t(123456)), "123456"},
        {Variant(0.1), "0.1"},
        {Variant(1234.5f), "1234.5"},
        {Variant(ole::Currency::FromDouble(1234.5)), "1234.5"},
        {Variant(ole::Currency::FromDouble(-0.0001)), "-0.0001"},
        {Variant(DateTime(2011, 12, 1, 14, 30, 0)), "#12/01/2011#"},
        {Variant(true), "True"},
        {Variant(false), "False"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VariantToSqlLiteral(c.value), c.expected) << c.expected;
}

// Numbers enter SQL with a decimal point even when the program runs under a locale whose
// decimal separator is a comma.
TEST(ConversionsTest, NumbersKeepTheDecimalPointUnderACommaLocale)
{
    const testsupport::TempFolder temp("locales");
    const wxString& folder = temp.GetPath();
    const wxString command = "localedef -i ru_RU -f UTF-8 '" + folder + "/ru_RU.UTF-8' >/dev/null 2>&1";
    if (std::system(command.utf8_str()) != 0)
        GTEST_SKIP() << "cannot build a comma locale here";
    setenv("LOCPATH", folder.utf8_str(), 1);
    if (!std::setlocale(LC_NUMERIC, "ru_RU.UTF-8"))
        GTEST_SKIP() << "cannot switch to a comma locale";
    char plain[16];
    std::snprintf(plain, sizeof plain, "%.1f", 1.5);
    ASSERT_STREQ(plain, "1,5") << "the locale did not take effect";

    EXPECT_EQ(DoubleToText(1234.5), "1234.5");
    EXPECT_EQ(VariantToSqlLiteral(Variant(0.25)), "0.25");
    EXPECT_EQ(VariantToSqlLiteral(Variant(ole::Currency::FromDouble(10.5))), "10.5");
    EXPECT_EQ(VariantToText(Variant(2.5)), "2.5");
    EXPECT_EQ(VariantToText(Variant(2.5), "", "%.2f"), "2.50");
    EXPECT_EQ(TextToFloat("2.5"), 2.5f);
    EXPECT_EQ(VariantToDouble(Variant(wxString("2.5"))), 2.5);

    std::setlocale(LC_NUMERIC, "C");
    unsetenv("LOCPATH");
}

TEST(ConversionsTest, DatePartsAndMonths)
{
    const DateTime moment(2011, 3, 5, 14, 30, 15);
    EXPECT_EQ(DatePart(moment), DateTime(2011, 3, 5));
    EXPECT_EQ(TimePart(moment), DateTime(1899, 12, 30, 14, 30, 15));
    EXPECT_EQ(TimePart(DateTime(-1.25)), DateTime(0.25));
    EXPECT_EQ(CombineDateTime(DateTime(2011, 3, 5), DateTime(1899, 12, 30, 9, 5, 0)),
              DateTime(2011, 3, 5, 9, 5, 0));
    DateTime date, time;
    SplitDateTime(DateTime::Null(), date, time);
    EXPECT_TRUE(date.IsNull());
    EXPECT_TRUE(time.IsNull());
    EXPECT_TRUE(DatePart(DateTime::Null()).IsNull());
    EXPECT_TRUE(CombineDateTime(moment, DateTime::Null()).IsNull());

    struct Case { DateTime date; int months; DateTime expected; };
    const Case cases[] = {
        {DateTime(2012, 1, 31), 1, DateTime(2012, 2, 29)},
        {DateTime(2011, 1, 31), 1, DateTime(2011, 2, 28)},
        {DateTime(2012, 3, 15), -5, DateTime(2011, 10, 15)},
        {DateTime(2012, 1, 15), -1, DateTime(2011, 12, 15)},
        {DateTime(2012, 3, 31, 10, 0, 0), 1, DateTime(2012, 4, 30)},
        {DateTime(2011, 12, 15), 25, DateTime(2014, 1, 15)},
        {DateTime(2011, 12, 15), -24, DateTime(2009, 12, 15)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AddMonths(c.date, c.months), c.expected) << c.date.Format("%d.%m.%Y") << " " << c.months;
    EXPECT_TRUE(AddMonths(DateTime::Null(), 1).IsNull());
    EXPECT_FALSE(AddMonths(DateTime(9999, 12, 1), 1).IsValid());

    EXPECT_EQ(LastDayOfMonth(DateTime(2012, 2, 10, 12, 0, 0)), DateTime(2012, 2, 29));
    EXPECT_EQ(LastDayOfMonth(DateTime(1900, 2, 1)), DateTime(1900, 2, 28));
    EXPECT_EQ(LastDayOfMonth(DateTime(2011, 12, 31)), DateTime(2011, 12, 31));
    EXPECT_EQ(LastDayOfMonth(DateTime(9999, 12, 1)), DateTime(9999, 12, 31));
    const DateTime lastOfNothing = LastDayOfMonth(DateTime::Null());
    EXPECT_TRUE(lastOfNothing.IsValid());
    EXPECT_EQ(lastOfNothing.GetValue(), 0.0);
}

TEST(ConversionsTest, ParsesDatesAndTimes)
{
    struct Case { const char* text; DateTime expected; };
    const DateTime invalid = DateTime(2011, 2, 30);
    const Case compact[] = {
        {"2011-03-05 14:30", DateTime(2011, 3, 5, 14, 30, 0)},
        {"20110305143059", DateTime(2011, 3, 5, 14, 30, 59)},
        {"2011030514305999", DateTime(2011, 3, 5, 14, 30, 59)},
        {"20110305", DateTime(0.0)},
        {"201113051430", invalid},
    };
    for (const auto& c : compact)
    {
        const DateTime parsed = ParseCompactDateTime(c.text);
        EXPECT_EQ(parsed.GetStatus(), c.expected.GetStatus()) << c.text;
        if (c.expected.IsValid())
        {
            EXPECT_EQ(parsed, c.expected) << c.text;
        }
    }

    const Case times[] = {
        {"9:5", DateTime(1899, 12, 30, 9, 5, 0)},   {"09:30", DateTime(1899, 12, 30, 9, 30, 0)},
        {"0930", DateTime(1899, 12, 30, 9, 30, 0)}, {"9", DateTime(0.0)},
        {"", DateTime(0.0)},                         {"930", invalid},
        {"12:30:45", DateTime(1899, 12, 30, 12, 30, 0)}, {"24:00", invalid},
        {"c 10 ч 15", DateTime(1899, 12, 30, 10, 15, 0)},
    };
    for (const auto& c : times)
    {
        const DateTime parsed = ParseTimeText(Text(c.text));
        EXPECT_EQ(parsed.GetStatus(), c.expected.GetStatus()) << c.text;
        if (c.expected.IsValid())
        {
            EXPECT_EQ(parsed, c.expected) << c.text;
        }
    }

    struct PatternCase { const char* text; const char* pattern; DateTime expected; };
    const PatternCase patterns[] = {
        {"15.03.2011", "%d.%m.%y", DateTime(2011, 3, 15)},
        {"15.03.11", "%d.%m.%y", DateTime(2011, 3, 15)},
        {"2011-03-15", "%y-%m-%d", DateTime(2011, 3, 15)},
        {"03/15/1979", "%m/%d/%y", DateTime(1979, 3, 15)},
        {"03/15/79", "%m/%d/%y", DateTime(2079, 3, 15)},
        {"1.1.0812", "%d.%m.%y", DateTime(812, 1, 1)},
        {"14:30", "%H:%M", DateTime(1899, 12, 30, 14, 30, 0)},
        {"15.03.2011", "%d.%m.%Y", DateTime(2011, 3, 15)},
        {"15.03.2011 14:30", "%d.%m.%Y %H:%M", DateTime(2011, 3, 15, 14, 30, 0)},
        {"31.02.2011 14:30", "%d.%m.%Y %H:%M", invalid},
        {"", "%d.%m.%y", DateTime(0.0)},
        {"31.02.2011", "%d.%m.%y", invalid},
        {"7 15.03.2011", "%x %d.%m.%y", DateTime(2011, 3, 15)},
        {"201103151430", "", DateTime(2011, 3, 15, 14, 30, 0)},
    };
    for (const auto& c : patterns)
    {
        const DateTime parsed = ParseDateByPattern(c.text, c.pattern);
        EXPECT_EQ(parsed.GetStatus(), c.expected.GetStatus()) << c.text;
        if (c.expected.IsValid())
        {
            EXPECT_EQ(parsed, c.expected) << c.text << " / " << c.pattern;
        }
    }
    EXPECT_THROW(ParseDateByPattern("1.2.3.4", "%d.%m.%y"), std::invalid_argument);
}

TEST(ConversionsTest, FormatsDates)
{
    const DateTime date(2011, 3, 5, 9, 7, 3);
    EXPECT_EQ(FormatDateText(date), "05.03.2011");
    EXPECT_EQ(FormatDateTimeText(date, true), "2011-03-05 09:07:03");
    EXPECT_EQ(FormatDateTimeText(date, false), "20110305090703");
    EXPECT_EQ(FormatTimeText(date, true), "09:07");
    EXPECT_EQ(FormatTimeText(date, false), "0907");
    EXPECT_EQ(FormatDateText(DateTime::Null()), "");
    EXPECT_EQ(FormatTimeText(DateTime::Null(), true), "");
}

TEST(ConversionsTest, SqlLiterals)
{
    struct TextCase { const char* text; const char* expected; };
    const TextCase texts[] = {
        {"", "Null"}, {"O'Brien", "'O''Brien'"}, {"a|b", "'a'&Chr(124)&'b'"}, {"'", "''''"},
        {"Анна", "'Анна'"}, {"a''|", "'a'''''&Chr(124)&''"},
    };
    for (const auto& c : texts)
        EXPECT_EQ(SqlTextLiteral(Text(c.text)), Text(c.expected)) << c.text;

    const DateTime afternoon(2011, 12, 1, 14, 5, 9);
    EXPECT_EQ(SqlDateLiteral(afternoon), "#12/1/2011#");
    EXPECT_EQ(SqlDateLiteral(DateTime(2011, 3, 5)), "#3/5/2011#");
    EXPECT_EQ(SqlDateLiteral(DateTime::Null()), "#-1/-1/-1#");
    EXPECT_EQ(SqlTimeLiteral(afternoon), "(TimeSerial(14,5,9))");
    EXPECT_EQ(SqlTimeLiteral(DateTime::Null()), "(TimeSerial(-1,-1,-1))");
    EXPECT_EQ(SqlDateTimeLiteral(afternoon), "(#12/1/2011# + TimeSerial(14,5,9))");
    EXPECT_EQ(SqlDateLiteral(DateTime(-1.25)), "#12/29/1899#");
    EXPECT_EQ(SqlBoolLiteral(true), "True");
    EXPECT_EQ(SqlBoolLiteral(false), "False");

    struct ParseCase { const char* literal; int day, month, year; };
    const ParseCase literals[] = {
        {"#3/5/2011#", 5, 3, 2011}, {"#12/1/2011#", 1, 12, 2011}, {"#3/5#", 5, 3, 0},
        {"#", 0, 0, 0}, {"", 0, 0, 0},
    };
    for (const auto& c : literals)
    {
        int day = -9, month = -9, year = -9;
        ParseSqlDateLiteral(c.literal, day, month, year);
        EXPECT_EQ(day, c.day) << c.literal;
        EXPECT_EQ(month, c.month) << c.literal;
        EXPECT_EQ(year, c.year) << c.literal;
    }
    EXPECT_EQ(SqlDateLiteralToDate(SqlDateLiteral(afternoon)), DateTime(2011, 12, 1));
    EXPECT_FALSE(SqlDateLiteralToDate("#-1/-1/-1#").IsValid());
}

TEST(ConversionsTest, WindowPlacementText)
{
    WindowPlacement placement;
    placement.flags = 2;
    placement.showCmd = 1;
    placement.minPositionX = -1;
    placement.minPositionY = -1;
    placement.maxPositionX = -8;
    placement.maxPositionY = -30;
    placement.normalLeft = 10;
    placement.normalTop = 20;
    placement.normalRight = 810;
    placement.normalBottom = 620;
    const wxString text = FormatWindowPlacement(placement);
    EXPECT_EQ(text, "44 2 1 -1 -1 -8 -30 10 20 810 620");

    WindowPlacement read;
    read.length = 0;
    ParseWindowPlacement(text, read);
    EXPECT_EQ(FormatWindowPlacement(read), text);

    // Fields the text does not supply keep their values; the length is always the size.
    WindowPlacement partial = placement;
    ParseWindowPlacement("0 0 3 5", partial);
    EXPECT_EQ(FormatWindowPlacement(partial), "44 0 3 5 -1 -8 -30 10 20 810 620");
    ParseWindowPlacement("", partial);
    EXPECT_EQ(partial.length, sizeof(WindowPlacement));

    EXPECT_EQ(TextToUtf8(Text("Ёж")), "Ёж");
}
