#include "reports/ReportEngine.h"
#include "reports/WorkTables.h"

#include <algorithm>
#include <chrono>
#include <ctime>

#include "app/AppConst.h"
#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "app/MessageText.h"
#include "app/TempFiles.h"
#include "app/TextUtils.h"
#include "app/Users.h"
#include "platform/ui/MessageBox.h"
#include "reports/ReportDialogs.h"
#include "reports/ReportFlags.h"
#include "reports/ReportSql.h"

namespace {

// Page file names stay well inside the 255 bytes a file name may have, leaving room for the
// names of chart data files made from them.
constexpr size_t kMaxFileNameBytes = 150;

wxString ConstantText(const wxString& key)
{
    const CAppConst* constants = GetAppConstants();
    return constants ? constants->GetConstant(key) : wxString();
}

// The report texts are page markup and go in as they stand; a setting (the salon's title, ...) is
// text that the user typed, escaped as every other text of the page.
void ExpandConstantsInHtml(wxString& text)
{
    if (const CAppConst* constants = GetAppConstants())
        constants->ExpandConstants(text, [constants](const wxString& key, const wxString& value) {
            return constants->IsReportText(key) ? value : HtmlEscape(value);
        });
}

class CancellingReportDialogs : public CReportDialogs
{
public:
    bool ChooseReport(db::Database&, int&, bool&) override { return false; }
    bool AskParameters(CReportParamSheet&) override { return false; }
    bool AskSavePath(const wxString&, wxString&) override { return false; }
    void BeginBusy() override {}
    void EndBusy() override {}
};

CancellingReportDialogs g_cancellingDialogs;
CReportDialogs* g_reportDialogs = &g_cancellingDialogs;
ReportEngineHooks g_hooks;

class BusyScope
{
public:
    BusyScope() { GetReportDialogs().BeginBusy(); }
    ~BusyScope() { End(); }
    void End()
    {
        if (m_active)
            GetReportDialogs().EndBusy();
        m_active = false;
    }

private:
    bool m_active = true;
};

wxString CutToBytes(const wxString& text, size_t maximum)
{
    wxString cut = text;
    while (!cut.empty() && cut.utf8_string().size() > maximum)
        cut.RemoveLast();
    return cut;
}

} // namespace

CReportDialogs& GetReportDialogs()
{
    return *g_reportDialogs;
}

CReportDialogs* SetReportDialogs(CReportDialogs* dialogs)
{
    CReportDialogs* previous = g_reportDialogs == &g_cancellingDialogs ? nullptr : g_reportDialogs;
    g_reportDialogs = dialogs ? dialogs : &g_cancellingDialogs;
    return previous;
}

void SetReportEngineHooks(ReportEngineHooks hooks)
{
    g_hooks = std::move(hooks);
}

const ReportEngineHooks& GetReportEngineHooks()
{
    return g_hooks;
}

bool CheckReportRight(db::Database& database, const wxString& login, const wxString& sysName)
{
    return SelectExists(
        database, MakeSql("SELECT ur.[Login] FROM [UsersRoles] ur INNER JOIN [RolesRightsForReports] rr "
                          "ON ur.[RoleSysName]=rr.[RoleSysName] WHERE ur.[Login]={0} AND rr.[ReportSysName]={1}",
                          SqlTextLiteral(login), SqlTextLiteral(sysName)));
}

CReportEngine::CReportEngine(db::Database& database) : m_database(database) {}

CReportEngine::~CReportEngine()
{
    Reset();
}

bool CReportEngine::HasParamValue(const wxString& name, const wxString& value) const
{
    for (int i = 0; i < m_paramCount; ++i)
        if (m_params[i].Name == name && m_params[i].GetSqlValue() == value)
            return true;
    return false;
}

