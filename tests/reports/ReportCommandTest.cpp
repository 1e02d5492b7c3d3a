// The report command language without a window: the parser and the executor's dispatch on a table
// of command texts, the decoding of links and posted forms, the typed reading of arguments, and
// each safety rule with the attempt it stops. The program's services are fakes that record calls.
#include <gtest/gtest.h>

#include "ReportsDatabase.h"
#include "app/Conversions.h"
#include "app/ErrorReport.h"
#include "reports/ReportCommandExecuter.h"
#include "reports/ReportEngine.h"
#include "reports/ReportPage.h"

namespace {

wxString U(const char* utf8)
{
    return wxString::FromUTF8(utf8);
}

wxString Join(const std::vector<wxString>& items)
{
    wxString text;
    for (const wxString& item : items)
        text += (text.empty() ? "" : "; ") + item;
    return text;
}

// The report window that sent a command, as far as the executor sees it.
class FakeView : public CReportCommandView
{
public:
    CReportEngine* GetEngine() const override { return engine.get(); }
    ReportCommandSource GetPageSource() const override { return source; }
    void ShowReport(std::unique_ptr<CReportEngine> newEngine, const wxString& page) override
    {
        engine = std::move(newEngine);
        calls.push_back("show " + engine->GetSysName());
        (void)page;
    }
    void RefreshReport() override { calls.push_back("refresh"); }
    void ReloadPage() override { calls.push_back("reload"); }
    void CloseWindow() override { calls.push_back("close"); }

    std::unique_ptr<CReportEngine> engine;
    ReportCommandSource source = ReportCommandSource::EnginePage;
    std::vector<wxString> calls;
};

// Services that record what the commands asked of the program, installed while the object lives.
class RecordedServices
{
public:
    RecordedServices()
    {
        m_previous = GetReportCommandServices();
        ReportCommandServices services;
        services.openHtmlView = [this](std::unique_ptr<CReportEngine> engine, const wxString&) {
            log.push_back("window " + engine->GetSysName());
        };
        services.openReportWindow = [this](std::unique_ptr<CReportEngine> engine, const wxString& address) {
            log.push_back("address " + address);
        };
        services.openFormByCommand = [this](bool asDocument, const std::vector<wxString>& arguments) {
            wxString text = asDocument ? "doc" : "form";
            for (const wxString& argument : arguments)
                text += "|" + argument;
            log.push_back(text);
            return true;
        };
        services.openSaleCard = [this](int card) { log.push_back(wxString::Format("card %d", card)); };
        services.newServiceCard = [this](int employee, const ole::DateTime& time) {
            log.push_back(wxString::Format("new card %d ", employee) + time.Format("%d.%m.%Y %H:%M:%S"));
            return true;
        };
        services.deleteSaleCard = [this](int card) { log.push_back(wxString::Format("delete card %d", card)); };
        services.newSalaryRule = [this](int id) { return Edited("salary rule new", id); };
        services.editSalaryRule = [this](int id) { return Edited("salary rule", id); };
        services.newDiscountRule = [this](int id) { return Edited("discount rule new", id); };
        services.editDiscountRule = [this](int id) { return Edited("discount rule", id); };
        services.editReminder = [this](int id) { return Edited("reminder", id); };
        services.editEmpPayment = [this](int id) { return Edited("payment", id); };
        services.editSalaryPayment = [this](int employee, const wxString& from, const wxString& to) {
            log.push_back(wxString::Format("salary payment %d ", employee) + from + " " + to);
            return true;
        };
        services.checkActiveReminders = [this] { log.push_back("reminders checked"); };
        services.reloadConstants = [this] { log.push_back("constants"); };
        services.takeOnlineBooking = [this](const wxString& id) {
            log.push_back("booking " + id);
            return bookingCard;
        };
        services.recalcStockBalances = [this] { log.push_back("stock recalculated"); };
        services.runScriptText = [this](const wxString& text) { log.push_back("script " + text); };
        services.startChartViewer = [this](const wxString& file) {
            log.push_back("chart " + file);
            return true;
        };
        SetReportCommandServices(std::move(services));
    }
    ~RecordedServices() { SetReportCommandServices(m_previous); }

