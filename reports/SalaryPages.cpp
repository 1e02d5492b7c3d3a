#include "reports/SalaryPages.h"

#include <algorithm>

#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "app/MessageText.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "reports/PageComputation.h"
#include "reports/ReportEngine.h"
#include "reports/ReportFlags.h"

namespace {

// A day the row carries as a Jet date literal (a text) or as a date, as a literal made anew:
// the row's text never reaches SQL itself. "Null" for no valid day.
wxString DayLiteral(const ole::Variant& value)
{
    const ole::DateTime day = RowDate(value);
    return day.IsValid() ? SqlDateLiteral(day) : wxString("Null");
}

} // namespace

int CalculateTotalsPage(CReportEngine& engine, db::Recordset& row, CReportComponentsSet&, CReportTableStylesSet&)
{
    db::Database& database = engine.GetDatabase();
    const wxString from = DayLiteral(row.GetFieldValue("strFromDate"));
    const wxString to = DayLiteral(row.GetFieldValue("strToDate"));
    const wxString accounting = " AccountingDate BETWEEN " + from + " AND " + to + " ";
    const struct
    {
        const char* column;
        wxString sql;
    } totals[] = {
        {"income", "SELECT Sum(Income) FROM Sales WHERE" + accounting},
        {"salary", "SELECT Sum([Sum]) FROM EmpPayments WHERE PayDay>=" + from + " AND PayDay<=" + to + " AND TypeID=20"},
        {"advances", "SELECT Sum([Sum]) FROM EmpPayments WHERE PayDay>=" + from + " AND PayDay<=" + to +
                         " AND TypeID=10"},
        {"inner_sales", "SELECT Sum(Income) FROM Sales sal LEFT JOIN SalesMaster sm ON sal.Number=sm.ID WHERE sm.Time>" +
                            from + " AND sm.Time<DateAdd('D',1," + to + ") AND sm.PayMethodID = 4"},
        {"products", "SELECT Sum(Income) FROM SalesReportQuery WHERE" + accounting + "AND IsService=False"},
        {"corrections", "SELECT Sum(Income) FROM SalesReportQuery WHERE" + accounting + "AND IsService=False AND TypeID = 50"},
        {"services", "SELECT Sum(Income) FROM SalesReportQuery WHERE" + accounting + "AND IsService=True"},
        {"normarub", "SELECT Sum(TotalNormaR) FROM SalarySalesQuery2 WHERE" + accounting},
        {"purchase", "SELECT Sum(EntryPriceR * Quantity) FROM TransfersDetailsQuery2 tr LEFT JOIN Places pl ON "
                     "tr.FromID=pl.ID WHERE tr.Time>" + from + " AND tr.Time<DateAdd('D',1," + to +
                         ") AND pl.IsPurchase=True"},
        {"expenses", "SELECT Sum([Value]) FROM Expenses WHERE [Day] BETWEEN " + from + " AND " + to},
        {"expenses_inner", "SELECT Sum([Value]) FROM Expenses AS ex LEFT JOIN ExpensesGroups gr ON ex.GroupID=gr.ID "
                           "WHERE gr.IsInner=TRUE AND ([Day] BETWEEN " + from + " AND " + to + ")"},
    };
    try
    {
        // Each sum in full; no rows sum to 0.
        CWorkTableRows::Row values = {{"ID", 1}};
        for (const auto& total : totals)
            values.emplace_back(total.column, SelectDouble(database, total.sql));
        CWorkTableRows rows("TempTotals");
        rows.Add(std::move(values));
        rows.Write(database);
    }
    catch (const db::Exception& error)
    {
        ReportDaoError(error, "re/errors/in-execute-handler-calculate-totals", "ReportEngine", __FILE__, __LINE__);
    }
    return 0;
}