void CReportEngine::Reset()
{
    for (CReportParamInfo& param : m_params)
        param.MarkUnset();
    if (m_styles && m_styles->IsOpen())
        m_styles->Close();
    m_styles.reset();
    if (m_components && m_components->IsOpen())
        m_components->Close();
    m_components.reset();
    m_componentRows = nullptr;
    m_component = nullptr;
    m_output.Close();
}

const CReportTableStyle* CReportDefinitionCache::FindStyle(db::Database& database, int id)
{
    if (!m_stylesRead)
    {
        CReportTableStylesSet styles(database);
        styles.Open(db::Recordset::OpenType::Snapshot, "SELECT * FROM [ReportTableStyles]", db::ReadOnly);
        for (; !styles.IsEOF(); styles.MoveNext())
        {
            CReportTableStyle& style = m_styles[styles.GetId()];
            style.flags = styles.GetFlags();
            style.tableAttributes = styles.GetTableAttributes();
            style.headerCellAttributes = styles.GetHeaderCellAttributes();
            style.headerCellPrefix = styles.GetHeaderCellPrefix();
            style.headerCellSuffix = styles.GetHeaderCellSuffix();
            style.cellAttributes = styles.GetCellAttributes();
            style.cellPrefix = styles.GetCellPrefix();
            style.cellSuffix = styles.GetCellSuffix();
            style.childCellAttributes = styles.GetChildCellAttributes();
            style.childCellPrefix = styles.GetChildCellPrefix();
            style.childCellSuffix = styles.GetChildCellSuffix();
        }
        m_stylesRead = true;
    }
    const auto found = m_styles.find(id);
    return found == m_styles.end() ? nullptr : &found->second;
}

int CReportDefinitionCache::FindReportId(db::Database& database, const wxString& sysName)
{
    const auto found = m_reportIds.find(sysName);
    if (found != m_reportIds.end())
        return found->second;
    const int id = SelectInt(database, "SELECT ID FROM Reports WHERE SysName=" + SqlTextLiteral(sysName));
    if (id != 0)
        m_reportIds[sysName] = id;
    return id;
}

const CReportProperties* CReportDefinitionCache::FindReport(db::Database& database, int reportId)
{
    const auto found = m_reports.find(reportId);
    if (found != m_reports.end())
        return &found->second;
    db::Recordset report(database);
    report.Open(db::Recordset::OpenType::Snapshot, wxString::Format("SELECT * FROM Reports WHERE ID=%d", reportId),
                db::ReadOnly);
    if (report.IsEOF())
        return nullptr;
    CReportProperties properties;
    properties.bodyAttributes = FieldText(report, "BodyAttributes");
    properties.htmlPrefix = FieldText(report, "HTMLPrefix");
    properties.htmlSuffix = FieldText(report, "HTMLSuffix");
    properties.name = FieldText(report, "Name");
    properties.sysName = FieldText(report, "SysName");
    properties.flags = FieldText(report, "Flags");
    properties.rect = FieldText(report, "Rect");

    const int cssId = FieldInt(report, "CSSID");
    if (cssId > 0)
        properties.styleSheet = SelectString(database, wxString::Format("SELECT CSS FROM ReportCSS WHERE ID=%d", cssId));
    properties.styleSheet += " " + FieldText(report, "CSS");
    if (!properties.flags.Contains("NCSS"))
        properties.styleSheet = SelectString(database, "SELECT CSS FROM ReportCSS WHERE ID=1") + " " +
                                properties.styleSheet;
    return &m_reports.emplace(reportId, std::move(properties)).first->second;
}

