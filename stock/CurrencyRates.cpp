/*
 * Converts prices between currencies through each currency's rate for one month. ConvertForMonth
 * asks LookupRate for both rates, which tries the cache and then GetRate, which searches the one
 * recordset opened by the constructor. m_failed is shared by all conversions and nothing here
 * clears it, so a single missing rate turns every later result between different currencies into
 * 0.
 */
#include "stock/CurrencyRates.h"

#include "app/AppDatabase.h"
#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/MessageText.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

namespace {

// A Jet text literal between double quotes, as the find criterion of the rates has always been.
wxString DoubleQuoted(const wxString& text)
{
    // An inner double quote is doubled, or it would end the literal early.
    wxString inner = text;
    inner.Replace("\"", "\"\"");
    return "\"" + inner + "\"";
}

} // namespace

CCurrencyRates::CCurrencyRates()
{
    db::Database* database = GetAppDatabase();
    if (!database)
        throw db::Exception(0, "No database is open.");
    m_rates = std::make_unique<db::Recordset>(*database);
    m_rates->Open(db::Recordset::OpenType::Dynaset, "SELECT * FROM [CurrencyRates]");
}

// Defined here because the header only declares db::Recordset, and the unique_ptr needs the full
// type to delete it.
CCurrencyRates::~CCurrencyRates() = default;

wxString CCurrencyRates::MakeKey(const wxString& currency, int year, int month)
{
    return IntToText(month) + IntToText(year) + currency;
}

double CCurrencyRates::Convert(double price, const ole::DateTime& date, const wxString& fromCurrency,
                               const wxString& toCurrency, bool* failed, wxString* message)
{
    const bool valid = date.IsValid();
    return ConvertForMonth(price, valid ? date.GetYear() : -1, valid ? date.GetMonth() : -1, fromCurrency,
                           toCurrency, failed, message);
}

double CCurrencyRates::ConvertForMonth(double price, int year, int month, const wxString& fromCurrency,
                                       const wxString& toCurrency, bool* failed, wxString* message)
{
    double result = price;
    if (fromCurrency != toCurrency)
    {
        // Both rates are looked up, so that the message names the last one missing.
        const double fromRate = LookupRate(fromCurrency, year, month);
        const double toRate = LookupRate(toCurrency, year, month);
        // A price of 100 with rates 30 and 40 gives 100 * 30 / 40 = 75. A rate of 0 set m_failed
        // when it was first read, so it is never divided by.
        result = m_failed ? 0.0 : price * fromRate / toRate;
    }
    if (failed)
        *failed = m_failed;
    if (message)
        *message = m_message;
    return result;
}

double CCurrencyRates::LookupRate(const wxString& currency, int year, int month)
{
    const auto cached = m_cache.find(MakeKey(currency, year, month));
    if (cached != m_cache.end())
        return cached->second;
    return GetRate(currency, year, month);
}

double CCurrencyRates::GetRate(const wxString& currency, int year, int month)
{
    const wxString criterion = "[Month]=" + IntToText(month) + " AND [Year]=" + IntToText(year) +
                               " AND [Currency]=" + DoubleQuoted(currency);
    double rate = 0.0;
    if (m_rates->FindFirst(criterion))
    {
        rate = VariantToDouble(m_rates->GetFieldValue("Rate"));
        // A found 0 is cached too, but a missing row is not and is searched for again next time.
        m_cache[MakeKey(currency, year, month)] = rate;
        if (rate != 0.0)
            return rate;
    }
    m_failed = true;
    m_failedMonth = month;
    m_failedYear = year;
    m_message = FormatMessageText("re/null-currency-rate", currency);
    return rate;
}
