// Start-up and shut-down without a window: each failing step stops the start with the right
// message and leaves nothing open; the automatic logins; the start-up work and the subsystems in
// their order.

#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>
#include <regex>

#include <gtest/gtest.h>

#include <wx/file.h>
#include <wx/utils.h>

#include "StartupDatabase.h"
#include "app/AppConst.h"
#include "app/AppDatabase.h"
#include "app/DbFunctions.h"
#include "app/DocumentLocks.h"
#include "app/MessageText.h"
#include "app/ErrorReport.h"
#include "app/Localizer.h"
#include "app/Secrets.h"
#include "app/ShippedDefinitions.h"
#include "app/ShippedIndexes.h"
#include "app/StartupSequence.h"
#include "app/TempFiles.h"
#include "app/Users.h"
#include "platform/db/Database.h"
#include "platform/ole/Clock.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Profile.h"
#include "platform/ui/StringTable.h"
#include "platform/ui/TestResponder.h"

namespace {

using Log = std::vector<wxString>;

struct LoginAnswer
{
    bool ok;
    wxString login;
    wxString password;
};

class FakeWindows : public CStartupWindows
{
public:
    explicit FakeWindows(Log& log) : m_log(log) {}

    bool htmlView = true;
    bool mainFrame = true;
    bool startupChoice = true;
    std::deque<LoginAnswer> logins;  // an empty queue cancels the dialog
    wxString loginAtMainFrame;
    std::function<void()> atMainFrame;

    bool CanCreateHtmlView() override { return Note("HtmlView", htmlView); }
    bool RunLoginDialog(wxString& login, wxString& password) override
    {
        m_log.push_back("LoginDialog");
        if (logins.empty())
            return false;
        const LoginAnswer answer = logins.front();
        logins.pop_front();
        login = answer.login;
        password = answer.password;
        return answer.ok;
    }
    void EnableSplash(bool allow) override { m_log.push_back(allow ? "SplashAllowed" : "NoSplash"); }
    void ShowSplash() override { m_log.push_back("ShowSplash"); }
    void HideSplash() override { m_log.push_back("HideSplash"); }
    bool CreateMainFrame() override
    {
        loginAtMainFrame = GetCurrentLogin();
        if (atMainFrame)
            atMainFrame();
        return Note("MainFrame", mainFrame);
    }
    wxWindow* GetMainWindow() override { return nullptr; }
    bool RunStartupChoice() override { return Note("StartupChoice", startupChoice); }
    void RunReportCommand(const wxString& command) override { m_log.push_back("Report " + command); }

private:
    bool Note(const wxString& what, bool result)
    {
        m_log.push_back(what);
        return result;
    }
    Log& m_log;
};

class FakeSubsystems : public CStartupSubsystems
{
public:
    explicit FakeSubsystems(Log& log) : m_log(log) {}

    bool assistantLoads = true;
    bool assistantAlive = false;
    bool messagerRunning = false;
    bool databaseOpenAtStop = false;

    void CreateAutoReminders() override { m_log.push_back("AutoReminders"); }
    bool CheckActiveReminders() override
    {
        m_log.push_back("CheckReminders");
        return true;
    }
    void RunAutoBackup() override { m_log.push_back("Backup"); }
    void DeleteOrphanSales() override { m_log.push_back("OrphanSales"); }
    // Whether the reminders and the orphan lines can be done aside.
    bool dataWorkAside = false;
    bool BeginDataWork() override
    {
        m_log.push_back(dataWorkAside ? "DataWorkAside" : "NoDataWorkAside");
        return dataWorkAside;
    }
    void EnsureCurrencyRate() override { m_log.push_back("CurrencyRate"); }
    bool CreateAssistant() override
    {
        m_log.push_back("CreateAssistant");
        assistantAlive = true;
        return assistantLoads;
    }
    void DeleteAssistant() override
    {
        m_log.push_back("DeleteAssistant");
        assistantAlive = false;
    }
    void ConnectDevices(wxWindow*) override { m_log.push_back("ConnectDevices"); }
    void DisconnectCashRegister() override { m_log.push_back("DisconnectCashRegister"); }
    void StartMessager() override
    {
        m_log.push_back("StartMessager");
        messagerRunning = true;
    }
    void StopMessager() override
    {
        m_log.push_back("StopMessager");
        // The sender must be gone before the database it shares the file with is closed.
        databaseOpenAtStop = GetAppDatabase() != nullptr;
        messagerRunning = false;
    }
    void CreateBookingClient() override { m_log.push_back("BookingClient"); }

private:
    Log& m_log;
};

class StartupTest : public ::testing::Test
{
protected:
    StartupTest()
        : m_profile(m_folder.File("profile.conf")), m_windows(m_log), m_subsystems(m_log),
          m_scopedHost(m_responder)
    {
        ClearRecentErrorReports();
    }

    // The database under the default name in the start-up folder.
    wxString MakeDatabase(const StartupDatabaseContent& content = {})
    {
        const wxString path = m_folder.File("salon_2_8_0.mdb");
        MakeStartupDatabase(path, content);
        return path;
    }

    bool Start(const wxString& commandLine = wxString())
    {
        m_sequence = std::make_unique<CStartupSequence>(m_windows, m_subsystems, m_profile);
        StartupOptions options;
        options.commandLine = commandLine;
        options.programFolder = m_folder.GetPath();
        return m_sequence->InitInstance(options);
    }

    // The log from the first call of that name on.
    Log LogFrom(const wxString& first) const
    {
        auto start = std::find(m_log.begin(), m_log.end(), first);
        return Log(start, m_log.end());
    }

    std::vector<wxString> MessageTexts() const
    {
        std::vector<wxString> texts;
        for (const auto& question : m_responder.GetQuestions())
            texts.push_back(question.text);
        return texts;
    }

