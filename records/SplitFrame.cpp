#include "records/SplitFrame.h"

#include <wx/app.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/toolbar.h>

#include "app/CommandIds.h"
#include "app/MessageText.h"
#include "app/WindowLayout.h"
#include "platform/ui/Bitmaps.h"
#include "platform/ui/MessageBox.h"
#include "records/MasterRecDoc.h"
#include "records/RecListView.h"
#include "records/RecPageView.h"
#include "records/RecordDocument.h"

namespace {

// The journal's toolbar: the record commands, with their prompts as the menus give them. Bitmap
// 160 holds their pictures in this order, separators left out.
const unsigned kJournalToolbarBitmap = 160;
const RecordToolDef kRecordTools[] = {
    {ID_RECORD_FIRST, "Первая запись"},
    {ID_RECORD_PREV, "Предыдущая запись"},
    {ID_RECORD_NEXT, "Следующая запись"},
    {ID_RECORD_LAST, "Последняя запись"},
    {0, nullptr},
    {ID_RECORD_NEW, "Новая запись"},
    {ID_RECORD_DELETE, "Удалить запись"},
    {ID_RECORD_SAVE, "Сохранить изменения"},
    {ID_RECORD_CANCEL_EDIT, "Обновить форму"},
    {ID_JOURNAL_REFRESH, "Обновить журнал"},
    {0, nullptr},
    {ID_SAVE_WINDOW_POSITION, "Сохранить положение окна"},
};

// The toolbar of a document's form: the document's own commands, then those of its lines;
// bitmap 173 holds their pictures.
const unsigned kFormToolbarBitmap = 173;
const RecordToolDef kFormTools[] = {
    {ID_MASTER_SAVE_AND_CLOSE, "Сохранить и закрыть окно"},
    {ID_MASTER_SAVE_AND_NEW, "Сохранить и создать новый документ"},
    {ID_MASTER_DELETE_DOCUMENT, "Удалить документ"},
    {0, nullptr},
    {ID_RECORD_NEW, "Новая запись"},
    {ID_RECORD_ALT_NEW, "Добавить запись"},
    {ID_RECORD_SAVE, "Сохранить изменения"},
    {ID_RECORD_CANCEL_EDIT, "Обновить форму"},
    {ID_RECORD_DELETE, "Удалить запись"},
    {0, nullptr},
    {ID_SAVE_WINDOW_POSITION, "Сохранить положение окна"},
};

const wxSize kToolImageSize(16, 15);

} // namespace

wxToolBar* MakeRecordToolBar(wxWindow* parent, unsigned bitmap, const RecordToolDef* tools, size_t count)
{
    auto* toolbar = new wxToolBar(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                  wxTB_HORIZONTAL | wxTB_FLAT | wxNO_BORDER);
    toolbar->SetToolBitmapSize(kToolImageSize);
    const wxBitmap strip = ui::LoadBitmapResource(bitmap);
    int image = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const RecordToolDef& tool = tools[i];
        if (tool.id == 0)
        {
            toolbar->AddSeparator();
            continue;
        }
        const wxString prompt = wxString::FromUTF8(tool.prompt);
        wxBitmap picture = ui::GetStripImage(strip, kToolImageSize, image++);
        if (!picture.IsOk())
            picture = wxBitmap(kToolImageSize.x, kToolImageSize.y);
        // A command that cannot run now is drawn grey and faint, whatever the theme does.
        toolbar->AddTool(tool.id, prompt, picture, ui::MakeDisabledBitmap(picture), wxITEM_NORMAL,
                         prompt);
    }
    toolbar->Realize();
    return toolbar;
}

namespace {

// The title of the menu that a form adds to the main window's while its tab is the active one.
const char* const kDocumentMenuTitle = "&Документ";

} // namespace

CSplitFrame::CSplitFrame(CViewFactory view) : CSplitFrame(std::move(view), 2) {}

CSplitFrame::CSplitFrame(CViewFactory view, int rows)
    : m_viewFactory(std::move(view)), m_rows(rows)
{
}

CSplitFrame::~CSplitFrame()
{
    ShowFrameMenu(false);
    // The panes listen to the document, which may outlive the frame by a moment: they go first.
    DestroyPanes();
}

void CSplitFrame::DestroyPanes()
{
    if (m_splitter)
        m_splitter->Destroy();
    m_splitter = nullptr;
    m_innerSplitter = nullptr;
    m_panes[0] = m_panes[1] = m_panes[2] = nullptr;
    m_listView = nullptr;
    m_pageView = nullptr;
}

