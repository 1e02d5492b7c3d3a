#include "service/ReservTotals.h"

#include <cmath>

#include "app/AppDatabase.h"
#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "app/MessageText.h"
#include "platform/db/Recordset.h"
#include "reports/ReportEngine.h"
#include "reports/WorkTables.h"
#include "service/ReservCard.h"

namespace {

wxString Number(double value)
{
    return DoubleToText(value);
}

// Reads and writes that throw db::Exception, so that a recalculation inside a save undoes the
// save, and one of its own is reported once.
template <typename... Args>
void Run(const wxString& sqlTemplate, const Args&... args)
{
    RequireAppDatabase().Execute(MakeSql(sqlTemplate, args...));
}

template <typename... Args>
ole::Variant Value(const wxString& sqlTemplate, const Args&... args)
{
    return SelectFirstValue(RequireAppDatabase(), MakeSql(sqlTemplate, args...));
}

template <typename... Args>
double Amount(const wxString& sqlTemplate, const Args&... args)
{
    return VariantToDouble(Value(sqlTemplate, args...));
}

template <typename... Args>
bool Exists(const wxString& sqlTemplate, const Args&... args)
{
    db::Recordset rows(RequireAppDatabase());
    rows.Open(db::Recordset::OpenType::ForwardOnly, MakeSql(sqlTemplate, args...), db::ReadOnly);
    return !rows.IsEOF();
}

void DeleteSpecialLine(int card, const wxString& articul)
{
    Run("DELETE FROM Sales WHERE Number={0} AND ProductArticul={1}", IntToText(card), SqlTextLiteral(articul));
}

// The articuls of the card's lines other than the special ones whose purchase currency has no
// rate for the month, in line order.
std::vector<wxString> ArticulsWithoutRate(int card, const ole::DateTime& date)
{
    std::vector<wxString> articuls;
    {
        db::Recordset lines(RequireAppDatabase());
        lines.Open(db::Recordset::OpenType::ForwardOnly,
                   MakeSql("SELECT ProductArticul FROM SalesQueryReserv WHERE Number={0} AND ProductType<>4 ORDER BY "
                           "LineNumber, ID",
                           IntToText(card)),
                   db::ReadOnly);
        for (; !lines.IsEOF(); lines.MoveNext())
            articuls.push_back(VariantToText(lines.GetFieldValue(0)));
    }
    std::vector<wxString> missing;
    for (const wxString& articul : articuls)
    {
        if (!Exists("SELECT c.Rate FROM (Products AS p LEFT JOIN CurrencyRates AS c ON "
                    "(p.NormaCurrency=c.Currency)) WHERE (p.Articul={0}) AND (c.Year={1}) AND (c.Month={2})",
                    SqlTextLiteral(articul), IntToText(date.GetYear()), IntToText(date.GetMonth())))
            missing.push_back(articul);
    }
    return missing;
}

wxString Join(const std::vector<wxString>& parts, const wxString& separator)
{
    wxString text;
    for (const wxString& part : parts)
        text << (text.empty() ? "" : separator) << part;
    return text;
}

} // namespace

SpecialArticuls SpecialArticuls::Read()
{
    SpecialArticuls articuls;
    articuls.discount = GetMessageText("common/discount-articul");
    articuls.bonus = GetMessageText("common/bonus-articul");
    articuls.certificate = GetMessageText("common/correction-certificate-articul");
    articuls.materials = GetMessageText("common/correction-material-articul");
    articuls.expenses = GetMessageText("common/correction-expense-articul");
    articuls.salary = GetMessageText("common/correction-salary-articul");
    return articuls;
}

wxString SpecialArticuls::CorrectionOf(int saleTypeIndex) const
{
    switch (saleTypeIndex)
    {
    case 2: return materials;
    case 3: return expenses;
    case 4: return salary;
    default: return wxString();
    }
}

void UpsertSpecialLine(int card, const wxString& articul, double price, double quantity, double income)
{
    price = RoundToKopecks(price);
    income = RoundToKopecks(income);
    // By statement, not through the lines recordset: its current row is the one the line pages
    // show, and the framework's save writes the pages into it.
    const int line = VariantToInt(
        Value("SELECT ID FROM Sales WHERE Number={0} AND ProductArticul={1}", IntToText(card), SqlTextLiteral(articul)));
    if (line > 0)
    {
        Run("UPDATE Sales SET [SinglePrice]={0}, [Quantity]={1}, [Income]={2} WHERE ID={3}", Number(price),
            Number(quantity), Number(income), IntToText(line));
        return;
    }
    // A line added to a stored card takes the stored header at once, in the statement that adds it,
    // as the line page's lines do: a card closed without saving, or whose program ended, keeps it
    // as the stored card's line, which the reports, the salary and the client's card count. A new
    // card, whose header is not written, adds the line alone: its lines take the header with its
    // save.
    const wxString columns = "[Number], [LineNumber], [ProductArticul], [SinglePrice], [Quantity], [Income], [Discount]";
    const wxString values = MakeSql("{0},0,{1},{2},{3},{4},0", IntToText(card), SqlTextLiteral(articul), Number(price),
                                    Number(quantity), Number(income));
    db::Database& database = RequireAppDatabase();
    database.Execute("INSERT INTO [Sales] (" + columns + ", " + HeaderFieldsOfLinesList() + ") SELECT " + values +
                     ", " + HeaderFieldsOfLinesList("sm.") + " FROM [SalesMaster] AS sm WHERE sm.[ID]=" +
                     IntToText(card));
    if (database.GetRecordsAffected() == 0)
        database.Execute("INSERT INTO [Sales] (" + columns + ") VALUES (" + values + ")");
}