int CheckBeforeSalaryPage(CReportEngine& engine, db::Recordset& row, CReportComponentsSet&, CReportTableStylesSet&)
{
    db::Database& database = engine.GetDatabase();
    CReportPageFile& out = engine.GetOutput();
    const wxString from = DayLiteral(row.GetFieldValue("strFromDate"));
    const wxString to = DayLiteral(row.GetFieldValue("strToDate"));
    const wxString next = DayLiteral(row.GetFieldValue("strToDateNext"));
    const int employee = VariantToInt(row.GetFieldValue("nEmpID"));
    try
    {
        // Every day and currency of the employee's sales whose month has no rate of it.
        bool missingRate = false;
        {
            db::Recordset days(database);
            days.Open(db::Recordset::OpenType::Snapshot,
                      wxString::Format("SELECT Day, Month, Year, NormaCurrency FROM SalarySalesQuery WHERE "
                                       "EmployeeID=%d AND Time>=",
                                       employee) +
                          from + " AND Time<" + next + " GROUP BY Day, Month, Year, NormaCurrency",
                      db::ReadOnly | db::ForwardOnlyOption);
            for (; !days.IsEOF(); days.MoveNext())
            {
                const wxString currency = VariantToText(days.GetFieldValue(3));
                if (currency.empty())
                    continue;
                const int month = VariantToInt(days.GetFieldValue(1));
                const int year = VariantToInt(days.GetFieldValue(2));
                if (SelectExists(database, wxString::Format("SELECT * FROM CurrencyRates WHERE Month=%d AND Year=%d "
                                                            "AND Currency=",
                                                            month, year) +
                                               SqlTextLiteral(currency)))
                    continue;
                missingRate = true;
                out.Write(FormatMessageText("report-engine/salary-check/some-errors", HtmlEscape(currency),
                                            HtmlEscape(MonthName(month)), year, month, year));
            }
        }
        if (missingRate)
            return 1;

        // Payments that begin inside the period and end after it, or begin before it and end inside.
        db::Recordset payments(database);
        payments.Open(db::Recordset::OpenType::Snapshot,
                      wxString::Format("SELECT PayDay, FromDate, ToDate FROM EmpPayments WHERE EmployeeID=%d AND ",
                                       employee) +
                          "((FromDate>=" + from + " AND FromDate<=" + to + " AND ToDate>" + to + ") OR (FromDate<" +
                          from + " AND ToDate<=" + to + " AND ToDate>=" + from + ")) ORDER BY PayDay",
                      db::ReadOnly | db::ForwardOnlyOption);
        if (payments.IsEOF())
            return 0;
        out.Write(GetMessageText("report-engine/salary-check/exist-payments"));
        for (; !payments.IsEOF(); payments.MoveNext())
            out.Write(FormatMessageText("report-engine/check-salary/payments-period",
                                        GetFieldString(payments, "PayDay", false, "%d.%m.%Y"),
                                        GetFieldString(payments, "FromDate", false, "%d.%m.%Y"),
                                        GetFieldString(payments, "ToDate", false, "%d.%m.%Y")));
        return 1;
    }
    catch (const db::Exception& error)
    {
        ReportDaoException(error, GetMessageText("re/errors/in-stock-balance-fifo"), "ReportEngine", __FILE__,
                           __LINE__);
    }
    return 0;
}

int SalaryRuleIntervalsPage(CReportEngine& engine, db::Recordset& row, CReportComponentsSet&, CReportTableStylesSet&)
{
    db::Database& database = engine.GetDatabase();
    const int rule = VariantToInt(row.GetFieldValue(1));
    const ole::Variant employee = row.GetFieldValue(2);
    const double base = VariantToDouble(row.GetFieldValue(3));
    const int algorithm = SelectInt(database, wxString::Format("SELECT Algorithm FROM SalaryRules WHERE ID=%d", rule));
    CWorkTableRows rows("TempSalaryResults");
    db::Recordset intervals(database);
    intervals.Open(db::Recordset::OpenType::Snapshot,
                   wxString::Format("SELECT [From], [To], [Value] FROM [SalaryRulesIntervals] WHERE [RuleID]=(SELECT "
                                    "IntervalID FROM SalaryRules WHERE ID=%d)",
                                    rule),
                   db::ReadOnly | db::ForwardOnlyOption);
    for (; !intervals.IsEOF(); intervals.MoveNext())
    {
        const double from = VariantToDouble(intervals.GetFieldValue(0));
        const double to = VariantToDouble(intervals.GetFieldValue(1));
        const double rate = VariantToDouble(intervals.GetFieldValue(2));
        if (from > base)
            continue;
        const double part = std::min(base, to) - from;
        rows.Add({{"T", wxString("res")},
                  {"EmployeeID", employee.IsNull() || employee.IsEmpty() ? ole::Variant::MakeNull()
                                                                         : ole::Variant(VariantToInt(employee))},
                  {"S", part * rate},
                  {"Alg", algorithm},
                  {"Comments", wxString::Format("[%.0f-%.0f] %.0f&#37;<BR>%.2f * %.2f", from, to, rate * 100.0, part,
                                                rate * 100.0)}});
    }
    // The report's own statements empty the table before its rules add their rows.
    rows.Append(database);
    return 0;
}

