// The currency-rate cache: conversions by the rates of a month, the sticky failure with its
// message and month, the zero rate, the invalid date, and a missing rate searched again.
#include <gtest/gtest.h>

#include "../products/CatalogueDatabase.h"
#include "app/MessageText.h"
#include "stock/CurrencyRates.h"

namespace {

wxString U(const char* utf8)
{
    return wxString::FromUTF8(utf8);
}

class CurrencyRatesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* row : {"(3, 2011, 'USD', 30)", "(3, 2011, 'RUR', 1)", "(3, 2011, 'EUR', 0)",
                                "(4, 2011, 'USD', 31)", "(4, 2011, 'RUR', 1)", "(3, 2011, 'Q\"T', 2)"})
            base.Execute(wxString("INSERT INTO [CurrencyRates] ([Month], [Year], [Currency], [Rate]) VALUES ") + row);
    }
    CatalogueDatabase base;
};

TEST_F(CurrencyRatesTest, PricesConvertByTheMonthsRatesAndTheFirstMissingRateStops)
{
    struct Step
    {
        const char* name;
        double price;
        ole::DateTime date;
        const char* from;
        const char* to;
        double expected;
        bool failed;
        const char* messageCurrency;  // "" for no message
        int failedMonth;
        int failedYear;
    };
    const ole::DateTime march(2011, 3, 15, 12, 0, 0);
    const ole::DateTime april(2011, 4, 1);
    const ole::DateTime may(2011, 5, 1);
    const Step steps[] = {
        {"same codes, no rates needed", 100, may, "USD", "USD", 100, false, "", 0, 0},
        {"USD to RUR", 100, march, "USD", "RUR", 3000, false, "", 0, 0},
        {"RUR to USD", 100, march, "RUR", "USD", 100.0 / 30, false, "", 0, 0},
        {"another month", 100, april, "USD", "RUR", 3100, false, "", 0, 0},
        {"a quote in the code", 10, march, "Q\"T", "RUR", 20, false, "", 0, 0},
        {"no row for the target", 100, may, "RUR", "USD", 0, true, "USD", 5, 2011},
        {"valid rates after a failure", 100, march, "USD", "RUR", 0, true, "USD", 5, 2011},
        {"same codes still report it", 7, march, "RUR", "RUR", 7, true, "USD", 5, 2011},
        {"a zero rate is missing", 100, march, "EUR", "RUR", 0, true, "EUR", 3, 2011},
        {"an invalid date names the target", 100, ole::DateTime(2011, 2, 30), "USD", "RUR", 0, true, "RUR", -1, -1},
        {"a cached zero rate records nothing new", 100, march, "EUR", "RUR", 0, true, "RUR", -1, -1},
    };
    CCurrencyRates rates;
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.name);
        bool failed = !step.failed;
        wxString message = "untouched";
        const double result = rates.Convert(step.price, step.date, U(step.from), U(step.to), &failed, &message);
        EXPECT_DOUBLE_EQ(result, step.expected);
        EXPECT_EQ(failed, step.failed);
        const wxString expectedMessage =
            *step.messageCurrency ? FormatMessageText("re/null-currency-rate", U(step.messageCurrency)) : wxString();
        EXPECT_EQ(message, expectedMessage);
        EXPECT_EQ(rates.GetFailedMonth(), step.failedMonth);
        EXPECT_EQ(rates.GetFailedYear(), step.failedYear);
    }
    EXPECT_EQ(CCurrencyRates::MakeKey("USD", 2011, 3), "32011USD");
}

TEST_F(CurrencyRatesTest, AMissingRateIsSearchedAgainAndAFoundOneIsReadOnce)
{
    CCurrencyRates rates;
    EXPECT_EQ(rates.LookupRate("USD", 2011, 6), 0.0);
    EXPECT_EQ(rates.LookupRate("EUR", 2011, 7), 0.0);
    EXPECT_EQ(rates.GetFailureMessage(), FormatMessageText("re/null-currency-rate", "EUR"));
    // Not cached: looked up again, it fails again and is the last failure now.
    EXPECT_EQ(rates.LookupRate("USD", 2011, 6), 0.0);
    EXPECT_EQ(rates.GetFailureMessage(), FormatMessageText("re/null-currency-rate", "USD"));
    EXPECT_EQ(rates.GetFailedMonth(), 6);

    EXPECT_EQ(rates.LookupRate("USD", 2011, 3), 30.0);
    base.Execute("UPDATE [CurrencyRates] SET [Rate]=35 WHERE [Month]=3 AND [Currency]='USD'");
    EXPECT_EQ(rates.LookupRate("USD", 2011, 3), 30.0) << "a found rate is read once";
    EXPECT_EQ(rates.GetRate("USD", 2011, 3), 35.0);
    EXPECT_TRUE(rates.HasFailed()) << "the failure stays for the object's life";
}

} // namespace
