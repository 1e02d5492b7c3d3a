// The record views on a real display (Xvfb): a journal of 100,000 clients in its split frame
// opens, sorts by header clicks and finds by typed prefix; a record page edits and saves a field,
// and the list keeps the row when the user refuses to leave unsaved edits; several rows are
// deleted at once; the common dialogs run modally and are answered through the responder.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

#include <wx/app.h>
#include <wx/button.h>
#include "platform/ui/DatePicker.h"
#include <wx/dcmemory.h>
#include <wx/display.h>
#include <wx/imaglist.h>
#include <wx/settings.h>
#include <wx/docmdi.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/statusbr.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/treectrl.h>
#include <wx/xrc/xmlres.h>

#include "RecordsDatabase.h"
#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/DocTemplates.h"
#include "app/ErrorReport.h"
#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "app/TextUtils.h"
#include "platform/ui/ModalRun.h"
#include "records/AutoChoiceDlg.h"
#include "records/CheckTimePeriod.h"
#include "records/EnterDialog.h"
#include "records/FindFastDlg.h"
#include "records/MBitmap.h"
#include "records/MasterRecView.h"
#include "records/NewRecordPropSheet.h"
#include "records/RecListView.h"
#include "records/RecPage.h"
#include "records/RecPageView.h"
#include "records/RecordDocument.h"
#include "records/SplitFrame.h"
#include "records/TreeItemData.h"
#include "tests/support/WxTestApp.h"

namespace {

wxString Text(const char* utf8)
{
    return wxString::FromUTF8(utf8);
}

const auto* const g_app =
    testsupport::AddWxTestApp("records_views_gui_test", testsupport::Resources::all);

// The page of the test journal: the client's last name.
class LastNamePage : public CRecPage
{
public:
    LastNamePage(wxWindow* parent, CRecordsetDoc* document) : CRecPage(parent, document)
    {
        m_edit = new wxTextCtrl(this, wxID_ANY, wxString(), wxPoint(10, 10), wxSize(200, -1));
        m_edit->SetName("LastName");
        auto* save = new wxButton(this, wxID_ANY, Text("Сохранить"), wxPoint(220, 10));
        save->SetName(kSaveButtonName);
        WatchChanges(m_edit);
        SetMinSize(wxSize(320, 60));
    }
    void LoadRecord(db::Recordset& recordset) override
    {
        CRecPage::LoadRecord(recordset);
        m_edit->SetValue(GetFieldString(recordset, "LastName"));
    }
    void SaveRecord(db::Recordset& recordset) override
    {
        CRecPage::SaveRecord(recordset);
        // Two names make the write fail after the checks passed: the database refuses the
        // field, or the page refuses quietly (having said why itself).
        if (m_edit->GetValue() == "!database")
            recordset.SetFieldValue("NoSuchColumn", ole::Variant(1));
        if (m_edit->GetValue() == "!refused")
            throw CUserException();
        SetFieldStringIfChanged(recordset, "LastName", m_edit->GetValue(), true);
    }
    bool Validate(db::Recordset&) override { return !m_edit->GetValue().empty(); }
    wxTextCtrl* Edit() const { return m_edit; }

private:
    wxTextCtrl* m_edit = nullptr;
};

class ClientsDoc : public CRecordsetDoc
{
public:
    void AddPages(wxBookCtrlBase* sheet) override
    {
        sheet->AddPage(new LastNamePage(sheet, this), Text("Клиент"));
        CRecordsetDoc::AddPages(sheet);
    }
    // What goes with a new row fails this many times after the row itself was written.
    static inline int s_failuresAfterStore = 0;

protected:
    void OnNewRecordStored() override
    {
        if (s_failuresAfterStore > 0)
        {
            --s_failuresAfterStore;
            throw db::Exception(1, "the dependent row was refused");
        }
    }
};

// The frames of a form: a header pane above the line page and the line list, or (read-only) the
// header above the line list.
wxWindow* MakeHeader(wxWindow* parent, CRecordsetDoc&)
{
    return new wxPanel(parent, wxID_ANY);
}

class FormFrameView : public CSplitFrameView
{
    wxDECLARE_DYNAMIC_CLASS(FormFrameView);

protected:
    CSplitFrame* MakeFrame() override { return new CSplitFrameDoc(MakeHeader); }
};
wxIMPLEMENT_DYNAMIC_CLASS(FormFrameView, CSplitFrameView);

class ReadOnlyFormFrameView : public CSplitFrameView
{
    wxDECLARE_DYNAMIC_CLASS(ReadOnlyFormFrameView);

protected:
    CSplitFrame* MakeFrame() override { return new CSplitFrameDocRo(MakeHeader); }
};
wxIMPLEMENT_DYNAMIC_CLASS(ReadOnlyFormFrameView, CSplitFrameView);

// A form whose header is a client (the master) and whose lines are clients too; what matters here
// is the header view and the frame around it.
class HeaderDoc : public CMasterRecDoc
{
public:
    wxString GetDetailFilter() override { return "[ID]=0"; }
};

// An existing form of a type that the opener locks, as the service card is.
class LockedHeaderDoc : public HeaderDoc
{
public:
    wxString GetTypeName() const override { return "reserv"; }
};

// The header form of resource "TestHeaderForm": control 34478 holds the last name.
class HeaderView : public CMasterRecView
{
public:
    HeaderView(wxWindow* parent, CMasterRecDoc& document)
        : CMasterRecView(parent, document, "TestHeaderForm")
    {
    }
    wxTextCtrl* LastName() const { return dynamic_cast<wxTextCtrl*>(FindWindowByName("34478", GetForm())); }
    void SaveToRecord(db::Recordset& master) override
    {
        CMasterRecView::SaveToRecord(master);
        if (LastName()->GetValue().empty())
            throw CUserException();
        SetFieldStringIfChanged(master, "LastName", LastName()->GetValue(), true);
    }
};

class HeaderFrameView : public CSplitFrameView
{
    wxDECLARE_DYNAMIC_CLASS(HeaderFrameView);

protected:
    CSplitFrame* MakeFrame() override
    {
        return new CSplitFrameDoc([](wxWindow* parent, CRecordsetDoc& document) -> wxWindow* {
            return new HeaderView(parent, dynamic_cast<CMasterRecDoc&>(document));
        });
    }
};
wxIMPLEMENT_DYNAMIC_CLASS(HeaderFrameView, CSplitFrameView);

class ViewsGuiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(testsupport::WxTestApp::Ready()) << "needs a display: run under xvfb-run";
        m_db = std::make_unique<RecordsDatabase>();
        m_db->RunSchemaFile("clients.sql");
        m_db->LogInAs("boss");
        SetOption("ClientsQuery", "SELECT [ID], [Code], [LastName], [Phones], [Birthday], [IsCasual] FROM [Clients]");
        SetOption("ClientsColFieldNames", "Code,LastName,Phones,Birthday,IsCasual");
        SetOption("ClientsColDisplayNames", Text("Код,Фамилия,Телефоны,Дата рождения,Разовый"));
        SetOption("ClientsColWidths", "70,200,120,100,70");
        SetOption("ClientsColFlags", "L,L,L,R,C");
        SetOption("ClientsColFormats", "|||%d.%m.%Y|bool");
        SetOption("ClientsFindCol", "1");
        SetOption("ClientsOrderField", "LastName");
        SetOption("ClientsWindowPlacement", "");
        SetOption("ClientsHorSplitterPos", "");
        InstallRecordViewHooks();

