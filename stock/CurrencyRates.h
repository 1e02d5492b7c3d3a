#pragma once
// The monthly currency rates of [CurrencyRates] for one run of conversions: a stock valuation, an
// invoice fill, the cost lookup of an invoice line. The object reads each rate it needs once and
// keeps it; the first rate it misses (no row, or a rate of 0) sets a failure that stays for the
// object's life, so that every later conversion between two currencies gives 0 and the caller can
// stop and send the user to the month whose rates are missing.

#include <map>
#include <memory>

#include <wx/string.h>

#include "platform/ole/DateTime.h"

namespace db {
class Recordset;
}

class CCurrencyRates
{
public:
    // Opens the rates of the application's database; a database failure passes to the caller.
    CCurrencyRates();
    ~CCurrencyRates();
    CCurrencyRates(const CCurrencyRates&) = delete;
    CCurrencyRates& operator=(const CCurrencyRates&) = delete;

    // The price in the target currency by the rates of the date's month (month and year -1 for a
    // date that is not valid). Both outputs receive the object's failure and its text every time.
    double Convert(double price, const ole::DateTime& date, const wxString& fromCurrency,
                   const wxString& toCurrency, bool* failed, wxString* message);
    double ConvertForMonth(double price, int year, int month, const wxString& fromCurrency,
                           const wxString& toCurrency, bool* failed, wxString* message);

    // The rate through the cache; a cached 0 is returned without a new failure.
    double LookupRate(const wxString& currency, int year, int month);
    // The rate read from the table and cached when a row has it; no row or 0 records a failure.
    double GetRate(const wxString& currency, int year, int month);

    bool HasFailed() const { return m_failed; }
    const wxString& GetFailureMessage() const { return m_message; }
    // The month and year of the last lookup that failed (0 before any failed).
    int GetFailedMonth() const { return m_failedMonth; }
    int GetFailedYear() const { return m_failedYear; }

    // "32011USD": month, year and code run together.
    static wxString MakeKey(const wxString& currency, int year, int month);

private:
    int m_failedMonth = 0;
    int m_failedYear = 0;
    std::map<wxString, double> m_cache;
    std::unique_ptr<db::Recordset> m_rates;
    bool m_failed = false;
    wxString m_message;
};
