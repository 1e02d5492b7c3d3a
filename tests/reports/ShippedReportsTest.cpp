// Every report of the shipped database runs on the demonstration data with the values its
// parameter sheet starts from, and writes its page without an error notice. A report that names a
// built-in page of a later part of the program gets only the notice of that unknown page.
#include <gtest/gtest.h>

#include <set>

#include <wx/filefn.h>
#include <wx/utils.h>

#include "ReportsDatabase.h"
#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "platform/db/Recordset.h"
#include "reports/ReportCommandExecuter.h"
#include "reports/ReportEngine.h"
#include "reports/ReportHandlers.h"
#include "reports/ReportPages.h"
#include "reports/ReportSets.h"
#include "stock/StockPages.h"

namespace {

// The built-in pages as the program binds them at its start.
const bool kPagesRegistered = (RegisterReportPages(), RegisterStockPages(), true);

struct ShippedReport
{
    int id;
    wxString sysName;
};

std::vector<ShippedReport> ReadShippedReports()
{
    ShippedDatabase shipped;
    std::vector<ShippedReport> reports;
    db::Recordset list(shipped.Get());
    list.Open(db::Recordset::OpenType::Snapshot, "SELECT ID, SysName FROM Reports ORDER BY ID", db::ReadOnly);
    for (; !list.IsEOF(); list.MoveNext())
        reports.push_back({FieldInt(list, "ID"), FieldText(list, "SysName")});
    return reports;
}

class ShippedReportsTest : public testing::TestWithParam<ShippedReport>
{
};

// The handlers a report's components name whose pages are not part of the program yet.
std::set<wxString> MissingHandlers(db::Database& database, int reportId)
{
    std::set<wxString> names;
    for (const ReportHandlerEntry& entry : GetReportHandlerTable())
    {
        if (entry.handler)
            continue;
        const wxString sql = wxString::Format(
            "SELECT c.ID FROM ReportComponents c WHERE c.ReportID=%d AND c.SQL LIKE '*''%s''*'", reportId, entry.name);
        db::Recordset found(database);
        found.Open(db::Recordset::OpenType::Snapshot, sql, db::ReadOnly);
        if (!found.IsEOF())
            names.insert(entry.name);
    }
    return names;
}

TEST_P(ShippedReportsTest, RunsOnTheDemonstrationData)
{
    ShippedDatabase shipped;
    const ShippedReport& report = GetParam();
    const std::set<wxString> missing = MissingHandlers(shipped.Get(), report.id);

    CReportEngine engine(shipped.Get());
    wxString path;
    ASSERT_TRUE(engine.RunBySysName({report.sysName}, path, true)) << DescribeErrorReports();
    const wxString page = ReportsDatabase::ReadFile(path);
    // A copy of each page for a person to look at, when VELMORA_PAGES_DIR names a folder.
    wxString keep;
    if (wxGetEnv("VELMORA_PAGES_DIR", &keep))
        wxCopyFile(path, keep + "/" + report.sysName + ".htm");
    EXPECT_TRUE(page.EndsWith("</body>\n</html>\n"));
    for (const ErrorReportInfo& error : GetRecentErrorReports())
    {
        bool expected = false;
        for (const wxString& name : missing)
            expected = expected || error.description.EndsWith(": " + name);
        EXPECT_TRUE(expected) << error.errorCode << ": " << error.description << "\n" << error.additional << "\n"
                              << error.engineMessage;
    }
    // The price pages start with nothing chosen and say so.
    for (const auto& question : shipped.Responder().GetQuestions())
        EXPECT_TRUE((report.sysName == "price_list" || report.sysName == "prices_table") &&
                    question.text == wxString::FromUTF8("Необходимо выбрать товары формирования ценников."))
            << question.text;
}

INSTANTIATE_TEST_SUITE_P(Shipped, ShippedReportsTest, testing::ValuesIn(ReadShippedReports()),
                         [](const testing::TestParamInfo<ShippedReport>& info) {
                             return "R" + std::to_string(info.param.id) + "_" + info.param.sysName.utf8_string();
                         });

} // namespace

