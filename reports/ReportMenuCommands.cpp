#include "reports/ReportMenuCommands.h"

#include "app/Conversions.h"
#include "app/ErrorReport.h"
#include "platform/db/Recordset.h"
#include "reports/ReportSets.h"

namespace {

constexpr int kRecentReports = 30;

wxString JetDay(const ole::DateTime& day)
{
    return day.Format("#%m/%d/%Y#");
}

wxString PlainJetDay(const ole::DateTime& day)
{
    return wxString::Format("#%d/%d/%d#", day.GetMonth(), day.GetDay(), day.GetYear());
}

wxString TransfersOfMonth(const ole::DateTime& dayInMonth)
{
    const ole::DateTime first(dayInMonth.GetYear(), dayInMonth.GetMonth(), 1);
    return "Report(stock_transfers, " + PlainJetDay(first) + ", " + PlainJetDay(LastDayOfMonth(first)) + ")";
}

// Runs of blanks as one blank, none at either end.
wxString SingleBlanks(const wxString& text)
{
    wxString out;
    for (const wxUniChar c : text)
    {
        const bool blank = c == ' ' || c == '\t';
        if (blank && (out.empty() || out.Last() == ' '))
            continue;
        out += blank ? wxUniChar(' ') : c;
    }
    if (!out.empty() && out.Last() == ' ')
        out.RemoveLast();
    return out;
}

wxString MenuItemLabel(const wxString& text)
{
    const int tab = text.Find('\t');
    wxString label = tab == wxNOT_FOUND ? SingleBlanks(text)
                                        : SingleBlanks(text.Left(tab)) + "   " + SingleBlanks(text.Mid(tab + 1));
    label.Trim();
    label.Replace("&", "&&");
    return label;
}

} // namespace

wxString MakeMenuReportCommand(int commandId, const ole::DateTime& today)
{
    using namespace report_menu;
    switch (commandId)
    {
    case kStaffReport:
        return "Report(all_emp_period_short, " + JetDay(today) + ", " + JetDay(today) + ")";
    case kGuide:
        return "Report(reports_list)";
    case kCurrencyJournal:
        return wxString::Format("Report(edit_currency, %d, %d)", today.GetMonth(), today.GetYear());
    case kPlacesJournal:
        return "Report(edit_places)";
    case kTransfersToday:
        return "Report(stock_transfers, " + JetDay(today) + ", " + JetDay(today) + ")";
    case kTransfersThisMonth:
        return TransfersOfMonth(today);
    case kTransfersLastMonth:
        return TransfersOfMonth(AddMonths(ole::DateTime(today.GetYear(), today.GetMonth(), 1), -1));
    case kQualificationsJournal:
        return "Report(edit_qualifications)";
    case kBookingJournalToday:
        return "Report(plan_sales, " + JetDay(today) + ")";
    case kOnlineBookingJournal:
        return "Report(ov_appointments, " + today.Format("%Y-%m-%d") + ")";
    case kActiveReminders:
        return "Report(reminders_for_period, " + JetDay(today) + ", " + JetDay(today) + ")";
    default:
        return wxString();
    }
}

const std::vector<int>& GetMenuReportCommandIds()
{
    using namespace report_menu;
    static const std::vector<int> ids = {kStaffReport,          kGuide,           kCurrencyJournal,
                                         kPlacesJournal,        kTransfersToday,  kTransfersThisMonth,
                                         kTransfersLastMonth,   kQualificationsJournal, kBookingJournalToday,
                                         kOnlineBookingJournal, kActiveReminders};
    return ids;
}

void ReadRecentReports(db::Database& database, const wxString& login, std::vector<wxString>& labels,
                       std::vector<wxString>& commands)
{
    labels.clear();
    commands.clear();
    try
    {
        db::Recordset runs(database);
        runs.Open(db::Recordset::OpenType::Snapshot,
                  "SELECT TOP 30 [LastTitle], [LastCommand] FROM [ReportsRun] WHERE [Login]=" + SqlTextLiteral(login) +
                      " ORDER BY [LastRun] DESC",
                  db::ReadOnly);
        for (; !runs.IsEOF() && static_cast<int>(labels.size()) < kRecentReports; runs.MoveNext())
        {
            labels.push_back(FieldText(runs, "LastTitle"));
            commands.push_back(FieldText(runs, "LastCommand"));
        }
    }
    catch (const db::Exception& error)
    {
        ReportDaoError(error, "re/errors/make-report", wxString(), __FILE__, __LINE__);
    }
}

std::vector<CReportCommandMenu::Item> CReportCommandMenu::SetItems(const std::vector<wxString>& labels,
                                                                  const std::vector<wxString>& commands)
{
    m_commands.clear();
    std::vector<Item> items;
    for (size_t i = 0; i < labels.size() && i < commands.size(); ++i)
    {
        if (commands[i].empty())
        {
            items.push_back({0, wxString()});
            continue;
        }
        const int id = kFirstId + static_cast<int>(m_commands.size());
        if (id > kLastId)
            break;
        items.push_back({id, MenuItemLabel(labels[i])});
        m_commands.push_back(commands[i]);
    }
    return items;
}

wxString CReportCommandMenu::GetCommand(int id) const
{
    const int index = id - kFirstId;
    if (index < 0 || index >= static_cast<int>(m_commands.size()))
        return wxString();
    return m_commands[index];
}