    std::vector<wxString> log;
    int bookingCard = 77;

private:
    bool Edited(const char* what, int id)
    {
        log.push_back(wxString::Format("%s %d", what, id));
        return true;
    }

    ReportCommandServices m_previous;
};

class ReportCommandTest : public testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* schema : {"staff.sql", "service.sql", "clients.sql", "scripting.sql"})
            database.RunSchemaFile(schema);
        database.Execute("CREATE TABLE [Items] ([ID] LONG, [Name] TEXT(50))");
        database.Execute("INSERT INTO [Items] VALUES (1, 'a')");
        database.Execute("INSERT INTO [Items] VALUES (2, 'b')");
        ClearRecentErrorReports();
    }

    void Run(const wxString& text, CReportCommandView* view = nullptr,
             ReportCommandSource source = ReportCommandSource::Program, const ReportFormValues* values = nullptr)
    {
        CReportCommandExecuter executer(values);
        executer.Execute(text, view, source);
    }

    wxString Questions()
    {
        std::vector<wxString> texts;
        for (const auto& question : database.Responder().GetQuestions())
            texts.push_back(question.text);
        return Join(texts);
    }

    wxString Errors()
    {
        std::vector<wxString> texts;
        for (const ErrorReportInfo& error : GetRecentErrorReports())
            texts.push_back(error.description);
        return Join(texts);
    }

    ReportsDatabase database;
    RecordedServices services;
};

struct DispatchCase
{
    const char* text;
    const char* log;       // what the program was asked, "; "-joined
    const char* viewCalls; // what the sending window was asked
    const char* message;   // a part of the first message box, or empty for none
    const char* error;     // a part of the error report, or empty for none
};

void PrintTo(const DispatchCase& c, std::ostream* out)
{
    *out << c.text;
}

class ReportCommandDispatchTest : public ReportCommandTest, public testing::WithParamInterface<DispatchCase>
{
};