bool CSplitFrame::Create(wxDocument* document, wxView* view, wxMDIParentFrame* parent)
{
    m_document = GetRecordsetDoc(document);
    // The record document learns its template's names only when it is created, after its views.
    if (m_frameName.empty() && document && document->GetDocumentTemplate())
        m_frameName = document->GetDocumentTemplate()->GetDocumentName();
    // Split frames are never maximised: on this toolkit they are tabs of the main window, as
    // large as the tab area.
    if (!wxDocMDIChildFrame::Create(document, view, parent, wxID_ANY,
                                    m_document ? m_document->GetTitleText() : wxString(),
                                    wxDefaultPosition, wxDefaultSize,
                                    wxDEFAULT_FRAME_STYLE & ~wxMAXIMIZE_BOX))
        return false;
    CreateRecordToolBar();
    OnCreateClient();
    // The toolbar is a child laid out above the panes: a tab of the main window has no frame
    // bars of its own on this toolkit.
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    if (m_toolbar)
        sizer->Add(m_toolbar, 0, wxEXPAND);
    if (m_splitter)
        sizer->Add(m_splitter, 1, wxEXPAND);
    SetSizer(sizer);
    Layout();
    Bind(wxEVT_SET_FOCUS, &CSplitFrame::OnFocus, this);
    Bind(wxEVT_ACTIVATE, &CSplitFrame::OnActivate, this);
    return true;
}

wxSize CSplitFrame::PaneAreaSize() const
{
    // A tab that is not laid out yet has no size of its own: the tab area's is the one it gets.
    wxSize size = GetClientSize();
    if (wxMDIParentFrame* parent = GetMDIParent(); parent && size.y <= 20)
    {
        wxWindow* area = parent->GetClientWindow();
        size = area ? area->GetClientSize() : wxSize();
        if (size.y <= 20)
            size = parent->GetClientSize();
    }
    if (m_toolbar)
        size.y -= m_toolbar->GetBestSize().y;
    return wxSize(std::max(size.x, 0), std::max(size.y, 0));
}

int CSplitFrame::ClientHeight() const
{
    return PaneAreaSize().y;
}

void CSplitFrame::OnCreateClient()
{
    if (m_frameName.empty() && m_document)
        m_frameName = m_document->GetDocumentName();
    CreatePanes();
    RestoreWindowPlacement(this, m_frameName);
    if (m_rows == 2)
        RestoreSplitterPos(m_splitter, false, m_frameName, "Hor", 0);
    else if (m_rows == 3)
    {
        RestoreSplitterPos(m_splitter, false, m_frameName, "Upper", 0);
        RestoreSplitterPos(m_innerSplitter, false, m_frameName, "Lower", 0);
    }
}

void CSplitFrame::InitialUpdate()
{
    if (m_initialised)
        return;
    m_initialised = true;
    // A form's header view shows the header the document made or found, now that it has one.
    if (auto* header = dynamic_cast<CMasterFormListener*>(m_panes[0]))
        header->OnInitialUpdate();
    // The list first: it makes its row current, which the pages then load.
    if (m_listView)
        m_listView->OnInitialUpdate();
    if (m_pageView)
        m_pageView->OnInitialUpdate();
    OnPanesReady();
}

wxWindow* CSplitFrame::MakeDocumentView(wxWindow* parent)
{
    if (!m_document)
        return nullptr;
    if (m_viewFactory)
        return m_viewFactory(parent, *m_document);
    return MakePageView(parent);
}

CAutoRecListView* CSplitFrame::MakeListView(wxWindow* parent)
{
    m_listView = new CAutoRecListView(parent, m_document);
    return m_listView;
}

CRecPageView* CSplitFrame::MakePageView(wxWindow* parent)
{
    m_pageView = new CRecPageView(parent, m_document);
    return m_pageView;
}

void CSplitFrame::ReportViewError(const wxString& key, int row)
{
    const wxString text = key.empty() ? FormatMessageText("common/errors/create-view-error", row, 0)
                                      : GetMessageText(key);
    ui::MessageBox(text, wxString(), ui::MB_OK | ui::MB_ICONERROR);
}

wxSplitterWindow* CSplitFrame::MakeSplitter(wxWindow* parent, const wxSize& size)
{
    auto* splitter = new wxSplitterWindow(parent, wxID_ANY, wxDefaultPosition, size,
                                          wxSP_3D | wxSP_LIVE_UPDATE);
    // The size it starts with is no minimum: a splitter inside another one would keep the outer
    // sash from going further than where it was first put.
    splitter->SetMinSize(wxSize(0, 0));
    splitter->SetMinimumPaneSize(0);
    return splitter;
}