const std::vector<CReportComponentRow>& CReportDefinitionCache::Components(db::Database& database, int reportId)
{
    const auto found = m_components.find(reportId);
    if (found != m_components.end())
        return found->second;
    std::vector<CReportComponentRow> rows;
    CReportComponentsSet components(database);
    components.Open(db::Recordset::OpenType::Snapshot,
                    wxString::Format("SELECT * FROM [ReportComponents] WHERE [ReportID]=%d ORDER BY [ID]", reportId),
                    db::ReadOnly);
    for (; !components.IsEOF(); components.MoveNext())
    {
        CReportComponentRow row;
        row.id = components.GetId();
        row.localId = components.GetLocalId();
        row.parentId = components.GetParentId();
        row.tableStyleId = components.GetTableStyleId();
        row.sql = components.GetSql();
        row.hiddenFields = components.GetHiddenFields();
        row.joinCondition = components.GetJoinCondition();
        row.colWidth = components.GetColWidth();
        row.header = components.GetHeader();
        row.colFlags = components.GetColFlags();
        rows.push_back(std::move(row));
    }
    return m_components.emplace(reportId, std::move(rows)).first->second;
}

bool CReportDefinitionCache::MayRun(db::Database& database, const wxString& login, const wxString& sysName)
{
    const auto key = std::make_pair(login, sysName);
    const auto found = m_rights.find(key);
    if (found != m_rights.end())
        return found->second;
    return m_rights[key] = CheckReportRight(database, login, sysName);
}

CReportDefinitionCache& CReportEngine::Definitions()
{
    return m_sharedDefinitions ? *m_sharedDefinitions : m_ownDefinitions;
}

bool CReportEngine::LoadReport()
{
    m_styleSheet.clear();
    // A report loaded again (a rerun, another report of the window) reads its definitions afresh.
    if (!m_sharedDefinitions)
        m_ownDefinitions = CReportDefinitionCache();
    try
    {
        const CReportProperties* report = Definitions().FindReport(m_database, m_reportId);
        if (!report)
        {
            ReportError("re/errors/cannot-find-report", __FILE__, __LINE__, m_reportId);
            return true;
        }
        m_bodyAttributes = report->bodyAttributes;
        m_htmlPrefix = report->htmlPrefix;
        m_htmlSuffix = report->htmlSuffix;
        m_reportName = report->name;
        m_sysName = report->sysName;
        m_flags = report->flags;
        m_styleSheet = report->styleSheet;
        m_showAddress = m_flags.Contains("URL");

        std::vector<int> size;
        SplitToIntArray(size, report->rect, ",");
        m_windowWidth = size.size() >= 2 ? size[0] : 0;
        m_windowHeight = size.size() >= 2 ? size[1] : 0;
        return true;
    }
    catch (const db::Exception& error)
    {
        ReportDaoError(error, "re/errors/in-read-report-properties", wxString(), __FILE__, __LINE__,
                       m_reportId);
        return false;
    }
}

