// The command that reruns a report with its values, and the other reports the same values fill.
#include "app/Conversions.h"
#include "app/ErrorReport.h"
#include "app/MessageText.h"
#include "app/Users.h"
#include "platform/db/Recordset.h"
#include "reports/ReportEngine.h"

using namespace report_param;

wxString CReportEngine::GetReportCommand(bool askParameters) const
{
    wxString values;
    for (int i = 0; i < m_paramCount; ++i)
    {
        wxString value = m_params[i].GetSqlValue();
        if (m_params[i].Type == kIntMulti)
            value.Replace(",", "/");
        values += (i ? "," : "") + value;
    }
    wxString command = "Report";
    if (askParameters)
        command += "AskParameters";
    command += "(" + m_sysName;
    if (m_paramCount > 0)
        command += "," + values;
    return command + ")";
}

namespace {

struct Conversion
{
    // The first pair of its names decides: a later pair is not looked at, whatever the first gave.
    bool looked = false;
    bool exists = false;
    wxString arguments;
    wxString label;
};

bool ReadPositive(const wxString& text, int& value)
{
    long number = 0;
    if (!text.ToLong(&number) || number <= 0)
        return false;
    value = static_cast<int>(number);
    return true;
}

} // namespace

void CReportEngine::GetCompatibleReports(std::vector<wxString>& labels, std::vector<wxString>& commands) const
{
    const wxString from = GetMessageText("re/from");
    const wxString to = GetMessageText("re/to");
    const wxString monthText = GetMessageText("re/month");
    const wxString yearText = GetMessageText("re/year");

    Conversion dayToPeriod, monthToPeriod, periodToMonth;
    for (int i = 0; i < m_paramCount; ++i)
    {
        const CReportParamInfo& param = m_params[i];
        if (!dayToPeriod.exists && param.Name == "Day")
        {
            dayToPeriod.exists = true;
            dayToPeriod.arguments = param.GetSqlValue() + "," + param.GetSqlValue();
            dayToPeriod.label = from + " " + param.GetDisplayText() + " " + to + " " + param.GetDisplayText();
        }
        if (!monthToPeriod.looked && param.Name == "Month" && i + 1 < m_paramCount &&
            m_params[i + 1].Name == "Year")
        {
            monthToPeriod.looked = true;
            int month = 0, year = 0;
            if (ReadPositive(param.GetSqlValue(), month) && ReadPositive(m_params[i + 1].GetSqlValue(), year))
            {
                const ole::DateTime first(year, month, 1);
                const ole::DateTime later(first.GetValue() + 32.0);
                const ole::DateTime last(ole::DateTime(later.GetYear(), later.GetMonth(), 1).GetValue() - 1.0);
                monthToPeriod.exists = first.IsValid();
                monthToPeriod.arguments = wxString::Format("#%d/01/%d#,#%d/%d/%d#", month, year,
                                                           last.GetMonth(), last.GetDay(), last.GetYear());
                monthToPeriod.label = from + " " + wxString::Format("01 %02d %d", month, year) + " " + to + " " +
                                      wxString::Format("%02d %02d %d", last.GetDay(), last.GetMonth(),
                                                       last.GetYear());
            }
        }
        if (!periodToMonth.looked && param.Name == "FromDate" && i + 1 < m_paramCount &&
            m_params[i + 1].Name == "ToDate")
        {
            periodToMonth.looked = true;
            periodToMonth.exists = true;
            const ole::DateTime fromDate = SqlDateLiteralToDate(param.GetSqlValue());
            const ole::DateTime toDate = SqlDateLiteralToDate(m_params[i + 1].GetSqlValue());
            const ole::DateTime afterTo(toDate.GetValue() + 1.0);
            if (fromDate.IsValid() && toDate.IsValid() && fromDate.GetDay() == 1 && afterTo.GetDay() == 1)
            {
                periodToMonth.arguments = wxString::Format("%d,%d", fromDate.GetMonth(), fromDate.GetYear());
                periodToMonth.label = monthText + " " + IntToText(fromDate.GetMonth()) + " " + yearText + " " +
                                      IntToText(fromDate.GetYear());
            }
            else
                periodToMonth.exists = false;
        }
    }

    try
    {
        db::Recordset reports(m_database);
        reports.Open(db::Recordset::OpenType::Snapshot, "SELECT * FROM Reports ORDER BY GroupID, ID", db::ReadOnly);
        db::Recordset parameters(m_database);
        parameters.Open(db::Recordset::OpenType::Snapshot, "SELECT * FROM ReportParametersQuery", db::ReadOnly);
        const bool admin = IsCurrentUserAdmin();
        const wxString login = GetCurrentLogin();
        int lastGroup = 0;
        for (; !reports.IsEOF(); reports.MoveNext())
        {
            const int reportId = FieldInt(reports, "ID");
            const wxString sysName = FieldText(reports, "SysName");
            if (reportId == m_reportId)
                continue;
            if (!admin && !CheckReportRight(m_database, login, sysName))
                continue;
            const wxString filter = wxString::Format("ReportID=%d", reportId);
            bool found = parameters.FindFirst(filter);
            if (!found)
                continue;
            wxString arguments, label;
            // The defaults of R's hidden parameters that no current value fills: a run of R takes
            // them itself when they come last, so they are written only before a further value.
            // They make R compatible only beside a parameter the current values fill: a report of
            // hidden parameters alone shares nothing with this one.
            wxString hiddenDefaults;
            bool filled = false;
            const auto addArguments = [&](const wxString& values) {
                arguments += hiddenDefaults + values + ",";
                hiddenDefaults.clear();
                filled = true;
            };
            bool toDateCovered = false, yearCovered = false, compatible = true;
            for (; found; found = parameters.FindNext(filter))
            {
                const wxString name = FieldText(parameters, "Name");
                if (name == "FromDate" && dayToPeriod.exists)
                {
                    addArguments(dayToPeriod.arguments);
                    label += dayToPeriod.label + " ";
                    toDateCovered = true;
                }
                else if (name == "FromDate" && monthToPeriod.exists)
                {
                    addArguments(monthToPeriod.arguments);
                    label += monthToPeriod.label + " ";
                    toDateCovered = true;
                }
                else if (name == "Month" && periodToMonth.exists)
                {
                    addArguments(periodToMonth.arguments);
                    label += periodToMonth.label + " ";
                    yearCovered = true;
                }
                else if (name == "ToDate" && toDateCovered)
                    toDateCovered = false;
                else if (name == "Year" && yearCovered)
                    yearCovered = false;
                else
                {
                    int current = -1;
                    for (int i = 0; i < m_paramCount && current < 0; ++i)
                        if (m_params[i].Name == name)
                            current = i;
                    if (current < 0)
                    {
                        // A hidden parameter is never asked: R runs with its default.
                        if (FieldBool(parameters, "IsHidden"))
                        {
                            hiddenDefaults += FieldText(parameters, "DefaultValue") + ",";
                            continue;
                        }
                        compatible = false;
                        break;
                    }
                    // A list of several values keeps its "/": the command splits its arguments at ",".
                    wxString value = m_params[current].GetSqlValue();
                    if (m_params[current].Type == kIntMulti)
                        value.Replace(",", "/");
                    addArguments(value);
                    if (FieldBool(parameters, "ShowInFileName"))
                        label += FieldText(parameters, "ShortLabel") + " " + m_params[current].GetDisplayText() + " ";
                }
            }
            if (!compatible || !filled)
                continue;
            if (!arguments.empty())
                arguments.RemoveLast();
            if (!arguments.empty())
                arguments = "," + arguments;
            if (!label.empty())
                label.RemoveLast();
            const int groupId = FieldInt(reports, "GroupID");
            if (!labels.empty() && groupId != lastGroup)
            {
                labels.push_back(wxString());
                commands.push_back(wxString());
            }
            lastGroup = groupId;
            labels.push_back(FieldText(reports, "Name") + "\t" + label);
            commands.push_back("Report(" + sysName + arguments + ")");
        }
    }
    catch (const db::Exception& error)
    {
        ReportDaoError(error, "re/errors/in-get-compatible-reports", "ReportEngine", __FILE__,
                           __LINE__);
    }
}