        m_manager = std::make_unique<wxDocManager>();
        // The program's own main frame: its status bar shows what the lists tell it.
        m_mainFrame = new CMainFrame(m_manager.get());
        m_mainFrame->SetSize(wxSize(1000, 700));
        m_mainFrame->Show();
        wxTheApp->SetTopWindow(m_mainFrame);
        m_template = new CRecordDocTemplate(m_manager.get(), Text("Журнал клиентов"), "Clients",
                                            "ClientsView", CLASSINFO(CSplitFrameView),
                                            [] { return std::make_unique<ClientsDoc>(); });
    }

    void TearDown() override
    {
        if (m_manager)
        {
            m_db->Responder().AnswerAlways("", ui::IDNO);
            m_manager->CloseDocuments(true);
        }
        Settle();
        if (m_mainFrame)
        {
            wxTheApp->SetTopWindow(nullptr);
            m_mainFrame->Destroy();
        }
        Settle();
        m_manager.reset();
        m_db.reset();
    }

    void SetOption(const wxString& name, const wxString& value)
    {
        m_db->Execute("INSERT INTO [Options] ([Name], [Value]) VALUES (" + SqlTextLiteral(name) + ", " +
                      (value.empty() ? wxString("Null") : SqlTextLiteral(value)) + ")");
    }

    static void Settle()
    {
        for (int i = 0; i < 3; ++i)
        {
            wxTheApp->ProcessPendingEvents();
            wxTheApp->Yield(true);
            wxTheApp->ProcessIdle();
        }
    }

    static bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit)
    {
        return testsupport::WaitFor(condition, limit, [] { Settle(); });
    }

    static void SaveScreenshot(wxWindow& window, const wxString& name)
    {
        testsupport::SaveScreenshot(
            window, name, [] { WaitFor([] { return false; }, std::chrono::milliseconds(500)); });
    }

    CSplitFrame* OpenJournal(wxDocTemplate* docTemplate = nullptr)
    {
        // As the opener does it: the template makes the document and its views, then the document
        // is created (rights, recordset) and its first view activated.
        wxDocument* document = (docTemplate ? docTemplate : m_template)->CreateDocument(wxString(), wxDOC_NEW);
        if (!document)
            return nullptr;
        if (!document->OnNewDocument())
        {
            document->DeleteAllViews();
            return nullptr;
        }
        document->GetFirstView()->Activate(true);
        auto* view = dynamic_cast<CSplitFrameView*>(document->GetFirstView());
        if (!view || !view->GetSplitFrame())
            return nullptr;
        CSplitFrame* frame = view->GetSplitFrame();
        WaitFor([frame] { return frame->IsInitialised(); }, std::chrono::seconds(5));
        Settle();
        return frame;
    }

    void AddClients(std::initializer_list<const char*> lastNames)
    {
        int code = 1;
        for (const char* name : lastNames)
            m_db->Execute(wxString::Format("INSERT INTO [Clients] ([Code], [LastName], [Phones]) VALUES "
                                           "('%d', %s, '555')",
                                           code++, SqlTextLiteral(Text(name))));
    }

    static void ClickHeader(CRecListView& list, int column)
    {
        wxListEvent click(wxEVT_LIST_COL_CLICK, list.GetId());
        click.SetEventObject(&list);
        click.m_col = column;
        list.GetEventHandler()->ProcessEvent(click);
    }

    // Keys go where the user types: the list's rows window, which passes them to the list.
    static wxWindow* RowsWindow(CRecListView& list)
    {
        for (wxWindow* child : list.GetChildren())
            if (child->GetName() != "wxlistctrlcolumntitles")
                return child;
        return nullptr;
    }

    static void TypeChar(wxWindow& window, wxChar c)
    {
        wxKeyEvent key(wxEVT_CHAR);
        key.m_uniChar = c;
        key.m_keyCode = c < 128 ? int(c) : WXK_NONE;
        key.SetEventObject(&window);
        window.GetEventHandler()->ProcessEvent(key);
    }

    // A click on a row as the user makes it: the control changes the selection and tells the list.
    static void ClickRow(CRecListView& list, long row)
    {
        list.SetFocus();
        list.Select(list.GetFirstSelected(), false);
        list.SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                          wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        Settle();
    }

    std::unique_ptr<RecordsDatabase> m_db;
    std::unique_ptr<wxDocManager> m_manager;
    CMainFrame* m_mainFrame = nullptr;
    CRecordDocTemplate* m_template = nullptr;
};

TEST_F(ViewsGuiTest, JournalOfAHundredThousandClientsOpensSortsAndFindsByPrefix)
{
    // 2^17 rows by doubling, cut to 99,998, then the two that the test looks for.
    m_db->Execute(Text("INSERT INTO [Clients] ([Code], [LastName], [Phones]) VALUES ('0', 'Морозова', '555')"));
    for (int i = 0; i < 17; ++i)
        m_db->Execute("INSERT INTO [Clients] ([Code], [LastName], [Phones]) "
                      "SELECT [Code], [LastName], [Phones] FROM [Clients]");
    m_db->Execute("DELETE FROM [Clients] WHERE [ID] > 99998");
    m_db->Execute(Text("UPDATE [Clients] SET [LastName] = 'Лебедева' WHERE [ID] = 50000"));
    AddClients({"Аверина", "Яковлева"});

    CSplitFrame* frame = OpenJournal();
    ASSERT_NE(frame, nullptr);
    CAutoRecListView* list = frame->GetListView();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetItemCount(), 100000);
    EXPECT_EQ(list->GetRowCount(), 100000);
    EXPECT_LE(list->GetCache().GetCachedRowCount(), 402) << "only the rows around the shown ones are read";
    EXPECT_EQ(list->wxListCtrl::GetColumnCount(), 5);
    EXPECT_EQ(list->GetSortColumn(), 1);
    // The sort column's header carries the mark of bitmap 179, and no other header does.
    const auto headerImage = [&](int column) {
        wxListItem header;
        header.SetMask(wxLIST_MASK_IMAGE);
        list->GetColumn(column, header);
        return header.GetImage();
    };
    ASSERT_NE(list->GetImageList(wxIMAGE_LIST_SMALL), nullptr);
    EXPECT_EQ(list->GetImageList(wxIMAGE_LIST_SMALL)->GetSize(), wxSize(16, 8));
    EXPECT_EQ(list->GetSortMarkColumn(), 1);
    EXPECT_EQ(headerImage(1), CRecListView::kSortMarkAscending);
    EXPECT_EQ(list->GetCellText(0, 1), Text("Аверина"));
    EXPECT_EQ(list->GetCellText(99999, 1), Text("Яковлева"));
    EXPECT_EQ(list->GetCellText(0, 4), "common/no"); // the yes/no texts come from the message table

    // The same header again sorts descending; another header keeps the direction.
    ClickHeader(*list, 1);
    Settle();
    EXPECT_EQ(list->GetSortDirection(), " DESC");
    EXPECT_EQ(headerImage(1), CRecListView::kSortMarkDescending);
    EXPECT_EQ(list->GetItemCount(), 100000);
    EXPECT_EQ(list->GetCellText(0, 1), Text("Яковлева"));
    ClickHeader(*list, 1);
    EXPECT_EQ(list->GetSortDirection(), " ASC");
    EXPECT_EQ(list->GetCellText(0, 1), Text("Аверина"));

    // Typing in the list opens the quick-find box over the sort column and selects the first row
    // that begins with the text; a letter that matches nothing is taken back.
    list->SetFocus();
    wxWindow* rows = RowsWindow(*list);
    ASSERT_NE(rows, nullptr);
    TypeChar(*rows, wxUniChar(0x041B)); // Л
    CFindFastDlg* find = list->GetFindFastDlg();
    ASSERT_NE(find, nullptr);
    EXPECT_TRUE(find->IsShown());
    EXPECT_EQ(find->GetColumn(), 1);
    EXPECT_EQ(list->GetCellText(list->GetFirstSelected(), 1), Text("Лебедева"));
    find->GetEdit()->AppendText(Text("еб"));
    EXPECT_EQ(find->GetText(), Text("Леб"));
    find->GetEdit()->AppendText("x");
    EXPECT_EQ(find->GetEdit()->GetValue(), Text("Леб"));
    EXPECT_EQ(list->GetCellText(list->GetFirstSelected(), 1), Text("Лебедева"));
    Settle();
    EXPECT_EQ(GetFieldString(*frame->GetDocument()->GetRecordset(), "LastName"), Text("Лебедева"))
        << "the found row is the document's current record";
    EXPECT_LE(list->GetCache().GetCachedRowCount(), 1500);

    // With the focus back in the list, pane 1 of the status bar shows the row's position among
    // all of them, and loses it with the focus.
    list->SetFocus();
    EXPECT_TRUE(WaitFor([&] { return m_mainFrame->GetStatusBar()->GetStatusText(1) ==
                                     Text(" Запись 2 из 100000"); },
                        std::chrono::seconds(60)))
        << m_mainFrame->GetStatusBar()->GetStatusText(1);
}