    void ExpectCleanShutDown()
    {
        m_sequence->ExitInstance();
        EXPECT_EQ(GetAppDatabase(), nullptr);
        EXPECT_EQ(m_sequence->GetDatabase(), nullptr);
        EXPECT_EQ(GetAppConstants(), nullptr);
        EXPECT_FALSE(GetLocalizer().IsOpen());
        EXPECT_FALSE(m_subsystems.assistantAlive);
        EXPECT_FALSE(m_subsystems.messagerRunning);
        EXPECT_EQ(m_log.back(), "DisconnectCashRegister");
        // A second shut-down (the destructor's) finds nothing left to do.
        const size_t calls = m_log.size();
        m_sequence.reset();
        EXPECT_EQ(m_log.size(), calls);
    }

    TempFolder m_folder;
    ui::Profile m_profile;
    Log m_log;
    FakeWindows m_windows;
    FakeSubsystems m_subsystems;
    ui::TestResponder m_responder;
    ui::ScopedHost m_scopedHost;
    std::unique_ptr<CStartupSequence> m_sequence;
};

TEST_F(StartupTest, NoHtmlViewStopsBeforeTheDatabase)
{
    MakeDatabase();
    m_windows.htmlView = false;

    EXPECT_FALSE(Start());
    EXPECT_EQ(m_sequence->GetStoppedAt(), CStartupSequence::Step::HtmlView);
    ASSERT_EQ(MessageTexts().size(), 1u);
    EXPECT_EQ(MessageTexts()[0], ui::LoadString(34460));
    EXPECT_EQ(m_responder.GetQuestions()[0].style & ui::MB_ICONMASK, ui::MB_ICONEXCLAMATION);
    EXPECT_EQ(GetAppDatabase(), nullptr);
    ExpectCleanShutDown();
    EXPECT_EQ(m_log, (Log{"HtmlView", "DisconnectCashRegister"}));
}

TEST_F(StartupTest, DatabaseThatCannotBeOpenedStops)
{
    struct Case
    {
        const char* name;
        bool create;
        const char* key;  // the file's own key; empty: the program's
    };
    const Case cases[] = {
        {"missing file", false, ""},
        {"another password", true, "not-the-program-key"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_log.clear();
        ClearRecentErrorReports();
        const wxString path = m_folder.File("salon_2_8_0.mdb");
        wxRemoveFile(path);
        if (c.create)
            MakeStartupDatabase(path, {}, c.key);

        EXPECT_FALSE(Start());
        EXPECT_EQ(m_sequence->GetStoppedAt(), CStartupSequence::Step::Database);
        const auto reports = GetRecentErrorReports();
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].description, wxString::Format(ui::LoadString(34459), path));
        EXPECT_TRUE(reports[0].hasEngineError);
        ExpectCleanShutDown();
        EXPECT_EQ(m_log, (Log{"HtmlView", "DisconnectCashRegister"}));
    }
}

TEST_F(StartupTest, AFileThatIsNoDatabaseIsNamedInOneMessage)
{
    // An empty file, a folder and a text file under the database's name: the user reads once
    // which file cannot be used, and shut-down adds nothing (no message key of a failing table).
    struct Case
    {
        const char* name;
        std::function<void(const wxString& path)> make;
    };
    const Case cases[] = {
        {"empty file", [](const wxString& path) { wxFile(path, wxFile::write); }},
        {"folder", [](const wxString& path) { wxMkdir(path); }},
        {"text file", [](const wxString& path) { wxFile(path, wxFile::write).Write("Salon\n"); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_log.clear();
        m_responder.ClearLog();
        ClearRecentErrorReports();
        const wxString path = m_folder.File(wxString(c.name).BeforeFirst(' ') + ".mdb");
        c.make(path);
        m_profile.SetString("Settings", "DBPath", path);

        EXPECT_FALSE(Start());
        EXPECT_EQ(m_sequence->GetStoppedAt(), CStartupSequence::Step::Database);
        ExpectCleanShutDown();
        const auto reports = GetRecentErrorReports();
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].description, wxString::Format(ui::LoadString(34459), path));
        EXPECT_TRUE(m_responder.GetQuestions().empty());
        EXPECT_EQ(m_log, (Log{"HtmlView", "DisconnectCashRegister"}));
    }
}

TEST_F(StartupTest, MessagesAndConstantsFollowAReopenedDatabase)
{
    StartupDatabaseContent content;
    content.demoData = true;
    content.constants["%apptitle%"] = "first";
    MakeDatabase(content);
    // A copy of the file, as compacting leaves it, with a setting of its own.
    const wxString copy = m_folder.File("compacted.mdb");
    content.constants["%apptitle%"] = "second";
    MakeStartupDatabase(copy, content);
    ASSERT_TRUE(Start());
    CAppConst* constants = m_sequence->GetConstants();
    EXPECT_EQ(constants->GetConstant("%apptitle%"), "first");
    const wxString text = GetMessageText("access/wrong-password");
    ASSERT_NE(text, "access/wrong-password");

    m_sequence->CloseDatabase();
    EXPECT_FALSE(GetLocalizer().IsOpen());
    ASSERT_TRUE(m_sequence->OpenDatabase(copy));
    EXPECT_TRUE(GetLocalizer().IsOpen());
    EXPECT_EQ(GetMessageText("access/wrong-password"), text);
    EXPECT_EQ(constants->GetConstant("%apptitle%"), "second");
    // A changed setting is written into the file now open, not the closed one.
    EXPECT_TRUE(constants->SetConstant("%apptitle%", "third", true));
    EXPECT_EQ(SelectString(*m_sequence->GetDatabase(),
                           "SELECT [Value] FROM [Constants] WHERE [Name]='%apptitle%'"),
              "third");
    EXPECT_TRUE(GetRecentErrorReports().empty());
    ExpectCleanShutDown();
}

