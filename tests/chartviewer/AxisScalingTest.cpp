// The value axis: the 1-2-5 step, the 83 % rule, the extra step of headroom.
#include "chartviewer/ChartDataSource.h"

#include <gtest/gtest.h>

namespace
{
struct TickCase
{
    double largest;
    double smallest;
    double step;
    double bottom;
    double top;
    std::vector<double> ticks;
};

void PrintTo(const TickCase& c, std::ostream* os)
{
    *os << "totals " << c.smallest << " to " << c.largest;
}

class ValueTicksTest : public ::testing::TestWithParam<TickCase>
{
};
} // namespace

TEST_P(ValueTicksTest, StepRangeAndTicks)
{
    const TickCase& c = GetParam();
    ValueAxisSource source;
    source.Reset();
    source.Set(c.largest, c.smallest, 0);
    EXPECT_DOUBLE_EQ(source.GetStep(), c.step);
    EXPECT_DOUBLE_EQ(source.GetMin(), c.bottom);
    EXPECT_DOUBLE_EQ(source.GetMax(), c.top);
    ASSERT_EQ(source.GetCount(), static_cast<int>(c.ticks.size()));
    ASSERT_EQ(source.GetTickCount(), source.GetCount());
    ASSERT_EQ(source.GetMinorCount(), source.GetCount());
    for (size_t i = 0; i < c.ticks.size(); ++i)
    {
        EXPECT_NEAR(source.GetPosition(static_cast<int>(i)), c.ticks[i], 1e-9) << i;
        EXPECT_NEAR(source.GetMinorPosition(static_cast<int>(i)), c.ticks[i] - c.step / 2, 1e-9) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, ValueTicksTest,
    ::testing::Values(
        // Above 83 %: the axis starts a little below the smallest total.
        TickCase{100, 96, 1, 93, 101, {94, 95, 96, 97, 98, 99, 100, 101}},
        // Same sign, not close: the axis starts at 0.
        TickCase{100, 10, 20, 0, 120, {20, 40, 60, 80, 100, 120}},
        // An exact multiple of the step still gets a step of headroom.
        TickCase{100, 0, 20, 0, 120, {20, 40, 60, 80, 100, 120}},
        TickCase{90, 0, 10, 0, 100, {10, 20, 30, 40, 50, 60, 70, 80, 90, 100}},
        // 950 rounds to 1e+03 when written with one digit: the exponent is 2.
        TickCase{950, 0, 200, 0, 1000, {200, 400, 600, 800, 1000}},
        // Mixed signs keep the smallest total.
        TickCase{30, -50, 10, -50, 40, {-40, -30, -20, -10, 0, 10, 20, 30, 40}},
        // All negative: the 83 % rule applies to the ratio, which is above 100, and the axis
        // starts a little below the smallest total, never above it.
        TickCase{-10, -50, 5, -55, -5, {-50, -45, -40, -35, -30, -25, -20, -15, -10, -5}},
        TickCase{-96, -100, 1, -103, -95, {-102, -101, -100, -99, -98, -97, -96, -95}},
        // Equal totals of 0: one tick at 0.1.
        TickCase{0, 0, 0.1, 0, 0.1, {0.1}},
        // Equal positive totals: the axis runs from 0.
        TickCase{5, 5, 1, 0, 6, {1, 2, 3, 4, 5, 6}},
        // Equal negative totals: zero becomes the top, the axis does not turn over.
        TickCase{-10, -10, 2, -10, 2, {-8, -6, -4, -2, 0, 2}},
        // Small fractions.
        TickCase{0.3, 0.05, 0.05, 0, 0.35, {0.05, 0.1, 0.15, 0.2, 0.25, 0.3, 0.35}}));

TEST(TickExponentTest, FollowsTheOneDigitRounding)
{
    EXPECT_EQ(TickExponent(900), 1);
    EXPECT_EQ(TickExponent(950), 2);
    EXPECT_EQ(TickExponent(6.304), -1);
    EXPECT_EQ(TickExponent(0), -1);
    EXPECT_EQ(TickExponent(80), 0);
}

TEST(CategoryAxisSourceTest, CentresBoundariesAndTicks)
{
    CategoryAxisSource source;
    source.Set(4, 0, 4);
    EXPECT_EQ(source.GetCount(), 4);
    EXPECT_EQ(source.GetMinorCount(), 3);
    EXPECT_EQ(source.GetTickCount(), 4);
    EXPECT_DOUBLE_EQ(source.GetPosition(0), 0.5);
    EXPECT_DOUBLE_EQ(source.GetPosition(3), 3.5);
    EXPECT_DOUBLE_EQ(source.GetMinorPosition(0), 1);
    EXPECT_DOUBLE_EQ(source.GetTickPosition(3), 4);

    source.Reset();
    EXPECT_EQ(source.GetCount(), 0);
    EXPECT_DOUBLE_EQ(source.GetMax(), 0);
}
