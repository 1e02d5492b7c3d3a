#include "reports/ReportPage.h"

#include <cstdlib>
#include <algorithm>
#include <map>
#include <set>

#include <unistd.h>

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

#include "reports/ReportFlags.h"

namespace {

constexpr size_t kFlushSize = 64 * 1024;

wxString g_pageFolder;
bool g_madeFolder = false;
std::set<wxString> g_registeredPages;
std::set<wxString> g_chartDataFiles;

wxString NormalisePath(const wxString& path)
{
    wxFileName name(path);
    name.MakeAbsolute();
    name.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
    return name.GetFullPath();
}

} // namespace

CReportPageFile::~CReportPageFile()
{
    Close();
}

bool CReportPageFile::Create(const wxString& path)
{
    Close();
    m_failed = false;
    m_path = path;
    m_file = std::fopen(path.fn_str(), "wb");
    // The page gathers its text itself: a flush is one write, not a copy into another buffer.
    if (m_file)
        std::setvbuf(m_file, nullptr, _IONBF, 0);
    return m_file != nullptr;
}

void CReportPageFile::Write(const wxString& text)
{
    if (!m_file)
        return;
    m_buffer += text.utf8_string();
    if (m_buffer.size() >= kFlushSize)
        Flush();
}

void CReportPageFile::Write(const char* utf8)
{
    if (!m_file)
        return;
    m_buffer += utf8;
    if (m_buffer.size() >= kFlushSize)
        Flush();
}

void CReportPageFile::Write(const std::string& utf8)
{
    if (!m_file)
        return;
    m_buffer += utf8;
    if (m_buffer.size() >= kFlushSize)
        Flush();
}

void CReportPageFile::Flush()
{
    if (m_buffer.empty() || !m_file)
        return;
    if (std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_file) != m_buffer.size())
        m_failed = true;
    m_buffer.clear();
}

bool CReportPageFile::Close()
{
    if (!m_file)
        return !m_failed;
    Flush();
    if (std::fclose(m_file) != 0)
        m_failed = true;
    m_file = nullptr;
    return !m_failed;
}

void WriteHtmlPageHeader(CReportPageFile& file, const wxString& title, const wxString& bodyAttributes,
                         const wxString& styleSheet)
{
    file.Write("<html>\n<head>\n");
    file.Write("   <meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n");
    file.Write("   <meta name=\"GENERATOR\" content=\"Velmora Report Engine\">\n");
    file.Write("</head>\n");
    file.Write("<title>" + HtmlEscape(title) + "</title>\n");
    if (!styleSheet.empty())
        file.Write("<STYLE TYPE=\"text/css\">\n" + styleSheet + "\n</STYLE>");
    if (bodyAttributes.empty())
        file.Write("<body text=\"#000000\" bgcolor=\"#FFFFFF\" link=\"#0000EE\" vlink=\"#551A8B\" "
                   "alink=\"#FF0000\">\n");
    else
        file.Write("<body " + bodyAttributes + ">\n");
}

void WriteHtmlPageFooter(CReportPageFile& file)
{
    file.Write("</body>\n</html>\n");
}

wxString GetReportPageFolder()
{
    if (!g_pageFolder.empty() && wxDirExists(g_pageFolder))
        return g_pageFolder;
    wxString pattern = wxFileName::GetTempDir() + "/velmora-pages-XXXXXX";
    std::string buffer = pattern.fn_str().data();
    if (::mkdtemp(buffer.data()))
    {
        g_pageFolder = wxString(buffer.c_str(), *wxConvFileName);
        g_madeFolder = true;
    }
    else
    {
        // Without a folder of its own the pages go to the current one.
        g_pageFolder = wxGetCwd();
        g_madeFolder = false;
    }
    return g_pageFolder;
}

void SetReportPageFolder(const wxString& folder)
{
    g_pageFolder = folder;
    g_madeFolder = false;
}

void RemoveReportPageFolder()
{
    if (g_madeFolder && !g_pageFolder.empty() && wxDirExists(g_pageFolder))
    {
        wxLogNull quiet;
        wxFileName::Rmdir(g_pageFolder, wxPATH_RMDIR_RECURSIVE);
    }
    g_pageFolder.clear();
    g_madeFolder = false;
}

wxString MakeUniqueReportPath(const wxString& fileName)
{
    const wxString folder = GetReportPageFolder();
    wxFileName name(folder, fileName);
    const wxString base = name.GetName();
    // Where the search for a free name ended last time, so many runs of one report stay cheap.
    static std::map<wxString, int> nextNumber;
    int& number = nextNumber[name.GetFullPath()];
    for (number = std::max(number, 1);; ++number)
    {
        if (number > 1)
            name.SetName(wxString::Format("%s (%d)", base, number));
        const wxString path = name.GetFullPath();
        if (!wxFileExists(path) && !IsReportPageRegistered(path))
            return path;
    }
}

void RegisterReportPage(const wxString& path)
{
    g_registeredPages.insert(NormalisePath(path));
}

bool IsReportPageRegistered(const wxString& path)
{
    return g_registeredPages.count(NormalisePath(path)) > 0;
}

void RegisterChartDataFile(const wxString& path)
{
    g_chartDataFiles.insert(NormalisePath(path));
}

bool IsChartDataFileRegistered(const wxString& path)
{
    return g_chartDataFiles.count(NormalisePath(path)) > 0;
}