TEST_F(ViewsGuiTest, RecordPageEditsAndSavesAFieldAndTheListKeepsARefusedRow)
{
    AddClients({"Белова", "Веселова", "Громова"});
    CSplitFrame* frame = OpenJournal();
    ASSERT_NE(frame, nullptr);
    CAutoRecListView* list = frame->GetListView();
    CRecPageView* pages = frame->GetPageView();
    ASSERT_NE(pages, nullptr);
    ASSERT_EQ(pages->GetPages().size(), 1u);
    auto* page = dynamic_cast<LastNamePage*>(pages->GetPages()[0]);
    ASSERT_NE(page, nullptr);
    CRecordsetDoc* document = frame->GetDocument();
    EXPECT_EQ(list->GetFirstSelected(), 0) << "the current record is selected when the list opens";
    EXPECT_EQ(page->Edit()->GetValue(), Text("Белова"));

    ClickRow(*list, 1);
    EXPECT_EQ(page->Edit()->GetValue(), Text("Веселова"));
    EXPECT_FALSE(document->IsModified());

    page->Edit()->SetValue(Text("Веселова-Орлова"));
    EXPECT_TRUE(document->IsModified());
    EXPECT_TRUE(document->GetTitle().EndsWith(" *")) << document->GetTitle();
    // The window shows the same title, with one mark of unsaved edits.
    EXPECT_EQ(frame->GetTitle(), document->GetTitle());

    // Leaving the row with unsaved edits asks first; Cancel keeps the row selected.
    m_db->Responder().Answer("confirm-end-edit-record", ui::IDCANCEL);
    ClickRow(*list, 2);
    EXPECT_EQ(list->GetFirstSelected(), 1);
    EXPECT_EQ(list->GetSelectedItemCount(), 1);
    EXPECT_TRUE(document->IsModified());

    // The user's own click and arrow key are asked about before the control moves the selection,
    // once each, and Cancel leaves it where it was.
    wxWindow* rows = list->GetRowsWindow();
    ASSERT_NE(rows, nullptr);
    const std::function<void()> userActions[] = {
        [&] {
            wxRect rect;
            ASSERT_TRUE(list->GetItemRect(2, rect));
            rect.Offset(-rows->GetPosition());
            wxMouseEvent click(wxEVT_LEFT_DOWN);
            click.SetPosition(rect.GetPosition() + wxPoint(20, rect.height / 2));
            click.SetEventObject(rows);
            rows->GetEventHandler()->ProcessEvent(click);
        },
        [&] {
            wxKeyEvent key(wxEVT_KEY_DOWN);
            key.m_keyCode = WXK_DOWN;
            key.SetEventObject(rows);
            rows->GetEventHandler()->ProcessEvent(key);
        },
    };
    int selectionEvents = 0;
    auto countSelection = [&](wxListEvent& event) {
        ++selectionEvents;
        event.Skip();
    };
    list->Bind(wxEVT_LIST_ITEM_SELECTED, countSelection);
    list->Bind(wxEVT_LIST_ITEM_DESELECTED, countSelection);
    for (const auto& act : userActions)
    {
        m_db->Responder().Answer("confirm-end-edit-record", ui::IDCANCEL);
        const size_t asked = m_db->Responder().GetQuestions().size();
        selectionEvents = 0;
        act();
        Settle();
        EXPECT_EQ(selectionEvents, 0) << "the selection never moved";
        EXPECT_EQ(list->GetFirstSelected(), 1);
        EXPECT_EQ(list->GetSelectedItemCount(), 1);
        EXPECT_EQ(m_db->Responder().GetQuestions().size(), asked + 1);
        EXPECT_TRUE(document->IsModified());
        EXPECT_EQ(page->Edit()->GetValue(), Text("Веселова-Орлова"));
    }
    list->Unbind(wxEVT_LIST_ITEM_SELECTED, countSelection);
    list->Unbind(wxEVT_LIST_ITEM_DESELECTED, countSelection);

    // The page's save button saves through the document.
    wxWindow* save = page->FindWindow(CRecPage::kSaveButtonName);
    ASSERT_NE(save, nullptr);
    wxCommandEvent press(wxEVT_BUTTON, save->GetId());
    press.SetEventObject(save);
    save->GetEventHandler()->ProcessEvent(press);
    Settle();
    EXPECT_FALSE(document->IsModified());
    EXPECT_EQ(m_db->Count(Text("SELECT Count(*) FROM [Clients] WHERE [LastName] = 'Веселова-Орлова'")), 1);
    EXPECT_EQ(list->GetCellText(1, 1), Text("Веселова-Орлова")) << "the saved row is read again";

    // A page that refuses its input leaves the document modified and the row unsaved.
    page->Edit()->SetValue(wxString());
    document->SaveRecord();
    EXPECT_TRUE(document->IsModified());
    EXPECT_EQ(m_db->Count("SELECT Count(*) FROM [Clients] WHERE [LastName] Is Null"), 0);
    m_db->Responder().Answer("confirm-cancel-edit", ui::IDYES);
    document->OnCommand(ID_RECORD_CANCEL_EDIT);
    EXPECT_EQ(page->Edit()->GetValue(), Text("Веселова-Орлова"));

    // The toolbar's tools follow the document's commands.
    wxToolBar* toolbar = frame->GetRecordToolBar();
    ASSERT_NE(toolbar, nullptr);
    toolbar->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_TRUE(toolbar->GetToolEnabled(ID_RECORD_PREV));
    EXPECT_TRUE(toolbar->GetToolEnabled(ID_RECORD_NEXT));
    EXPECT_FALSE(toolbar->GetToolEnabled(ID_RECORD_SAVE)) << "nothing to save";
    EXPECT_GT(frame->GetRowHeight(0), 100);
    EXPECT_GT(frame->GetRowHeight(1), frame->GetRowHeight(0));
    SaveScreenshot(*m_mainFrame, "split-frame-journal");

    // The frame's layout goes into [Options] under its name: the list's height under "Hor".
    frame->SavePosition();
    EXPECT_EQ(m_db->Count(wxString::Format("SELECT Count(*) FROM [Options] WHERE [Name] = "
                                           "'ClientsHorSplitterPos' AND [Value] = '%d'",
                                           frame->GetSplitter()->GetSashPosition())),
              1);
}