TEST_F(StartupTest, MissingMessageTableStops)
{
    StartupDatabaseContent content;
    content.withMessages = false;
    MakeDatabase(content);

    EXPECT_FALSE(Start());
    EXPECT_EQ(m_sequence->GetStoppedAt(), CStartupSequence::Step::MessageTable);
    const auto reports = GetRecentErrorReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].description, ui::LoadString(34477));
    EXPECT_NE(m_sequence->GetProcessId(), wxString());
    ExpectCleanShutDown();
    EXPECT_EQ(m_log, (Log{"HtmlView", "DisconnectCashRegister"}));
}

TEST_F(StartupTest, MissingConstantsAreReportedAndStartUpGoesOn)
{
    StartupDatabaseContent content;
    content.withConstants = false;
    MakeDatabase(content);
    m_windows.logins = {{true, "anna", "secret"}};

    EXPECT_TRUE(Start());
    EXPECT_FALSE(GetRecentErrorReports().empty());
    // Without "%is_demo_data%" the database counts as real data: no automatic login, no choice.
    EXPECT_EQ(std::count(m_log.begin(), m_log.end(), "LoginDialog"), 1);
    EXPECT_EQ(std::count(m_log.begin(), m_log.end(), "StartupChoice"), 0);
    ExpectCleanShutDown();
}

TEST_F(StartupTest, LoginDialogCancelledStopsWithoutAMessage)
{
    MakeDatabase();

    EXPECT_FALSE(Start());
    EXPECT_EQ(m_sequence->GetStoppedAt(), CStartupSequence::Step::Login);
    EXPECT_TRUE(MessageTexts().empty());
    ExpectCleanShutDown();
    EXPECT_EQ(m_log, (Log{"HtmlView", "SplashAllowed", "LoginDialog", "DisconnectCashRegister"}));
}

TEST_F(StartupTest, ThreeWrongPasswordsStop)
{
    MakeDatabase();
    m_windows.logins = {{true, "anna", "a"}, {true, "anna", "b"}, {true, "anna", "c"},
                        {true, "anna", "secret"}};

    EXPECT_FALSE(Start());
    EXPECT_EQ(m_sequence->GetStoppedAt(), CStartupSequence::Step::Login);
    EXPECT_EQ(m_windows.logins.size(), 1u);  // the fourth answer was never asked for
    const std::vector<wxString> expected = {
        wxString::FromUTF8("Неверный пароль"), wxString::FromUTF8("Неверный пароль"),
        wxString::FromUTF8("Неверный пароль"),
        wxString::FromUTF8("Слишком много неудачных попыток")};
    EXPECT_EQ(MessageTexts(), expected);
    EXPECT_EQ(GetCurrentLogin(), wxString());
    ExpectCleanShutDown();
}

TEST_F(StartupTest, SecondLoginTryAfterAWrongPasswordStarts)
{
    MakeDatabase();
    m_windows.logins = {{true, "anna", "wrong"}, {true, "anna", "secret"}};

    EXPECT_TRUE(Start());
    EXPECT_EQ(m_windows.loginAtMainFrame, "anna");
    EXPECT_FALSE(IsCurrentUserAdmin());
    ExpectCleanShutDown();
}

TEST_F(StartupTest, MainFrameFailureStops)
{
    MakeDatabase();
    m_windows.mainFrame = false;
    m_windows.logins = {{true, "anna", "secret"}};

    EXPECT_FALSE(Start());
    EXPECT_EQ(m_sequence->GetStoppedAt(), CStartupSequence::Step::MainFrame);
    ASSERT_EQ(MessageTexts().size(), 1u);
    EXPECT_EQ(MessageTexts()[0], wxString::FromUTF8("Не удалось создать главное окно приложения!"));
    EXPECT_EQ(m_responder.GetQuestions()[0].style & ui::MB_ICONMASK, ui::MB_ICONSTOP);
    ExpectCleanShutDown();
    // No assistant was made, so none is deleted.
    EXPECT_EQ(LogFrom("MainFrame"), (Log{"MainFrame", "DisconnectCashRegister"}));
}

TEST_F(StartupTest, DemonstrationDataLogsInAdminAndAsksTheStartupChoiceAfterTheWork)
{
    StartupDatabaseContent content;
    content.demoData = true;
    MakeDatabase(content);

    EXPECT_TRUE(Start());
    EXPECT_EQ(m_sequence->GetStoppedAt(), CStartupSequence::Step::Done);
    EXPECT_EQ(m_windows.loginAtMainFrame, "admin");
    EXPECT_TRUE(IsCurrentUserAdmin());
    EXPECT_TRUE(m_sequence->HasActiveReminders());
    EXPECT_TRUE(MessageTexts().empty());
    EXPECT_EQ(m_log, (Log{"HtmlView", "SplashAllowed", "ShowSplash", "MainFrame", "CreateAssistant",
                          "AutoReminders", "CheckReminders", "OrphanSales", "CurrencyRate",
                          "HideSplash", "StartupChoice", "ConnectDevices", "BookingClient"}));
    ExpectCleanShutDown();
    EXPECT_EQ(LogFrom("DeleteAssistant"), (Log{"DeleteAssistant", "DisconnectCashRegister"}));
}