bool CReportEngine::MakeReport(const wxString& path, const wxString& title)
{
    BusyScope busy;
    const auto wallStart = std::chrono::steady_clock::now();
    const std::clock_t cpuStart = std::clock();
    m_profiling = ConstantText("%debug_do_profile_reports%") == "True";

    Reset();
    m_workCalendar.reset();
    m_componentFailed = false;
    // A run without a page writes no file: its statements and the tables they fill are its result.
    if (m_withoutPage)
        m_output.Close();
    else if (!m_output.Create(path))
    {
        busy.End();
        ReportError("re/cannot-open-file-write", __FILE__, __LINE__, path);
        return false;
    }
    if (!m_withoutPage)
    {
        m_outputPath = path;
        m_pageTitle = title;
        RegisterReportPage(path);
    }
    WriteHtmlPageHeader(m_output, title, m_bodyAttributes, m_styleSheet);
    if (!m_flags.Contains("P"))
        WritePrintOnlyHeader();

    // A run without a page is a step of a computation the program makes for its own use (a
    // card's salary, another report's figures): the user's right to view the report is not asked.
    const wxString login = GetCurrentLogin();
    if (!m_withoutPage && !IsCurrentUserAdmin() && !Definitions().MayRun(m_database, login, m_sysName))
    {
        const wxString userName = SelectString(
            m_database, MakeSql("SELECT [Name] FROM [Users] WHERE [Login]={0}", SqlTextLiteral(login)));
        m_output.Write(FormatMessageText("access/forbidden-report", HtmlEscape(userName)) + "\n");
    }
    else
    {
        try
        {
            m_styles = std::make_unique<CReportTableStylesSet>(m_database);
            m_styles->Open();
            m_components = std::make_unique<CReportComponentsSet>(m_database);
            m_components->Open(db::Recordset::OpenType::Dynaset,
                               wxString::Format("SELECT * FROM [ReportComponents] WHERE [ReportID]=%d "
                                                "ORDER BY [ID]",
                                                m_reportId),
                               db::ReadOnly);
            m_componentRows = &Definitions().Components(m_database, m_reportId);
            // The work tables the report's statements and pages fill are this connection's own.
            UsePrivateWorkTables(m_database);
        }
        catch (const db::Exception& error)
        {
            ReportDaoError(error, "re/errors/make-report", wxString(), __FILE__, __LINE__);
            m_components.reset();
            m_componentFailed = true;
        }
        const wxString heading = "<h1>" + HtmlEscape(m_reportName) + "</h1>\n\n";
        if (m_flags.Contains("AHB"))
            m_output.Write(heading);
        m_output.Write(m_htmlPrefix + "\n\n");
        if (m_flags.Contains("AHA"))
            m_output.Write(heading);
        if (!m_withoutPage)
            WriteReportParameterBlock();
        m_initScript.clear();
        m_componentPath.clear();
        if (m_components && m_componentRows)
            WriteBody(-1, nullptr);
        m_output.Write(m_htmlSuffix + "\n\n");
        m_output.Write(wxString::FromUTF8("<!-- сценарий инициализации -->\n"));
        m_output.Write("<script language=JavaScript>\n");
        m_output.Write(m_initScript);
        m_output.Write("</script>\n");
    }

    if (m_profiling)
    {
        const double seconds = double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
        m_output.Write(FormatString("Total - %2.2f sec<br>\n", seconds));
    }
    WriteHtmlPageFooter(m_output);
    const bool written = m_output.Close();
    Reset();
    if (!written)
        ReportError("re/cannot-open-file-write", __FILE__, __LINE__, path);

    const auto elapsed = std::chrono::steady_clock::now() - wallStart;
    const int seconds = static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(elapsed).count());
    // The statistics and the run log of one run are written together: one commit, not four. A run
    // without a page is a step of another report's computation, which logs itself.
    if (!m_withoutPage)
    {
        try
        {
            db::Transaction transaction(m_database);
            UpdateReportStatistics(m_database, m_reportId, seconds);
            WriteRunLog();
            transaction.Commit();
        }
        catch (const db::Exception& error)
        {
            ReportDaoError(error, "re/errors/make-report", wxString(), __FILE__, __LINE__);
        }
    }
    busy.End();
    RecordMakeReportEvent();
    m_refreshPending = false;
    // A page shows what could be written; a computation has no figure after a failed statement.
    return written && !(m_withoutPage && m_componentFailed);
}

void CReportEngine::WritePrintOnlyHeader()
{
    m_output.Write("<!-- AppTitle (Office name) -->\n");
    m_output.Write("<STYLE MEDIA=\"PRINT\">.header_class { display: block }</STYLE>\n");
    m_output.Write("<STYLE MEDIA=\"SCREEN\">.header_class { display: none }</STYLE>\n");
    m_output.Write("<div class=\"header_class\" style=\"width: 100%;font: Verdana,Arial,sans-serif 7pt\">\n");
    m_output.Write("<table style=\"border-width: 0\" cellpadding=0 cellspacing=0 width=\"100%\"><tr>"
                   "<td align=left style=\"border-width:0\">");
    m_output.Write(HtmlEscape(ConstantText("%apptitle%")) + "\n");
    m_output.Write("</td><td align=right style=\"border-width:0\">");
    m_output.Write(ole::DateTime::Today().Format("%d/%m/%Y"));
    m_output.Write("</td></tr></table>");
    m_output.Write("</div>\n");
}

