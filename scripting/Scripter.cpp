#include "scripting/Scripter.h"

#include "app/MessageText.h"
#include "app/ProgressDlg.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Progress.h"

#include <new>

namespace {

const char kScriptItem[] = "Scripter";

} // namespace

CScripter::CScripter()
    : m_scriptObject(new script::HostObject(kScriptItem)), m_scriptObjectRef(m_scriptObject)
{
    BindObjectModel(*m_scriptObject);
}

CScripter::~CScripter()
{
    if (m_engine)
        m_engine->Close();
    m_engine.reset();
    m_stopped.reset();
    m_namedItems.clear();
}

bool CScripter::CreateScriptEngine()
{
    try
    {
        script::Site& site = *this;
        auto engine = std::make_unique<script::Engine>(site);
        bool entered = false;
        for (const auto& item : m_namedItems)
            entered = entered || item.first.IsSameAs(kScriptItem, false);
        if (!entered)
            m_namedItems.emplace_back(kScriptItem, m_scriptObjectRef);
        for (const auto& item : m_namedItems)
            engine->AddNamedItem(item.first, item.second, true);
        m_engine = std::move(engine);
        return true;
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
}

bool CScripter::ExecuteScript(const wxString& text)
{
    if (m_engine)
        return true;
    if (!CreateScriptEngine())
    {
        ui::MessageBox("Failed to create script engine. Cannot execute script.");
        return false;
    }
    // A syntax error reaches the site as a script error; the text then runs not at all.
    m_engine->ParseScriptText(text);
    // An Esc pressed before the script began (one that closed a menu or a window) is no request
    // to stop it.
    ui::PollEscape();
    m_inRun = true;
    // The global code runs at once; with auto-stop the engine may be gone when Run returns.
    script::Engine* engine = m_engine.get();
    engine->Run();
    m_inRun = false;
    m_stopped.reset();
    return true;
}

bool CScripter::StopScript()
{
    // The program's indicator, which also forgets what a script set on it.
    EndProgress();
    if (!m_engine)
        return true;
    if (!m_engine->Close())
    {
        ui::MessageBox("Attempt to stop running script failed!\n");
        return false;
    }
    if (m_inRun)
        m_stopped = std::move(m_engine);
    m_engine.reset();
    return true;
}

void CScripter::OnScriptError(const script::ErrorInfo& error)
{
    const wxString text = wxString::Format("%s\nSrc: %s\nLine:%d Error:%d Scode:%x", error.description,
                                           error.source, error.line, error.code, error.scode);
    ui::MessageBox(text, wxString(), ui::MB_OK);
}

bool CScripter::QueryContinue()
{
    const bool pressed = ui::PollEscape();
    if (!pressed || std::chrono::steady_clock::now() < m_escapeQuietUntil)
        return true;
    return !AskStopScript();
}

bool CScripter::AskStopScript()
{
    return ui::MessageBox(GetMessageText("scripter/ask-stop-script"), wxString(),
                          ui::MB_YESNO | ui::MB_ICONQUESTION) == ui::IDYES;
}

bool CScripter::StopStatement(int workDialogs)
{
    if (m_statementStopped)
        return true;
    if (std::chrono::steady_clock::now() < m_escapeQuietUntil || !ui::PeekEscape(workDialogs))
        return false;
    m_statementStopped = true;
    return true;
}

void CScripter::OnLeaveScript()
{
    if (m_autoStop)
        StopScript();
}

void RunStoredScriptText(const wxString& text)
{
    CScripter host;
    host.SetAutoStop();
    host.ExecuteScript(text);
    host.StopScript();
}