// A salon's own file: the reminders and the orphan lines are done aside while the main window takes
// input, the reminders already due being known at once; where they cannot be, and always before the
// demonstration data's choice (which may delete or replace the data), the start does them itself.
TEST_F(StartupTest, TheWorkOnTheDataIsDoneAsideExceptBeforeTheStartupChoice)
{
    struct Case
    {
        bool demoData;
        bool aside;
        Log work;  // from the assistant to the currency rate
    };
    const Case cases[] = {
        {false, true, {"CreateAssistant", "DataWorkAside", "CheckReminders", "CurrencyRate"}},
        {false, false, {"CreateAssistant", "NoDataWorkAside", "AutoReminders", "CheckReminders", "OrphanSales",
                        "CurrencyRate"}},
        {true, true, {"CreateAssistant", "AutoReminders", "CheckReminders", "OrphanSales", "CurrencyRate"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "demo " << c.demoData << ", aside " << c.aside);
        m_log.clear();
        StartupDatabaseContent content;
        content.demoData = c.demoData;
        MakeDatabase(content);
        m_subsystems.dataWorkAside = c.aside;
        EXPECT_TRUE(Start("login=anna password=secret"));
        Log work = LogFrom("CreateAssistant");
        work.erase(std::find(work.begin(), work.end(), "CurrencyRate") + 1, work.end());
        EXPECT_EQ(work, c.work);
        ExpectCleanShutDown();
    }
}

// A compaction of an older version killed between its renames left the file only under ".tmp":
// it goes back under its name and the user is told; while another connection has the file's
// mark (a compaction still running) it stays where it is.
TEST_F(StartupTest, ADatabaseLeftParkedByAKilledCompactionIsPutBack)
{
    StartupDatabaseContent content;
    content.demoData = true;
    const wxString path = MakeDatabase(content);
    ASSERT_TRUE(wxRenameFile(path, path + ".tmp"));
    {
        const db::ExclusiveUse compacting(path);
        EXPECT_FALSE(Start());
        EXPECT_EQ(m_sequence->GetStoppedAt(), CStartupSequence::Step::Database);
        ExpectCleanShutDown();
        EXPECT_FALSE(wxFileExists(path));
    }
    m_log.clear();
    ClearRecentErrorReports();

    EXPECT_TRUE(Start());
    EXPECT_TRUE(wxFileExists(path));
    EXPECT_FALSE(wxFileExists(path + ".tmp"));
    ASSERT_EQ(MessageTexts().size(), 1u);
    EXPECT_EQ(MessageTexts()[0], FormatMessageText("common/compact-restored", path));
    ExpectCleanShutDown();
}

TEST_F(StartupTest, StartupChoiceCancelledStopsAfterTheMainFrame)
{
    StartupDatabaseContent content;
    content.demoData = true;
    MakeDatabase(content);
    m_windows.startupChoice = false;

    EXPECT_FALSE(Start());
    EXPECT_EQ(m_sequence->GetStoppedAt(), CStartupSequence::Step::StartupChoice);
    EXPECT_TRUE(MessageTexts().empty());
    ExpectCleanShutDown();
    EXPECT_EQ(LogFrom("StartupChoice"),
              (Log{"StartupChoice", "DeleteAssistant", "DisconnectCashRegister"}));
}

TEST_F(StartupTest, CommandLineLogin)
{
    struct Case
    {
        const char* commandLine;
        const char* login;        // logged in as; empty: the start stopped
        bool wrongLoginMessage;
    };
    const Case cases[] = {
        {"login=anna password=secret", "anna", false},
        {"-x login=anna password=secret -y", "anna", false},
        {"login=anna password=wrong", "", true},
        {"login=Anna password=SECRET", "", true},
        {"login=bob password=", "bob", false},  // a user without a password
        {"login=bob", "bob", false},
        {"login=anna", "", true},
        {"password=secret", "", false},  // no login: the dialog, without a message
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.commandLine);
        m_log.clear();
        m_responder.ClearLog();
        MakeDatabase();

        EXPECT_EQ(Start(c.commandLine), *c.login != 0);
        EXPECT_EQ(m_windows.loginAtMainFrame, c.login);
        if (*c.login)
            EXPECT_EQ(std::count(m_log.begin(), m_log.end(), "LoginDialog"), 0);
        else  // a failed automatic login is followed by the dialog (cancelled here)
            EXPECT_EQ(std::count(m_log.begin(), m_log.end(), "LoginDialog"), 1);
        EXPECT_EQ(MessageTexts().size(), c.wrongLoginMessage ? 1u : 0u);
        if (c.wrongLoginMessage && !MessageTexts().empty())
        {
            EXPECT_EQ(MessageTexts()[0],
                      wxString::FromUTF8("Неверное имя или пароль в командной строке"));
        }
        ExpectCleanShutDown();
        m_windows.loginAtMainFrame.clear();
    }
}

