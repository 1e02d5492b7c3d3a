#pragma once
// The service card's special lines and its total, as the header form keeps them: the card
// discount, the bonuses spent, the payment by certificate and the correction of a cost-only sale
// type ("Оплата материалов", "Оплата всех расходов", "Оплата работы мастера"), each a [Sales] row
// of the card with the articul of its message key. No window: the form gives its values and the
// document's services, and shows the total text and the error the result carries.
//
// Amounts are computed in double precision and written rounded to kopecks.

#include <functional>
#include <vector>

#include <wx/string.h>

#include "platform/ole/DateTime.h"

namespace db {
class Database;
class Recordset;
}

struct ReservTotalsInput
{
    int card = 0;
    double discountPercent = 0;
    int bonusCount = 0;
    int saleTypeIndex = 0;
    int master = -1;       // the master's [Employees].ID; -1 when none is chosen
    wxString masterCode;
    ole::DateTime date;    // the card's day: the month of the currency rates
};

struct ReservTotalsServices
{
    // Writes the header (without printing a cheque) and puts it into editing again, so that the
    // salary report sees the card; false when it could not, and the salary is then not computed.
    std::function<bool()> saveMaster;
    // The master's salary for the card, false when it could not be computed; the report's
    // computation when not set.
    std::function<bool(const wxString& masterCode, int card, double& salary)> computeSalary;
    // The document numbers the card's lines again.
    std::function<void()> renumberLines;
};

struct ReservTotalsResult
{
    // The text field 1130 shows: the total "%0.2f", or "ошибка" with the error; empty after a
    // database failure (reported), when the field keeps its text.
    wxString totalText;
    bool error = false;
    wxString errorText;
    // The certificate correction line went: the views are told with hint 0x20200.
    bool certificateLineRemoved = false;
    // A cost-only sale type's card whose bonuses, certificates and deposits pay more than it costs
    // (the error text names both): no save stores it.
    bool paymentAboveCost = false;
};

// The articuls of the special lines the form writes, from their message keys.
struct SpecialArticuls
{
    wxString discount, bonus, certificate, materials, expenses, salary;
    static SpecialArticuls Read();
    // The correction articul of a cost-only sale type index (2, 3, 4); empty for the others.
    wxString CorrectionOf(int saleTypeIndex) const;
};

// Writes the three values into the card's line of that articul, or inserts the line (line number
// 0, discount 0). Values are written rounded to kopecks. Throws db::Exception.
void UpsertSpecialLine(int card, const wxString& articul, double price, double quantity, double income);

// A save that must not store the card: what to tell the user once the save is undone.
struct ReservSaveRefusal
{
    wxString text;
};

// Rewrites the special lines from the input, has the lines numbered, and gives the total. The
// lines recordset is read again and stays on the line that was current.
ReservTotalsResult RecalcReservTotals(db::Recordset& lines, const ReservTotalsInput& input,
                                      const ReservTotalsServices& services);
// The same inside a save that undoes itself on a failure: a database failure is thrown (and
// reported by whoever undoes the save), never reported here. A salary report that could not run
// has said why: CUserException is thrown, and the save is undone without storing the card.
// Payments above what a cost-only card costs throw ReservSaveRefusal with the error text.
ReservTotalsResult WriteReservSpecialLines(db::Recordset& lines, const ReservTotalsInput& input,
                                           const ReservTotalsServices& services);

// The arguments of the salary report for one card: the master's code is one argument, whatever
// characters it holds.
std::vector<wxString> CardSalaryReportArguments(const wxString& masterCode, int card);
// Runs "one_emp_salary_2" without a page for the card and sums [TempSalaryResults].S. The program
// computes it for its own use: the user's right to view that report does not matter. False when
// the report could not run (it said why): salary is then no figure to price a card with.
bool ComputeCardSalary(db::Database& database, const wxString& masterCode, int card, double& salary);

// The value of the discount interval rule's interval [From, To) that holds the card's goods and
// services (0 when none does).
double DiscountOfIntervals(int rule, int card);
