#pragma once
// The application's start-up and shut-down without a window. The sequence owns what the whole
// program reaches through the application object (the open database, the named constants, the
// process identifier, the administrator flag); the windows and the subsystems built on top of the
// core are reached through the two interfaces below, which the program fills with its real ones
// and a test with fakes that record the calls and can refuse at any step.

#include <wx/string.h>

#include <memory>
#include <thread>

class CAppConst;
class CTempFileList;
class wxWindow;

namespace db {
class Database;
class PresenceMark;
}

namespace ole {
class DateTime;
}

namespace ui {
class Profile;
}

// What start-up and shut-down need of the user's screen.
class CStartupWindows
{
public:
    virtual ~CStartupWindows() = default;

    // Every report is an HTML page: false when no HTML view can be made on this machine.
    virtual bool CanCreateHtmlView() = 0;
    // One run of the login dialog: false when the user left it without OK.
    virtual bool RunLoginDialog(wxString& login, wxString& password) = 0;
    virtual void EnableSplash(bool allow) = 0;
    virtual void ShowSplash() = 0;
    virtual void HideSplash() = 0;
    // Makes the main window and shows it maximised; false when it could not be made.
    virtual bool CreateMainFrame() = 0;
    // The main window, or null before CreateMainFrame succeeded.
    virtual wxWindow* GetMainWindow() = 0;
    // The start-up choice dialog; false unless the user chose to go on.
    virtual bool RunStartupChoice() = 0;
    virtual void RunReportCommand(const wxString& command) = 0;
};

// What start-up and shut-down call of the subsystems built on top of the core: reminders, the
// script host's maintenance scenarios, the assistant, the cash register and the scanner, the SMS
// sender and the booking-service client.
class CStartupSubsystems
{
public:
    virtual ~CStartupSubsystems() = default;

    virtual void CreateAutoReminders() = 0;
    // Whether a reminder that is not done is due before tomorrow.
    virtual bool CheckActiveReminders() = 0;

    virtual void RunAutoBackup() = 0;
    virtual void DeleteOrphanSales() = 0;
    virtual void EnsureCurrencyRate() = 0;
    // What runs that were killed left in the file (links to another file's tables, an import that
    // did not end) is removed or finished, and the user told; once logged in, before the main window.
    virtual void RecoverInterruptedRuns() {}
    // Begins the automatic reminders and then the removal of the orphan sale lines where they do
    // not hold the window, the program being used meanwhile; once they are over the flag of due
    // reminders is asked again (RecheckActiveReminders). False when they cannot be done so: the
    // sequence then does them itself, in its own order.
    virtual bool BeginDataWork() { return false; }

    // Makes the assistant and loads its template file; false when the file could not be loaded
    // (the assistant is kept all the same).
    virtual bool CreateAssistant() = 0;
    virtual void DeleteAssistant() = 0;

    // The cash register and the scanner, each deciding by its own constants whether to connect.
    virtual void ConnectDevices(wxWindow* mainWindow) = 0;
    virtual void DisconnectCashRegister() = 0;

    virtual void StartMessager() = 0;
    // Sets the sender's stop flag and waits until its thread has ended.
    virtual void StopMessager() = 0;

    virtual void CreateBookingClient() = 0;
};

// How this run was started.
struct StartupOptions
{
    wxString commandLine;    // the arguments, joined by blanks
    wxString programFolder;  // empty: the folder of the running program
};

class CStartupSequence
{
public:
    // The steps of start-up in their order; a start that stops says at which.
    enum class Step
    {
        None,
        HtmlView,
        Database,
        MessageTable,
        Login,
        MainFrame,
        StartupChoice,
        Done,
    };

    CStartupSequence(CStartupWindows& windows, CStartupSubsystems& subsystems, ui::Profile& profile);
    ~CStartupSequence();
    CStartupSequence(const CStartupSequence&) = delete;
    CStartupSequence& operator=(const CStartupSequence&) = delete;

