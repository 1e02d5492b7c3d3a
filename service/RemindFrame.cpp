/*
 * Builds the window of the reminders journal: a record toolbar and a splitter holding a single
 * list. CRemindFrameView supplies the frame, CreatePanes puts a CRemindView into it, and a double
 * click there runs the document's edit command.
 */
#include "service/RemindFrame.h"

#include <wx/splitter.h>

#include "service/RemindDoc.h"

namespace {

const unsigned kRemindToolbarBitmap = 174;
// The table is passed with its length, so the null entry between stepping and editing does not end
// it.
const RecordToolDef kRemindTools[] = {
    {ID_RECORD_FIRST, "Первая запись"},
    {ID_RECORD_PREV, "Предыдущая запись"},
    {ID_RECORD_NEXT, "Следующая запись"},
    {ID_RECORD_LAST, "Последняя запись"},
    {0, nullptr},
    {ID_REMIND_NEW, "Новая запись"},
    {ID_REMIND_EDIT, "Редактировать запись"},
    {ID_RECORD_DELETE, "Удалить запись"},
    {ID_JOURNAL_REFRESH, "Обновить журнал"},
};

} // namespace

CRemindView::CRemindView(wxWindow* parent, CRemindDoc* document)
    : CAutoRecListView(parent, document), m_remindDoc(document)
{
}

void CRemindView::OnItemDblClick(long row)
{
    // The row only rules out a click beside the rows; OnEditReminder takes the reminder from the
    // document's selection.
    if (m_remindDoc && row >= 0)
        m_remindDoc->OnEditReminder();
}

CRemindFrame::CRemindFrame() : CSplitFrame(CViewFactory(), 1) {}

bool CRemindFrame::CreateRecordToolBar()
{
    m_toolbar = MakeRecordToolBar(this, kRemindToolbarBitmap, kRemindTools, WXSIZEOF(kRemindTools));
    return m_toolbar != nullptr;
}

void CRemindFrame::CreatePanes()
{
    m_splitter = MakeSplitter(this, PaneAreaSize());
    // The cast gives null for another kind of document, hence the check in OnItemDblClick.
    m_listView = new CRemindView(m_splitter, dynamic_cast<CRemindDoc*>(m_document));
    m_panes[0] = m_listView;
    m_splitter->Initialize(m_listView);
}

wxIMPLEMENT_DYNAMIC_CLASS(CRemindFrameView, CSplitFrameView);

CSplitFrame* CRemindFrameView::MakeFrame()
{
    return new CRemindFrame();
}