void CReportEngine::ForEachShownParameter(
    const std::function<void(const CReportParamInfo&, const CReportParametersSet&, bool last)>& write)
{
    CReportParametersSet definitions(m_database);
    definitions.OpenForReport(m_reportId);
    // "Last" is the last parameter shown: one left out after it leaves no separator behind.
    std::vector<int> shown;
    for (int i = 0; i < m_paramCount; ++i)
    {
        const CReportParamInfo& param = m_params[i];
        if (param.ShowInReport && param.AreSwitchesOn(m_params, m_paramCount) && param.GetSqlValue() != "-1")
            shown.push_back(i);
    }
    for (size_t n = 0; n < shown.size(); ++n)
    {
        const CReportParamInfo& param = m_params[shown[n]];
        const wxString filter = wxString::Format("ID=%d", param.ID);
        if (!definitions.FindFirst(filter))
            ReportError("re/errors/cannot-find-param-by-filter", __FILE__, __LINE__, filter);
        write(param, definitions, n + 1 == shown.size());
    }
}

void CReportEngine::WriteReportParameterBlock()
{
    bool any = false;
    for (int i = 0; i < m_paramCount; ++i)
        any = any || m_params[i].ShowInReport;
    if (!any)
        return;
    m_output.Write("<p align=center>");
    try
    {
        ForEachShownParameter([this](const CReportParamInfo& param, const CReportParametersSet& definitions, bool last) {
            const wxString labelPrefix = definitions.GetLabelPrefix();
            const wxString labelSuffix = definitions.GetLabelSuffix();
            m_output.Write((labelPrefix.empty() ? wxString("<b>") : labelPrefix) + definitions.GetLabel() +
                           (labelSuffix.empty() ? wxString("</b>") : labelSuffix) + definitions.GetValuePrefix() +
                           "&nbsp;=&nbsp;" + HtmlEscape(param.GetDisplayText()));
            if (!last)
                m_output.Write(", ");
            m_output.Write(definitions.GetValueSuffix());
        });
    }
    catch (const db::Exception& error)
    {
        ReportDaoError(error, "re/errors/in-write-parameters", wxString(), __FILE__, __LINE__);
        return;
    }
    m_output.Write("</p>");
}

wxString CReportEngine::MakeChartParameterLine()
{
    wxString line;
    try
    {
        ForEachShownParameter([&line](const CReportParamInfo& param, const CReportParametersSet& definitions, bool last) {
            line += " " + param.Label + " " + definitions.GetValuePrefix() + "=" + param.GetDisplayText();
            if (!last)
                line += ", ";
            line += definitions.GetValueSuffix();
        });
    }
    catch (const db::Exception& error)
    {
        ReportDaoError(error, "re/errors/in-write-parameters", wxString(), __FILE__, __LINE__);
    }
    return line;
}

void UpdateReportStatistics(db::Database& database, int reportId, int t)
{
    // One statement: each column's new value is made from its own old one.
    ExecuteSql(database, wxString::Format("UPDATE [Reports] [rep] SET [rep].[MinTime]=iif(IsNull([rep].[MinTime]) "
                                            "OR [rep].[MinTime]>%d, %d, [rep].[MinTime]), "
                                            "[rep].[MaxTime]=iif(IsNull([rep].[MaxTime]) "
                                            "OR [rep].[MaxTime]<%d, %d, [rep].[MaxTime]), "
                                            "[rep].[AvgTime]=iif(IsNull([rep].[AvgTime]), "
                                            "%d, Int(([rep].[AvgTime]+%d)/2)) WHERE [rep].[ID]=%d",
                                            t, t, t, t, t, t, reportId));
}

