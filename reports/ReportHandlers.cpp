#include "reports/ReportHandlers.h"

#include "app/Conversions.h"
#include "app/ErrorReport.h"
#include "app/MessageText.h"
#include "reports/ReportEngine.h"
#include "reports/ReportFlags.h"
#include "reports/TableEditor.h"

namespace {

std::vector<ReportHandlerEntry>& Table()
{
    static std::vector<ReportHandlerEntry> table = {
        {"OVAppointmentsTable", nullptr}, {"AppointmentsTable", nullptr}, {"StockBalanceFIFO", nullptr},
        {"StockBalanceMiddle", nullptr},  {"StockBalanceFIFODate", nullptr}, {"StockBalanceDate", nullptr},
        {"CalculateTotals", nullptr},     {"CheckBeforeSalary", nullptr},  {"StockBalanceInOneUnit", nullptr},
        {"TurnoverBalance", nullptr},     {"PricesTable", nullptr},        {"SalaryRuleIntervals", nullptr},
        {"WorkTeam", nullptr},            {"ClientVisits", nullptr},       {"TableEditor", &TableEditorPage},
        {"CalcSalarySum", nullptr},       {"PricesList", nullptr},
    };
    return table;
}

} // namespace

const std::vector<ReportHandlerEntry>& GetReportHandlerTable()
{
    return Table();
}

bool SetReportHandler(const wxString& name, ReportPageHandler handler)
{
    for (ReportHandlerEntry& entry : Table())
    {
        if (name == entry.name)
        {
            entry.handler = handler;
            return true;
        }
    }
    return false;
}

const ReportHandlerEntry* FindReportHandler(const wxString& name)
{
    for (const ReportHandlerEntry& entry : Table())
        if (name == entry.name)
            return &entry;
    return nullptr;
}

wxString FormatTimeHHMM(const ole::DateTime& time)
{
    return time.Format("%H:%M");
}

int CReportEngine::RunHandler(db::Recordset& row, CReportComponentsSet& components, CReportTableStylesSet& styles)
{
    const wxString name = VariantToText(row.GetFieldValue(0));
    const ReportHandlerEntry* entry = FindReportHandler(name);
    if (!entry)
    {
        ReportError("re/unknown-handler", __FILE__, __LINE__, name);
        return 0;
    }
    // A page whose subsystem is not part of the program yet says so where it would stand.
    if (!entry->handler)
    {
        m_output.Write("<p class=\"note\">" + HtmlEscape(FormatMessageText("re/handler-not-available", name)) +
                       "</p>\n");
        return 0;
    }
    return entry->handler(*this, row, components, styles);
}
