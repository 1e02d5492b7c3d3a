#pragma once
// The one way the program reports unexpected failures. Each function builds the report and hands
// it to the sink; the program's sink shows the common error dialog, the default one keeps the
// reports in memory, where a test can read them.

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include <wx/string.h>

#include "app/CheckedFormat.h"

namespace db {
class Exception;
}

// A failure that has already been reported: whoever catches it abandons the operation quietly.
class CUserException : public std::runtime_error
{
public:
    CUserException() : std::runtime_error("the failure has been reported") {}
};

struct ErrorReportInfo
{
    wxString description;   // the message text
    wxString errorCode;     // the message key; empty for a ready text
    wxString additional;    // e.g. the SQL statement that failed
    wxString systemInfo;    // the database's message and code, the source file and line
    bool hasEngineError = false;
    int engineCode = 0;
    wxString engineMessage;
    wxString file;          // the source file's name without its folder
    int line = 0;
};

// A failure of the program itself: the text of the key (a key without text stands for itself)
// filled printf-style from the arguments; the key stays the report's error code.
void ReportErrorArgs(const wxString& messageKeyOrText, const char* file, int line,
                     const std::vector<FormatArg>& args);
template <typename... Args>
void ReportError(const wxString& messageKeyOrText, const char* file, int line, const Args&... args)
{
    ReportErrorArgs(messageKeyOrText, file, line, std::vector<FormatArg>{FormatArg(args)...});
}
// A caught database failure with the key of what was being done, its text filled from the
// arguments; detail is the additional text.
void ReportDaoErrorArgs(const db::Exception& error, const wxString& key, const wxString& detail,
                        const char* file, int line, const std::vector<FormatArg>& args);
template <typename... Args>
void ReportDaoError(const db::Exception& error, const wxString& key, const wxString& detail,
                    const char* file, int line, const Args&... args)
{
    ReportDaoErrorArgs(error, key, detail, file, line, std::vector<FormatArg>{FormatArg(args)...});
}
// The same with a ready description text and no key.
void ReportDaoException(const db::Exception& error, const wxString& text, const wxString& detail,
                        const char* file = nullptr, int line = 0);

// Called inside a catch block for a failure that an event handler let out: a database failure
// and any other standard exception are reported, one already reported passes quietly. True when
// the failure was one of those (the event loop may go on); anything else is for the caller.
bool ReportEscapedException();

// While an object of this class lives, reports wait; they are delivered, in order, when the last
// one goes. A transaction's guard is declared after it, so that the reports of what failed inside
// the transaction are shown once it has ended: no workstation waits on an error box.
class CHeldErrorReports
{
public:
    CHeldErrorReports();
    ~CHeldErrorReports();
    CHeldErrorReports(const CHeldErrorReports&) = delete;
    CHeldErrorReports& operator=(const CHeldErrorReports&) = delete;
};

// Failures met where nothing may be told, on a thread of the program's own: each is kept as it
// comes and told later, on the program's thread, as ReportDaoError or ReportError would have told
// it where it was met.
class CKeptErrorReports
{
public:
    void KeepDaoError(const db::Exception& error, const wxString& key, const wxString& detail, const char* file,
                      int line);
    void KeepError(const wxString& key, const char* file, int line);
    bool IsEmpty() const { return m_kept.empty(); }
    // Tells every kept failure, in order, and forgets them. On the program's thread.
    void Report();

private:
    struct Kept
    {
        std::shared_ptr<const db::Exception> error; // null for a failure of the program itself
        wxString key;
        wxString detail;
        const char* file;
        int line;
    };
    std::vector<Kept> m_kept;
};

using ErrorReportSink = std::function<void(const ErrorReportInfo&)>;
// An empty sink restores the default one.
void SetErrorReportSink(ErrorReportSink sink);

// The default sink's memory: the latest reports, oldest first.
std::vector<ErrorReportInfo> GetRecentErrorReports();
void ClearRecentErrorReports();
