#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "platform/ole/Currency.h"
#include "platform/ole/Variant.h"

using ole::Currency;
using ole::Variant;
using ole::VarType;

TEST(CurrencyTest, RoundsToTenThousandthsAndFormatsWithDecimalComma)
{
    struct Case { double value; int64_t scaled; const char* text; };
    const Case cases[] = {
        {0.0, 0, "0,00"},
        {1234.5, 12345000, "1234,50"},
        {0.1, 1000, "0,10"},
        {-0.05, -500, "-0,05"},
        {-0.004, -40, "0,00"},
        {0.005, 50, "0,01"},
        {1.23456, 12346, "1,23"},
        {-1.23455, -12346, "-1,23"},
        {999999999.995, 9999999999950, "1000000000,00"},
    };
    for (const auto& c : cases)
    {
        const Currency money = Currency::FromDouble(c.value);
        EXPECT_EQ(money.GetScaled(), c.scaled) << c.value;
        EXPECT_EQ(money.Format(), c.text) << c.value;
    }
    EXPECT_DOUBLE_EQ(Currency::FromScaled(12345678901234567).ToDouble(), 1234567890123.4567);
    EXPECT_EQ(Currency::FromScaled(INT64_MIN).Format(), "-922337203685477,58");
    EXPECT_THROW(Currency::FromDouble(1e15), std::out_of_range);
    EXPECT_THROW(Currency::FromDouble(NAN), std::out_of_range);
}

TEST(VariantTest, KeepsEachTypeAndItsValue)
{
    EXPECT_EQ(Variant().GetType(), VarType::Empty);
    EXPECT_EQ(Variant::MakeNull().GetType(), VarType::Null);
    EXPECT_EQ(Variant(int16_t(-7)).GetI2(), -7);
    EXPECT_EQ(Variant(int32_t(70000)).GetI4(), 70000);
    EXPECT_EQ(Variant(1.5f).GetR4(), 1.5f);
    EXPECT_EQ(Variant(0.1).GetR8(), 0.1);
    EXPECT_EQ(Variant(Currency::FromScaled(5)).GetCurrency(), Currency::FromScaled(5));
    EXPECT_EQ(Variant(ole::DateTime(-1.25)).GetDate().GetValue(), -1.25);
    EXPECT_EQ(Variant(true).GetType(), VarType::Bool);
    EXPECT_TRUE(Variant(true).GetBool());

    const wxString russian = wxString::FromUTF8("Стрижка");
    const Variant text(russian);
    EXPECT_EQ(text.GetType(), VarType::Text);
    EXPECT_EQ(text.GetText(), russian);
    EXPECT_EQ(text.GetTextUtf8(), "Стрижка");
    EXPECT_EQ(Variant::FromUtf8("Стрижка"), text);

    // A date with no moment to keep becomes Null rather than 30 December 1899.
    EXPECT_TRUE(Variant(ole::DateTime::Null()).IsNull());
    EXPECT_TRUE(Variant(ole::DateTime(2011, 2, 30)).IsNull());

    Variant cleared(russian);
    cleared.Clear();
    EXPECT_TRUE(cleared.IsEmpty());
}

TEST(VariantTest, EqualityNeedsTheSameTypeAndValue)
{
    EXPECT_EQ(Variant(int32_t(1)), Variant(int32_t(1)));
    EXPECT_NE(Variant(int32_t(1)), Variant(int16_t(1)));
    EXPECT_NE(Variant(1.0), Variant(ole::DateTime(1.0)));
    EXPECT_NE(Variant(), Variant::MakeNull());
    EXPECT_EQ(Variant::MakeNull(), Variant::MakeNull());
    EXPECT_NE(Variant(wxString("a")), Variant(wxString("A")));
    EXPECT_NE(Variant(true), Variant(false));
}
