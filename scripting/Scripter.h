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

#include <memory>
#include <utility>
#include <vector>

#include <wx/string.h>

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

    // Maintenance scenarios (Backup.cpp, StartupFixes.cpp).
    // The manual backup to a file the user chooses (right "ScriptsBackup").
    void BackupDatabase();
    // The automatic backup when it is due, with the rotation of the older ones; shows no message.
    void RunAutoBackup();
    // Deletes the lines of service cards that no longer exist (see StartupFixes.cpp for which).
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

    bool m_autoStop = false;
    // The objects the engine is given by name: "Scripter" from the moment an engine is made.
    std::vector<std::pair<wxString, script::ObjectRef>> m_namedItems;
    std::unique_ptr<script::Engine> m_engine; // present between a start and a stop
    // An engine stopped while its own code was still on the stack, dropped once it returned.
    std::unique_ptr<script::Engine> m_stopped;
    bool m_inRun = false;
    script::HostObject* m_scriptObject; // owned through m_scriptObjectRef
    script::ObjectRef m_scriptObjectRef;
};