std::vector<wxString> CardSalaryReportArguments(const wxString& masterCode, int card)
{
    return {"one_emp_salary_2", SqlTextLiteral(masterCode), "#1/1/1900#", "#1/1/1900#", IntToText(card),
            "0", "1", "0"};
}

bool ComputeCardSalary(db::Database& database, const wxString& masterCode, int card, double& salary)
{
    salary = 0;
    // What an earlier card left in the work table is no figure for this one.
    UsePrivateWorkTables(database);
    database.Execute("DELETE * FROM [TempSalaryResults]");
    // The report's arguments go to it as a list, never as a command text to split again.
    CReportEngine engine(database);
    if (!engine.RunWithoutPage(CardSalaryReportArguments(masterCode, card)))
        return false;
    salary = VariantToDouble(SelectFirstValue(database, "SELECT sum(S) FROM TempSalaryResults"));
    return true;
}

double DiscountOfIntervals(int rule, int card)
{
    const double sum = QueryDouble("SELECT Sum(Income) FROM SalesQueryReserv WHERE Number={0} AND ProductType<>4",
                                   IntToText(card));
    return QueryDouble("SELECT Value FROM SalaryRulesIntervals WHERE RuleID={0} AND {1}>=[From] AND {1}<[To]",
                       IntToText(rule), Number(sum));
}

namespace {

ReservTotalsResult WriteSpecialLines(db::Recordset& lines, const ReservTotalsInput& input,
                                     const ReservTotalsServices& services, bool insideSave);

} // namespace

ReservTotalsResult RecalcReservTotals(db::Recordset& lines, const ReservTotalsInput& input,
                                      const ReservTotalsServices& services)
{
    try
    {
        return WriteSpecialLines(lines, input, services, false);
    }
    catch (const db::Exception& error)
    {
        ReportDaoError(error, "reserv/errors/calculation-total-price", wxString(), __FILE__, __LINE__);
        return ReservTotalsResult();
    }
}

ReservTotalsResult WriteReservSpecialLines(db::Recordset& lines, const ReservTotalsInput& input,
                                           const ReservTotalsServices& services)
{
    return WriteSpecialLines(lines, input, services, true);
}