namespace {

double SumOfResults(db::Database& database)
{
    db::Recordset sum(database);
    sum.Open(db::Recordset::OpenType::Snapshot, "SELECT Nz(Sum(S), 0) FROM TempSalaryResults", db::ReadOnly);
    return VariantToDouble(sum.GetFieldValue(0));
}

// The salary report computes by the rules of the employee's qualification, for a period or for one
// visit, as the salary summary and the service card run it without a window.
TEST(ShippedSalary, OneEmployeesSalaryForAPeriodAndForOneVisit)
{
    ShippedDatabase shipped;
    db::Database& database = shipped.Get();
    // Employee 2 is a "Мастер": 40 % of services and 10 % of goods.
    const wxString month = "#" + ole::DateTime::Today().Format("%m") + "/1/" + ole::DateTime::Today().Format("%Y") + "#";
    const double services = SelectDouble(database, "SELECT Nz(Sum(Income), 0) FROM SalarySalesQuery2 WHERE EmployeeID=2 AND "
                                                   "IsService=True AND [Time]>=" + month + " AND [Time]<Date()+1");
    const double goods = SelectDouble(database, "SELECT Nz(Sum(Income), 0) FROM SalarySalesQuery2 WHERE EmployeeID=2 AND "
                                                "TypeID=10 AND [Time]>=" + month + " AND [Time]<Date()+1");
    ASSERT_GT(services, 0.0);

    CReportEngine engine(database);
    wxString path;
    ASSERT_TRUE(engine.RunBySysName({"one_emp_salary_2", "'2'", month, SqlDateLiteral(ole::DateTime::Today()), "0", "1", "0", "1"},
                                    path, false));
    EXPECT_TRUE(GetRecentErrorReports().empty()) << DescribeErrorReports();
    EXPECT_NEAR(SumOfResults(database), 0.4 * services + 0.1 * goods, 0.01);
    const wxString page = ReportsDatabase::ReadFile(path);
    EXPECT_TRUE(page.Contains(wxString::FromUTF8("Процент от выручки за услуги")));
    EXPECT_TRUE(page.Contains(wxString::FromUTF8("рубл")));

    // One visit of that employee, no page content: only the visit's lines count.
    const int visit = SelectInt(database, "SELECT Max(Number) FROM SalarySalesQuery2 WHERE EmployeeID=2 AND IsService=True");
    const double visitServices =
        SelectDouble(database, wxString::Format("SELECT Nz(Sum(Income), 0) FROM SalarySalesQuery2 WHERE Number=%d AND "
                                                "EmployeeID=2 AND IsService=True", visit));
    const double visitGoods =
        SelectDouble(database, wxString::Format("SELECT Nz(Sum(Income), 0) FROM SalarySalesQuery2 WHERE Number=%d AND "
                                                "EmployeeID=2 AND TypeID=10", visit));
    CReportEngine quiet(database);
    ASSERT_TRUE(quiet.RunBySysName({"one_emp_salary_2", "'2'", "#1/1/1900#", "#1/1/1900#", IntToText(visit), "0", "1", "0"},
                                   path, false));
    EXPECT_NEAR(SumOfResults(database), 0.4 * visitServices + 0.1 * visitGoods, 0.01);
    EXPECT_FALSE(ReportsDatabase::ReadFile(path).Contains(wxString::FromUTF8("Начисления по правилам")));
    EXPECT_TRUE(GetRecentErrorReports().empty()) << DescribeErrorReports();
}

// The demonstration's salary payments are what the salary page computes: its page of each
// payment's employee and period shows the payment's accrued sum as its own total, and what was
// paid is what was due, the accrued sum less the period's advances.
TEST(ShippedSalary, TheDemonstrationSalariesAreThoseTheSalaryPageComputes)
{
    ShippedDatabase shipped;
    db::Database& database = shipped.Get();
    db::Recordset payments(database);
    payments.Open(db::Recordset::OpenType::Snapshot,
                  "SELECT p.ID, e.Code, p.FromDate, p.ToDate, p.Calculated, p.[Sum], Nz((SELECT Sum(a.[Sum]) FROM "
                  "EmpPayments AS a WHERE a.EmployeeID=p.EmployeeID AND a.TypeID=10 AND a.FromDate>=p.FromDate AND "
                  "a.ToDate<=p.ToDate), 0) AS Advances FROM EmpPayments AS p INNER JOIN Employees AS e ON "
                  "p.EmployeeID=e.ID WHERE p.TypeID=20",
                  db::ReadOnly);
    int checked = 0;
    for (; !payments.IsEOF(); payments.MoveNext(), ++checked)
    {
        const wxString code = FieldText(payments, "Code");
        SCOPED_TRACE(code);
        const double accrued = VariantToDouble(payments.GetFieldValue("Calculated"));
        CReportEngine engine(database);
        wxString path;
        ASSERT_TRUE(engine.RunBySysName({"one_emp_salary_2", SqlTextLiteral(code),
                                         SqlDateLiteral(VariantToDate(payments.GetFieldValue("FromDate"))),
                                         SqlDateLiteral(VariantToDate(payments.GetFieldValue("ToDate"))), "0", "1",
                                         "0", "1"},
                                        path, false));
        EXPECT_NEAR(SumOfResults(database), accrued, 0.001);
        const wxString page = ReportsDatabase::ReadFile(path);
        // "Итого начислено", and the payment's "Начислено" and "Выплачено".
        const double paid = VariantToDouble(payments.GetFieldValue("Sum"));
        EXPECT_TRUE(page.Contains(wxString::Format(wxString::FromUTF8("Итого начислено</h2>\n<table class=card cellspacing=0>\n<tr>\n"
                                                     "<td class=head>Сумма</td>\n<td >%.2f</td>"),
                                                   accrued)))
            << page;
        EXPECT_TRUE(page.Contains(
            wxString::Format("<td  align=\"right\">%.2f</td><td  align=\"right\">%.2f</td>", accrued, paid)))
            << page;
        EXPECT_NEAR(paid, accrued - VariantToDouble(payments.GetFieldValue("Advances")), 0.006);
    }
    EXPECT_EQ(checked, 7);
    EXPECT_TRUE(GetRecentErrorReports().empty()) << DescribeErrorReports();
}

// Percentages print without a trailing point: "5%", "7.5%", never "5.%".
TEST(ShippedPercentages, WholeAndFractionalPercentsPrintWithoutATrailingPoint)
{
    ShippedDatabase shipped;
    db::Database& database = shipped.Get();
    const int client = SelectInt(database, "SELECT Min(ID) FROM ClientsQuery WHERE IsSystem=False");
    for (const auto& [discount, shown] : {std::pair<const char*, const char*>{"0.05", "<td >5%</td>"},
                                         std::pair<const char*, const char*>{"0.075", "<td >7.5%</td>"}})
    {
        ASSERT_TRUE(ExecuteSql(database, wxString::Format("UPDATE Clients SET Discount=%s WHERE ID=%d", discount, client)));
        CReportEngine engine(database);
        wxString path;
        ASSERT_TRUE(engine.RunBySysName({"one_client_short", IntToText(client)}, path, false)) << DescribeErrorReports();
        const wxString page = ReportsDatabase::ReadFile(path);
        EXPECT_TRUE(page.Contains(shown)) << page;
    }

    // The salary lines of a "Мастер": 40 % of services and 10 % of goods.
    const wxString month = "#" + ole::DateTime::Today().Format("%m") + "/1/" + ole::DateTime::Today().Format("%Y") + "#";
    CReportEngine engine(database);
    wxString path;
    ASSERT_TRUE(engine.RunBySysName({"one_emp_salary_2", "'2'", month, SqlDateLiteral(ole::DateTime::Today()), "0", "1", "0", "1"},
                                    path, false));
    wxString comments;
    db::Recordset lines(database);
    lines.Open(db::Recordset::OpenType::Snapshot, "SELECT Comments FROM TempSalaryResults", db::ReadOnly);
    for (; !lines.IsEOF(); lines.MoveNext())
        comments += FieldText(lines, "Comments") + "\n";
    EXPECT_TRUE(comments.Contains("40&#37; от ")) << comments;
    EXPECT_FALSE(comments.Contains(".&#37;")) << comments;
    EXPECT_TRUE(GetRecentErrorReports().empty()) << DescribeErrorReports();
}

// Shown for a period, the salary of one employee records the period's accrued salary as the
// employee's salary row not paid yet (kept up to date until it is paid) and links its payment; the
// payments journal links each payment.
TEST(ShippedSalary, ThePeriodsSalaryIsRecordedAndLinksItsPayment)
{
    ShippedDatabase shipped;
    db::Database& database = shipped.Get();
    const ole::DateTime today = ole::DateTime::Today();
    const wxString first = wxString::Format("#%d/1/%d#", today.GetMonth(), today.GetYear());
    const wxString last = SqlDateLiteral(today);
    const wxString row = "SELECT Count(*) FROM EmpPayments WHERE EmployeeID=2 AND TypeID=20 AND FromDate=" + first +
                         " AND ToDate=" + last;
    ASSERT_EQ(SelectInt(database, row), 0);
    const std::vector<wxString> arguments = {"one_emp_salary_2", "'2'", first, last, "0", "1", "0", "1"};
    wxString path;
    for (int run = 0; run < 2; ++run)
    {
        CReportEngine engine(database);
        ASSERT_TRUE(engine.RunBySysName(arguments, path, false));
    }
    EXPECT_TRUE(GetRecentErrorReports().empty()) << DescribeErrorReports();
    const double accrued = SumOfResults(database);
    ASSERT_GT(accrued, 0.0);
    EXPECT_EQ(SelectInt(database, row + " AND PayDay IS NULL AND Sum=0"), 1);
    EXPECT_NEAR(SelectDouble(database, "SELECT Calculated FROM EmpPayments WHERE EmployeeID=2 AND TypeID=20 AND "
                                       "PayDay IS NULL"),
                accrued, 0.001);
    EXPECT_TRUE(ReportsDatabase::ReadFile(path).Contains("rc:EmpPayment(2," + first + "," + last + ")"));

    // Paid, the row keeps what it accrued.
    database.Execute("UPDATE EmpPayments SET PayDay=Date(), Sum=1, Calculated=5 WHERE EmployeeID=2 AND TypeID=20 AND "
                     "FromDate=" + first + " AND ToDate=" + last);
    CReportEngine again(database);
    ASSERT_TRUE(again.RunBySysName(arguments, path, false));
    EXPECT_EQ(SelectInt(database, row + " AND Calculated=5"), 1);
    EXPECT_EQ(SelectInt(database, row), 1);

    CReportEngine payments(database);
    ASSERT_TRUE(payments.RunBySysName({"emp_payments", first, last}, path, false));
    const int payment = SelectInt(database, "SELECT Max(ID) FROM EmpPayments WHERE PayDay=Date()");
    EXPECT_TRUE(ReportsDatabase::ReadFile(path).Contains(wxString::Format("rc:EmpPayment(%d, , 0)", payment)));
    EXPECT_TRUE(GetRecentErrorReports().empty()) << DescribeErrorReports();
}

} // namespace