// The password leaves the arguments (the process list shows them to every local user) as main()
// reads them: the arguments lie one after another in one block, as the system lays them out,
// and the block keeps nothing of the value. The start-up then logs in with the value kept, or
// with the environment's.
TEST_F(StartupTest, TheCommandLinePasswordLeavesTheArgumentsAndStillLogsIn)
{
    struct Case
    {
        std::vector<std::string> arguments;
        const char* taken;
        std::vector<std::string> left;  // the arguments as the process list now shows them
    };
    const Case cases[] = {
        {{"velmora", "login=anna", "password=secret"}, "secret", {"velmora", "login=anna", "password="}},
        {{"velmora", "login=anna password=secret -y"}, "secret", {"velmora", "login=anna password= -y"}},
        {{"velmora", "password=", "x"}, "", {"velmora", "password=", "x"}},
        {{"velmora", "login=anna"}, "", {"velmora", "login=anna"}},
    };
    for (const Case& c : cases)
    {
        std::string block;
        for (const std::string& argument : c.arguments)
            block += argument + '\0';
        std::vector<char*> argv;
        for (size_t at = 0; at < block.size(); at += std::strlen(&block[at]) + 1)
            argv.push_back(&block[at]);
        EXPECT_EQ(TakePasswordFromArguments(int(argv.size()), argv.data()), c.taken);
        EXPECT_EQ(block.find("secret"), std::string::npos);
        std::vector<std::string> left;
        for (char* argument : argv)
            left.push_back(argument);
        EXPECT_EQ(left, c.left);
    }

    MakeDatabase();
    KeepCommandLinePassword("secret");
    EXPECT_TRUE(Start("login=anna password="));
    EXPECT_EQ(m_windows.loginAtMainFrame, "anna");
    ExpectCleanShutDown();
    KeepCommandLinePassword(wxString());

    MakeDatabase();
    m_windows.loginAtMainFrame.clear();
    wxSetEnv("VELMORA_LOGIN_PASSWORD", "secret");
    EXPECT_TRUE(Start("login=anna"));
    wxUnsetEnv("VELMORA_LOGIN_PASSWORD");
    EXPECT_EQ(m_windows.loginAtMainFrame, "anna");
    EXPECT_TRUE(MessageTexts().empty());
    ExpectCleanShutDown();
}

TEST_F(StartupTest, WrongCommandLineLoginIsFollowedByASuccessfulDialog)
{
    MakeDatabase();
    m_windows.logins = {{true, "anna", "secret"}};

    EXPECT_TRUE(Start("login=anna password=nope"));
    EXPECT_EQ(m_windows.loginAtMainFrame, "anna");
    EXPECT_EQ(MessageTexts().size(), 1u);
    ExpectCleanShutDown();
}

