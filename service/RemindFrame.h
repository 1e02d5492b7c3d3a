#pragma once
// The window of the reminders journal: a tab of the main window with the toolbar of the journal
// (174) over the list of reminders, whose columns the options keep under "Remind". A double click
// or Enter on a row edits that reminder.

#include "records/RecListView.h"
#include "records/SplitFrame.h"

class CRemindDoc;

class CRemindView : public CAutoRecListView
{
public:
    CRemindView(wxWindow* parent, CRemindDoc* document);

protected:
    void OnItemDblClick(long row) override;

private:
    CRemindDoc* m_remindDoc;
};

class CRemindFrame : public CSplitFrame
{
public:
    CRemindFrame();

    // First, previous, next, last; new, edit, delete, refresh.
    bool CreateRecordToolBar() override;
    // The list alone.
    void CreatePanes() override;
};

// The view class the journal's template names: it makes the journal's frame.
class CRemindFrameView : public CSplitFrameView
{
    wxDECLARE_DYNAMIC_CLASS(CRemindFrameView);

protected:
    CSplitFrame* MakeFrame() override;
};
