#pragma once
// The script host: runs VBScript texts (stored scripts and the developer console's) with one
// named item, "Scripter", whose members are also global names of the script, and shows the
// script's errors with their source and line. The same object carries the maintenance scenarios
// of the scripting subsystem; each scenario lives in a file of its own.
//
// A host is idle (no engine) or running (an engine present). A text runs completely inside
// ExecuteScript; the engine stays until StopScript, or goes as soon as the text ends when
// auto-stop is on.

#include "platform/script/Engine.h"
#include "platform/script/Object.h"

#include <chrono>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <wx/string.h>

namespace transport {
struct Outcome;
}

class CScripter : private script::Site
{
public:
    CScripter();
    ~CScripter() override;
    CScripter(const CScripter&) = delete;
    CScripter& operator=(const CScripter&) = delete;

    // Runs one text. True when the text was handed to a new engine, and also when an engine was
    // already present (then the text is not run: a caller stops the engine first); false when no
    // engine could be made ("Failed to create script engine. Cannot execute script.").
    bool ExecuteScript(const wxString& text);
    // Hides the progress indicator and drops the engine. True when there was nothing to stop or
    // the stop succeeded; false, with "Attempt to stop running script failed!\n", while the
    // engine runs script code (a stop asked for from inside the script).
    bool StopScript();
    // From now on the engine is dropped as soon as a text's global code has ended.
    void SetAutoStop() { m_autoStop = true; }

    // The object scripts see as "Scripter". Its methods are bound by the script object model; a
    // host may bind more members before a text runs.
    script::HostObject& GetScriptObject() { return *m_scriptObject; }

    // The object model: what scripts call on "Scripter" (dispatch ids 1 to 13 in this order; the
    // script forms check their arguments), and what the host's own scenarios call directly. They
    // work on the application's open database. Database failures are shown in the common error
    // dialog and give false or an empty text; CheckTableExists reports nothing.
    // HostCreateObject: no outside automation server exists, so scripts get E_INVALIDARG for
    // every program id (script form only).
    // A table or a link of that name ("scripter/errors/delete-table" when that fails).
    bool DropTable(const wxString& name);
    bool ExecuteActionQuery(const wxString& sql);
    bool CheckTableExists(const wxString& name);
    // The system's file dialog over the main window; the filter in the form
    // "description|pattern|...||". The chosen path, or nothing after Cancel.
    std::optional<wxString> DoFileDialog(bool open, const wxString& defaultExtension, const wxString& fileName,
                                         const wxString& filter);
    // Links the table sourceTable of the database file at path under linkName. An existing link of
    // that name is replaced (and kept when the new one cannot be made); a local table of that
    // name is never deleted for it. With report off a failure only gives false. Scripts name the
    // file by a connect string (ConnectString.h); one without PWD opens a file without a key.
    bool CreateLinkedTable(const wxString& path, const wxString& password, const wxString& sourceTable,
                           const wxString& linkName, bool report = true);
    wxString GetDatabaseFileName();
    // The program's one progress indicator: shown once however often it is asked for.
    void ShowProgressDlg();
    void HideProgressDlg();
    // Shows the indicator if needed, with the text and the bar at percent (0 to 100).
    void SetProgress(const wxString& text, int percent);
    bool SelectExists(const wxString& sql);
    // The first field of the first row as display text; empty when there is none or it is Null.
    wxString SelectIntoString(const wxString& sql);
    // The table transport (Transport.h) from the file at path: scenario 1, or the one the user
    // chooses. The script form takes a connect string (ConnectString.h) and asks the scenario.
    // outcome, when given, learns what the transport did.
    bool TransportTables(const wxString& path, const wxString& password, bool useFirstScenario,
                         transport::Outcome* outcome = nullptr);

    // Maintenance scenarios (Backup.cpp, StartupFixes.cpp, Import.cpp).
    // The import of another database (Import.h): interactive (silent false: the right
    // "ScriptsImportData", the file dialog, two confirmations, the scenario choice) or the start-up
    // form (scenario 1; the file dialog only for an empty path). True when it went to its end.
    bool ImportDatabase(const wxString& sourcePath, bool silent);
    // The removal of demonstration data (DemoDelete.h): the right "ScriptsDemoDeleteSales", only
    // while "%is_demo_data%" is "TRUE", the scenarios chosen, a safety copy first. True when the
    // deletions were made.
    bool DeleteDemoData();
    // The manual backup to a file the user chooses (right "ScriptsBackup").
    void BackupDatabase();
    // The automatic backup when it is due, with the rotation of the older ones; shows no message.
    void RunAutoBackup();
    // Deletes the marks of the new documents of workstations that have ended, then the lines of
    // service cards that no longer exist or were never saved (see StartupFixes.cpp for which).
    void DeleteOrphanSales();
    // Adds this month's rate 1.0 of the base currency when it is missing.
    void EnsureCurrencyRate();
    // Empties the assistant's history of visited pages (right "ScriptsAssistantClearHistory").
    void ClearAssistantHistory();

private:
    bool CreateScriptEngine();
    // The methods of the object model (in their own file).
    void BindObjectModel(script::HostObject& object);

    void OnScriptError(const script::ErrorInfo& error) override;
    void OnLeaveScript() override;
    // Esc pressed while a script runs asks whether to stop it.
    bool QueryContinue() override;
    // "scripter/ask-stop-script": true when the user answers Yes.
    bool AskStopScript();
    // The open database's interrupt check while a method of the object model runs: Esc stops the
    // statement that runs, and every later one of the same call. The call began under
    // `workDialogs` modal dialogs (the developer console a script runs from): Esc under them is
    // the script's, under one the call opened since (its failure report) that dialog's.
    bool StopStatement(int workDialogs);
    // CreateLinkedTable with the connect string to show when it fails.
    bool LinkTable(const wxString& path, const wxString& password, const wxString& sourceTable,
                   const wxString& linkName, bool report, const wxString& shownConnect);

    bool m_autoStop = false;
    // The objects the engine is given by name: "Scripter" from the moment an engine is made.
    std::vector<std::pair<wxString, script::ObjectRef>> m_namedItems;
    std::unique_ptr<script::Engine> m_engine; // present between a start and a stop
    // An engine stopped while its own code was still on the stack, dropped once it returned.
    std::unique_ptr<script::Engine> m_stopped;
    bool m_inRun = false;
    // Until then a pressed Esc asks nothing: it answered a dialog a method of the object showed.
    std::chrono::steady_clock::time_point m_escapeQuietUntil;
    // Esc stopped a statement of the method that runs: once it has returned, the user is asked
    // whether to stop the script.
    bool m_statementStopped = false;
    script::HostObject* m_scriptObject; // owned through m_scriptObjectRef
    script::ObjectRef m_scriptObjectRef;
};

// Runs a stored script's text as the command "RunScript" does: in a host of its own that stops
// its engine as soon as the text has run.
void RunStoredScriptText(const wxString& text);
