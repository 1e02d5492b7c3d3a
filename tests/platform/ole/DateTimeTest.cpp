#include <gtest/gtest.h>

#include <cmath>

#include "platform/ole/Clock.h"
#include "platform/ole/DateTime.h"

using ole::DateTime;

namespace {

struct SplitCase
{
    double value;
    int year, month, day, hour, minute, second, dayOfWeek, dayOfYear;
};

// Day numbers and the parts they split into, rounding to the nearest second.
const SplitCase kSplitCases[] = {
    {0.0, 1899, 12, 30, 0, 0, 0, 7, 364},
    {1.0, 1899, 12, 31, 0, 0, 0, 1, 365},
    {2.0, 1900, 1, 1, 0, 0, 0, 2, 1},
    {60.0, 1900, 2, 28, 0, 0, 0, 4, 59},
    {61.0, 1900, 3, 1, 0, 0, 0, 5, 60}, // 1900 is no leap year
    {36585.0, 2000, 2, 29, 0, 0, 0, 3, 60},
    {40607.6041666667, 2011, 3, 5, 14, 30, 0, 7, 64},
    {0.25, 1899, 12, 30, 6, 0, 0, 7, 364},
    {-0.25, 1899, 12, 30, 6, 0, 0, 7, 364}, // OLE: the fraction of day "-0" counts forward
    {-1.0, 1899, 12, 29, 0, 0, 0, 6, 363},
    {-1.25, 1899, 12, 29, 6, 0, 0, 6, 363},
    {-1.75, 1899, 12, 29, 18, 0, 0, 6, 363},
    {-36522.5, 1800, 1, 1, 12, 0, 0, 4, 1},
    {-657434.0, 100, 1, 1, 0, 0, 0, 6, 1},
    {-657434.5, 100, 1, 1, 12, 0, 0, 6, 1},
    {2958465.0, 9999, 12, 31, 0, 0, 0, 6, 365},
    {2958465.999988426, 9999, 12, 31, 23, 59, 59, 6, 365},
    // 23:59:59.6 rounds into the next day, for positive and for negative days.
    {40908.0 + 86399.6 / 86400, 2012, 1, 1, 0, 0, 0, 1, 1},
    {-1.0 - 86399.6 / 86400, 1899, 12, 30, 0, 0, 0, 7, 364},
    {40908.0 + 86399.4 / 86400, 2011, 12, 31, 23, 59, 59, 7, 365},
    {0.5 + 0.4 / 86400, 1899, 12, 30, 12, 0, 0, 7, 364},
};

} // namespace

TEST(DateTimeTest, SplitsDayNumbersIntoParts)
{
    for (const auto& c : kSplitCases)
    {
        SCOPED_TRACE(testing::Message() << "value " << c.value);
        const DateTime date(c.value);
        EXPECT_EQ(date.GetYear(), c.year);
        EXPECT_EQ(date.GetMonth(), c.month);
        EXPECT_EQ(date.GetDay(), c.day);
        EXPECT_EQ(date.GetHour(), c.hour);
        EXPECT_EQ(date.GetMinute(), c.minute);
        EXPECT_EQ(date.GetSecond(), c.second);
        EXPECT_EQ(date.GetDayOfWeek(), c.dayOfWeek);
        EXPECT_EQ(date.GetDayOfYear(), c.dayOfYear);
    }
}

TEST(DateTimeTest, PartsOfValuesOutsideTheRangeOrNotValidAreMinusOne)
{
    DateTime invalid(40000.0);
    invalid.SetStatus(DateTime::Status::invalid);
    const DateTime cases[] = {DateTime(-657435.0), DateTime(2958466.0),
                              DateTime(2958465.0 + 86399.6 / 86400), DateTime(1e300),
                              DateTime::Null(), invalid};
    for (const auto& date : cases)
    {
        SCOPED_TRACE(testing::Message() << "value " << date.GetValue());
        EXPECT_EQ(date.GetYear(), -1);
        EXPECT_EQ(date.GetMonth(), -1);
        EXPECT_EQ(date.GetDay(), -1);
        EXPECT_EQ(date.GetHour(), -1);
        EXPECT_EQ(date.GetMinute(), -1);
        EXPECT_EQ(date.GetSecond(), -1);
        EXPECT_EQ(date.GetDayOfWeek(), -1);
        EXPECT_EQ(date.GetDayOfYear(), -1);
        EXPECT_EQ(date.Format("%d.%m.%Y"), "");
    }
}

