#pragma once
// Hands work to other programs: start a program, open a document with the program the system
// associates with it, give a "mailto:" address to the mail client. The program installs the wx
// launcher at start-up; a test installs a RecordingLauncher and checks what would have started.

#include <wx/string.h>

#include <vector>

namespace ui {

enum class MailResult
{
    Started,
    NoClient,         // no mail client is set up for the user
    NoMailtoSupport,  // a client is set up but takes no "mailto:" addresses
};

class Launcher
{
public:
    virtual ~Launcher() = default;

    // Starts the program argv[0] with the further items as its arguments, each passed as it stands
    // (no shell sees them); does not wait. False when it could not be started.
    virtual bool StartProgram(const std::vector<wxString>& argv) = 0;
    // Opens the file (or folder) with the user's program for it; does not wait.
    virtual bool OpenDocument(const wxString& path) = 0;
    // Gives the address, already percent-encoded and beginning with "mailto:", to the mail client.
    virtual MailResult OpenMail(const wxString& mailtoAddress) = 0;
};

// The installed launcher; before one is installed nothing is started and every call fails.
Launcher& GetLauncher();
// Installs a launcher (not owned) and returns the previous one; nullptr restores the default.
Launcher* SetLauncher(Launcher* launcher);

class ScopedLauncher
{
public:
    explicit ScopedLauncher(Launcher& launcher) : m_previous(SetLauncher(&launcher)) {}
    ~ScopedLauncher() { SetLauncher(m_previous); }
    ScopedLauncher(const ScopedLauncher&) = delete;
    ScopedLauncher& operator=(const ScopedLauncher&) = delete;

private:
    Launcher* m_previous;
};

// Records every hand-off and starts nothing.
class RecordingLauncher : public Launcher
{
public:
    enum class Kind { Program, Document, Mail };
    struct Call
    {
        Kind kind;
        std::vector<wxString> args;  // the argument list, the document path or the mail address
    };

    void SetResult(bool started) { m_result = started; }
    void SetMailResult(MailResult result) { m_mailResult = result; }
    const std::vector<Call>& GetCalls() const { return m_calls; }

    bool StartProgram(const std::vector<wxString>& argv) override;
    bool OpenDocument(const wxString& path) override;
    MailResult OpenMail(const wxString& mailtoAddress) override;

private:
    bool m_result = true;
    MailResult m_mailResult = MailResult::Started;
    std::vector<Call> m_calls;
};

} // namespace ui