TEST_F(ViewsGuiTest, SortingWithUnsavedEditsAsksFirst)
{
    AddClients({"Белова", "Веселова", "Громова"});
    CSplitFrame* frame = OpenJournal();
    ASSERT_NE(frame, nullptr);
    CAutoRecListView* list = frame->GetListView();
    ASSERT_NE(frame->GetPageView(), nullptr);
    auto* page = dynamic_cast<LastNamePage*>(frame->GetPageView()->GetPages()[0]);
    ASSERT_NE(page, nullptr);
    CRecordsetDoc* document = frame->GetDocument();
    ClickRow(*list, 1);
    page->Edit()->SetValue(Text("Веселова-Орлова"));
    ASSERT_TRUE(document->IsModified());

    // Cancel: the rows stay as they were and so does the edit.
    const wxString direction = list->GetSortDirection();
    m_db->Responder().Answer("confirm-end-edit-record", ui::IDCANCEL);
    ClickHeader(*list, 1);
    Settle();
    EXPECT_EQ(list->GetSortDirection(), direction);
    EXPECT_TRUE(document->IsModified());
    EXPECT_EQ(page->Edit()->GetValue(), Text("Веселова-Орлова"));

    // Yes: saved, then sorted.
    m_db->Responder().Answer("confirm-end-edit-record", ui::IDYES);
    ClickHeader(*list, 1);
    Settle();
    EXPECT_NE(list->GetSortDirection(), direction);
    EXPECT_FALSE(document->IsModified());
    EXPECT_EQ(m_db->Count(Text("SELECT Count(*) FROM [Clients] WHERE [LastName] = 'Веселова-Орлова'")), 1);
    EXPECT_EQ(m_db->Responder().CountUnusedAnswers(), 0);
}

TEST_F(ViewsGuiTest, ASavedLayoutIsRestoredWhenTheJournalOpens)
{
    m_db->Execute("UPDATE [Options] SET [Value] = '150' WHERE [Name] = 'ClientsHorSplitterPos'");
    m_db->Execute("UPDATE [Options] SET [Value] = '44 0 1 -1 -1 -1 -1 10 10 400 300' "
                  "WHERE [Name] = 'ClientsWindowPlacement'");
    CSplitFrame* frame = OpenJournal();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetSplitter()->GetSashPosition(), 150);
    // A tab keeps the size of the tab area whatever placement was saved.
    EXPECT_GT(frame->GetRowHeight(1), 300);
}

TEST_F(ViewsGuiTest, InsertAddsARecordThroughTheNewRecordSheet)
{
    AddClients({"Белова", "Веселова"});
    CSplitFrame* frame = OpenJournal();
    ASSERT_NE(frame, nullptr);
    CAutoRecListView* list = frame->GetListView();
    ui::TestResponder& responder = m_db->Responder();
    const auto fillLastName = [](const wxString& name) {
        return [name](wxDialog& dialog) {
            auto* edit = dynamic_cast<wxTextCtrl*>(dialog.FindWindow("LastName"));
            ASSERT_NE(edit, nullptr);
            edit->SetValue(name);
        };
    };

    // A page that refuses its input keeps the sheet open; cancelling then adds nothing.
    responder.AnswerDialog("CNewRecordPropSheet", wxID_OK, fillLastName(wxString()));
    responder.AnswerDialog("CNewRecordPropSheet", wxID_CANCEL);
    wxWindow* rows = RowsWindow(*list);
    ASSERT_NE(rows, nullptr);
    wxKeyEvent insert(wxEVT_KEY_DOWN);
    insert.m_keyCode = WXK_INSERT;
    insert.SetEventObject(rows);
    rows->GetEventHandler()->ProcessEvent(insert);
    EXPECT_EQ(responder.GetDialogRuns().size(), 2u);
    EXPECT_EQ(m_db->Count("SELECT Count(*) FROM [Clients]"), 2);
    EXPECT_EQ(list->GetItemCount(), 2);

    responder.AnswerDialog("CNewRecordPropSheet", wxID_OK, fillLastName(Text("Абрамова")));
    rows->GetEventHandler()->ProcessEvent(insert);
    Settle();
    EXPECT_EQ(m_db->Count(Text("SELECT Count(*) FROM [Clients] WHERE [LastName] = 'Абрамова'")), 1);
    EXPECT_EQ(list->GetItemCount(), 3);
    const long selected = list->GetFirstSelected();
    ASSERT_GE(selected, 0);
    EXPECT_EQ(list->GetCellText(selected, 1), Text("Абрамова")) << "the new row is selected";
    EXPECT_FALSE(frame->GetDocument()->IsModified());
}

// A page whose writing fails once the checks have passed keeps the sheet open with what was
// entered: nothing is stored half-written, and nothing leaves the sheet unasked.
TEST_F(ViewsGuiTest, ANewRecordSheetWhosePageFailsToWriteStaysOpen)
{
    AddClients({"Белова"});
    CSplitFrame* frame = OpenJournal();
    ASSERT_NE(frame, nullptr);
    ui::TestResponder& responder = m_db->Responder();
    for (const char* name : {"!database", "!refused"})
    {
        ClearRecentErrorReports();
        responder.AnswerDialog("CNewRecordPropSheet", wxID_OK, [name](wxDialog& dialog) {
            dynamic_cast<wxTextCtrl*>(dialog.FindWindow("LastName"))->SetValue(name);
        });
        wxString kept;
        responder.AnswerDialog("CNewRecordPropSheet", wxID_CANCEL, [&kept](wxDialog& dialog) {
            kept = dynamic_cast<wxTextCtrl*>(dialog.FindWindow("LastName"))->GetValue();
        });
        const size_t runs = responder.GetDialogRuns().size();
        EXPECT_FALSE(frame->GetDocument()->NewRecord()) << name;
        EXPECT_EQ(responder.GetDialogRuns().size(), runs + 2) << name;
        EXPECT_EQ(kept, name);
        EXPECT_EQ(m_db->Count("SELECT Count(*) FROM [Clients]"), 1) << name;
        const std::vector<ErrorReportInfo> reports = GetRecentErrorReports();
        if (wxString(name) == "!database")
        {
            ASSERT_EQ(reports.size(), 1u);
            EXPECT_EQ(reports[0].errorCode, "rec-doc/cannot-save-record");
        }
        else
            EXPECT_TRUE(reports.empty());
    }
}

// When what goes with a new row fails after the row was written, the row goes back with it; the
// sheet comes back with what was entered, and its next OK stores the row once.
TEST_F(ViewsGuiTest, ANewRowWhoseDependentsFailIsStoredOnceAtTheNextOk)
{
    AddClients({"Белова"});
    CSplitFrame* frame = OpenJournal();
    ASSERT_NE(frame, nullptr);
    ClientsDoc::s_failuresAfterStore = 1;
    ClearRecentErrorReports();
    ui::TestResponder& responder = m_db->Responder();
    responder.AnswerDialog("CNewRecordPropSheet", wxID_OK, [](wxDialog& dialog) {
        dynamic_cast<wxTextCtrl*>(dialog.FindWindow("LastName"))->SetValue(Text("Абрамова"));
    });
    responder.AnswerDialog("CNewRecordPropSheet", wxID_OK);
    EXPECT_TRUE(frame->GetDocument()->NewRecord());
    ClientsDoc::s_failuresAfterStore = 0;
    EXPECT_EQ(GetRecentErrorReports().size(), 1u);
    EXPECT_EQ(m_db->Count(Text("SELECT Count(*) FROM [Clients] WHERE [LastName] = 'Абрамова'")), 1);
    EXPECT_EQ(frame->GetDocument()->GetRecordset()->GetRecordCount(), 2);
    Settle();
    EXPECT_EQ(frame->GetListView()->GetItemCount(), 2);
}

TEST_F(ViewsGuiTest, InsertInAJournalThatTakesNoNewRowsIsReported)
{
    // Without the key among its columns the journal's rows cannot be added to.
    m_db->Execute("UPDATE [Options] SET [Value] = 'SELECT [Code], [LastName], [Phones], [Birthday], "
                  "[IsCasual] FROM [Clients]' WHERE [Name] = 'ClientsQuery'");
    AddClients({"Белова"});
    CSplitFrame* frame = OpenJournal();
    ASSERT_NE(frame, nullptr);
    ClearRecentErrorReports();
    wxWindow* rows = RowsWindow(*frame->GetListView());
    ASSERT_NE(rows, nullptr);
    wxKeyEvent insert(wxEVT_KEY_DOWN);
    insert.m_keyCode = WXK_INSERT;
    insert.SetEventObject(rows);
    m_db->Responder().AnswerDialog("CNewRecordPropSheet", wxID_CANCEL);
    EXPECT_NO_THROW(rows->GetEventHandler()->ProcessEvent(insert));
    EXPECT_EQ(GetRecentErrorReports().size(), 1u);
    EXPECT_EQ(m_db->Count("SELECT Count(*) FROM [Clients]"), 1);
}