TEST(DateTimeTest, BuildsFromPartsAndRoundTripsTheWholeRange)
{
    struct Case { int y, mo, d, h, mi, s; double value; };
    const Case cases[] = {
        {1899, 12, 30, 0, 0, 0, 0.0},
        {1899, 12, 30, 6, 0, 0, 0.25},
        {1899, 12, 29, 6, 0, 0, -1.25},
        {1899, 12, 29, 18, 0, 0, -1.75},
        {1900, 3, 1, 0, 0, 0, 61.0},
        {2011, 3, 5, 0, 0, 0, 40607.0},
        {100, 1, 1, 0, 0, 0, -657434.0},
        {9999, 12, 31, 0, 0, 0, 2958465.0},
    };
    for (const auto& c : cases)
    {
        const DateTime date(c.y, c.mo, c.d, c.h, c.mi, c.s);
        EXPECT_TRUE(date.IsValid());
        EXPECT_DOUBLE_EQ(date.GetValue(), c.value) << c.y << "-" << c.mo << "-" << c.d;
    }
    // Every day of the range, both ways, with a time that lands on the day's sign side.
    for (double day = -657434; day <= 2958465; day += 1)
    {
        const DateTime date(day >= 0 ? day + 0.75 : day - 0.75);
        const DateTime rebuilt(date.GetYear(), date.GetMonth(), date.GetDay(), date.GetHour(),
                               date.GetMinute(), date.GetSecond());
        ASSERT_EQ(rebuilt.GetValue(), date.GetValue()) << "day " << day;
    }
}

TEST(DateTimeTest, ImpossiblePartsGiveInvalid)
{
    struct Case { int y, mo, d, h, mi, s; };
    const Case cases[] = {
        {1900, 2, 29, 0, 0, 0}, {2011, 2, 29, 0, 0, 0}, {2100, 2, 29, 0, 0, 0},
        {2011, 4, 31, 0, 0, 0}, {2011, 13, 1, 0, 0, 0}, {2011, 0, 1, 0, 0, 0},
        {2011, 1, 0, 0, 0, 0}, {2011, 1, 1, 24, 0, 0}, {2011, 1, 1, 0, 60, 0},
        {2011, 1, 1, 0, 0, 60}, {2011, 1, 1, -1, 0, 0}, {99, 12, 31, 0, 0, 0},
        {10000, 1, 1, 0, 0, 0},
    };
    for (const auto& c : cases)
    {
        DateTime date(c.y, c.mo, c.d, c.h, c.mi, c.s);
        EXPECT_EQ(date.GetStatus(), DateTime::Status::invalid)
            << c.y << "-" << c.mo << "-" << c.d << " " << c.h << ":" << c.mi << ":" << c.s;
    }
    DateTime date(2011, 3, 5);
    EXPECT_EQ(date.SetDate(2012, 2, 29), 0);
    EXPECT_TRUE(date.IsValid());
    EXPECT_NE(date.SetDate(2013, 2, 29), 0);
    EXPECT_FALSE(date.IsValid());
    EXPECT_EQ(date.SetTime(14, 30, 0), 0);
    EXPECT_DOUBLE_EQ(date.GetValue(), 14.5 / 24);
    EXPECT_TRUE(DateTime(2000, 2, 29).IsValid());
}

