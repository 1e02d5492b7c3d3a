/*
 * Connects the journal's new and edit commands to the editor callback and keeps the list in step
 * with what was saved. OnCommand leads to OnNewReminder or OnEditReminder, and when the editor
 * returns true RequeryAfterChange reads the rows again and notifies the views. Deletions arrive
 * through UpdateViews instead, which then calls m_remindersChanged. Other commands go to
 * CRecordsetDoc.
 */
#include "service/RemindDoc.h"

#include "app/MessageText.h"
#include "platform/db/Exception.h"
#include "platform/ui/MessageBox.h"
#include "records/UpdateHints.h"

CRemindDoc::CRemindDoc(ReminderEditor editor, std::function<void()> remindersChanged)
    : m_editor(std::move(editor)), m_remindersChanged(std::move(remindersChanged))
{
}

// In hint::kRowsRemoved the name before :: means the namespace, although the parameter is called
// hint too.
void CRemindDoc::UpdateViews(CRecordsetDocListener* sender, long hint, void* hintObject)
{
    CRecordsetDoc::UpdateViews(sender, hint, hintObject);
    // Rows deleted (or read again in another order): a due reminder may have gone with them, and
    // "Активные напоминания" is offered only while one is left.
    if (hint == hint::kRowsRemoved && m_remindersChanged)
        m_remindersChanged();
}

void CRemindDoc::RequeryAfterChange(int reminderId)
{
    try
    {
        // The current record is set before the views are told. BOF and EOF together mean no rows,
        // and then the search is skipped, as it is for id 0.
        db::Recordset* recordset = GetRecordset();
        recordset->Requery();
        // The list is filled again and shows the reminder edited as the current one.
        if (reminderId > 0 && !(recordset->IsBOF() && recordset->IsEOF()))
            recordset->FindFirst(wxString::Format("[ID]=%d", reminderId));
        UpdateViews(nullptr, hint::kJournalRequeried);
    }
    catch (const db::Exception&)
    {
        ui::MessageBox(GetMessageText("remind-add/errors/in-update-list"), wxString(),
                       ui::MB_OK | ui::MB_ICONEXCLAMATION);
    }
}

void CRemindDoc::OnNewReminder()
{
    if (m_editor && m_editor(0))
        RequeryAfterChange(0);
}

void CRemindDoc::OnEditReminder()
{
    // With several rows selected only the first is edited.
    const std::vector<int>& selected = GetSelectedIds();
    if (selected.empty() || selected.front() <= 0)
        return;
    if (m_editor && m_editor(selected.front()))
        RequeryAfterChange(selected.front());
}

bool CRemindDoc::OnCommand(int id)
{
    switch (id)
    {
    case ID_REMIND_NEW:
        OnNewReminder();
        return true;
    case ID_REMIND_EDIT:
        OnEditReminder();
        return true;
    default:
        return CRecordsetDoc::OnCommand(id);
    }
}

std::vector<int> CRemindDoc::GetOwnCommandIds() const
{
    return {ID_REMIND_EDIT};
}

// Editing needs a selected row; a new reminder needs only an installed editor, so it works on an
// empty journal.
bool CRemindDoc::IsCommandEnabled(int id, bool& handled)
{
    if (id == ID_REMIND_EDIT)
    {
        handled = true;
        return !GetSelectedIds().empty();
    }
    if (id == ID_REMIND_NEW)
    {
        handled = true;
        return static_cast<bool>(m_editor);
    }
    return CRecordsetDoc::IsCommandEnabled(id, handled);
}