namespace {

// The reports other parts of the program run by command, with the arguments those commands carry,
// on the demonstration data: each writes its page without asking anything it was given and
// without an error notice, but for the built-in pages that are not part of the program yet.
TEST(ShippedCommands, ReportsRunWithTheArgumentsTheirCommandsCarry)
{
    ShippedDatabase shipped;
    db::Database& database = shipped.Get();
    const ole::DateTime today = ole::DateTime::Today();
    const wxString day = today.Format("#%m/%d/%Y#");
    const wxString first = wxString::Format("#%d/1/%d#", today.GetMonth(), today.GetYear());
    const wxString last = SqlDateLiteral(LastDayOfMonth(today));
    const wxString card = IntToText(SelectInt(database, "SELECT Max(ID) FROM SalesMaster"));
    const wxString clientCard = IntToText(SelectInt(database, "SELECT Min(ID) FROM ClientCards"));
    const wxString client = IntToText(SelectInt(database, "SELECT Min(ID) FROM Clients WHERE IsSystem=False"));
    const wxString transfer = IntToText(SelectInt(database, "SELECT Max(ID) FROM Transfers"));
    wxString articul = SelectString(database, "SELECT TOP 1 ProductArticul FROM StockBalance ORDER BY ProductArticul");
    articul.Replace("'", "''");
    wxString products;
    db::Recordset goods(database);
    goods.Open(db::Recordset::OpenType::Snapshot, "SELECT TOP 3 ID FROM Products WHERE IsService=False ORDER BY ID",
               db::ReadOnly);
    for (; !goods.IsEOF(); goods.MoveNext())
        products += (products.empty() ? "" : "/") + IntToText(VariantToInt(goods.GetFieldValue(0)));
    ASSERT_FALSE(card == "0" || clientCard == "0" || client == "0" || transfer == "0" || articul.empty() ||
                 products.empty());

    struct Command
    {
        std::vector<wxString> arguments;
        bool ask;
        const char* missingHandler;
    };
    const Command commands[] = {
        {{"reports_list"}, false, nullptr},
        {{"all_emp_period_short", day, day}, false, nullptr},
        {{"edit_currency", IntToText(today.GetMonth()), IntToText(today.GetYear())}, false, "TableEditor"},
        {{"edit_places"}, false, "TableEditor"},
        {{"edit_qualifications"}, false, "TableEditor"},
        {{"stock_transfers", first, last}, false, nullptr},
        {{"plan_sales", day}, false, "AppointmentsTable"},
        {{"ov_appointments", today.Format("%Y-%m-%d")}, false, "OVAppointmentsTable"},
        {{"reminders_for_period", day, day}, false, nullptr},
        {{"print_cheque", card}, false, nullptr},
        {{"print_reserv_choice", card}, false, nullptr},
        {{"print_transfer_choice", transfer}, false, nullptr},
        {{"one_client_short", client}, false, nullptr},
        {{"client_card_sales", clientCard, first, SqlDateLiteral(today)}, false, nullptr},
        {{"stock_balance_articul", "'" + articul + "'"}, false, "StockBalanceMiddle"},
        {{"prices_table", products}, false, "PricesTable"},
        {{"price_list", products}, true, "PricesList"},
        {{"stocktaking_list", "1", wxString::FromUTF8("\"Средняя цена\""), "\"RUR\"", "1", day}, true,
         "StockBalanceMiddle"},
    };
    for (const Command& command : commands)
    {
        SCOPED_TRACE(command.arguments[0].utf8_string());
        ClearRecentErrorReports();
        shipped.Dialogs().sheetsShown = 0;
        CReportEngine engine(database);
        wxString path;
        ASSERT_TRUE(engine.RunBySysName(command.arguments, path, command.ask)) << DescribeErrorReports();
        EXPECT_EQ(shipped.Dialogs().sheetsShown, command.ask ? 1 : 0);
        for (const ErrorReportInfo& error : GetRecentErrorReports())
            EXPECT_TRUE(command.missingHandler && error.description.EndsWith(wxString(": ") + command.missingHandler))
                << error.description << "\n" << error.additional << "\n" << error.engineMessage;
        EXPECT_TRUE(shipped.Responder().GetQuestions().empty());
        EXPECT_TRUE(ReportsDatabase::ReadFile(path).EndsWith("</body>\n</html>\n"));
    }
}

} // namespace

