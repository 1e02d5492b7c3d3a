#include "app/StartupSequence.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include "app/AppConst.h"
#include "app/AppDatabase.h"
#include "app/CheckedFormat.h"
#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "app/Localizer.h"
#include "app/MessageText.h"
#include "app/PasswordHash.h"
#include "app/Secrets.h"
#include "app/ShippedDefinitions.h"
#include "app/ShippedIndexes.h"
#include "app/TempFiles.h"
#include "app/Users.h"
#include "platform/db/Database.h"
#include "platform/db/Exception.h"
#include "platform/db/Recordset.h"
#include "platform/ole/Clock.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Progress.h"
#include "platform/ui/Profile.h"
#include "platform/ui/StringTable.h"

namespace {

// The old program read the full path into a buffer of this many characters and kept the path as
// read when it did not fit; saved profiles may rely on that.
const size_t kMaxFullPath = 520;

const unsigned kDefaultDatabaseName = 104;
const unsigned kCannotOpenDatabase = 34459;
const unsigned kNoHtmlView = 34460;
const unsigned kPathTooLong = 34485;
const unsigned kAssistantNotLoaded = 34486;
// Jet's "unrecognized database format".
const int kUnrecognizedDatabase = 3343;

const char* const kConstantsQuery = "SELECT [Name], [Value] FROM [Constants]";
// Lines without their invoice, but for those of a new invoice that a form on some workstation is
// composing: its header is added only when it is saved, and its row in [Locks] says it is open
// (CDocumentLocks::MarkNewDocument).
const char* const kDeleteOrphanTransferLines =
    "DELETE * FROM TransfersDetails AS det WHERE NOT EXISTS "
    "(SELECT * FROM Transfers WHERE ID=det.TransferID) AND NOT EXISTS "
    "(SELECT * FROM Locks WHERE LockObject='new transfer ' & det.TransferID)";

} // namespace

CStartupSequence::CStartupSequence(CStartupWindows& windows, CStartupSubsystems& subsystems,
                                   ui::Profile& profile)
    : m_windows(windows), m_subsystems(subsystems), m_profile(profile),
      m_tempFiles(std::make_unique<CTempFileList>())
{
    SetAppTempFiles(m_tempFiles.get());
}

CStartupSequence::~CStartupSequence()
{
    ExitInstance();
    SetAppTempFiles(nullptr);
}

bool CStartupSequence::InitInstance(const StartupOptions& options)
{
    m_ran = true;
    const bool started = Run(options);
    FinishStretchingAhead();
    if (started)
        m_stoppedAt = Step::Done;
    return started;
}

