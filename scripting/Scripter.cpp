#include "scripting/Scripter.h"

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
    ui::EndProgress();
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

void CScripter::OnLeaveScript()
{
    if (m_autoStop)
        StopScript();
}