void CReportEngine::WriteRunLog()
{
    const wxString login = GetCurrentLogin();
    // Nobody to keep the log for before the first login (the shipped database's own build).
    if (login.empty())
        return;
    const wxString title = GetTitleWithParameters(true);
    const wxString command = GetReportCommand(false);
    // A report the user ran before has its row: one statement. Only the first run adds the row.
    const bool updated =
        ExecuteSql(m_database,
                   wxString::Format("UPDATE [ReportsRun] [r]      SET [r].[RunCount]=iif(IsNull([r].[RunCount]), 1, "
                                    "[r].[RunCount]+1),     [r].[LastRun]=Now(),         [r].[LastCommand]=%s,"
                                    "        [r].[LastTitle]=%s       WHERE [r].[ReportID]=%d AND [r].[Login]=%s ",
                                    SqlTextLiteral(command), SqlTextLiteral(title), m_reportId,
                                    SqlTextLiteral(login)));
    if (updated && m_database.GetRecordsAffected() == 0)
        ExecuteSql(m_database,
                   wxString::Format("INSERT INTO [ReportsRun] (ReportID, [Login], RunCount, LastRun, LastCommand, "
                                    "LastTitle) VALUES ( %d, %s, 1, Now(), %s, %s )",
                                    m_reportId, SqlTextLiteral(login), SqlTextLiteral(command),
                                    SqlTextLiteral(title)));
}

void CReportEngine::RecordMakeReportEvent()
{
    const ReportEngineHooks& hooks = GetReportEngineHooks();
    if (!hooks.assistantEvent)
        return;
    std::vector<std::pair<wxString, wxString>> variables;
    variables.emplace_back("%ReportID%", IntToText(m_reportId));
    for (int i = 0; i < m_paramCount; ++i)
        variables.emplace_back("%" + m_params[i].Name + "%", m_params[i].GetSqlValue());
    hooks.assistantEvent("make_report", m_sysName, variables);
}

wxString CReportEngine::GetTitleWithParameters(bool tabSeparator) const
{
    wxString title = m_reportName;
    if (m_paramCount > 0)
        title += tabSeparator ? "\t" : " ";
    for (int i = 0; i < m_paramCount; ++i)
    {
        const CReportParamInfo& param = m_params[i];
        if (param.ShowInFileName && !param.GetSqlValue().empty() && param.AreSwitchesOn(m_params, m_paramCount))
            title += param.ShortLabel + " " + param.GetDisplayText() + " ";
    }
    if (title.EndsWith(" "))
        title.RemoveLast();
    return title;
}

wxString CReportEngine::MakeReportFileName() const
{
    wxString name = GetTitleWithParameters(false) + ".htm";
    name.Replace("/", "_");
    name.Replace("\\", "___");
    name.Replace("\"", "__");
    name.Replace("*", "____");
    name.Replace(":", "-");
    name.Replace("?", "--");
    name.Replace("[", "");
    name.Replace("]", "");
    name.Replace(">", "");
    if (name.utf8_string().size() > kMaxFileNameBytes)
        name = CutToBytes(name.BeforeLast('.'), kMaxFileNameBytes - 4) + ".htm";
    return name;
}

bool CReportEngine::BlockHolds(const wxString& name) const
{
    for (int i = 0; i < m_paramCount; ++i)
    {
        const CReportParamInfo& param = m_params[i];
        if (param.Name != name)
            continue;
        if (param.Type == report_param::kDef)
            return TextToInt(param.GetEditText()) != 0;
        return param.IsEmpty();
    }
    const wxString value = ConstantText("%" + name + "%");
    return value == "True" || value == "1";
}

void CReportEngine::ExpandPrefixSuffixMacros()
{
    for (wxString* text : {&m_htmlPrefix, &m_htmlSuffix})
    {
        ExpandConditionalBlocks(*text, [this](const wxString& name) { return BlockHolds(name); });
        ExpandConstantsInHtml(*text);
        ExpandParamAndDateMacros(*text, m_params, m_paramCount, MacroTarget::Html);
    }
}