TEST_P(ReportCommandDispatchTest, RunsTheCommandItsNameBeginsWith)
{
    const DispatchCase& c = GetParam();
    FakeView view;
    Run(U(c.text), &view);
    EXPECT_EQ(Join(services.log), U(c.log));
    EXPECT_EQ(Join(view.calls), U(c.viewCalls));
    if (*c.message)
        EXPECT_TRUE(Questions().Contains(U(c.message))) << Questions();
    else
        EXPECT_EQ(Questions(), "");
    if (*c.error)
        EXPECT_TRUE(Errors().Contains(U(c.error))) << Errors();
    else
        EXPECT_EQ(Errors(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ReportCommandDispatchTest,
    testing::Values(
        // No "(": nothing runs, not even a post-action.
        DispatchCase{"CloseWindow", "", "", "открывающая скобка", ""},
        DispatchCase{"", "", "", "открывающая скобка", ""},
        // No ")": no arguments at all.
        DispatchCase{"Report(reports_list", "", "", "", "Недостаточно параметров (0) для команды Report"},
        // Names are compared with case, from their first character.
        DispatchCase{" Report(x)", "", "", "", "Неизвестная команда:  Report"},
        DispatchCase{"report(x)", "", "", "", "Неизвестная команда: report"},
        DispatchCase{"PlanSaleNew(3)", "", "", "", "Недостаточно параметров (1) для команды PlanSaleNew"},
        // AskParameters lifts the count check; a missing argument then leaves the handler idle.
        DispatchCase{"EditServiceAskParameters()", "", "", "", ""},
        // The first entry the name begins with wins; modifiers may follow in any order.
        DispatchCase{"PlanSaleSale(15)", "card 15", "", "", ""},
        DispatchCase{"EditServiceReport(15)", "card 15", "", "", ""},
        DispatchCase{"PlanSaleNew(3, 20110622143005)", "new card 3 22.06.2011 14:30:05", "", "", ""},
        DispatchCase{"PlanSaleNew(3, 201106221430)", "new card 3 22.06.2011 14:30:00", "", "", ""},
        DispatchCase{"OpenDocNoRefresh(clients, [ID] = 7, Name='O''Brien')", "doc|clients|ID=7|Name='O''Brien'",
                     "", "", ""},
        DispatchCase{"OpenForm(clients,ID=7)", "form|clients|ID=7", "", "", ""},
        DispatchCase{"OpenForm(Clients)", "form|Clients", "", "", ""},
        DispatchCase{"SalaryRuleNewRefreshReport(4)", "salary rule new 4", "refresh", "", ""},
        DispatchCase{"DiscountsRuleEditNoRefresh(5)", "discount rule 5", "", "", ""},
        DispatchCase{"ReminderEdit(9)", "reminder 9; reminders checked", "refresh", "", ""},
        DispatchCase{"EmpPayment(512, , 0)", "payment 512", "refresh", "", ""},
        DispatchCase{"EmpPayment(7, #5/1/2011#, # 05/31/2011 #)", "", "", "Неверный параметр 3 команды EmpPayment", ""},
        DispatchCase{"EmpPayment(7, #5/1/2011#, #05/31/2011#)", "salary payment 7 #5/1/2011# #5/31/2011#", "refresh",
                     "", ""},
        DispatchCase{"RefreshConstants(whatever)", "constants", "", "", ""},
        // Post-actions.
        DispatchCase{"CloseWindow()", "", "close", "", ""},
        DispatchCase{"RefreshReport()", "", "refresh", "", ""},
        DispatchCase{"ReportCloseWindow(no_such_report)", "", "close", "", "no_such_report"},
        DispatchCase{"SalaryRuleEditRefreshReportNoRefresh(3)", "salary rule 3", "", "", ""},
        DispatchCase{"ovSale(15)", "booking 15; card 77", "reload", "", ""}));

TEST_F(ReportCommandTest, ACommandWithoutAWindowHasNoPostAction)
{
    Run("CloseWindow()");
    Run("RefreshReport()");
    Run("SalaryRuleEditRefreshReport(3)");
    EXPECT_EQ(Join(services.log), "salary rule 3");
    EXPECT_EQ(Questions(), "");
    EXPECT_EQ(Errors(), "");
}

TEST_F(ReportCommandTest, ExecQueryRunsTheRawTextAndItsGuard)
{
    FakeView view;
    // Commas and inner parentheses reach the statement.
    Run("ExecQuery(UPDATE Items SET Name=('x'), ID=ID+10 WHERE ID=1)", &view);
    EXPECT_EQ(database.Count("SELECT Count(*) FROM Items WHERE ID=11 AND Name='x'"), 1);
    EXPECT_TRUE(Questions().Contains(U("Данные изменены.")));
    EXPECT_EQ(Join(view.calls), "refresh");

    database.Responder().ClearLog();
    view.calls.clear();
    // The guard's SELECT finds a row: its message, between its quotes, and nothing runs.
    Run("ExecQueryIfNotExistsNoMessage(DELETE FROM Items|SELECT * FROM Items WHERE ID=2|\"Есть, уже\")", &view);
    EXPECT_EQ(database.Count("SELECT Count(*) FROM Items"), 2);
    EXPECT_EQ(Questions(), U("\"Есть, уже\""));
    EXPECT_TRUE(view.calls.empty());

    database.Responder().ClearLog();
    Run("ExecQueryIfNotExistsNoMessage(DELETE FROM Items WHERE ID=2|SELECT * FROM Items WHERE ID=99|no)", &view);
    EXPECT_EQ(database.Count("SELECT Count(*) FROM Items"), 1);
    EXPECT_EQ(Questions(), "");

    Run("ExecQueryIfNotExists(DELETE FROM Items|SELECT * FROM Items)");
    EXPECT_EQ(database.Count("SELECT Count(*) FROM Items"), 1);
    EXPECT_TRUE(Errors().Contains(U("Недостаточно параметров (2) для команды ExecQuery"))) << Errors();

    ClearRecentErrorReports();
    Run("ExecQuery(UPDATE NoSuchTable SET A=1)");
    EXPECT_TRUE(Errors().Contains(U("Не удалось изменить данные."))) << Errors();
}

TEST_F(ReportCommandTest, ReportCommandsShowTheirPageInANewWindowOrTheSendingOne)
{
    database.AddReport(1, "first", "First");
    database.AddReport(2, "second", "Second");
    database.AddReport(3, "booking", "Booking", "URL");
    FakeView view;
    Run("Report(first)", &view);
    Run("ReportThisWindow(second)", &view);
    Run("ReportNoView(first)", &view);
    // A report that shows an address, without one from its page, shows its page.
    Run("Report(booking)");
    EXPECT_EQ(Join(services.log), "window first; window booking");
    EXPECT_EQ(Join(view.calls), "show second");
    EXPECT_EQ(database.Count("SELECT RunCount FROM ReportsRun WHERE ReportID=1"), 2);
    EXPECT_EQ(Errors(), "");
}

struct ArgumentCase
{
    const char* text;
    bool valid;
    const char* rebuilt; // the criterion or date literal read from it
};

TEST(ReportCommandArguments, CriteriaAndDatesAreReadByTheirParts)
{
    const ArgumentCase criteria[] = {
        {"ID=7", true, "ID=7"},
        {" [ID] = -7 ", true, "ID=-7"},
        {"ID=7 AND Name='a''b'", true, "ID=7 AND Name='a''b'"},
        {"Name=\"and AND or\"", true, "Name='and AND or'"},
        {"ID=7 OR 1=1", false, ""},
        {"ID=(SELECT 1)", false, ""},
        {"ID=7; DELETE FROM Items", false, ""},
        {"Name='a' OR 'b'='b'", false, ""},
        {"Name='unterminated", false, ""},
        {"1=1", false, ""},
        {"ID=", false, ""},
    };
    for (const ArgumentCase& c : criteria)
    {
        wxString rebuilt;
        EXPECT_EQ(ParseRecordCriterionArgument(U(c.text), rebuilt), c.valid) << c.text;
        if (c.valid)
        {
            EXPECT_EQ(rebuilt, U(c.rebuilt)) << c.text;
        }
    }

    const ArgumentCase dates[] = {
        {"#5/31/2011#", true, "#5/31/2011#"},
        {" #05/01/2011# ", true, "#5/1/2011#"},
        {"#2/29/2012#", true, "#2/29/2012#"},
        {"#2/29/2011#", false, ""},
        {"#13/1/2011#", false, ""},
        {"#5/1/2011# OR 1=1", false, ""},
        {"5/1/2011", false, ""},
        {"#5-1-2011#", false, ""},
    };
    for (const ArgumentCase& c : dates)
    {
        ole::DateTime date;
        EXPECT_EQ(ParseDateLiteralArgument(U(c.text), date), c.valid) << c.text;
        if (c.valid)
        {
            EXPECT_EQ(SqlDateLiteral(date), U(c.rebuilt)) << c.text;
        }
    }

    int id = 0;
    bool flag = false;
    ole::DateTime time;
    EXPECT_TRUE(ParseIdArgument(" 42 ", id));
    EXPECT_EQ(id, 42);
    EXPECT_FALSE(ParseIdArgument("42 OR 1=1", id));
    EXPECT_FALSE(ParseIdArgument("99999999999", id));
    EXPECT_TRUE(ParseBoolArgument("true", flag) && flag);
    EXPECT_TRUE(ParseBoolArgument("False", flag) && !flag);
    EXPECT_FALSE(ParseBoolArgument("True WHERE 1=1", flag));
    EXPECT_TRUE(ParseCompactDateTimeArgument("20110622143005", time));
    EXPECT_FALSE(ParseCompactDateTimeArgument("20110230143005", time));
    // Twelve digits are the same time without its seconds, as the card reads it; other lengths
    // and impossible times are no time.
    EXPECT_TRUE(ParseCompactDateTimeArgument("201106221430", time));
    EXPECT_EQ(time, ole::DateTime(2011, 6, 22, 14, 30, 0));
    EXPECT_FALSE(ParseCompactDateTimeArgument("2011062214300", time));
    EXPECT_FALSE(ParseCompactDateTimeArgument("201106222430", time));
    EXPECT_FALSE(ParseCompactDateTimeArgument("2011062214", time));
}

TEST(ReportCommandText, LinksAndFormsAreDecoded)
{
    const std::pair<const char*, const char*> links[] = {
        {"Report(one_client_short%2C15)", "Report(one_client_short,15)"},
        {"ExecQuery(UPDATE+T+SET+A%3D1)", "ExecQuery(UPDATE T SET A=1)"},
        {"A%2Bb", "A+b"},
        {"%D0%9A%D0%BB%D0%B8%D0%B5%D0%BD%D1%82", "Клиент"},
        {"%D0", "Р"}, // not UTF-8: read as Windows-1251
        {"50%", "50%"},
        {"50%4", "50%4"},
        {"%4z!", "\x04!"},
        {"%zz", "%zz"},
    };
    for (const auto& [encoded, decoded] : links)
        EXPECT_EQ(UrlDecode(U(encoded)), U(decoded)) << encoded;

    std::vector<wxString> bad;
    const ReportFormValues values =
        ParseFormData("id=1&id=2&&x=%D0%A2&broken&note=a+b%26c", [&](const wxString& part) { bad.push_back(part); });
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values.at("id"), "1,2");
    EXPECT_EQ(values.at("x"), U("Т"));
    EXPECT_EQ(values.at("note"), "a b&c");
    EXPECT_EQ(Join(bad), "broken");

    ReportCommandText command;
    ASSERT_TRUE(SplitReportCommand("ExecQuery(UPDATE T SET A=(1), B=2)", command));
    EXPECT_EQ(command.name, "ExecQuery");
    EXPECT_EQ(command.rawArguments, "UPDATE T SET A=(1), B=2");
    EXPECT_EQ(Join(SplitReportArguments("a, \"b, c\" ,  , d")), "a; \"b, c\"; ; d");
}

// A page the user opened from a file, any page the engine did not write, and the booking
// service's page beyond its one command: each attempt leaves the data as it was.
TEST_F(ReportCommandTest, OnlyTheEnginesOwnPagesRunCommands)
{
    FakeView view;
    view.source = ReportCommandSource::OtherPage;
    RunLinkCommand("ExecQuery(DELETE FROM Items)", nullptr, view, view.source);
    RunLinkCommand("CloseWindow()", nullptr, view, view.source);
    EXPECT_EQ(database.Count("SELECT Count(*) FROM Items"), 2);
    EXPECT_TRUE(view.calls.empty());
    EXPECT_TRUE(Questions().Contains(U("не может выполнять команды"))) << Questions();

    view.source = ReportCommandSource::BookingPage;
    for (const char* attempt : {"ExecQuery(DELETE FROM Items)", "ovSaleRefreshReport(15)", "ovSale(15, 16)",
                                "ovSale(15 OR 1=1)", "Report(first)", "OpenForm(clients,ID=7)"})
        RunLinkCommand(attempt, nullptr, view, view.source);
    EXPECT_TRUE(services.log.empty()) << Join(services.log);
    EXPECT_EQ(database.Count("SELECT Count(*) FROM Items"), 2);
    RunLinkCommand("ovSale(15)", nullptr, view, view.source);
    EXPECT_EQ(Join(services.log), "booking 15; card 77");
    // A booking that gave no card opens none: not a new card for 0, nothing for -1.
    for (const int none : {0, -1})
    {
        services.log.clear();
        services.bookingCard = none;
        RunLinkCommand("ovSale(15)", nullptr, view, view.source);
        EXPECT_EQ(Join(services.log), "booking 15");
    }

    services.log.clear();
    view.source = ReportCommandSource::EnginePage;
    RunLinkCommand("ExecQueryNoMessage(DELETE FROM Items WHERE ID=2)", nullptr, view, view.source);
    EXPECT_EQ(database.Count("SELECT Count(*) FROM Items"), 1);
}

TEST_F(ReportCommandTest, ArgumentsAreReadByTheirTypeBeforeTheyReachSql)
{
    database.Execute("INSERT INTO [Reminders] ([ID], [Comments], [IsDone]) VALUES (1, 'one', False)");
    database.Execute("INSERT INTO [Reminders] ([ID], [Comments], [IsDone]) VALUES (2, 'two', False)");
    database.Responder().AnswerAlways("", ui::IDYES);
    Run("ReminderDelete(1 OR 1=1)");
    Run("ReminderIsDone(1, True WHERE 1=1 OR ID<>1)");
    Run("ReminderIsDone(2 OR 1=1, True)");
    EXPECT_EQ(database.Count("SELECT Count(*) FROM Reminders WHERE IsDone=False"), 2);
    EXPECT_TRUE(Questions().Contains(U("Неверный параметр 1 команды ReminderDelete: «1 OR 1=1»"))) << Questions();
    EXPECT_TRUE(Questions().Contains(U("Неверный параметр 2 команды ReminderIsDone"))) << Questions();

    Run("ReminderIsDone( 1 , true )");
    EXPECT_EQ(database.Count("SELECT Count(*) FROM Reminders WHERE IsDone=True AND ID=1"), 1);
    Run("ReminderDelete(2)");
    EXPECT_EQ(database.Count("SELECT Count(*) FROM Reminders"), 1);
    EXPECT_EQ(Join(services.log), "reminders checked; reminders checked");
}

TEST_F(ReportCommandTest, CommandsThatChangeDataOrRunCodeNeedTheirRight)
{
    database.Execute("INSERT INTO [Scripts] ([SysName], [Text]) VALUES ('hello', 'MsgBox 1')");
    database.Execute("INSERT INTO [Qualifications] ([ID], [Name]) VALUES (3, 'q')");
    database.Responder().AnswerAlways("", ui::IDYES);
    database.LogInAs("clerk");
    Run("ExecQuery(DELETE FROM Items)");
    Run("RunScript(hello)");
    Run("QualificationDelete(3)");
    // The salary rule and payment editors are the staff journal's, under its right.
    Run("SalaryRuleNew(3)");
    Run("SalaryRuleEdit(3)");
    Run("EmpPayment(512, , 0)");
    Run("EmpPayment(7, #5/1/2011#, #5/31/2011#)");
    // The reminders are the reminders journal's.
    database.Execute("INSERT INTO [Reminders] ([ID], [Comments], [IsDone]) VALUES (1, 'one', False)");
    Run("ReminderIsDone(1, True)");
    Run("ReminderEdit(1)");
    Run("ReminderDelete(1)");
    // Taking a booking over writes a service card: the cards' right.
    Run("ovSale(15)");
    EXPECT_EQ(database.Count("SELECT Count(*) FROM Reminders WHERE IsDone=False"), 1);
    EXPECT_EQ(database.Count("SELECT Count(*) FROM Items"), 2);
    EXPECT_EQ(database.Count("SELECT Count(*) FROM Qualifications"), 1);
    EXPECT_TRUE(services.log.empty()) << Join(services.log);
    EXPECT_EQ(database.Responder().GetQuestions().size(), 11u) << Questions();
    for (const auto& question : database.Responder().GetQuestions())
        EXPECT_TRUE(question.text.Contains(U("недостаточно прав"))) << question.text;

    // A right named for the command lets the role run it.
    database.Execute("INSERT INTO [RolesRightsForObjects] ([RoleSysName], [ObjectSysName]) VALUES ('staff', 'ExecQuery')");
    database.LogInAs("clerk");
    Run("ExecQueryNoMessage(DELETE FROM Items WHERE ID=1)");
    EXPECT_EQ(database.Count("SELECT Count(*) FROM Items"), 1);

    database.LogInAs("boss");
    Run("RunScript(hello, ignored)");
    Run("QualificationDelete(3)");
    EXPECT_EQ(Join(services.log), "script MsgBox 1");
    EXPECT_EQ(database.Count("SELECT Count(*) FROM Qualifications"), 0);
}

TEST_F(ReportCommandTest, StoredScriptsRunOrSayWhyNot)
{
    FakeView view;
    Run("RunScriptNoRefresh()", &view);
    EXPECT_TRUE(Errors().Contains(U("Недостаточно параметров (0) для команды RunScript"))) << Errors();
    Run("RunScriptAskParameters()", &view);
    Run("RunScript(recalc_stock_balance)", &view);
    Run("RunScriptNoRefresh(no_such_script)", &view);
    EXPECT_EQ(Join(services.log), "stock recalculated");
    EXPECT_TRUE(Questions().Contains(U("Не указано имя сценария (получено параметров: 0)"))) << Questions();
    EXPECT_TRUE(Questions().Contains(U("Сценарий не найден."))) << Questions();
    // The window is rerun after a failure too, but never with NoRefresh.
    EXPECT_EQ(Join(view.calls), "refresh; refresh");

    // Until the script host runs stored scripts, a found script says it cannot run yet.
    database.Execute("INSERT INTO [Scripts] ([SysName], [Text]) VALUES ('hello', 'MsgBox 1')");
    GetReportCommandServices().runScriptText = nullptr;
    database.Responder().ClearLog();
    Run("RunScriptRefreshReport(hello)", &view);
    EXPECT_TRUE(Questions().Contains(U("Сценарий «hello» найден"))) << Questions();
    // Refreshed by the runner and by the post-action.
    EXPECT_EQ(Join(view.calls), "refresh; refresh; refresh; refresh");
}

TEST_F(ReportCommandTest, DeletionsCheckReferencesAndRunInOneTransaction)
{
    database.Execute("INSERT INTO [Qualifications] ([ID], [Name]) VALUES (3, 'used')");
    database.Execute("INSERT INTO [Qualifications] ([ID], [Name]) VALUES (4, 'free')");
    database.Execute("INSERT INTO [Employees] ([ID], [QualificationID]) VALUES (1, 3)");
    database.Execute("INSERT INTO [SalaryRules] ([ID], [QualificationID]) VALUES (10, 4)");
    database.Execute("INSERT INTO [SalaryRulesGroups] ([RuleID], [GroupID]) VALUES (10, 1)");
    database.Execute("INSERT INTO [SalaryRules] ([ID], [QualificationID]) VALUES (11, 3)");
    database.Execute("INSERT INTO [SalaryRulesGroups] ([RuleID], [GroupID]) VALUES (11, 1)");

    // No is the default answer: nothing goes.
    Run("QualificationDelete(4)");
    EXPECT_EQ(database.Count("SELECT Count(*) FROM Qualifications"), 2);

    database.Responder().AnswerAlways("", ui::IDYES);
    Run("QualificationDelete(3)");
    EXPECT_TRUE(Questions().Contains(U("Квалификация присвоена сотрудникам"))) << Questions();
    Run("QualificationDelete(4)");
    EXPECT_EQ(database.Count("SELECT Count(*) FROM Qualifications"), 1);
    EXPECT_EQ(database.Count("SELECT Count(*) FROM SalaryRules"), 1);
    EXPECT_EQ(database.Count("SELECT Count(*) FROM SalaryRulesGroups"), 1);

    // The second statement fails: the first one is taken back.
    database.Execute("DROP TABLE [SalaryRulesGroups]");
    Run("SalaryRuleDelete(11)");
    EXPECT_EQ(database.Count("SELECT Count(*) FROM SalaryRules WHERE ID=11"), 1);
    EXPECT_FALSE(Errors().empty());

    database.Execute("INSERT INTO [Discounts] ([ID], [Name]) VALUES (5, 'given')");
    database.Execute("INSERT INTO [Discounts] ([ID], [Name]) VALUES (6, 'unused')");
    database.Execute("INSERT INTO [CardsType] ([ID], [Name], [DiscountsID]) VALUES (1, 'gold', 5)");
    database.Execute("INSERT INTO [DiscountsDetails] ([ID], [DicsountID]) VALUES (20, 6)");
    database.Execute("INSERT INTO [DiscountsGroups] ([RuleID], [GroupID]) VALUES (20, 1)");
    Run("DiscountProgramDelete(5)");
    EXPECT_TRUE(Questions().Contains(U("присвоена одному из типов карт"))) << Questions();
    Run("DiscountProgramDelete(6)");
    EXPECT_EQ(database.Count("SELECT Count(*) FROM Discounts"), 1);
    EXPECT_EQ(database.Count("SELECT Count(*) FROM DiscountsDetails"), 0);
    EXPECT_EQ(database.Count("SELECT Count(*) FROM DiscountsGroups"), 0);
}

TEST_F(ReportCommandTest, AServiceCardTheProgramRefusesToDeleteIsNotAskedAbout)
{
    // The service card says why a card may not go (lines on a transfer invoice, its open window).
    GetReportCommandServices().saleCardDeleteRefusal = [](int card) {
        return card == 15 ? U("Удаление невозможно:\nA-1 (накладная №101)\n") : wxString();
    };
    database.Responder().AnswerAlways("", ui::IDYES);
    FakeView view;
    Run("PlanSaleDelete(15)", &view);
    EXPECT_TRUE(services.log.empty());
    ASSERT_EQ(database.Responder().GetQuestions().size(), 1u);
    EXPECT_TRUE(Questions().Contains(U("A-1 (накладная №101)\n"))) << Questions();
    EXPECT_TRUE(view.calls.empty());
    Run("PlanSaleDelete(16)", &view);
    EXPECT_EQ(Join(services.log), "delete card 16");
    EXPECT_EQ(Join(view.calls), "refresh");
}

TEST_F(ReportCommandTest, TheChartViewerOpensOnlyAChartFileOfThisRun)
{
    const wxString chart = database.Folder() + U("/Выручка данные диаграммы C1.txt");
    RegisterChartDataFile(chart);
    Run("OpenExternDiagram(" + database.Folder() + "/other.txt)");
    Run("OpenExternDiagram(/etc/passwd)");
    EXPECT_TRUE(services.log.empty());
    Run("OpenExternDiagram(" + chart + ")");
    EXPECT_EQ(Join(services.log), "chart " + chart);
}

TEST_F(ReportCommandTest, AnEditorThatIsNotPartOfTheProgramYetSaysSo)
{
    SetReportCommandServices({});
    FakeView view;
    Run("SalaryRuleNew(4)", &view);
    Run("ovSale(15)", &view);
    EXPECT_EQ(database.Responder().GetQuestions().size(), 2u);
    EXPECT_TRUE(Questions().Contains(U("Команда «SalaryRuleNew» пока недоступна"))) << Questions();
    EXPECT_EQ(Join(view.calls), "reload");
    EXPECT_EQ(Errors(), "");
}

} // namespace