bool CStartupSequence::Run(const StartupOptions& options)
{
    m_stoppedAt = Step::HtmlView;
    m_programFolder = options.programFolder.empty()
                          ? wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath()
                          : options.programFolder;
    StartStretchingAhead(options.commandLine);
    if (!m_windows.CanCreateHtmlView())
    {
        ui::MessageBox(ui::LoadString(kNoHtmlView), wxString(), ui::MB_ICONEXCLAMATION);
        return false;
    }

    m_databasePath = ReadDatabasePath();
    if (!m_programFolder.EndsWith(wxString(wxFILE_SEP_PATH)))
        m_programFolder += wxFILE_SEP_PATH;

    m_stoppedAt = Step::Database;
    const bool restored = RestoreParkedDatabase(m_databasePath);
    if (!OpenDatabase(m_databasePath))
        return false;
    // The file is open: a key stretched ahead for it is of no more use.
    db::ForgetKeptKeys();

    m_processId = MakeProcessId();
    m_presence = std::make_unique<db::PresenceMark>(m_databasePath, m_processId);

    m_stoppedAt = Step::MessageTable;
    if (!GetLocalizer().Open())
        return false;
    if (restored)
        ui::MessageBox(FormatMessageText("common/compact-restored", m_databasePath), wxString(),
                       ui::MB_OK | ui::MB_ICONWARNING);

    // A failed load was reported by the store; the program goes on with what it read.
    m_constants = std::make_unique<CAppConst>(m_database.get(), kConstantsQuery);
    SetAppConstants(m_constants.get());
    m_constants->LoadConstants();
    m_storesOnDatabase = true;

    const bool demoData = m_constants->GetConstant("%is_demo_data%").CmpNoCase("TRUE") == 0;

    m_stoppedAt = Step::Login;
    const bool loggedIn = LogInAutomatically(options.commandLine, demoData);
    m_windows.EnableSplash(!IsEmbeddingCommandLine(options.commandLine));
    if (!loggedIn)
    {
        auto ask = [this](wxString& login, wxString& password) {
            return m_windows.RunLoginDialog(login, password);
        };
        if (RunLoginLoop(ask) != LoginLoopResult::LoggedIn)
            return false;
    }
    FinishStretchingAhead();

    UpgradeFile();
    m_subsystems.RecoverInterruptedRuns();
    m_windows.ShowSplash();

    m_stoppedAt = Step::MainFrame;
    if (!m_windows.CreateMainFrame())
    {
        ui::MessageBox(wxString::FromUTF8("Не удалось создать главное окно приложения!"), wxString(),
                       ui::MB_ICONSTOP);
        return false;
    }
    m_assistantCreated = true;
    if (!m_subsystems.CreateAssistant())
    {
        m_windows.HideSplash();
        ui::MessageBox(ui::LoadString(kAssistantNotLoaded), wxString(), ui::MB_ICONSTOP);
    }

    m_stoppedAt = Step::StartupChoice;
    // The demonstration data's choice may delete or replace the data: the work on it is over first.
    StartupWork(!demoData);
    if (demoData)
    {
        m_windows.HideSplash();
        if (!m_windows.RunStartupChoice())
            return false;
    }

    if (ConstantIsTrue("%show_explorer_on_startup%"))
        m_windows.RunReportCommand("Report(reports_list)");

    m_subsystems.ConnectDevices(m_windows.GetMainWindow());

    // An empty name matches no computer, so an unreadable host name never makes every
    // workstation a sender.
    const wxString workstation = m_constants->GetConstant("%messager_workstation%");
    if (ConstantIsTrue("%use_messager%") && !workstation.empty() &&
        workstation.CmpNoCase(wxGetHostName()) == 0)
    {
        m_subsystems.StartMessager();
        m_messagerStarted = true;
    }

    m_subsystems.CreateBookingClient();
    return true;
}

wxString CStartupSequence::DatabasePathOfProfile(bool* tooLong) const
{
    const wxString path =
        m_profile.GetString("Settings", "DBPath", ui::LoadString(kDefaultDatabaseName));
    wxFileName full(path);
    full.MakeAbsolute(m_programFolder);
    const wxString absolute = full.GetFullPath();
    if (tooLong)
        *tooLong = absolute.length() >= kMaxFullPath;
    return absolute.length() >= kMaxFullPath ? path : absolute;
}

wxString CStartupSequence::ReadDatabasePath()
{
    bool tooLong = false;
    const wxString path = DatabasePathOfProfile(&tooLong);
    if (tooLong)
        ui::MessageBox(wxString::Format(ui::LoadString(kPathTooLong), path));
    return path;
}

void CStartupSequence::AutomaticCredentials(const wxString& commandLine, bool demoData, wxString& login,
                                            wxString& password)
{
    if (demoData)
    {
        login = "admin";
        password = GetDemoPassword();
        return;
    }
    login = GetCommandLineValue(commandLine, "login");
    // main() took the value out of the arguments; a value still on the line is used as given.
    password = GetCommandLineValue(commandLine, "password");
    if (password.empty())
        password = GetCommandLinePassword();
}

namespace {

// Opens the file and checks the automatic login's password as the start will, so that the keys
// stretched here are ready when it does. Only ahead of the start: a failure here is met again,
// and reported, where the start opens the file and logs in.
void StretchAhead(const wxString& path, const wxString& filePassword, const wxString& login,
                  const wxString& password, const wxString& demoLogin, const wxString& demoPassword)
{
    try
    {
        if (!wxFileName::FileExists(path))
            return;
        wxString stored;
        bool demoData = false;
        {
            const db::KeyKeeping keeping;
            auto database = db::Database::Open(path, filePassword);
            const auto first = [&](const wxString& sql) {
                db::Recordset rows(*database);
                rows.Open(db::Recordset::OpenType::Snapshot, sql);
                return rows.IsEOF() ? ole::Variant() : rows.GetFieldValue(0);
            };
            demoData =
                VariantToText(first("SELECT [Value] FROM [Constants] WHERE [Name]='%is_demo_data%'")).CmpNoCase("TRUE") == 0;
            const wxString& user = demoData ? demoLogin : login;
            if (user.empty())
                return;
            const ole::Variant value = first("SELECT [Password] FROM [Users] WHERE [Login]=" + SqlTextLiteral(user));
            if (value.IsEmpty())
                return;
            stored = value.IsNull() ? wxString() : VariantToText(value);
        }
        PrepareVerification(demoData ? demoPassword : password, stored);
    }
    catch (const db::Exception&)
    {
    }
    catch (const std::exception&)
    {
    }
}

} // namespace

