// Loading a report's parameter definitions into the engine's slots and asking them on the sheet.
#include "app/ErrorReport.h"
#include "app/MessageText.h"
#include "reports/ReportDialogs.h"
#include "reports/ReportEngine.h"
#include "reports/ReportParamSheet.h"

using namespace report_param;

int CReportEngine::ReadParameters(bool ask)
{
    int rows = 0;
    try
    {
        CReportParametersSet definitions(m_database);
        definitions.OpenForReport(m_reportId);
        rows = definitions.LoadParameters(m_params, m_paramCount, kMaxParams);
    }
    catch (const db::Exception& error)
    {
        m_paramCount = 0;
        ReportDaoError(error, "re/errors/in-read-parameters", wxString(), __FILE__, __LINE__);
        return -2;
    }
    if (rows > m_paramCount)
    {
        ReportError("re/too-many-params", __FILE__, __LINE__);
        return -2;
    }
    if (m_paramCount == 0)
        return 0;
    m_hasDefParams = false;
    for (int i = 0; i < m_paramCount; ++i)
        m_hasDefParams = m_hasDefParams || m_params[i].Type == kDef;
    return ask ? AskParameters() : 0;
}

bool CReportEngine::BuildSheet(CReportParamSheet& sheet)
{
    sheet.caption = GetMessageText("dlg/report-parameters");
    if (m_hasDefParams)
    {
        ReportParamPage page{ReportParamPageKind::Def, {}};
        for (int i = 0; i < m_paramCount; ++i)
            if (m_params[i].Type == kDef)
                page.slots.push_back(&m_params[i]);
        sheet.pages.push_back(page);
    }

    int fromDate = -1, toDate = -1, priceType = -1, toCur = -1;
    bool periodAdded = false, priceAdded = false;
    for (int i = 0; i < m_paramCount; ++i)
    {
        const CReportParamInfo& param = m_params[i];
        if (param.Type == kDate)
        {
            if (param.Name == "FromDate" && fromDate < 0)
                fromDate = i;
            else if (param.Name == "ToDate" && toDate < 0)
                toDate = i;
            if (fromDate >= 0 && toDate >= 0 && !periodAdded)
            {
                sheet.pages.push_back({ReportParamPageKind::Period, {&m_params[fromDate], &m_params[toDate]}});
                periodAdded = true;
            }
        }
        else if (param.Type == kStringList || param.Type == kTextList)
        {
            if (param.Name == "ToCur" && toCur < 0)
                toCur = i;
            else if (param.Name == "PriceType" && priceType < 0)
                priceType = i;
            if (toCur >= 0 && priceType >= 0 && !priceAdded)
            {
                sheet.pages.push_back({ReportParamPageKind::PriceCur, {&m_params[priceType], &m_params[toCur]}});
                priceAdded = true;
            }
        }
    }

    for (int i = 0; i < m_paramCount; ++i)
    {
        CReportParamInfo& param = m_params[i];
        if (param.Type == kDef)
            continue;
        if (param.IsHidden)
        {
            param.SetValue(param.DefaultValue);
            continue;
        }
        ReportParamPageKind kind;
        if (param.Type == kDate)
        {
            if (periodAdded && (i == fromDate || i == toDate))
                continue;
            kind = ReportParamPageKind::Date;
        }
        else if (param.Type == kString || param.Type == kText)
            kind = ReportParamPageKind::String;
        else if (param.Type == kInt)
            kind = ReportParamPageKind::Int;
        else if (param.Type == kIntList)
            kind = ReportParamPageKind::IntList;
        else if (param.Type == kStringList || param.Type == kTextList)
        {
            if (priceAdded && (i == priceType || i == toCur))
                continue;
            kind = ReportParamPageKind::StringList;
        }
        else if (param.Type == kIntMulti)
            kind = ReportParamPageKind::IntMulti;
        else
        {
            ReportError("re/unknown-param-type", __FILE__, __LINE__, param.Type);
            return false;
        }
        sheet.pages.push_back({kind, {&param}});
    }
    return true;
}

int CReportEngine::AskParameters()
{
    if (m_paramCount == 0)
        return 0;
    CReportParamSheet sheet;
    if (!BuildSheet(sheet))
        return -2;
    // Every parameter was hidden: there is nothing to ask.
    if (sheet.pages.empty())
        return 0;
    if (const auto& event = GetReportEngineHooks().assistantEvent)
        event("ask_report_parameters", wxString(), {});
    return GetReportDialogs().AskParameters(sheet) ? 0 : -1;
}

bool CReportEngine::PrepareParameters(int reportId)
{
    m_reportId = reportId;
    return ReadParameters(true) == 0;
}