TEST_F(ViewsGuiTest, FormFramesStackTheirPanesAndKeepTheirHeightsUnderTheirNames)
{
    AddClients({"Белова"});
    for (const char* name : {"Form", "Form_ro"})
    {
        SetOption(wxString(name) + "Query", "SELECT [ID], [Code], [LastName] FROM [Clients]");
        SetOption(wxString(name) + "ColFieldNames", "Code,LastName");
    }
    auto* editable = new CRecordDocTemplate(m_manager.get(), Text("Накладная"), "Form", "FormView",
                                            CLASSINFO(FormFrameView),
                                            [] { return std::make_unique<ClientsDoc>(); });
    CSplitFrame* form = OpenJournal(editable);
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->GetRowCount(), 3);
    for (int row = 0; row < 3; ++row)
        EXPECT_GT(form->GetRowHeight(row), 50) << row;
    EXPECT_NE(dynamic_cast<CRecPageView*>(form->GetPane(1)), nullptr);
    EXPECT_EQ(form->GetPane(2), form->GetListView());
    EXPECT_EQ(form->GetListView()->GetItemCount(), 1);
    form->SavePosition();
    EXPECT_EQ(m_db->Count("SELECT Count(*) FROM [Options] WHERE [Name] IN ('FormUpperSplitterPos', "
                          "'FormLowerSplitterPos') AND [Value] > '0'"),
              2);

    auto* readOnly = new CRecordDocTemplate(m_manager.get(), Text("Накладная"), "Form_ro", "FormRoView",
                                            CLASSINFO(ReadOnlyFormFrameView),
                                            [] { return std::make_unique<CRecordsetDoc>(); });
    CSplitFrame* view = OpenJournal(readOnly);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->GetRowCount(), 2);
    EXPECT_EQ(view->GetPane(1), view->GetListView());
    EXPECT_EQ(view->GetPageView(), nullptr);
    view->SavePosition();
    EXPECT_EQ(m_db->Count("SELECT Count(*) FROM [Options] WHERE [Name] = 'Form_roHorSplitterPos'"), 1);
    EXPECT_EQ(m_db->Count("SELECT Count(*) FROM [Options] WHERE [Name] = 'Form_roUpperSplitterPos'"), 0);
}

TEST_F(ViewsGuiTest, AFormHasItsHeaderViewAndTheDocumentsCommandsOnItsToolbarAndMenu)
{
    // The header form as a resource: its controls carry their dialog ids as names.
    testsupport::TempFolder folder("headerform");
    const wxString xrc = folder.File("header.xrc");
    wxFFile(xrc, "w").Write(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<resource xmlns=\"http://www.wxwidgets.org/wxxrc\" version=\"2.5.3.0\">\n"
        "<object class=\"wxPanel\" name=\"TestHeaderForm\"><object class=\"wxBoxSizer\">"
        "<orient>wxVERTICAL</orient>"
        "<object class=\"sizeritem\"><object class=\"wxTextCtrl\" name=\"34478\"/></object>"
        "<object class=\"sizeritem\"><object class=\"wxTextCtrl\" name=\"1001\"/></object>"
        "</object></object>\n</resource>\n");
    ASSERT_TRUE(wxXmlResource::Get()->Load(xrc));
    SetOption("HeaderQuery", "SELECT [ID], [Code], [LastName] FROM [Clients]");
    SetOption("HeaderMasterQuery", "SELECT * FROM [Clients]");
    SetOption("HeaderColFieldNames", "Code,LastName");
    auto* docTemplate = new CRecordDocTemplate(m_manager.get(), Text("Карточка"), "Header", "HeaderView",
                                               CLASSINFO(HeaderFrameView),
                                               [] { return std::make_unique<HeaderDoc>(); });
    CSplitFrame* form = OpenJournal(docTemplate);
    ASSERT_NE(form, nullptr);
    auto* header = dynamic_cast<HeaderView*>(form->GetPane(0));
    ASSERT_NE(header, nullptr);
    ASSERT_TRUE(header->IsLoaded());
    // Tooltips come from the string table by control id; a control without a string has none.
    ASSERT_NE(header->LastName()->GetToolTip(), nullptr);
    EXPECT_EQ(header->LastName()->GetToolTipText(), Text("Клиенты"));
    EXPECT_EQ(wxWindow::FindWindowByName("1001", header->GetForm())->GetToolTip(), nullptr);

    // The form's own toolbar carries the document's commands.
    wxToolBar* toolbar = form->GetRecordToolBar();
    for (int id : {int(ID_MASTER_SAVE_AND_CLOSE), int(ID_MASTER_SAVE_AND_NEW),
                   int(ID_MASTER_DELETE_DOCUMENT), int(ID_RECORD_ALT_NEW)})
        EXPECT_NE(toolbar->FindById(id), nullptr) << id;
    toolbar->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_TRUE(toolbar->GetToolEnabled(ID_MASTER_SAVE_AND_CLOSE));
    // Each button has a picture of its own, the program's, so that no two commands look alike.
    std::vector<wxImage> pictures;
    for (size_t i = 0; i < toolbar->GetToolsCount(); ++i)
    {
        const wxToolBarToolBase* tool = toolbar->GetToolByPos(int(i));
        if (tool->IsSeparator())
            continue;
        const wxImage picture = tool->GetNormalBitmap().ConvertToImage();
        ASSERT_EQ(picture.GetSize(), wxSize(16, 15)) << tool->GetShortHelp();
        for (const wxImage& other : pictures)
            EXPECT_NE(std::memcmp(picture.GetData(), other.GetData(), size_t(16 * 15 * 3)), 0)
                << tool->GetShortHelp() << " looks like another button";
        pictures.push_back(picture);
    }

    // While its tab is active the main window has its menu "Документ" with the same commands.
    wxMenuBar* bar = m_mainFrame->GetMenuBar();
    EXPECT_TRUE(WaitFor([&] { return form->GetShownFrameMenu() != nullptr; }, std::chrono::seconds(60)));
    const int position = bar->FindMenu(CSplitFrame::GetFrameMenuTitle());
    ASSERT_NE(position, wxNOT_FOUND);
    EXPECT_EQ(bar->GetMenuLabel(size_t(position) + 1), Text("&Окна"));
    for (int id : {int(ID_MASTER_SAVE_AND_CLOSE), int(ID_MASTER_SAVE_AND_NEW),
                   int(ID_MASTER_DELETE_DOCUMENT), int(ID_RECORD_ALT_NEW)})
        EXPECT_NE(bar->GetMenu(size_t(position))->FindItem(ToWxCommandId(id)), nullptr) << id;

    SaveScreenshot(*m_mainFrame, "form-frame");

    // "Save and close" from that menu: the header form writes its controls, the header is
    // written and the form goes, and its menu with it.
    header->LastName()->ChangeValue(Text("Новикова"));
    m_mainFrame->ProcessCommand(ToWxCommandId(ID_MASTER_SAVE_AND_CLOSE));
    Settle();
    EXPECT_EQ(m_db->Count(Text("SELECT Count(*) FROM [Clients] WHERE [LastName]='Новикова'")), 1);
    EXPECT_EQ(m_manager->GetDocuments().GetCount(), 0u);
    EXPECT_EQ(bar->FindMenu(CSplitFrame::GetFrameMenuTitle()), wxNOT_FOUND);
}