void CSplitFrame::CreatePanes()
{
    const int third = ClientHeight() / 3;
    m_splitter = MakeSplitter(this, PaneAreaSize());
    m_panes[0] = MakeListView(m_splitter);
    m_panes[1] = MakeDocumentView(m_splitter);
    if (!m_panes[1])
    {
        ReportViewError(wxString(), 1);
        m_splitter->Initialize(m_panes[0]);
        return;
    }
    m_splitter->SplitHorizontally(m_panes[0], m_panes[1], third);
}

wxWindow* CSplitFrame::GetPane(int row) const
{
    return row >= 0 && row < 3 ? m_panes[row] : nullptr;
}

int CSplitFrame::GetRowHeight(int row) const
{
    wxWindow* pane = GetPane(row);
    return pane ? pane->GetSize().GetHeight() : 0;
}

bool CSplitFrame::CreateRecordToolBar()
{
    m_toolbar = MakeRecordToolBar(this, kJournalToolbarBitmap, kRecordTools, WXSIZEOF(kRecordTools));
    return m_toolbar != nullptr;
}

bool CSplitFrameDoc::CreateRecordToolBar()
{
    m_toolbar = MakeRecordToolBar(this, kFormToolbarBitmap, kFormTools, WXSIZEOF(kFormTools));
    return m_toolbar != nullptr;
}

wxMenu* CSplitFrameDoc::MakeFrameMenu()
{
    auto* menu = new wxMenu;
    auto add = [menu](int id, const char* text) {
        menu->Append(ToWxCommandId(id), wxString::FromUTF8(text));
    };
    add(ID_MASTER_SAVE_AND_CLOSE, "Сохранить и &закрыть окно");
    add(ID_MASTER_SAVE_AND_NEW, "Сохранить и создать &новый документ");
    add(ID_MASTER_DELETE_DOCUMENT, "&Удалить документ");
    menu->AppendSeparator();
    add(ID_RECORD_NEW, "Новая &запись");
    add(ID_RECORD_ALT_NEW, "&Добавить запись");
    add(ID_RECORD_SAVE, "&Сохранить изменения");
    add(ID_RECORD_CANCEL_EDIT, "&Обновить форму");
    add(ID_RECORD_DELETE, "Удалить з&апись");
    menu->AppendSeparator();
    add(ID_SAVE_WINDOW_POSITION, "Сохранить &положение окна");
    return menu;
}

wxString CSplitFrame::GetFrameMenuTitle()
{
    return wxString::FromUTF8(kDocumentMenuTitle);
}

void CSplitFrame::ShowFrameMenu(bool show)
{
    wxMDIParentFrame* parent = GetMDIParent();
    wxMenuBar* bar = parent ? parent->GetMenuBar() : nullptr;
    if (!bar)
        return;
    if (show && !m_frameMenu)
    {
        m_frameMenu = MakeFrameMenu();
        if (!m_frameMenu)
            return;
        // Before the Windows menu, as the forms' own menus always stood.
        const int windows = bar->FindMenu(wxString::FromUTF8("&Окна"));
        const size_t position = windows == wxNOT_FOUND ? bar->GetMenuCount() : size_t(windows);
        bar->Insert(position, m_frameMenu, GetFrameMenuTitle());
    }
    else if (!show && m_frameMenu)
    {
        for (size_t i = 0; i < bar->GetMenuCount(); ++i)
        {
            if (bar->GetMenu(i) == m_frameMenu)
            {
                delete bar->Remove(i);
                break;
            }
        }
        m_frameMenu = nullptr;
    }
}

void CSplitFrame::OnActivate(wxActivateEvent& event)
{
    event.Skip();
    ShowFrameMenu(event.GetActive());
}

void CSplitFrame::SavePosition()
{
    if (IsIconized() || IsMaximized())
    {
        Iconize(false);
        Maximize(false);
    }
    SaveWindowPlacement(this, m_frameName);
    if (m_rows == 2)
        SaveSplitterPos(m_splitter, false, m_frameName, "Hor", 0);
    else if (m_rows == 3)
    {
        SaveSplitterPos(m_splitter, false, m_frameName, "Upper", 0);
        SaveSplitterPos(m_innerSplitter, false, m_frameName, "Lower", 0);
    }
}

void CSplitFrame::OnFocus(wxFocusEvent& event)
{
    event.Skip();
    if (IsMaximized())
        Maximize(false);
}

CSplitFrameDoc::CSplitFrameDoc(CViewFactory view) : CSplitFrameDoc(std::move(view), 3) {}

CSplitFrameDoc::CSplitFrameDoc(CViewFactory view, int rows) : CSplitFrame(std::move(view), rows) {}

bool CSplitFrameDoc::CreateDocumentPane()
{
    m_splitter = MakeSplitter(this, PaneAreaSize());
    m_panes[0] = m_viewFactory && m_document ? m_viewFactory(m_splitter, *m_document) : nullptr;
    if (!m_panes[0])
    {
        ReportViewError("common/errors/view-0-0-error", 0);
        return false;
    }
    return true;
}