int CalcSalarySumPage(CReportEngine& engine, db::Recordset& row, CReportComponentsSet&, CReportTableStylesSet&)
{
    db::Database& database = engine.GetDatabase();
    const wxString from = DayLiteral(row.GetFieldValue("strFromDate"));
    const wxString to = DayLiteral(row.GetFieldValue("strToDate"));
    const wxString next = DayLiteral(row.GetFieldValue("strToDateNext"));
    const bool bySale = OleVariantToBool(row.GetFieldValue("SaleDetailed"));
    const bool byDay = OleVariantToBool(row.GetFieldValue("DayDetailed"));

    // One run of the salary report per item: its employee, the report's arguments after the
    // employee's code, and what the gathered rows are stamped with (day, visit).
    struct Item
    {
        int employee = 0;
        wxString code;
        std::vector<wxString> arguments;
        wxString day;
        wxString visit;
    };
    CPageComputation computation(GetMessageText("re/calc-salary-sum"));
    try
    {
        EmptyWorkTable(database, "TempSalaryResultsEmpDetails");
        std::vector<Item> items;
        db::Recordset source(database);
        if (bySale)
        {
            source.Open(db::Recordset::OpenType::Snapshot,
                        "SELECT sm.ID, sm.EmployeeID, sm.Time, e.Code FROM SalesMaster AS sm LEFT JOIN Employees AS e ON "
                        "sm.EmployeeID = e.ID WHERE sm.[Time]>=" + from + " AND sm.[Time]<" + next + " ORDER BY sm.ID",
                        db::ReadOnly | db::ForwardOnlyOption);
            for (; !source.IsEOF(); source.MoveNext())
            {
                const wxString visit = IntToText(VariantToInt(source.GetFieldValue(0)));
                Item item{VariantToInt(source.GetFieldValue(1)), VariantToText(source.GetFieldValue(3)),
                          {"#1/1/1900#", "#1/1/1900#", visit, "0", "1", "0"}, wxString(), visit};
                const ole::Variant time = source.GetFieldValue(2);
                item.day = time.GetType() == ole::VarType::Date ? SqlDateLiteral(time.GetDate()) : wxString("Null");
                items.push_back(std::move(item));
            }
        }
        else if (byDay)
        {
            source.Open(db::Recordset::OpenType::Snapshot,
                        "SELECT emp.ID, emp.Code, wd.[Day] FROM WorkDays wd INNER JOIN Employees emp ON "
                        "wd.EmployeeID=emp.ID WHERE (wd.[Day] BETWEEN " + from + " AND " + to + ") ORDER BY wd.[Day], emp.ID",
                        db::ReadOnly | db::ForwardOnlyOption);
            for (; !source.IsEOF(); source.MoveNext())
            {
                const wxString day = DayLiteral(source.GetFieldValue(2));
                items.push_back({VariantToInt(source.GetFieldValue(0)), VariantToText(source.GetFieldValue(1)),
                                 {day, day, "0", "1", "0", "0"}, day, "NULL"});
            }
        }
        else
        {
            source.Open(db::Recordset::OpenType::Snapshot, "SELECT ID, Code FROM Employees ORDER BY ID",
                        db::ReadOnly | db::ForwardOnlyOption);
            for (; !source.IsEOF(); source.MoveNext())
                items.push_back({VariantToInt(source.GetFieldValue(0)), VariantToText(source.GetFieldValue(1)),
                                 {from, to, "0", "1", "0", "0"}, from, "NULL"});
        }
        source.Close();

        // The steps read the salary report's definitions once for the whole computation.
        CReportDefinitionCache definitions;
        for (size_t i = 0; i < items.size(); ++i)
        {
            const Item& item = items[i];
            std::vector<wxString> arguments = {"one_emp_salary_2", SqlTextLiteral(item.code)};
            arguments.insert(arguments.end(), item.arguments.begin(), item.arguments.end());
            // The nested run reports its own failures; what it left in its table is gathered.
            CReportEngine step(database);
            step.ShareDefinitions(&definitions);
            step.RunWithoutPage(arguments);
            ExecuteSql(database, "INSERT INTO TempSalaryResultsEmpDetails (EmployeeID, [Day], SalesNumber, Alg, "
                                 "GroupID, S) SELECT " + IntToText(item.employee) + ", " + item.day + ", " +
                                     item.visit + ", tsr.Alg, tsr.GroupID, tsr.S FROM TempSalaryResults tsr");
            if (!computation.Step(i + 1, items.size()))
                break;
        }
        if (computation.IsCancelled())
        {
            EmptyWorkTable(database, "TempSalaryResultsEmpDetails");
            computation.TellInterrupted(engine);
            return 1;
        }
    }
    catch (const db::Exception& error)
    {
        ReportDaoException(error, GetMessageText("re/errors/in-calc-salary-sum"), "ReportEngine", __FILE__, __LINE__);
    }
    return 0;
}
