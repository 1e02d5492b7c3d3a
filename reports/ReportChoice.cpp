#include "reports/ReportChoice.h"

#include "app/ErrorReport.h"
#include "app/MessageText.h"
#include "platform/db/Recordset.h"
#include "platform/ui/MessageBox.h"
#include "reports/ReportSets.h"

void CReportChoiceModel::LoadGroups()
{
    m_groupIds.clear();
    m_tabNames.clear();
    m_groupId = -1;
    m_tabNames.push_back(GetMessageText("re/all"));
    try
    {
        db::Recordset groups(m_database);
        groups.Open(db::Recordset::OpenType::Snapshot, "SELECT * FROM ReportGroups ORDER BY [ID]", db::ReadOnly);
        for (; !groups.IsEOF(); groups.MoveNext())
        {
            m_groupIds.push_back(FieldInt(groups, "ID"));
            m_tabNames.push_back(FieldText(groups, "Name"));
        }
    }
    catch (const db::Exception& error)
    {
        ReportDaoError(error, "re/errors/in-create-reports-menu", wxString(), __FILE__,
                           __LINE__);
    }
}

void CReportChoiceModel::ClearList()
{
    m_ids.clear();
    m_names.clear();
    m_descriptions.clear();
    m_index = -1;
}

void CReportChoiceModel::LoadReports(int groupId)
{
    ClearList();
    const wxString sql = groupId == -1
                             ? wxString("SELECT * FROM Reports")
                             : wxString::Format("SELECT * FROM Reports WHERE GroupID=%d ORDER BY Name", groupId);
    try
    {
        db::Recordset reports(m_database);
        reports.Open(db::Recordset::OpenType::Snapshot, sql, db::ReadOnly);
        for (; !reports.IsEOF(); reports.MoveNext())
        {
            m_ids.push_back(FieldInt(reports, "ID"));
            m_names.push_back(FieldText(reports, "Name"));
            m_descriptions.push_back(FieldText(reports, "Comments"));
        }
    }
    catch (const db::Exception& error)
    {
        ReportDaoError(error, "re/errors/in-create-reports-menu", sql, __FILE__, __LINE__);
    }
}

void CReportChoiceModel::SelectTab(int tab)
{
    m_groupId = tab > 0 && tab - 1 < static_cast<int>(m_groupIds.size()) ? m_groupIds[tab - 1] : -1;
    LoadReports(m_groupId);
    m_description.clear();
    m_paramLines.clear();
}

void CReportChoiceModel::SelectReport(int index)
{
    m_index = index >= 0 && index < static_cast<int>(m_ids.size()) ? index : -1;
    if (m_index != -1)
    {
        m_reportId = m_ids[m_index];
        m_description = m_descriptions[m_index];
    }
    else
        m_reportId = -1;
    FillParamLines(m_reportId);
}

void CReportChoiceModel::FillParamLines(int reportId)
{
    m_paramLines.clear();
    if (reportId == -1)
        return;
    const wxString sql = wxString::Format(
        "SELECT rp.Label AS ParamName, rt.NameForUser AS ParamType, rp.Comments AS Comment "
        "FROM ReportParametersQuery rp, ReportParamTypes rt WHERE rp.ReportID=%d AND rp.Type=rt.Name ORDER BY rp.ID",
        reportId);
    try
    {
        db::Recordset params(m_database);
        params.Open(db::Recordset::OpenType::ForwardOnly, sql, db::ReadOnly);
        for (; !params.IsEOF(); params.MoveNext())
            m_paramLines.push_back(FieldText(params, "ParamName") + "\t" + FieldText(params, "ParamType") + "\t" +
                                   FieldText(params, "Comment"));
    }
    catch (const db::Exception& error)
    {
        ReportDaoException(error, "CReportChoiceDlg::FillParamList()", sql, __FILE__, __LINE__);
    }
}

bool CReportChoiceModel::CanAccept() const
{
    if (m_reportId != -1)
        return true;
    ui::MessageBox(GetMessageText("re/select-report-from-list"), wxString(), ui::MB_OK | ui::MB_ICONEXCLAMATION);
    return false;
}

std::vector<ReportMenuGroup> ReadReportsMenu(db::Database& database)
{
    std::vector<ReportMenuGroup> menu;
    try
    {
        db::Recordset groups(database);
        groups.Open(db::Recordset::OpenType::ForwardOnly, "SELECT * FROM ReportGroups ORDER BY [ID]", db::ReadOnly);
        for (; !groups.IsEOF(); groups.MoveNext())
        {
            ReportMenuGroup group;
            group.name = FieldText(groups, "Name");
            const wxString sql =
                wxString::Format("SELECT * FROM Reports WHERE GroupID=%d ORDER BY [Name]", FieldInt(groups, "ID"));
            try
            {
                db::Recordset reports(database);
                reports.Open(db::Recordset::OpenType::ForwardOnly, sql, db::ReadOnly);
                for (; !reports.IsEOF(); reports.MoveNext())
                {
                    const int id = FieldInt(reports, "ID");
                    if (!FieldBool(reports, "IsHiddenFromMenu") &&
                        kReportMenuFirstCommand + id <= kReportMenuLastCommand)
                        group.items.push_back({id, FieldText(reports, "Name")});
                }
            }
            catch (const db::Exception& error)
            {
                ReportDaoError(error, "re/errors/in-create-report-group-menu", sql, __FILE__, __LINE__);
            }
            menu.push_back(std::move(group));
        }
    }
    catch (const db::Exception& error)
    {
        ReportDaoError(error, "re/errors/in-create-reports-menu", wxString(), __FILE__, __LINE__);
    }
    return menu;
}

std::vector<int> ReadReportMenuCommands(db::Database& database)
{
    std::vector<int> commands;
    try
    {
        db::Recordset reports(database);
        reports.Open(db::Recordset::OpenType::ForwardOnly,
                     wxString::Format("SELECT [ID] FROM [Reports] WHERE [ID] >= 0 AND [ID] <= %d ORDER BY [ID]",
                                      kReportMenuLastCommand - kReportMenuFirstCommand),
                     db::ReadOnly);
        for (; !reports.IsEOF(); reports.MoveNext())
            commands.push_back(kReportMenuFirstCommand + FieldInt(reports, "ID"));
    }
    catch (const db::Exception& error)
    {
        ReportDaoError(error, "re/errors/in-create-reports-menu", wxString(), __FILE__, __LINE__);
    }
    return commands;
}