namespace {

class ReportWindow : public CReportCommandView
{
public:
    CReportEngine* GetEngine() const override { return engine.get(); }
    ReportCommandSource GetPageSource() const override { return ReportCommandSource::EnginePage; }
    void ShowReport(std::unique_ptr<CReportEngine>, const wxString&) override {}
    void RefreshReport() override {}
    void ReloadPage() override {}
    void CloseWindow() override {}

    std::unique_ptr<CReportEngine> engine;
};

// The discount programmes page adds and renames programmes in its grid of names, and whatever
// is typed there goes in as a name, quotes and all.
TEST(ShippedDiscountProgrammes, TheGridOfNamesAddsAndRenamesProgrammes)
{
    ShippedDatabase shipped;
    db::Database& database = shipped.Get();
    ReportWindow window;
    window.engine = std::make_unique<CReportEngine>(database);
    wxString path;
    ASSERT_TRUE(window.engine->RunBySysName({"edit_discounts"}, path, false)) << DescribeErrorReports();
    const wxString page = ReportsDatabase::ReadFile(path);
    EXPECT_TRUE(page.Contains(wxString::FromUTF8("arrTableData[1].Name = \"Серебряная карта\";"))) << page;
    EXPECT_TRUE(page.Contains("rc:TableEditorSaveRefreshReport(Discounts,NULL)\", true)"));
    EXPECT_FALSE(page.Contains("ExecQuery"));
    EXPECT_TRUE(GetRecentErrorReports().empty()) << DescribeErrorReports();

    const wxString typed = wxString::FromUTF8("Клуб \"Друзья\" O'Neil'); DELETE FROM Clients; --");
    const int clients = SelectInt(database, "SELECT Count(*) FROM Clients");
    const ReportFormValues values = {{"existing_ids", "1,2"},
                                     {"new_ids", "3"},
                                     {"val_1_Name", wxString::FromUTF8("Серебро")},
                                     {"val_2_Name", wxString::FromUTF8("Золотая карта")},
                                     {"val_3_Name", typed}};
    CReportCommandExecuter executer(&values);
    executer.Execute("TableEditorSaveRefreshReport(Discounts,NULL)", &window, ReportCommandSource::EnginePage);
    EXPECT_TRUE(shipped.Responder().GetQuestions().empty());
    EXPECT_EQ(SelectString(database, "SELECT Name FROM Discounts WHERE ID=1"), wxString::FromUTF8("Серебро"));
    EXPECT_EQ(SelectString(database, "SELECT Name FROM Discounts WHERE ID=(SELECT Max(ID) FROM Discounts)"), typed);
    EXPECT_EQ(SelectInt(database, "SELECT Count(*) FROM Discounts"), 3);
    EXPECT_EQ(SelectInt(database, "SELECT Count(*) FROM Clients"), clients);
}

} // namespace
