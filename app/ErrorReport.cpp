#include "app/ErrorReport.h"

#include <deque>
#include <mutex>

#include <wx/filename.h>

#include "app/MessageText.h"
#include "app/SplashState.h"
#include "app/Version.h"
#include "platform/db/Exception.h"

namespace {

constexpr size_t kRecentReportLimit = 50;

std::mutex g_mutex;
ErrorReportSink g_sink;
std::deque<ErrorReportInfo> g_recent;
int g_holdDepth = 0;
std::vector<ErrorReportInfo> g_held;

void Remember(const ErrorReportInfo& report)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_recent.push_back(report);
    while (g_recent.size() > kRecentReportLimit)
        g_recent.pop_front();
}

void Deliver(const ErrorReportInfo& report)
{
    ErrorReportSink sink;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (g_holdDepth > 0)
        {
            g_held.push_back(report);
            return;
        }
        sink = g_sink;
    }
    // The splash window stays on top of everything: a report behind it would never be seen.
    HideSplashIfShown();
    if (sink)
        sink(report);
    else
        Remember(report);
}

wxString FileTitle(const char* file)
{
    return file ? wxFileName(wxString::FromUTF8(file)).GetFullName() : wxString();
}

ErrorReportInfo DatabaseReport(const db::Exception& error, const char* file, int line)
{
    ErrorReportInfo report;
    report.hasEngineError = true;
    report.engineCode = error.GetCode();
    report.engineMessage = error.GetMessage();
    report.file = FileTitle(file);
    report.line = line;
    report.systemInfo = wxString::Format("DAO Message:\t%s\nError code:\t%d", report.engineMessage,
                                         report.engineCode);
    report.systemInfo += wxString::Format("\nFile:\t\t%s\nLine:\t\t%d", report.file, line);
    report.systemInfo += "\nBuild:\t\t" + GetVersionLine();
    return report;
}

// A text reported without arguments is shown as it stands, "%%" and all.
wxString MessageTextWithArgs(const wxString& key, const std::vector<FormatArg>& args)
{
    return args.empty() ? GetMessageText(key) : FormatMessageTextArgs(key, args);
}

} // namespace

void ReportErrorArgs(const wxString& messageKeyOrText, const char* file, int line,
                     const std::vector<FormatArg>& args)
{
    ErrorReportInfo report;
    report.description = MessageTextWithArgs(messageKeyOrText, args);
    report.errorCode = messageKeyOrText;
    report.file = FileTitle(file);
    report.line = line;
    Deliver(report);
}

void ReportDaoErrorArgs(const db::Exception& error, const wxString& key, const wxString& detail,
                        const char* file, int line, const std::vector<FormatArg>& args)
{
    ErrorReportInfo report = DatabaseReport(error, file, line);
    report.description = MessageTextWithArgs(key, args);
    report.errorCode = key;
    report.additional = detail;
    Deliver(report);
}

void ReportDaoException(const db::Exception& error, const wxString& text, const wxString& detail,
                        const char* file, int line)
{
    ErrorReportInfo report = DatabaseReport(error, file, line);
    report.description = text;
    report.additional = detail;
    Deliver(report);
}

bool ReportEscapedException()
{
    try
    {
        throw;
    }
    catch (const db::Exception& error)
    {
        ReportDaoException(error, error.GetMessage(), error.GetSql(), __FILE__, __LINE__);
    }
    catch (const CUserException&)
    {
    }
    catch (const std::exception& error)
    {
        ReportError("%s", __FILE__, __LINE__, wxString::FromUTF8(error.what()));
    }
    catch (...)
    {
        return false;
    }
    return true;
}

CHeldErrorReports::CHeldErrorReports()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    ++g_holdDepth;
}

CHeldErrorReports::~CHeldErrorReports()
{
    std::vector<ErrorReportInfo> held;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (--g_holdDepth > 0)
            return;
        held.swap(g_held);
    }
    for (const ErrorReportInfo& report : held)
        Deliver(report);
}

void CKeptErrorReports::KeepDaoError(const db::Exception& error, const wxString& key, const wxString& detail,
                                     const char* file, int line)
{
    m_kept.push_back({std::make_shared<const db::Exception>(error), key, detail, file, line});
}

void CKeptErrorReports::KeepError(const wxString& key, const char* file, int line)
{
    m_kept.push_back({nullptr, key, wxString(), file, line});
}

void CKeptErrorReports::Report()
{
    std::vector<Kept> kept;
    kept.swap(m_kept);
    for (const Kept& failure : kept)
    {
        if (failure.error)
            ReportDaoError(*failure.error, failure.key, failure.detail, failure.file, failure.line);
        else
            ReportError(failure.key, failure.file, failure.line);
    }
}

void SetErrorReportSink(ErrorReportSink sink)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_sink = std::move(sink);
}

std::vector<ErrorReportInfo> GetRecentErrorReports()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return std::vector<ErrorReportInfo>(g_recent.begin(), g_recent.end());
}

void ClearRecentErrorReports()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_recent.clear();
}