TEST(DateTimeTest, FormatsStrftimeCodes)
{
    const DateTime date(2011, 3, 5, 14, 7, 9);
    struct Case { const char* pattern; const char* expected; };
    const Case cases[] = {
        {"%d.%m.%Y", "05.03.2011"},
        {"%Y-%m-%d %H:%M:%S", "2011-03-05 14:07:09"},
        {"%Y%m%d%H%M%S", "20110305140709"},
        {"#%m/%d/%Y#", "#03/05/2011#"},
        {"%d %m %y", "05 03 11"},
        {"%#d.%#m", "5.3"},
        {"%j %w %a %A %b %B", "064 6 Sat Saturday Mar March"},
        {"%I %p", "02 PM"},
        {"%c|%x|%X", "03/05/11 14:07:09|03/05/11|14:07:09"},
        {"100%% %q", "100% %q"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(date.Format(c.pattern), c.expected) << c.pattern;
    EXPECT_EQ(DateTime(0.0).Format("%I:%M %p"), "12:00 AM");
    EXPECT_EQ(DateTime(-1.25).Format("%d.%m.%Y %H:%M"), "29.12.1899 06:00");
    EXPECT_EQ(DateTime(100, 1, 1).Format("%d.%m.%Y"), "01.01.0100");
}

TEST(DateTimeTest, ParsesTheProgramsDateTexts)
{
    struct Case { const char* text; double expected; }; // NAN: invalid
    const Case cases[] = {
        {"5.3.2011", 40607.0},
        {"05.03.2011", 40607.0},
        {"3/5/2011", 40607.0},
        {"2011-03-05", 40607.0},
        {" 2011-03-05 14:30 ", 40607.0 + 14.5 / 24},
        {"5.3.2011 14:30:36", 40607.0 + (14 * 3600 + 30 * 60 + 36) / 86400.0},
        {"2011-03-05T14:30", 40607.0 + 14.5 / 24},
        {"5.3.11", 40607.0},
        {"14:30", 14.5 / 24},
        {"6:00:00", 0.25},
        {"31.4.2011", NAN},
        {"29.2.2011", NAN},
        {"25:00", NAN},
        {"5.3.2011 14", NAN},
        {"abc", NAN},
        {"", NAN},
        {"5.3.2011x", NAN},
        {"5-3-2011", NAN},
    };
    for (const auto& c : cases)
    {
        const DateTime date = DateTime::Parse(c.text);
        if (std::isnan(c.expected))
            EXPECT_EQ(date.GetStatus(), DateTime::Status::invalid) << c.text;
        else
        {
            EXPECT_TRUE(date.IsValid()) << c.text;
            EXPECT_NEAR(date.GetValue(), c.expected, 1e-9) << c.text;
        }
    }
}

TEST(DateTimeTest, ArithmeticAndComparisonFollowTheMoment)
{
    EXPECT_DOUBLE_EQ((DateTime(0.25) - 1.0).GetValue(), -1.25);
    EXPECT_DOUBLE_EQ((DateTime(-1.25) + 1.0).GetValue(), 0.25);
    EXPECT_DOUBLE_EQ((DateTime(-1.25) + 0.5).GetValue(), -1.75);
    EXPECT_DOUBLE_EQ(DateTime(-1.25) - DateTime(-2.0), 1.25);
    EXPECT_DOUBLE_EQ(DateTime(1.5) - DateTime(-1.5), 2.0);
    EXPECT_LT(DateTime(-1.0), DateTime(-1.25));
    EXPECT_LT(DateTime(-2.5), DateTime(-1.0));
    EXPECT_EQ(DateTime(-0.25), DateTime(0.25));
    EXPECT_NE(DateTime(1.0), DateTime::Null());
    EXPECT_EQ(DateTime::Null(), DateTime::Null());
    EXPECT_TRUE((DateTime::Null() + 1.0).IsNull());
}

TEST(DateTimeTest, NowAndTodayReadTheClock)
{
    ole::Clock::SetFixed(DateTime(2011, 3, 5, 14, 30, 0));
    EXPECT_EQ(DateTime::Now(), DateTime(2011, 3, 5, 14, 30, 0));
    EXPECT_EQ(DateTime::Today(), DateTime(2011, 3, 5));
    ole::Clock::Reset();
    EXPECT_GT(DateTime::Now().GetYear(), 2020);
}