TEST_F(StartupTest, MessagerStartsOnlyOnItsWorkstation)
{
    struct Case
    {
        const char* name;
        wxString useMessager;
        wxString workstation;
        bool started;
    };
    const Case cases[] = {
        {"this computer, other case", "TRUE", wxGetHostName().Upper(), true},
        {"another computer", "True", "ANOTHER-" + wxGetHostName(), false},
        {"sender off", "False", wxGetHostName(), false},
        {"no workstation named", "True", "", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_log.clear();
        StartupDatabaseContent content;
        content.demoData = true;
        content.constants = {{"%use_messager%", c.useMessager},
                             {"%messager_workstation%", c.workstation}};
        MakeDatabase(content);

        EXPECT_TRUE(Start());
        EXPECT_EQ(m_sequence->IsMessagerStarted(), c.started);
        EXPECT_EQ(std::count(m_log.begin(), m_log.end(), "StartMessager"), c.started ? 1 : 0);
        ExpectCleanShutDown();
        EXPECT_EQ(std::count(m_log.begin(), m_log.end(), "StopMessager"), c.started ? 1 : 0);
        EXPECT_TRUE(!c.started || m_subsystems.databaseOpenAtStop);
    }
}

TEST_F(StartupTest, OptionalStartupWork)
{
    StartupDatabaseContent content;
    content.demoData = true;
    content.constants = {{"%backup_on_start%", "true"}, {"%show_explorer_on_startup%", "TRUE"}};
    MakeDatabase(content);
    m_subsystems.assistantLoads = false;

    EXPECT_TRUE(Start());
    EXPECT_EQ(m_log, (Log{"HtmlView", "SplashAllowed", "ShowSplash", "MainFrame", "CreateAssistant",
                          "HideSplash", "AutoReminders", "CheckReminders", "Backup",
                          "OrphanSales", "CurrencyRate", "HideSplash", "StartupChoice",
                          "Report Report(reports_list)", "ConnectDevices", "BookingClient"}));
    // The assistant's template file is missing: said with the stop icon, and the start goes on.
    ASSERT_EQ(MessageTexts().size(), 1u);
    EXPECT_EQ(MessageTexts()[0], ui::LoadString(34486));
    EXPECT_EQ(m_responder.GetQuestions()[0].style & ui::MB_ICONMASK, ui::MB_ICONSTOP);
    ExpectCleanShutDown();
}

// A file of an earlier release lacks indexes the shipped schema has: the start gives it each plain
// one it lacks, before the reminders that read through them, and nothing more: not an index whose
// columns another index of the file already covers, not a unique one (it would refuse rows), not
// one on a column the file's table lacks. An index of a shipped name whose definition differs (the
// earlier, narrower SalesClientTimeIndex; other columns or another order; unique) is made again as
// shipped. They are made before the main window, under a progress window that counts them. A
// later start finds nothing to make and shows no progress.
TEST_F(StartupTest, AFileOfAnEarlierReleaseGetsTheShippedIndexesItLacks)
{
    StartupDatabaseContent content;
    content.demoData = true;
    const wxString path = MakeDatabase(content);
    {
        auto database = db::Database::Open(path, GetDatabasePassword());
        for (const char* drop : {"DROP INDEX [ClientsBirthdayIndex] ON [Clients]",
                                 "DROP INDEX [ClientsNameForListIndex] ON [Clients]",
                                 "DROP INDEX [SalesClientTimeIndex] ON [Sales]",
                                 "CREATE INDEX [SalesClientTimeIndex] ON [Sales] ([ClientID], [Time])",
                                 "DROP INDEX [SalesMasterClientTimeIndex] ON [SalesMaster]",
                                 "CREATE INDEX [SalesMasterClientTimeIndex] ON [SalesMaster] ([Time], [ClientID])",
                                 "DROP INDEX [TransfersTimeIndex] ON [Transfers]",
                                 "CREATE UNIQUE INDEX [TransfersTimeIndex] ON [Transfers] ([Time])",
                                 "DROP INDEX [SalesMasterEmployeeTimeIndex] ON [SalesMaster]",
                                 "DROP INDEX [CertificatesEndDateIndex] ON [Certificates]",
                                 "DROP INDEX [ConstantsNameIndex] ON [Constants]",
                                 "ALTER TABLE [Reminders] DROP COLUMN [ObjID]"})
            database->Execute(drop);
        database->Execute("CREATE INDEX [OldEmployeeTime] ON [SalesMaster] ([EmployeeID], [Time])");
    }
    const auto indexesOf = [](db::Database& database, const wxString& table) {
        std::vector<wxString> found;
        for (const db::Database::IndexInfo& index : database.GetIndexes())
            if (index.table.CmpNoCase(table) == 0)
            {
                wxString entry = index.name + "(";
                for (const wxString& column : index.columns)
                    entry += column + (&column == &index.columns.back() ? ")" : ",");
                found.push_back(entry);
            }
        std::sort(found.begin(), found.end());
        return found;
    };
    int missingAtMainFrame = -1;
    m_windows.atMainFrame = [&] { missingAtMainFrame = CountMissingIndexes(*GetAppDatabase()); };
    EXPECT_TRUE(Start());
    EXPECT_EQ(missingAtMainFrame, 0);
    std::vector<ui::TestResponder::Kind> progress;
    for (const ui::TestResponder::Record& record : m_responder.GetLog())
        if (record.kind == ui::TestResponder::Kind::ProgressBegin || record.kind == ui::TestResponder::Kind::ProgressEnd)
            progress.push_back(record.kind);
    EXPECT_EQ(progress, (std::vector<ui::TestResponder::Kind>{ui::TestResponder::Kind::ProgressBegin,
                                                              ui::TestResponder::Kind::ProgressEnd}));
    EXPECT_EQ(m_responder.GetProgressValue(), m_responder.GetProgressRange());
    EXPECT_EQ(m_responder.GetProgressRange(), 6);
    db::Database& database = *GetAppDatabase();
    const std::vector<wxString> clients = indexesOf(database, "Clients");
    EXPECT_NE(std::find(clients.begin(), clients.end(), "ClientsBirthdayIndex(Birthday)"), clients.end());
    EXPECT_NE(std::find(clients.begin(), clients.end(), "ClientsNameForListIndex()"),
              clients.end());
    const std::vector<wxString> sales = indexesOf(database, "Sales");
    EXPECT_NE(std::find(sales.begin(), sales.end(), "SalesClientTimeIndex(ClientID,Time,Income)"), sales.end());
    const std::vector<wxString> certificates = indexesOf(database, "Certificates");
    EXPECT_NE(std::find(certificates.begin(), certificates.end(), "CertificatesEndDateIndex(EndDate)"),
              certificates.end());
    const std::vector<wxString> masters = indexesOf(database, "SalesMaster");
    EXPECT_NE(std::find(masters.begin(), masters.end(), "SalesMasterClientTimeIndex(ClientID,Time)"), masters.end());
    for (const db::Database::IndexInfo& index : database.GetIndexes())
        if (index.name == "TransfersTimeIndex")
            EXPECT_FALSE(index.unique);
    EXPECT_EQ(std::count_if(masters.begin(), masters.end(),
                            [](const wxString& entry) { return entry.EndsWith("(EmployeeID,Time)"); }),
              1);
    EXPECT_EQ(indexesOf(database, "Constants"), std::vector<wxString>());
    for (const wxString& entry : indexesOf(database, "Reminders"))
        EXPECT_FALSE(entry.Contains("ObjID")) << entry;
    EXPECT_EQ(MessageTexts(), std::vector<wxString>());
    EXPECT_EQ(0, CreateMissingIndexes(database));

    // Every shipped plain index is one the start understands: a table and its columns.
    for (const ShippedIndex& index : GetShippedIndexes())
        EXPECT_TRUE(!index.table.empty() && !index.columns.empty()) << index.statement;
    EXPECT_FALSE(GetShippedIndexes().empty());
    ExpectCleanShutDown();
}

// The definitions the release ships reach the file before the main window, once, and the program
// reads them at once: a message the file lacked, and one it held as an earlier release shipped it.
TEST_F(StartupTest, AFileOfAnEarlierReleaseGetsTheShippedDefinitionsBeforeTheMainWindow)
{
    StartupDatabaseContent content;
    content.demoData = true;
    MakeDatabase(content);
    const auto message = [](const char* key, const char* text) {
        definitions::Unit unit{wxString("message:") + key, {definitions::Row{"Messages", {}}}};
        unit.rows[0].fields = {{"SysName", ole::Variant(wxString(key))}, {"TextRU", ole::Variant::FromUtf8(text)}};
        return unit;
    };
    definitions::Units shipped;
    for (const definitions::Unit& unit : {message("test/new", "Новый текст"), message("access/wrong-password", "Новый пароль")})
        shipped[unit.key] = unit;
    // The file holds the earlier release's text of the second.
    std::string history;
    {
        auto database = db::Database::Open(m_folder.File("salon_2_8_0.mdb"), GetDatabasePassword());
        const definitions::Units file = definitions::Read(*database);
        history = "release\tearlier\tc0ffee\nmessage:access/wrong-password\t" +
                  file.at("message:access/wrong-password").Hash().utf8_string() + "\t0\n";
    }
    const std::string units = definitions::ToText(shipped);
    definitions::SetShipped(units.c_str(), history.c_str());
    wxString atMainFrame;
    m_windows.atMainFrame = [&] { atMainFrame = GetMessageText("test/new") + "|" + GetMessageText("access/wrong-password"); };
    EXPECT_TRUE(Start());
    EXPECT_FALSE(definitions::NeedsUpgrade(*GetAppDatabase(), definitions::GetShipped()));
    definitions::SetShipped(nullptr, nullptr);
    EXPECT_EQ(atMainFrame, wxString::FromUTF8("Новый текст|Новый пароль"));
    ExpectCleanShutDown();
}

// A salon's report that reads a column of a saved query the upgrade rewrote without it is named to
// the administrator once the file's definitions are written, and the start goes on.
TEST_F(StartupTest, TheAdministratorIsToldOfASalonsReportReadingWhatTheUpgradeTookFromAQuery)
{
    StartupDatabaseContent content;
    content.demoData = true;
    MakeDatabase(content);
    std::string history;
    {
        auto database = db::Database::Open(m_folder.File("salon_2_8_0.mdb"), GetDatabasePassword());
        database->CreateQueryDef("UserNames", "SELECT [ID], [Login] AS [Shown] FROM [Users]");
        database->Execute("INSERT INTO [Reports] ([ID], [Name], [SysName]) VALUES (900, 'Our users', 'our_users')");
        database->Execute("INSERT INTO [ReportComponents] ([ReportID], [SQL], [ParentID], [LocalID]) "
                          "VALUES (900, 'SELECT u.[Shown] FROM [UserNames] AS u', -1, 1)");
        const definitions::Units file = definitions::Read(*database);
        history = "release\tearlier\tc0ffee\nquery:UserNames\t" + file.at("query:UserNames").Hash().utf8_string() + "\t0\n";
    }
    definitions::Units shipped;
    shipped["query:UserNames"] = definitions::Unit{
        "query:UserNames",
        {definitions::Row{"MSysQueryDefs", {{"Name", ole::Variant(wxString("UserNames"))},
                                            {"JetSql", ole::Variant(wxString("SELECT [ID] FROM [Users]"))}}}}};
    shipped["message:app/upgrade/check-kept"] = definitions::Unit{
        "message:app/upgrade/check-kept",
        {definitions::Row{"Messages", {{"SysName", ole::Variant(wxString("app/upgrade/check-kept"))},
                                       {"TextRU", ole::Variant(wxString("Check: %s."))}}}}};
    const std::string units = definitions::ToText(shipped);
    definitions::SetShipped(units.c_str(), history.c_str());
    EXPECT_TRUE(Start());
    definitions::SetShipped(nullptr, nullptr);
    ASSERT_EQ(MessageTexts(), std::vector<wxString>{wxString::FromUTF8("Check: «Our users».")});
    EXPECT_EQ(m_responder.GetQuestions()[0].style & ui::MB_ICONMASK, ui::MB_ICONEXCLAMATION);
    ExpectCleanShutDown();
}

TEST_F(StartupTest, EmbeddingSwitchSuppressesTheSplash)
{
    StartupDatabaseContent content;
    content.demoData = true;
    MakeDatabase(content);

    EXPECT_TRUE(Start("/Embedding"));
    EXPECT_EQ(m_log[1], "NoSplash");
    ExpectCleanShutDown();
}

TEST_F(StartupTest, DatabasePathFromTheProfile)
{
    StartupDatabaseContent content;
    content.demoData = true;

    // The default name, relative, is taken in the program's folder, whatever the current folder is
    // (the tests run in another one).
    ASSERT_NE(wxGetCwd() + "/", m_folder.GetPath() + "/");
    MakeDatabase(content);
    EXPECT_TRUE(Start());
    EXPECT_EQ(m_sequence->GetDatabasePath(), m_folder.File("salon_2_8_0.mdb"));
    EXPECT_EQ(m_sequence->GetProgramFolder(), m_folder.GetPath() + "/");
    ExpectCleanShutDown();

    // A relative path in the profile is resolved against the program's folder as well.
    wxMkdir(m_folder.File("data"));
    MakeStartupDatabase(m_folder.File("data/other.mdb"), content);
    m_profile.SetString("Settings", "DBPath", "data/other.mdb");
    EXPECT_TRUE(Start());
    EXPECT_EQ(m_sequence->GetDatabasePath(), m_folder.File("data/other.mdb"));
    ExpectCleanShutDown();

    // A path whose full form is too long is said so and used as read (and then cannot be opened).
    m_responder.ClearLog();
    ClearRecentErrorReports();
    const wxString longPath = wxString('d', 530) + "/x.mdb";
    m_profile.SetString("Settings", "DBPath", longPath);
    EXPECT_FALSE(Start());
    EXPECT_EQ(m_sequence->GetDatabasePath(), longPath);
    ASSERT_EQ(MessageTexts().size(), 1u);
    EXPECT_EQ(MessageTexts()[0], wxString::Format(ui::LoadString(34485), longPath));
    ExpectCleanShutDown();
}

TEST_F(StartupTest, ShutDownDeletesOrphanTransferLinesAndTemporaryFiles)
{
    StartupDatabaseContent content;
    content.demoData = true;
    const wxString path = MakeDatabase(content);
    EXPECT_TRUE(Start());

    db::Database& database = *m_sequence->GetDatabase();
    database.Execute("INSERT INTO Transfers (Comments) VALUES ('kept')");
    const int transferId = SelectInt(database, "SELECT Max(ID) FROM Transfers");
    database.Execute(wxString::Format(
        "INSERT INTO TransfersDetails (TransferID, ProductArticul) VALUES (%d, 'A1')", transferId));
    database.Execute(wxString::Format(
        "INSERT INTO TransfersDetails (TransferID, ProductArticul) VALUES (%d, 'A2')", transferId + 1));
    // Another workstation composes a new invoice: its lines wait under the header ID it reserved,
    // and its row in [Locks] says that the form is open.
    auto other = database.OpenSecondConnection();
    CDocumentLocks otherLocks(*other, "FRONTDESK_2026_01_02_03_04_05_7");
    otherLocks.MarkNewDocument("transfer", transferId + 2, true);
    other->Execute(wxString::Format(
        "INSERT INTO TransfersDetails (TransferID, ProductArticul) VALUES (%d, 'B1')", transferId + 2));
    const wxString temporary = m_folder.File("page.htm");
    wxFile(temporary, wxFile::write).Write("x");
    EXPECT_TRUE(AddTempFile(temporary));

    ExpectCleanShutDown();
    EXPECT_TRUE(GetRecentErrorReports().empty());
    EXPECT_FALSE(wxFileExists(temporary));
    // The line of a deleted header went; the other workstation's new invoice keeps its line.
    EXPECT_EQ(SelectString(*other, "SELECT ProductArticul FROM TransfersDetails ORDER BY ID"), "A1");
    EXPECT_EQ(SelectInt(*other, "SELECT Count(*) FROM TransfersDetails"), 2);
    EXPECT_EQ(SelectInt(*other, "SELECT Count(*) FROM TransfersDetails WHERE ProductArticul='B1'"), 1);

    // Once that form is closed without saving, its lines are orphans like any other.
    otherLocks.MarkNewDocument("transfer", transferId + 2, false);
    other.reset();
    EXPECT_TRUE(Start());
    ExpectCleanShutDown();
    auto reopened = db::Database::Open(path, GetDatabasePassword());
    EXPECT_EQ(SelectString(*reopened, "SELECT ProductArticul FROM TransfersDetails"), "A1");
    EXPECT_EQ(SelectInt(*reopened, "SELECT Count(*) FROM TransfersDetails"), 1);
}

// Clearing all locks frees the document types, and the marks of new documents of workstations that
// ended; a workstation that still runs keeps the marks of the invoice it composes, so that no exit
// takes its lines for orphans.
TEST_F(StartupTest, ClearingAllLocksKeepsTheMarksOfWorkstationsThatRun)
{
    StartupDatabaseContent content;
    content.demoData = true;
    const wxString path = MakeDatabase(content);
    EXPECT_TRUE(Start());
    db::Database& database = *m_sequence->GetDatabase();
    const int next = SelectInt(database, "SELECT Nz(Max(ID), 0) FROM Transfers") + 1;
    auto other = database.OpenSecondConnection();
    const auto compose = [&](const wxString& processId, int header, const char* articul) {
        CDocumentLocks(*other, processId).MarkNewDocument("transfer", header, true);
        other->Execute(wxString::Format("INSERT INTO TransfersDetails (TransferID, ProductArticul) VALUES (%d, '%s')",
                                        header, articul));
    };
    const wxString running = "FRONTDESK_2026_01_02_03_04_05_7";
    const db::PresenceMark frontDesk(path, running);
    compose(running, next, "RUNS");
    compose("OFFICE_2026_01_02_03_04_05_9", next + 1, "ENDED");
    compose(m_sequence->GetProcessId(), next + 2, "MINE");
    CDocumentLocks(*other, running).Lock("reserv");

    CDocumentLocks mine(database, m_sequence->GetProcessId());
    CDocumentLocks::ClearedLocks cleared;
    EXPECT_TRUE(mine.ClearAllLocks(true, &cleared));
    EXPECT_EQ(mine.GetHolder("reserv"), "") << "the type is freed";
    ASSERT_EQ(cleared.locks.size(), 1u);
    EXPECT_EQ(cleared.locks[0].second, running);
    EXPECT_EQ(cleared.marks, 1) << "the mark of the workstation that ended";
    EXPECT_EQ(SelectString(database, "SELECT LockObject FROM Locks WHERE ProcessID='OFFICE_2026_01_02_03_04_05_9'"), "");
    EXPECT_EQ(SelectInt(database, "SELECT Count(*) FROM Locks"), 2) << "the marks of the two that run";

    ExpectCleanShutDown();
    EXPECT_TRUE(GetRecentErrorReports().empty());
    EXPECT_EQ(SelectInt(*other, "SELECT Count(*) FROM TransfersDetails WHERE ProductArticul='RUNS'"), 1);
    EXPECT_EQ(SelectInt(*other, "SELECT Count(*) FROM TransfersDetails WHERE ProductArticul='ENDED'"), 0);
}

TEST(ProcessId, Form)
{
    EXPECT_EQ(MakeProcessId("RECEPTION", ole::DateTime(2011, 3, 5, 14, 7, 9), 42),
              "RECEPTION_2011_03_05_14_07_09_42");
    EXPECT_EQ(MakeProcessId("", ole::DateTime(2011, 12, 25, 0, 0, 0), 0), "_2011_12_25_00_00_00_0");

    ole::Clock::SetFixed(ole::DateTime(2026, 1, 2, 3, 4, 5));
    const wxString id = MakeProcessId();
    ole::Clock::Reset();
    const std::regex form(std::string(wxGetHostName().utf8_str()) +
                          "_2026_01_02_03_04_05_([0-9]{1,3})");
    std::smatch match;
    const std::string text = id.utf8_string();
    ASSERT_TRUE(std::regex_match(text, match, form)) << text;
    EXPECT_LE(std::stoi(match[1]), 999);
}

TEST(EmbeddingCommandLine, Switches)
{
    EXPECT_TRUE(IsEmbeddingCommandLine("/Embedding"));
    EXPECT_TRUE(IsEmbeddingCommandLine("login=a -automation"));
    EXPECT_FALSE(IsEmbeddingCommandLine("login=Embedding"));
    EXPECT_FALSE(IsEmbeddingCommandLine("/Embeddings"));
    EXPECT_FALSE(IsEmbeddingCommandLine(""));
}

} // namespace