    // Start-up; false when it stopped (the failure was shown). ExitInstance must follow in
    // either case.
    bool InitInstance(const StartupOptions& options);
    // Shut-down, coping with a start that stopped at any step; a second call does nothing.
    void ExitInstance();

    // The step at which start-up stopped (Done after a full start, None before it ran).
    Step GetStoppedAt() const { return m_stoppedAt; }

    // Opens the file as the application's database; the message texts and the named constants
    // follow it when they were read from the one it replaces. False after telling the user,
    // in one message that names the file, why it cannot be used.
    bool OpenDatabase(const wxString& path);
    // Closes the database; the message texts and the constants let go of it first.
    void CloseDatabase();
    db::Database* GetDatabase() const { return m_database.get(); }
    CAppConst* GetConstants() const { return m_constants.get(); }

    const wxString& GetDatabasePath() const { return m_databasePath; }
    // The folder of the program with a trailing separator: a relative database path is taken
    // there, so the program starts the same from a desktop launcher or any folder.
    const wxString& GetProgramFolder() const { return m_programFolder; }
    const wxString& GetProcessId() const { return m_processId; }
    bool HasActiveReminders() const { return m_activeReminders; }
    // Asks the reminders again after a command changed them.
    void RecheckActiveReminders() { m_activeReminders = m_subsystems.CheckActiveReminders(); }
    bool IsMessagerStarted() const { return m_messagerStarted; }

private:
    bool Run(const StartupOptions& options);
    void ReopenStores();
    wxString ReadDatabasePath();
    // The file that the profile names, made absolute from the program's folder (as it is named
    // when that is too long).
    wxString DatabasePathOfProfile(bool* tooLong = nullptr) const;
    // The login and password of an automatic login: the demonstration's, or the command line's.
    static void AutomaticCredentials(const wxString& commandLine, bool demoData, wxString& login, wxString& password);
    bool LogInAutomatically(const wxString& commandLine, bool demoData);
    // The stretching of the file's password and of the automatic login's, done on a thread of its
    // own while the HTML engine is probed; the start takes the results when it opens the file and
    // logs in. Finished when the start has logged in or stopped.
    void StartStretchingAhead(const wxString& commandLine);
    void FinishStretchingAhead();
    bool ConstantIsTrue(const wxString& key) const;
    // A file of an earlier release: its definitions brought up to date, the indexes it lacks made
    // (with a progress window), once.
    void UpgradeFile();
    void StartupWork(bool dataWorkAside);

    CStartupWindows& m_windows;
    CStartupSubsystems& m_subsystems;
    ui::Profile& m_profile;

    wxString m_programFolder;
    wxString m_databasePath;
    std::unique_ptr<db::Database> m_database;
    std::unique_ptr<CAppConst> m_constants;
    std::unique_ptr<CTempFileList> m_tempFiles;
    bool m_activeReminders = false;
    bool m_storesOnDatabase = false;  // the message texts and constants read from the database
    bool m_assistantCreated = false;
    bool m_messagerStarted = false;
    bool m_ran = false;
    bool m_shutDown = false;
    Step m_stoppedAt = Step::None;
    wxString m_processId;
    // Tells the other workstations, while this instance runs, that its marks in [Locks] are live.
    std::unique_ptr<db::PresenceMark> m_presence;
    std::thread m_stretching;
};

// A compaction of an older version that was killed between its two renames left the database under
// the name path + ".tmp" and none under path: that file goes back under its name, unless some
// connection has the file open (a compaction still running). True when it was put back.
bool RestoreParkedDatabase(const wxString& path);

// This instance's identifier for document locks: the computer name, the start time as
// "_%Y_%m_%d_%H_%M_%S_" and a random number from 0 to 999.
wxString MakeProcessId();
// The same from given parts, for the tests of its form.
wxString MakeProcessId(const wxString& computerName, const ole::DateTime& start, int number);

// Whether the command line holds one of the switches under which another program drives this one
// (no splash window then).
bool IsEmbeddingCommandLine(const wxString& commandLine);
