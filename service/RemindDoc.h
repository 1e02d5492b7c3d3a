#pragma once
// The reminders journal ([Reminders] through the journal query the options keep under
// "RemindQuery"): a list of reminders whose new and edit commands open the reminder page in a
// modal sheet. Moving, deleting and refreshing are the framework's. The sheet is a window of the
// reminders' page library, which the program hands the document as its editor.

#include <functional>

#include "records/RecordsetDoc.h"

// Runs the reminder sheet: 0 for a new reminder, else the reminder's number; true on OK.
using ReminderEditor = std::function<bool(int reminderId)>;

enum RemindCommand : int
{
    ID_REMIND_EDIT = 32770,
    ID_REMIND_NEW = ID_RECORD_NEW, // 32771: the journal's new record is a new reminder
};

class CRemindDoc : public CRecordsetDoc
{
public:
    // remindersChanged runs after rows were deleted from the journal, so that the flag of due
    // reminders follows them.
    explicit CRemindDoc(ReminderEditor editor = {}, std::function<void()> remindersChanged = {});

    // A new reminder; after OK the journal is read again.
    void OnNewReminder();
    // The reminder of the list's selected row (none: nothing happens); after OK the journal is
    // read again.
    void OnEditReminder();

    bool OnCommand(int id) override;
    std::vector<int> GetOwnCommandIds() const override;
    bool IsCommandEnabled(int id, bool& handled) override;
    void UpdateViews(CRecordsetDocListener* sender, long hint, void* hintObject = nullptr) override;

private:
    void RequeryAfterChange(int reminderId);

    ReminderEditor m_editor;
    std::function<void()> m_remindersChanged;
};