TEST_F(ViewsGuiTest, TheWindowCommandAsksAnOpenFormAndCancelKeepsItWithItsLock)
{
    AddClients({"Белова"});
    SetOption("LockedQuery", "SELECT [ID], [Code], [LastName] FROM [Clients]");
    SetOption("LockedMasterQuery", "SELECT * FROM [Clients]");
    SetOption("LockedColFieldNames", "Code,LastName");
    new CRecordDocTemplate(m_manager.get(), Text("Карточка"), "Locked", "LockedView",
                           CLASSINFO(FormFrameView), [] { return std::make_unique<LockedHeaderDoc>(); });
    const RecordDocHooks before = GetRecordDocHooks();
    RecordDocHooks hooks = before;
    std::vector<wxString> unlocked;
    hooks.unlockDocumentType = [&](const wxString& type) { unlocked.push_back(type); };
    SetRecordDocHooks(hooks);

    // An existing card, as the opener opens it (it took the type's lock before).
    CDocManagerTemplates templates(*m_manager);
    wxDocument* form = templates.OpenNew(templates.FindTemplate("Locked"), "[ID]=1");
    ASSERT_NE(form, nullptr);
    form->GetFirstView()->Activate(true);
    Settle();
    ASSERT_NE(m_mainFrame->GetActiveChild(), nullptr);

    // Cancel, twice: the form stays with its window, and the type stays locked.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        m_db->Responder().Answer("", ui::IDCANCEL);
        m_mainFrame->ProcessCommand(ToWxCommandId(CMainFrame::ID_WINDOW_CLOSE));
        Settle();
        ASSERT_EQ(m_manager->GetDocuments().GetCount(), 1u) << attempt;
        ASSERT_NE(form->GetFirstView(), nullptr) << attempt;
        EXPECT_NE(form->GetFirstView()->GetFrame(), nullptr) << attempt;
        EXPECT_TRUE(unlocked.empty()) << attempt;
    }
    ASSERT_EQ(m_db->Responder().GetQuestions().size(), 2u);
    EXPECT_EQ(m_db->Responder().GetQuestions()[1].style & ui::MB_TYPEMASK, long(ui::MB_YESNOCANCEL));

    // No: the form goes without saving, and with it the lock.
    m_db->Responder().Answer("", ui::IDNO);
    m_mainFrame->ProcessCommand(ToWxCommandId(CMainFrame::ID_WINDOW_CLOSE));
    Settle();
    EXPECT_EQ(m_manager->GetDocuments().GetCount(), 0u);
    EXPECT_EQ(unlocked, std::vector<wxString>{"reserv"});
    SetRecordDocHooks(before);
}