void CStartupSequence::StartStretchingAhead(const wxString& commandLine)
{
    wxString login, password, demoLogin, demoPassword;
    AutomaticCredentials(commandLine, false, login, password);
    AutomaticCredentials(commandLine, true, demoLogin, demoPassword);
    const wxString path = DatabasePathOfProfile();
    // A file a compaction left parked is put back first: nothing opens it before that.
    if (!wxFileName::FileExists(path))
        return;
    m_stretching = std::thread(StretchAhead, path, GetDatabasePassword(), login, password, demoLogin, demoPassword);
}

void CStartupSequence::FinishStretchingAhead()
{
    if (!m_stretching.joinable())
        return;
    m_stretching.join();
    db::ForgetKeptKeys();
    ForgetPreparedVerification();
}

bool CStartupSequence::LogInAutomatically(const wxString& commandLine, bool demoData)
{
    wxString login;
    wxString password;
    AutomaticCredentials(commandLine, demoData, login, password);
    if (login.empty())
        return false;
    if (LogIn(login, password))
        return true;
    ui::MessageBox(GetMessageText("app/wrong-login-in-command-line"), wxString(),
                   ui::MB_ICONEXCLAMATION);
    return false;
}

bool CStartupSequence::ConstantIsTrue(const wxString& key) const
{
    return m_constants && m_constants->GetConstant(key).CmpNoCase("True") == 0;
}

void CStartupSequence::UpgradeFile()
{
    const definitions::Shipped& shipped = definitions::GetShipped();
    bool definitionsDue = false;
    int indexesDue = 0;
    try
    {
        definitionsDue = definitions::NeedsUpgrade(*m_database, shipped);
        indexesDue = CountMissingIndexes(*m_database);
    }
    catch (const db::Exception& error)
    {
        ReportDaoError(error, "app/upgrade/indexes-failed", error.GetSql(), __FILE__, __LINE__);
        return;
    }
    if (!definitionsDue && indexesDue == 0)
        return;
    // The window at once, in the texts this release ships: the file's may be older or missing.
    const auto text = [&](const wxString& key) { return definitions::ShippedMessage(shipped, key); };
    ui::BeginProgress(text("app/upgrade/definitions"), std::max(indexesDue, 1));
    ui::SetProgressCaption(text("app/upgrade/caption"));
    std::vector<wxString> toCheck;
    if (definitionsDue)
    {
        try
        {
            const definitions::Outcome outcome = definitions::Upgrade(*m_database, shipped);
            toCheck = outcome.toCheck;
            // The texts and constants read before are read again: rewritten rows are new rows.
            if (outcome.added + outcome.updated > 0)
                ReopenStores();
        }
        catch (const db::Exception& error)
        {
            ui::EndProgress();
            ReportDaoError(error, "app/upgrade/definitions-failed", error.GetSql(), __FILE__, __LINE__);
            ui::BeginProgress(wxString(), std::max(indexesDue, 1));
        }
    }
    // Before the main window and the reminders, which find what they read through these indexes.
    try
    {
        if (indexesDue > 0)
            CreateMissingIndexes(*m_database, [&](int made, int total) {
                ui::SetProgressText(FormatChecked(text("app/upgrade/indexes"),
                                                  {FormatArg(std::min(made + 1, total)), FormatArg(total)}));
                ui::SetProgress(made);
            });
        ui::EndProgress();
    }
    catch (const db::Exception& error)
    {
        ui::EndProgress();
        ReportDaoError(error, "app/upgrade/indexes-failed", error.GetSql(), __FILE__, __LINE__);
    }
    // The salon's reports and settings that read what this release changed under them: the
    // administrator is told once, after the file's transaction, which of them to look at.
    if (toCheck.empty())
        return;
    wxString names;
    for (const wxString& name : toCheck)
        names += (names.empty() ? "" : ", ") + name;
    ui::MessageBox(FormatChecked(text("app/upgrade/check-kept"), {FormatArg(names)}), wxString(), ui::MB_ICONEXCLAMATION);
}