bool CReportEngine::FindReportIdBySysName(const wxString& sysName, int& reportId)
{
    reportId = Definitions().FindReportId(m_database, sysName);
    if (reportId != 0)
        return true;
    ReportError("re/errors/report_not_found_by_sys_name", __FILE__, __LINE__, sysName);
    return false;
}

bool CReportEngine::WriteRequestedPage(bool saveToFile, wxString& path)
{
    ExpandPrefixSuffixMacros();
    // Nothing shows the title of a run without a page.
    if (m_withoutPage)
        return MakeReport(wxString(), wxString());
    const wxString title = GetTitleWithParameters(false);
    const wxString fileName = MakeReportFileName();
    if (saveToFile)
    {
        wxString chosen;
        if (!GetReportDialogs().AskSavePath(fileName, chosen))
        {
            m_reportId = -1;
            return false;
        }
        path = chosen;
        return MakeReport(path, title);
    }
    path = MakeUniqueReportPath(fileName);
    AddTempFile(path);
    return MakeReport(path, title);
}

bool CReportEngine::ChooseAndRun(wxString& path, int reportId)
{
    bool saveToFile = false;
    if (reportId == -1)
    {
        if (!GetReportDialogs().ChooseReport(m_database, reportId, saveToFile) || reportId == -1)
            return false;
    }
    m_reportId = reportId;
    if (!LoadReport())
        return false;
    const int read = ReadParameters(true);
    if (read == -1 || read == -2)
        return false;
    return WriteRequestedPage(saveToFile, path);
}

bool CReportEngine::RunById(int reportId, wxString& path)
{
    return ChooseAndRun(path, reportId);
}

bool CReportEngine::RunBySysName(const std::vector<wxString>& arguments, wxString& path, bool askParameters)
{
    if (arguments.empty())
        return ChooseAndRun(path, -1);
    int reportId = 0;
    if (!FindReportIdBySysName(arguments[0], reportId))
        return false;
    m_reportId = reportId;
    if (!LoadReport())
        return false;
    if (ReadParameters(false) != 0)
        return false;

    const int values = static_cast<int>(arguments.size()) - 1;
    // A hidden parameter is never asked: it takes its default, so it is not missing either.
    bool mustAsk = false;
    for (int i = std::max(values, 0); i < m_paramCount; ++i)
    {
        if (m_params[i].IsHidden && m_params[i].Type != report_param::kDef)
            m_params[i].SetValue(m_params[i].DefaultValue);
        else
            mustAsk = true;
    }
    if (values > 0 && mustAsk && !askParameters)
        ui::MessageBox(GetMessageText("re/too-few-parameters"), wxString(), ui::MB_OK | ui::MB_ICONWARNING);
    for (int i = 0; i < values && i < m_paramCount; ++i)
        m_params[i].SetValue(arguments[i + 1]);
    if ((mustAsk || askParameters) && AskParameters() != 0)
        return false;
    return WriteRequestedPage(false, path);
}

bool CReportEngine::RunWithoutPage(const std::vector<wxString>& arguments)
{
    m_withoutPage = true;
    wxString path;
    const bool done = RunBySysName(arguments, path, false);
    m_withoutPage = false;
    return done;
}

bool CReportEngine::Refresh()
{
    if (!LoadReport())
        return false;
    ExpandPrefixSuffixMacros();
    return MakeReport(m_outputPath, m_pageTitle);
}

wxString CReportEngine::GetParamValue(const wxString& name) const
{
    for (int i = 0; i < m_paramCount; ++i)
    {
        if (m_params[i].Name != name)
            continue;
        if (name == "FromDate" || name == "ToDate")
            return m_params[i].GetSqlValue();
        return m_params[i].GetEditText();
    }
    return wxString();
}