TEST_F(ViewsGuiTest, SeveralSelectedRowsAreDeletedAfterOneQuestion)
{
    AddClients({"Белова", "Веселова", "Громова", "Дымова", "Ершова"});
    CSplitFrame* frame = OpenJournal();
    ASSERT_NE(frame, nullptr);
    CAutoRecListView* list = frame->GetListView();
    ClickRow(*list, 1);
    list->SetItemState(3, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    Settle();
    EXPECT_EQ(frame->GetDocument()->GetSelectedIds().size(), 2u);

    m_db->Responder().Answer("confirm-delete", ui::IDNO);
    list->OnDeleteSelected();
    EXPECT_EQ(m_db->Count("SELECT Count(*) FROM [Clients]"), 5);

    m_db->Responder().Answer("confirm-delete", ui::IDYES);
    list->OnDeleteSelected();
    EXPECT_EQ(m_db->Count("SELECT Count(*) FROM [Clients]"), 3);
    EXPECT_EQ(list->GetItemCount(), 3);
    EXPECT_EQ(list->GetCellText(1, 1), Text("Громова"));
    const auto questions = m_db->Responder().GetQuestions();
    ASSERT_GE(questions.size(), 2u);
    EXPECT_EQ(questions.back().style & ui::MB_DEFMASK, ui::MB_DEFBUTTON2);
}

TEST_F(ViewsGuiTest, RowsAnotherWorkstationDeletedFirstAreReportedAndTheListReloads)
{
    AddClients({"Белова", "Веселова", "Громова", "Дымова"});
    CSplitFrame* frame = OpenJournal();
    ASSERT_NE(frame, nullptr);
    CAutoRecListView* list = frame->GetListView();
    m_db->Responder().SetDefaultAnswer(ui::IDYES);
    struct Case
    {
        const char* what;
        std::vector<long> rows;  // selected, the first of them gone already
        long countAfter;         // of the list and of the table
    } cases[] = {
        {"one row", {0}, 3},
        {"several rows", {0, 1}, 2},
    };
    for (const Case& c : cases)
    {
        ClearRecentErrorReports();
        ClickRow(*list, c.rows[0]);
        for (long row : c.rows)
            list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        Settle();
        const int id = frame->GetDocument()->GetSelectedIds().front();
        m_db->Execute(wxString::Format("DELETE FROM [Clients] WHERE [ID] = %d", id));
        EXPECT_NO_THROW(list->OnDeleteSelected()) << c.what;
        EXPECT_EQ(GetRecentErrorReports().size(), 1u) << c.what;
        EXPECT_EQ(m_db->Count("SELECT Count(*) FROM [Clients]"), c.countAfter) << c.what;
        EXPECT_EQ(list->GetItemCount(), c.countAfter) << c.what;
    }
}

TEST_F(ViewsGuiTest, TheCommonDialogsAreAnsweredThroughTheResponder)
{
    ui::TestResponder& responder = m_db->Responder();

    // One line of input, masked as a password, still gives the typed text.
    responder.AnswerDialog("IDD_ENTER_DIALOG", wxID_OK, [](wxDialog& dialog) {
        auto* edit = XRCCTRL(dialog, "IDC_VALUE", wxTextCtrl);
        ASSERT_NE(edit, nullptr);
        EXPECT_TRUE(edit->HasFlag(wxTE_PASSWORD));
        EXPECT_EQ(XRCCTRL(dialog, "IDC_PROMPT", wxTextCtrl)->GetValue(), Text("Пароль кассира:"));
        edit->SetValue("s3cret");
    });
    CEnterDialog enter(Text("Касса"), Text("Пароль кассира:"), "old", m_mainFrame, true);
    ASSERT_EQ(ui::RunModal(enter), wxID_OK);
    EXPECT_EQ(enter.GetValue(), "s3cret");
    EXPECT_EQ(enter.GetTitle(), Text("Касса"));

    // The field follows its prompt closely: a one-line prompt is one line tall, a long one wraps
    // into as many lines as it needs.
    const auto promptLines = [](const CEnterDialog& dialog) {
        const wxWindow* prompt = dialog.FindWindow("IDC_PROMPT");
        const wxWindow* value = dialog.FindWindow("IDC_VALUE");
        EXPECT_LT(value->GetPosition().y - (prompt->GetPosition().y + prompt->GetSize().y), prompt->GetCharHeight());
        return prompt->GetSize().y / prompt->GetCharHeight();
    };
    EXPECT_EQ(promptLines(enter), 1);
    wxString longPrompt;
    for (int i = 0; i < 30; ++i)
        longPrompt += Text("слово ");
    CEnterDialog wrapped(Text("Касса"), longPrompt, "", m_mainFrame);
    EXPECT_GE(promptLines(wrapped), 3);

    // The period: closed at once it is the whole time; switched to a period it gives the dates.
    CCheckTimePeriod allTime(m_mainFrame);
    responder.AnswerDialog("IDD_CHECK_TIME_PERIOD", wxID_OK, [](wxDialog& dialog) {
        EXPECT_FALSE(XRCCTRL(dialog, "IDC_DATE_FROM", ui::DatePicker)->IsEnabled());
    });
    ASSERT_EQ(ui::RunModal(allTime), wxID_OK);
    EXPECT_TRUE(allTime.IsAllTime());

    CCheckTimePeriod period(m_mainFrame);
    period.m_dateFrom = ole::DateTime(2020, 1, 1);
    responder.AnswerDialog("IDD_CHECK_TIME_PERIOD", wxID_OK, [](wxDialog& dialog) {
        auto* choose = XRCCTRL(dialog, "IDC_PERIOD", wxRadioButton);
        choose->SetValue(true);
        wxCommandEvent click(wxEVT_RADIOBUTTON, choose->GetId());
        click.SetEventObject(choose);
        choose->GetEventHandler()->ProcessEvent(click);
        auto* from = XRCCTRL(dialog, "IDC_DATE_FROM", ui::DatePicker);
        EXPECT_TRUE(from->IsEnabled());
        from->SetDate(wxDateTime(5, wxDateTime::Mar, 2011));
        XRCCTRL(dialog, "IDC_DATE_TO", ui::DatePicker)->SetDate(wxDateTime(31, wxDateTime::Mar, 2011));
    });
    ASSERT_EQ(ui::RunModal(period), wxID_OK);
    EXPECT_FALSE(period.IsAllTime());
    EXPECT_EQ(period.m_dateFrom.Format("%d.%m.%Y"), "05.03.2011");
    EXPECT_EQ(period.m_dateTo.Format("%d.%m.%Y"), "31.03.2011");

    // A choice from a query: the key column from the options, the keys of the selected rows.
    AddClients({"Белова", "Веселова", "Громова"});
    SetOption("PickQuery", "SELECT [ID], [Code], [LastName] FROM [Clients] ORDER BY [LastName]");
    SetOption("PickKeyCol", "2");
    SetOption("PickColFieldNames", "ID,Code,LastName");
    CAutoChoiceDlg choice("Pick", wxString(), m_mainFrame);
    choice.SetTitle(Text("Клиенты"));
    choice.SetFindCriteria("[Code] = '3'");
    responder.AnswerDialog("IDD_AUTO_CHOICE", wxID_OK, [](wxDialog& dialog) {
        auto& pick = dynamic_cast<CAutoChoiceDlg&>(dialog);
        CAutoRecListView* list = pick.GetListView();
        EXPECT_EQ(list->GetItemCount(), 3);
        EXPECT_EQ(list->GetFirstSelected(), 2) << "positioned on the find criteria's row";
        list->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    });
    ASSERT_EQ(ui::RunModal(choice), wxID_OK);
    EXPECT_EQ(choice.GetTitle(), Text("Клиенты"));
    EXPECT_EQ(choice.GetKeyColumn(), 2);
    EXPECT_EQ(choice.GetSelectedKey(), Text("Белова"));
    EXPECT_EQ(choice.GetSelectedKeys(), (std::vector<wxString>{Text("Белова"), Text("Громова")}));

    // Closed with nothing selected: the empty key.
    CAutoChoiceDlg none("Pick", wxString(), m_mainFrame);
    responder.AnswerDialog("IDD_AUTO_CHOICE", wxID_OK, [](wxDialog& dialog) {
        dynamic_cast<CAutoChoiceDlg&>(dialog).GetListView()->SelectOnly(-1);
    });
    ASSERT_EQ(ui::RunModal(none), wxID_OK);
    EXPECT_TRUE(none.GetSelectedKey().empty());
    EXPECT_TRUE(none.GetSelectedKeys().empty());
}

// A choice whose layout is wider than the dialog's list widens the dialog so that every column
// shows (up to the screen's width); a narrow one keeps the dialog's size.
TEST_F(ViewsGuiTest, AChoiceWidensToShowEveryColumnOfItsLayout)
{
    ui::TestResponder& responder = m_db->Responder();
    AddClients({"Белова"});
    const struct
    {
        const char* widths;
        bool widens;
    } cases[] = {{"40,60,80,60", false}, {"80,250,150,160", true}, {"700,700,700,700", true}};
    for (const auto& layout : cases)
    {
        SCOPED_TRACE(layout.widths);
        const wxString name = wxString::Format("WidePick%d", int(&layout - cases));
        SetOption(name + "Query", "SELECT [ID], [Code], [LastName], [Phones] FROM [Clients]");
        SetOption(name + "ColFieldNames", "ID,Code,LastName,Phones");
        SetOption(name + "ColWidths", layout.widths);
        CAutoChoiceDlg choice(name, wxString(), m_mainFrame);
        const int resourceWidth = choice.GetSize().x;
        int columns = 0;
        for (const wxString& width : wxSplit(layout.widths, ','))
            columns += wxAtoi(width);
        responder.AnswerDialog("IDD_AUTO_CHOICE", wxID_CANCEL, [&](wxDialog& dialog) {
            CAutoRecListView* list = dynamic_cast<CAutoChoiceDlg&>(dialog).GetListView();
            const wxRect screen = wxDisplay(0u).GetClientArea();
            EXPECT_LE(dialog.GetSize().x, screen.width);
            if (!layout.widens)
                EXPECT_NEAR(dialog.GetSize().x, resourceWidth, 8);
            else if (columns + 100 < screen.width)
                EXPECT_GE(list->GetClientSize().x, columns) << "a column is cut";
            else
                EXPECT_EQ(dialog.GetSize().x, screen.width);
        });
        ui::RunModal(choice);
    }
}

// The document opens the journal in the order its list asks for, and the list finds it so: the
// rows are read once (a second reading would make the bookmark from before it invalid).
TEST_F(ViewsGuiTest, AJournalIsReadOnceInItsListsOrder)
{
    AddClients({"Яковлева", "Аверина", "Морозова"});
    CRecordsetDoc document;
    auto* list = new CAutoRecListView(m_mainFrame, &document);
    list->SetLayoutKey("Clients");
    ASSERT_TRUE(document.OpenSql("SELECT [ID], [Code], [LastName], [Phones], [Birthday], [IsCasual] FROM [Clients]"));
    db::Recordset* recordset = document.GetRecordset();
    EXPECT_EQ(recordset->GetSort(), "LastName");
    const db::Bookmark first = recordset->GetBookmark();
    list->OnInitialUpdate();
    EXPECT_NO_THROW(recordset->SetBookmark(first)) << "the rows were read again";
    EXPECT_EQ(list->GetCellText(0, 1), Text("Аверина"));
    EXPECT_EQ(list->GetCellText(2, 1), Text("Яковлева"));
    list->Destroy();
}

// A row another workstation deleted after the list was filled shows as deleted, and the rows
// around it as they are.
TEST_F(ViewsGuiTest, ARowDeletedElsewhereShowsAsDeleted)
{
    m_db->Execute(Text("INSERT INTO [Clients] ([Code], [LastName]) VALUES ('0', 'Морозова')"));
    for (int i = 0; i < 9; ++i)
        m_db->Execute("INSERT INTO [Clients] ([Code], [LastName]) SELECT [Code], [LastName] FROM [Clients]");
    CRecordsetDoc document;
    auto* list = new CAutoRecListView(m_mainFrame, &document);
    list->SetLayoutKey("Clients");
    ASSERT_TRUE(document.OpenSql("SELECT [ID], [Code], [LastName], [Phones], [Birthday], [IsCasual] FROM [Clients]"));
    list->OnInitialUpdate();
    ASSERT_EQ(list->GetItemCount(), 512);
    auto other = m_db->Get().OpenSecondConnection();
    other->Execute("DELETE FROM [Clients] WHERE [ID] = 401");
    other->Execute(Text("UPDATE [Clients] SET [LastName] = 'Орлова' WHERE [ID] = 402"));
    ClearRecentErrorReports();
    EXPECT_EQ(list->GetCellText(400, 1), "reclist/deleted-row");
    EXPECT_EQ(list->GetCellText(401, 1), Text("Орлова"));
    EXPECT_FALSE(list->IsReadFailed());
    Settle();
    EXPECT_TRUE(GetRecentErrorReports().empty());
    list->Destroy();
}

TEST_F(ViewsGuiTest, AFieldThatCannotBeReadIsReportedOnceAndMarkedInEveryCell)
{
    AddClients({"Белова", "Веселова"});
    SetOption("BrokenColFieldNames", "Code,NoSuchField,LastName");
    CRecordsetDoc document;
    ASSERT_TRUE(document.OpenSql("SELECT [ID], [Code], [LastName] FROM [Clients]"));
    auto* list = new CAutoRecListView(m_mainFrame, &document);
    list->SetLayoutKey("Broken");
    list->OnInitialUpdate();
    ClearRecentErrorReports();
    EXPECT_EQ(list->GetCellText(0, 0), "1");
    EXPECT_TRUE(list->GetCellText(0, 2).empty()) << "the columns after the failed one stay empty";
    EXPECT_TRUE(list->IsReadFailed());
    EXPECT_EQ(list->GetCellText(1, 0), "reclist/errors/field-error");
    Settle();
    const auto reports = GetRecentErrorReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].description.Contains("data-read-failed")) << reports[0].description;
    list->Destroy();
}