void CStartupSequence::StartupWork(bool dataWorkAside)
{
    // The reminders and the orphan lines read much of a salon's file: the main window takes input
    // while they are done aside. The reminders already due are known at once.
    const bool aside = dataWorkAside && m_subsystems.BeginDataWork();
    if (!aside)
        m_subsystems.CreateAutoReminders();
    m_activeReminders = m_subsystems.CheckActiveReminders();
    if (ConstantIsTrue("%backup_on_start%"))
        m_subsystems.RunAutoBackup();
    if (!aside)
        m_subsystems.DeleteOrphanSales();
    m_subsystems.EnsureCurrencyRate();
}

void CStartupSequence::ExitInstance()
{
    if (!m_ran || m_shutDown)
        return;
    m_shutDown = true;

    if (m_database)
        ExecuteSql(*m_database, kDeleteOrphanTransferLines);

    m_tempFiles->DeleteAll();
    GetLocalizer().Close();
    m_storesOnDatabase = false;

    SetAppConstants(nullptr);
    m_constants.reset();
    if (m_assistantCreated)
        m_subsystems.DeleteAssistant();
    m_assistantCreated = false;

    if (m_messagerStarted)
        m_subsystems.StopMessager();
    m_messagerStarted = false;

    CloseDatabase();
    m_presence.reset();
    m_subsystems.DisconnectCashRegister();
}

bool CStartupSequence::OpenDatabase(const wxString& path)
{
    try
    {
        // A folder or a file of something else opens as an empty database or not at all; either
        // way the user is told once which file it is, not later by a failing table.
        if (wxFileName::DirExists(path))
            throw db::Exception(kUnrecognizedDatabase, "the path names a folder");
        auto database = db::Database::Open(path, GetDatabasePassword());
        // An empty file opens as a database without tables.
        if (database->GetTableNames().empty())
            throw db::Exception(kUnrecognizedDatabase, "the file holds no tables");
        const bool storesFollow = m_storesOnDatabase;
        CloseDatabase();
        m_database = std::move(database);
        SetAppDatabase(m_database.get());
        if (storesFollow)
            ReopenStores();
        return true;
    }
    catch (const db::Exception& error)
    {
        ReportDaoException(error, wxString::Format(ui::LoadString(kCannotOpenDatabase), path),
                           wxString(), __FILE__, __LINE__);
        return false;
    }
}

void CStartupSequence::ReopenStores()
{
    m_storesOnDatabase = GetLocalizer().Open();
    if (m_constants)
    {
        m_constants->SetDatabase(m_database.get());
        m_constants->LoadConstants();
    }
}

void CStartupSequence::CloseDatabase()
{
    if (!m_database)
        return;
    // The stores hold statements on this connection: they let go of it before it closes.
    if (m_storesOnDatabase)
    {
        GetLocalizer().Close();
        if (m_constants)
            m_constants->SetDatabase(nullptr);
    }
    SetAppDatabase(nullptr);
    if (m_database->IsOpen())
        m_database->Close();
    m_database.reset();
}

bool RestoreParkedDatabase(const wxString& path)
{
    const wxString parked = path + ".tmp";
    if (wxFileName::Exists(path) || !wxFileName::FileExists(parked))
        return false;
    try
    {
        const db::ExclusiveUse alone(path);
        return !wxFileName::Exists(path) && std::rename(parked.fn_str(), path.fn_str()) == 0;
    }
    catch (const db::Exception&)
    {
        return false;
    }
}

wxString MakeProcessId(const wxString& computerName, const ole::DateTime& start, int number)
{
    return computerName + start.Format("_%Y_%m_%d_%H_%M_%S_") + wxString::Format("%d", number);
}

wxString MakeProcessId()
{
    // Seeded from the clock so that two instances started in the same second differ.
    std::mt19937 generator(static_cast<std::mt19937::result_type>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count()));
    std::uniform_int_distribution<int> number(0, 999);
    return MakeProcessId(wxGetHostName(), ole::Clock::Now(), number(generator));
}

bool IsEmbeddingCommandLine(const wxString& commandLine)
{
    wxString rest = commandLine;
    while (!rest.empty())
    {
        wxString word = rest.BeforeFirst(' ');
        rest = rest.AfterFirst(' ');
        if (word.length() > 1 && (word[0] == '/' || word[0] == '-'))
        {
            const wxString name = word.Mid(1);
            if (name.CmpNoCase("Embedding") == 0 || name.CmpNoCase("Automation") == 0)
                return true;
        }
    }
    return false;
}
