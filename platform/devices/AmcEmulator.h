#pragma once
// The AMC-100K driver library, emulated: a shared library built with the program that exports the
// driver's functions (AmcDriver.h) and a few of its own through which a test drives it. The
// emulated register takes ports 1 to 8, title and bottom lines of at most 18 bytes and names of at
// most 40, keeps the sale lines until SendSales prints them on its tape (and forgets them), and
// answers GetErrorMsg with its last error (before any, that it has no supplier code when it was
// given none). Every call is written down in order (CallText.h):
//   ConnectKKM(1)   cbAddSale(cp1251"Стрижка", 1000.0, 1.0, 1)   GetErrorMsg()
// Outside tests its tape is DefaultTapePath("kkm-amc100k-tape.txt").

#include <memory>
#include <string>
#include <vector>

#include <wx/string.h>

#include "platform/devices/SharedLibrary.h"

extern "C" {
// Forgets the calls and the scripted answers and prints on that tape from now on (UTF-8 path;
// empty: no tape).
using AmcEmulatorResetFn = void(const char* tapePath);
// The function answers result without the register doing anything: on every call (occurrence
// 0) or only on its occurrence-th call.
using AmcEmulatorScriptResultFn = void(const char* function, int result, int occurrence);
// GetErrorMsg answers this text (UTF-8) instead of the register's last error.
using AmcEmulatorScriptErrorTextFn = void(const char* text);
// The calls so far, one a line, UTF-8.
using AmcEmulatorCallsFn = const char*();
}

namespace devices {

// A test's hold on the emulator library: loads the library at the path (the very instance a
// back-end then loads by the same path, which keeps its calls after the back-end unloads it) and
// resets it.
class AmcEmulatorControl
{
public:
    explicit AmcEmulatorControl(const wxString& libraryPath, const wxString& tapePath = wxString());
    ~AmcEmulatorControl();

    bool IsLoaded() const { return m_library != nullptr; }

    void ScriptResult(const char* function, int result, int occurrence = 0);
    void ScriptErrorText(const wxString& text);
    std::vector<std::string> GetCalls() const;
    void Reset(const wxString& tapePath = wxString());

private:
    std::unique_ptr<SharedLibrary> m_library;
    AmcEmulatorResetFn* m_reset = nullptr;
    AmcEmulatorScriptResultFn* m_scriptResult = nullptr;
    AmcEmulatorScriptErrorTextFn* m_scriptErrorText = nullptr;
    AmcEmulatorCallsFn* m_calls = nullptr;
};

} // namespace devices