namespace {

ReservTotalsResult WriteSpecialLines(db::Recordset& lines, const ReservTotalsInput& input,
                                     const ReservTotalsServices& services, bool insideSave)
{
    ReservTotalsResult result;
    const SpecialArticuls articuls = SpecialArticuls::Read();
    const wxString card = IntToText(input.card);
    // The line the pages show stays the current one.
    long currentLine = 0;
    if (lines.IsOpen() && lines.GetEditMode() == db::Recordset::EditMode::None && !lines.IsBOF() &&
        !lines.IsEOF())
        currentLine = VariantToInt(lines.GetFieldValue("ID"));
    const auto backToCurrentLine = [&lines, currentLine] {
        if (currentLine > 0)
            lines.FindFirst("ID=" + IntToText(currentLine));
    };

    // The card discount, on the goods and services without the special lines.
    if (input.discountPercent == 0)
        DeleteSpecialLine(input.card, articuls.discount);
    else
    {
        const double base =
            Amount("SELECT Sum(Income) FROM SalesQueryReserv WHERE Number={0} AND ProductType<>4", card);
        const double value = base * input.discountPercent * -1 / 100;
        UpsertSpecialLine(input.card, articuls.discount, value, 1, value);
    }

    // The bonuses spent, at the bonus product's price.
    if (input.bonusCount == 0)
        DeleteSpecialLine(input.card, articuls.bonus);
    else
    {
        // Spent bonuses lower the card's total whatever sign the bonus product's price is kept with.
        const double price =
            -std::fabs(Amount("SELECT Price FROM Products WHERE Articul={0}", SqlTextLiteral(articuls.bonus)));
        UpsertSpecialLine(input.card, articuls.bonus, price, input.bonusCount, input.bonusCount * price);
    }

    // What certificates and deposits paid.
    const double paid = Amount("SELECT Sum(CertificateTransferSum) FROM SalesQueryReserv WHERE Number={0} "
                               "AND (CertificateOperation<0)",
                               card);
    if (paid > 0)
        UpsertSpecialLine(input.card, articuls.certificate, -paid, 1, -paid);
    else if (Exists("SELECT * FROM Sales WHERE Number={0} AND ProductArticul={1}", card,
                    SqlTextLiteral(articuls.certificate)))
    {
        DeleteSpecialLine(input.card, articuls.certificate);
        lines.Requery();
        backToCurrentLine();
        result.certificateLineRemoved = true;
    }

    // The correction that makes the card cost what its sale type says.
    const wxString correction = articuls.CorrectionOf(input.saleTypeIndex);
    if (correction.empty())
    {
        Run("DELETE FROM Sales WHERE Number={0} AND (ProductArticul={1} OR ProductArticul={2} OR "
            "ProductArticul={3})",
            card, SqlTextLiteral(articuls.materials), SqlTextLiteral(articuls.expenses),
            SqlTextLiteral(articuls.salary));
    }
    else
    {
        double salary = 0;
        if (input.saleTypeIndex == 3 || input.saleTypeIndex == 4)
        {
            if (input.master < 0)
            {
                result.error = true;
                result.errorText = wxString::FromUTF8("Не указан работник.");
            }
            else
            {
                // A card that could not be written is not the one the report would see.
                const bool saved = !services.saveMaster || services.saveMaster();
                db::Database* database = GetAppDatabase();
                bool computed = false;
                if (saved && services.computeSalary)
                    computed = services.computeSalary(input.masterCode, input.card, salary);
                else if (saved && database)
                    computed = ComputeCardSalary(*database, input.masterCode, input.card, salary);
                // The report said why it could not run; a save undoes itself rather than store the
                // card without the master's salary.
                if (!computed && saved && insideSave)
                    throw CUserException();
                // Without the master's salary the correction stays as it was, and the total
                // says so.
                if (!computed)
                {
                    result.error = true;
                    result.errorText = wxString::FromUTF8("Зарплата работника за карточку не рассчитана.");
                }
            }
        }
        if (!result.error)
        {
            const std::vector<wxString> missing = ArticulsWithoutRate(input.card, input.date);
            if (!missing.empty())
            {
                result.error = true;
                result.errorText = wxString::FromUTF8("У товаров с артикулами: \n ") + Join(missing, ", ") +
                                   wxString::FromUTF8("\nне указан курс валют закупки\nна дату документа.");
            }
        }
        if (!result.error)
        {
            // Each line's purchase norm once, at its currency's rate for the line's month.
            const double materials =
                input.saleTypeIndex == 4
                    ? 0
                    : Amount("SELECT Sum(c.Rate*p.Norma) FROM ((Sales AS s LEFT JOIN Products AS p ON "
                             "(s.ProductArticul=p.Articul))LEFT JOIN CurrencyRates AS c ON "
                             "(p.NormaCurrency=c.Currency))WHERE   (s.Number={0}) AND (c.Year=Year(s.Time)) "
                             "AND (c.Month=Month(s.Time))  AND (p.TypeID<>50)",
                             card);
            // What the card sells, its discounts included: the correction takes it to what the sale
            // type says the card costs, however it is discounted. Bonuses, certificates and deposits
            // are payments: they pay toward that cost, and never more than it, so that nothing is
            // spent on the card for nothing.
            const double cost = salary + materials;
            const double sold =
                Amount("SELECT Sum(Income) FROM Sales WHERE Number={0} AND ProductArticul<>{1} AND ProductArticul<>{2} "
                       "AND ProductArticul<>{3} AND ProductArticul<>{4} AND ProductArticul<>{5}",
                       card, SqlTextLiteral(articuls.materials), SqlTextLiteral(articuls.expenses),
                       SqlTextLiteral(articuls.salary), SqlTextLiteral(articuls.bonus),
                       SqlTextLiteral(articuls.certificate));
            const double value = -(sold - cost);
            UpsertSpecialLine(input.card, correction, value, 1, value);
            const double payments = -Amount("SELECT Sum(Income) FROM Sales WHERE Number={0} AND (ProductArticul={1} OR "
                                            "ProductArticul={2})",
                                            card, SqlTextLiteral(articuls.bonus), SqlTextLiteral(articuls.certificate));
            if (RoundToKopecks(payments - cost) > 0)
            {
                result.error = true;
                result.paymentAboveCost = true;
                result.errorText = FormatMessageText("reserv/payment-above-cost",
                                                     wxString::Format("%0.2f", RoundToKopecks(payments)),
                                                     wxString::Format("%0.2f", RoundToKopecks(cost)));
                if (insideSave)
                    throw ReservSaveRefusal{result.errorText};
            }
            std::vector<wxString> others;
            for (const wxString& articul : {articuls.materials, articuls.expenses, articuls.salary})
                if (articul != correction)
                    others.push_back(articul);
            Run("DELETE FROM Sales WHERE Number={0} AND (ProductArticul={1} OR ProductArticul={2})", card,
                SqlTextLiteral(others[0]), SqlTextLiteral(others[1]));
        }
    }

    lines.Requery();
    if (services.renumberLines)
        services.renumberLines();
    backToCurrentLine();

    if (result.error)
    {
        result.totalText = wxString::FromUTF8("ошибка");
        return result;
    }
    const double total = Amount("SELECT Sum(Income) FROM Sales WHERE Number={0}", card);
    result.totalText = wxString::Format("%0.2f", RoundToKopecks(total));
    return result;
}

} // namespace
