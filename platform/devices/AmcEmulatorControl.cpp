#include "platform/devices/AmcEmulator.h"

#include <sstream>

namespace devices {

AmcEmulatorControl::AmcEmulatorControl(const wxString& libraryPath, const wxString& tapePath)
    : m_library(SharedLibrary::Load(libraryPath))
{
    if (!m_library)
        return;
    m_reset = m_library->Find<AmcEmulatorResetFn>("AmcEmulatorReset");
    m_scriptResult = m_library->Find<AmcEmulatorScriptResultFn>("AmcEmulatorScriptResult");
    m_scriptErrorText = m_library->Find<AmcEmulatorScriptErrorTextFn>("AmcEmulatorScriptErrorText");
    m_calls = m_library->Find<AmcEmulatorCallsFn>("AmcEmulatorCalls");
    if (!m_reset || !m_scriptResult || !m_scriptErrorText || !m_calls)
    {
        m_library.reset();
        return;
    }
    Reset(tapePath);
}

AmcEmulatorControl::~AmcEmulatorControl() = default;

void AmcEmulatorControl::Reset(const wxString& tapePath)
{
    if (m_reset)
        m_reset(tapePath.utf8_str());
}

void AmcEmulatorControl::ScriptResult(const char* function, int result, int occurrence)
{
    if (m_scriptResult)
        m_scriptResult(function, result, occurrence);
}

void AmcEmulatorControl::ScriptErrorText(const wxString& text)
{
    if (m_scriptErrorText)
        m_scriptErrorText(text.utf8_str());
}

std::vector<std::string> AmcEmulatorControl::GetCalls() const
{
    std::vector<std::string> calls;
    if (!m_calls)
        return calls;
    std::istringstream lines(m_calls());
    for (std::string line; std::getline(lines, line);)
        calls.push_back(line);
    return calls;
}

} // namespace devices