void CSplitFrameDoc::CreatePanes()
{
    const int third = ClientHeight() / 3;
    if (!CreateDocumentPane())
        return;
    m_innerSplitter = MakeSplitter(m_splitter, wxSize(PaneAreaSize().x, ClientHeight() - third));
    m_panes[1] = MakePageView(m_innerSplitter);
    m_panes[2] = MakeListView(m_innerSplitter);
    m_innerSplitter->SplitHorizontally(m_panes[1], m_panes[2], third);
    m_splitter->SplitHorizontally(m_panes[0], m_innerSplitter, third);
}

CSplitFrameDocRo::CSplitFrameDocRo(CViewFactory view) : CSplitFrameDoc(std::move(view), 2) {}

void CSplitFrameDocRo::CreatePanes()
{
    const int third = ClientHeight() / 3;
    if (!CreateDocumentPane())
        return;
    m_panes[1] = MakeListView(m_splitter);
    m_splitter->SplitHorizontally(m_panes[0], m_panes[1], third);
}

CMiniMDIChildFrame::CMiniMDIChildFrame(wxWindow* parent, const wxString& title,
                                       const wxPoint& position, const wxSize& size)
    : wxFrame(parent, wxID_ANY, title, position, size,
              wxDEFAULT_FRAME_STYLE | wxFRAME_TOOL_WINDOW | wxFRAME_FLOAT_ON_PARENT)
{
}

wxIMPLEMENT_DYNAMIC_CLASS(CSplitFrameView, wxView);

CSplitFrameView::CSplitFrameView()
{
    // The toolbar's tools send the commands' own ids, the menu items their wx ids.
    for (int id : {int(ID_RECORD_DELETE), ToWxCommandId(ID_RECORD_DELETE)})
        Bind(wxEVT_MENU, &CSplitFrameView::OnDeleteCommand, this, id);
    for (int id : {int(ID_SAVE_WINDOW_POSITION), ToWxCommandId(ID_SAVE_WINDOW_POSITION)})
    {
        Bind(wxEVT_MENU, &CSplitFrameView::OnSavePosition, this, id);
        Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& event) { event.Enable(true); }, id);
    }
}

CSplitFrameView::~CSplitFrameView()
{
    // The window's own close (Ctrl+F4, the tab's button) deletes the view, and the document with
    // it, before it destroys the frame: the panes, which hold the document, go now.
    if (m_frame)
        m_frame->DestroyPanes();
}

CRecordsetDoc* CSplitFrameView::GetRecordsetDocument() const
{
    return GetRecordsetDoc(GetDocument());
}

CSplitFrame* CSplitFrameView::MakeFrame()
{
    return new CSplitFrame();
}

bool CSplitFrameView::OnCreate(wxDocument* document, long flags)
{
    auto* parent = dynamic_cast<wxMDIParentFrame*>(wxTheApp->GetTopWindow());
    if (!parent)
        return false;
    CSplitFrame* frame = MakeFrame();
    if (!frame->Create(document, this, parent))
    {
        delete frame;
        return false;
    }
    m_frame = frame;
    SetFrame(frame);
    frame->Show(true);
    // The document is created (its recordset opened) only after its views: the panes wait for it.
    CallAfter(&CSplitFrameView::InitialUpdateWhenReady);
    return true;
}

void CSplitFrameView::OnActivateView(bool activate, wxView* activeView, wxView* deactiveView)
{
    wxView::OnActivateView(activate, activeView, deactiveView);
    if (activate)
        InitialUpdateWhenReady();
}

void CSplitFrameView::InitialUpdateWhenReady()
{
    const auto* document = dynamic_cast<CRecordWxDocument*>(GetDocument());
    if (!m_frame || m_frame->IsInitialised() || !document || !document->IsCreated())
        return;
    m_frame->InitialUpdate();
}

bool CSplitFrameView::OnClose(bool deleteWindow)
{
    if (!wxView::OnClose(deleteWindow))
        return false;
    // The frame goes with the view (wx destroys a view's document frame when the view dies).
    Activate(false);
    return true;
}

void CSplitFrameView::OnDeleteCommand(wxCommandEvent& event)
{
    // The record list, when it has the focus, deletes its selected rows itself.
    CAutoRecListView* list = m_frame ? m_frame->GetListView() : nullptr;
    if (list && list->ListHasFocus())
        list->OnDeleteSelected();
    else
        event.Skip();
}

void CSplitFrameView::OnSavePosition(wxCommandEvent&)
{
    if (m_frame)
        m_frame->SavePosition();
}
