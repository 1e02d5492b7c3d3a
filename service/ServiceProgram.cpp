/*
 * Connects the reminders to the rest of the program through two registrations: a document template
 * for their journal, and the callback with which a report command opens the reminder editor.
 */
#include "service/ServiceProgram.h"

#include <wx/tokenzr.h>

#include "platform/ui/StringTable.h"
#include "records/RecordDocument.h"
#include "reports/ReportCommandExecuter.h"
#include "service/RemindAddPage.h"
#include "service/RemindDoc.h"
#include "service/RemindFrame.h"

namespace {

// The document string of the reminders journal: its document name and its title.
const unsigned kRemindDocString = 142;

} // namespace

void RegisterRemindTemplates(wxDocManager& manager)
{
    // Empty parts are kept so that the name stays at index 1 and the title at index 2.
    const wxArrayString names = wxStringTokenize(ui::LoadString(kRemindDocString), "\n", wxTOKEN_RET_EMPTY_ALL);
    const wxString documentName = names.size() > 1 && !names[1].empty() ? names[1] : wxString("Remind");
    const wxString title = names.size() > 2 ? names[2] : documentName;
    new CRecordDocTemplate(&manager, title, documentName, documentName + "View", CLASSINFO(CRemindFrameView),
                           [] {
                               // The check is looked up at each call, so it may be set after this
                               // registration; while it is unset, nothing runs.
                               return std::make_unique<CRemindDoc>(RunReminderSheet, [] {
                                   if (const auto& check = GetReportCommandServices().checkActiveReminders)
                                       check();
                               });
                           });
}

void InstallReminderCommands()
{
    GetReportCommandServices().editReminder = [](int reminderId) { return RunReminderSheet(reminderId); };
}