TEST_F(ViewsGuiTest, ARecordListInImageModeShowsThePicturesOfTheProgram)
{
    AddClients({"Белова"});
    SetOption("PicturesColFieldNames", "ID,LastName");
    SetOption("PicturesColFormats", "image|");
    CRecordsetDoc document;
    ASSERT_TRUE(document.OpenSql("SELECT [ID], [LastName] FROM [Clients]"));
    auto* list = new CAutoRecListView(m_mainFrame, &document);
    list->SetLayoutKey("Pictures");
    list->OnInitialUpdate();
    wxImageList* images = list->GetImageList(wxIMAGE_LIST_SMALL);
    ASSERT_NE(images, nullptr) << "bitmap 230 of resources/bitmaps";
    EXPECT_GE(images->GetImageCount(), 9);
    EXPECT_EQ(images->GetSize(), wxSize(30, 16));
    EXPECT_EQ(list->wxListCtrl::GetColumnWidth(0), 25);
    list->Destroy();
}

TEST_F(ViewsGuiTest, TheTwoLevelListDrawsDetailRowsAcrossTheRowAndSkipsOtherRows)
{
    auto* list = new CListViewEx2(m_mainFrame, wxID_ANY, wxPoint(0, 0), wxSize(600, 200));
    list->InsertColumn(0, Text("Номер"), wxLIST_FORMAT_LEFT, 60);
    list->InsertColumn(1, Text("Время"), wxLIST_FORMAT_LEFT, 100);
    list->AddSubColumn(Text("Клиент"), 200);
    list->AddSubColumn(Text("Сумма"), 150);
    ASSERT_NE(list->GetImageList(wxIMAGE_LIST_SMALL), nullptr);
    EXPECT_EQ(list->GetImageList(wxIMAGE_LIST_SMALL)->GetSize(), wxSize(30, 16));
    list->SetItemCell(0, 0, Text("17\t10:30\tИванова\t1500.00"), 1);  // a card: detail row
    list->SetItemCell(1, 0, "0", 0);                                      // a purchase: picture 0
    list->SetItemCell(1, 1, Text("Шампунь"), 0);
    list->SetItemCell(2, 0, "hidden", 2);                                 // even data: not drawn
    EXPECT_EQ(list->GetItemText(1, 0), "");
    EXPECT_EQ(list->GetItemData(0), 1u);

    // Each row into a bitmap of magenta, so that what is not drawn stays magenta.
    const wxRect rect(0, 0, 600, 20);
    const wxColour magenta(255, 0, 255);
    auto draw = [&](long row) {
        wxBitmap bitmap(rect.GetSize());
        wxMemoryDC dc(bitmap);
        dc.SetBackground(wxBrush(magenta));
        dc.Clear();
        dc.SetFont(list->GetFont());
        list->DrawRow(dc, row, rect);
        dc.SelectObject(wxNullBitmap);
        return bitmap.ConvertToImage();
    };
    auto colourAt = [](const wxImage& image, int x, int y) {
        return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
    };
    const wxImage detail = draw(0);
    // Beyond both columns (160 pixels) the detail row still has its background: it spans the row.
    EXPECT_EQ(colourAt(detail, 590, 2), wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    const wxImage purchase = draw(1);
    EXPECT_EQ(colourAt(purchase, 59, 10), wxColour(200, 200, 200)) << "the grey line after column 0";
    bool picture = false;
    for (int x = 1; x < 31; ++x)
        picture = picture || colourAt(purchase, x, 10) != list->GetBackgroundColour();
    EXPECT_TRUE(picture) << "picture 0 of bitmap 230 at the left of column 0";
    const wxImage skipped = draw(2);
    EXPECT_EQ(colourAt(skipped, 5, 5), magenta);
    EXPECT_EQ(colourAt(skipped, 590, 15), magenta);
    list->Destroy();
}

TEST_F(ViewsGuiTest, TreeFromAQueryAndThePictureControl)
{
    m_db->Execute("CREATE TABLE [Groups] ([ID] LONG, [ParentID] LONG, [Name] TEXT(50), "
                  "[Filter] TEXT(50), [Image] LONG)");
    m_db->Execute(Text("INSERT INTO [Groups] VALUES (2, 1, 'Стрижки', '', 3)"));
    m_db->Execute(Text("INSERT INTO [Groups] VALUES (1, 0, 'Услуги', '', 1)"));
    auto* tree = new wxTreeCtrl(m_mainFrame, wxID_ANY);
    FillTreeFromQuery(*tree, m_db->Get(), "SELECT * FROM [Groups]", "[GroupID]=%s");
    const wxTreeItemId root = tree->GetRootItem();
    wxTreeItemIdValue cookie;
    const wxTreeItemId services = tree->GetFirstChild(root, cookie);
    ASSERT_TRUE(services.IsOk());
    EXPECT_EQ(tree->GetItemText(services), Text("Услуги"));
    EXPECT_EQ(tree->GetItemImage(services, wxTreeItemIcon_Selected), 2);
    const wxTreeItemId cuts = tree->GetFirstChild(services, cookie);
    ASSERT_TRUE(cuts.IsOk());
    auto* data = dynamic_cast<CSelectTreeItemData*>(tree->GetItemData(cuts));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->GetID(), 2);
    EXPECT_EQ(data->GetFilter(), "[GroupID]=2");
    DeleteTreeItemData(*tree, root, true);
    EXPECT_EQ(tree->GetItemData(cuts), nullptr);
    EXPECT_EQ(tree->GetItemData(services), nullptr);
    tree->Destroy();

    // A bitmap file of 200 × 100 shown whole in a window of 100 × 100.
    const wxString path = wxFileName::CreateTempFileName("picture") + ".bmp";
    wxBitmap(wxImage(200, 100)).SaveFile(path, wxBITMAP_TYPE_BMP);
    const wxBitmap picture = CMBitmap::LoadPicture(path, *wxWHITE);
    wxRemoveFile(path);
    ASSERT_TRUE(picture.IsOk());
    EXPECT_EQ(picture.GetSize(), wxSize(200, 100));
    EXPECT_FALSE(CMBitmap::LoadPicture(path + ".txt", *wxWHITE).IsOk());
    auto* control = new CMBitmap(m_mainFrame, wxID_ANY, wxDefaultPosition, wxSize(100, 100));
    control->SetClientSize(100, 100);
    ASSERT_TRUE(control->SetBitmap(&picture));
    control->SetDisplayMode(6);
    EXPECT_EQ(control->GetTargetRect(), (CPictureRect{0, 0, 100, 50}));
    control->SetDisplayMode(0);
    EXPECT_EQ(control->GetDisplayMode(), 2);
    EXPECT_FALSE(control->SetBitmap(nullptr));
    control->Destroy();
}

} // namespace
