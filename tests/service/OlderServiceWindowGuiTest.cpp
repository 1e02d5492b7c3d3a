// The older client-service window on a real display (Xvfb), made by the template the program
// registers and opened as the program opens it: by its type name for a new card, and by the
// form opener for a stored card without a header.

#include <gtest/gtest.h>

#include <chrono>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/docview.h>
#include <wx/splitter.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "OlderCardDatabase.h"
#include "app/DocTemplates.h"
#include "app/DocumentLocks.h"
#include "app/ErrorReport.h"
#include "app/FormOpener.h"
#include "app/MainFrame.h"
#include "platform/ui/DatePicker.h"
#include "service/SalesJournal.h"
#include "service/ServiceDoc.h"
#include "service/ServiceFrame.h"
#include "service/ServiceView.h"
#include "tests/support/MainFrameHarness.h"
#include "tests/support/WxTestApp.h"

namespace {

const auto* const g_app = testsupport::AddWxTestApp("service_older_window_gui_test", testsupport::Resources::all);

using testsupport::Control;
using testsupport::Settle;

class OlderServiceWindowGuiTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(testsupport::WxTestApp::Ready()) << "needs a display: run under xvfb-run";
        m_db = std::make_unique<OlderCardDatabase>();
        m_windows.Start(wxSize(1200, 900), m_db->Responder());
        RegisterServiceTemplate(m_windows.Manager());
        m_locks = std::make_unique<CDocumentLocks>(m_db->Get(), "test");
        m_templates = std::make_unique<CDocManagerTemplates>(m_windows.Manager());
        m_opener = std::make_unique<CFormOpener>(m_db->Get(), *m_locks, *m_templates, FormOpenerServices{});
        ClearRecentErrorReports();
    }

    void TearDown() override
    {
        testsupport::FailOnErrorReports();
        // Every window closes without a question: the cards are stored or untouched.
        m_windows.Stop(testsupport::MainFrameHarness::Closing::noQuestion);
        m_opener.reset();
        m_templates.reset();
        m_db.reset();
    }

    static CServiceFrame* FrameOf(wxDocument* document)
    {
        auto* view = document ? dynamic_cast<CServiceFrameView*>(document->GetFirstView()) : nullptr;
        return view ? view->GetServiceFrame() : nullptr;
    }

    static void Click(wxWindow& form, const char* name)
    {
        auto* button = Control<wxButton>(form, name);
        ASSERT_NE(button, nullptr) << name;
        wxCommandEvent click(wxEVT_BUTTON, button->GetId());
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
        Settle();
    }

    void AddPurchase(CServiceView& form, const char* articul)
    {
        Control<wxTextCtrl>(form, "1090")->ChangeValue("1");
        form.ReadForm();
        form.GetForm().LookUpMaster();
        Control<wxTextCtrl>(form, "1019")->SetValue(articul);
        form.ReadForm();
        form.GetForm().LookUpArticul();
        Click(form, "1011");
    }

    std::unique_ptr<OlderCardDatabase> m_db;
    testsupport::MainFrameHarness m_windows;
    std::unique_ptr<CDocumentLocks> m_locks;
    std::unique_ptr<CDocManagerTemplates> m_templates;
    std::unique_ptr<CFormOpener> m_opener;
};

TEST_F(OlderServiceWindowGuiTest, CardIsEnteredStoredAndOpenedAgain)
{
    // An open service journal would read its day again.
    int journalRefreshes = 0;
    SetSaleCardsChangedListener([&journalRefreshes] { ++journalRefreshes; });
    // The form's keys.
    EXPECT_EQ(ServiceFormKeyCommand(WXK_INSERT, wxMOD_NONE), ID_SERVICE_ADD_PURCHASE);
    EXPECT_EQ(ServiceFormKeyCommand(WXK_PAGEUP, wxMOD_NONE), ID_SERVICE_QUANTITY_UP);
    EXPECT_EQ(ServiceFormKeyCommand(WXK_PAGEDOWN, wxMOD_NONE), ID_SERVICE_QUANTITY_DOWN);
    EXPECT_EQ(ServiceFormKeyCommand(WXK_RETURN, wxMOD_NONE), ID_SERVICE_ENTER);
    EXPECT_EQ(ServiceFormKeyCommand(WXK_RETURN, wxMOD_CONTROL), ID_SERVICE_DONE);
    EXPECT_EQ(ServiceFormKeyCommand(WXK_INSERT, wxMOD_SHIFT), 0);
    EXPECT_EQ(ServiceFormKeyCommand('A', wxMOD_NONE), 0);

    EXPECT_EQ(GetServiceFrameRows(300).form, 200);
    EXPECT_EQ(GetServiceFrameRows(300).list, 100);

    wxDocument* document = m_opener->OpenDocumentByType("Cervice", wxString(), false);
    CServiceFrame* frame = FrameOf(document);
    ASSERT_NE(frame, nullptr);
    Settle();
    // A fixed size: neither maximised nor resized by its border.
    EXPECT_FALSE(frame->HasFlag(wxMAXIMIZE_BOX));
    EXPECT_FALSE(frame->HasFlag(wxRESIZE_BORDER));
    const ServiceFrameRows rows = frame->GetCreatedRows();
    EXPECT_NEAR(rows.form, 2 * rows.list, 2);
    EXPECT_GT(frame->GetSplitter()->GetSashPosition(), 20);

    CServiceView& form = *frame->GetForm();
    CServiceSalesView& list = *frame->GetList();
    EXPECT_EQ(list.GetColumnCount(), 5);
    const int number = form.GetForm().m_number;
    EXPECT_EQ(Control<wxTextCtrl>(form, "1027")->GetValue(), wxString::Format("%d", number));
    // The card's date in words, in a field that shows all of the longest.
    auto* date = Control<ui::DatePicker>(form, "1030");
    ASSERT_NE(date, nullptr);
    EXPECT_EQ(date->GetValue(), ui::FormatLongPickerDate(date->GetDate()));
    EXPECT_GE(date->GetTextCtrl()->GetSize().x,
              date->GetTextExtent(ui::FormatLongPickerDate(wxDateTime(28, wxDateTime::Sep, 2000))).x);
    Control<wxCheckBox>(form, "1024")->SetValue(false);
    form.SelectClient(8);
    form.ReadForm();
    form.GetForm().OnClientChosen();
    EXPECT_TRUE(document->GetTitle().Contains(U("Орлова")));

    AddPurchase(form, "S1");
    AddPurchase(form, "G7");
    ASSERT_EQ(list.GetItemCount(), 2);
    EXPECT_EQ(Control<wxTextCtrl>(form, "1038")->GetValue(), "295.00");
    // Deleting the first line selects the new first row and lowers the total.
    list.SelectOnly(0);
    m_db->Responder().Answer(U("Удалить выбранную покупку"), ui::IDYES);
    list.DeleteSelectedLine();
    Settle();
    ASSERT_EQ(list.GetItemCount(), 1);
    EXPECT_EQ(list.GetFirstSelected(), 0);
    EXPECT_EQ(list.GetItemText(0, 0), "G7");
    EXPECT_EQ(Control<wxTextCtrl>(form, "1038")->GetValue(), "95.00");
    EXPECT_EQ(m_db->Responder().GetQuestions().back().style, ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2);

    // Done: stored, the open journal shows it, and the form starts the next card.
    Click(form, "1022");
    EXPECT_EQ(m_db->Lines(number), "G7:1:95");
    EXPECT_GT(journalRefreshes, 0);
    SetSaleCardsChangedListener({});
    EXPECT_EQ(list.GetItemCount(), 0);
    EXPECT_TRUE(Control<wxTextCtrl>(form, "1019")->GetValue().empty());
    EXPECT_EQ(Control<wxTextCtrl>(form, "1038")->GetValue(), "0.00");
    EXPECT_NE(form.GetForm().m_number, number);

    // The stored card has no header: the form opener opens it in this window, and once only.
    wxDocument* edited = m_opener->OpenSaleCard(number);
    auto* card = dynamic_cast<CServiceDoc*>(edited);
    ASSERT_NE(card, nullptr);
    EXPECT_NE(edited, document);
    EXPECT_TRUE(card->IsEditMode());
    EXPECT_EQ(card->GetSaleCount(), 1u);
    Settle();
    CServiceFrame* editFrame = FrameOf(edited);
    ASSERT_NE(editFrame, nullptr);
    EXPECT_TRUE(edited->GetTitle().Contains(U("(редактирование)")));
    EXPECT_EQ(Control<wxTextCtrl>(*editFrame->GetForm(), "1027")->GetValue(), wxString::Format("%d", number));
    EXPECT_EQ(editFrame->GetList()->GetItemCount(), 1);
    EXPECT_FALSE(Control<wxCheckBox>(*editFrame->GetForm(), "1024")->IsEnabled());
    EXPECT_EQ(m_opener->OpenSaleCard(number), edited);
    EXPECT_EQ(m_windows.Manager().GetDocumentsVector().size(), 2u);
    // Opening the stored card took no new number: the next is the one after the new card's.
    EXPECT_EQ(ReserveServiceCardNumber(m_db->Get()), form.GetForm().m_number + 1);
    // Done on an edited card stores it and closes its window.
    Click(*editFrame->GetForm(), "1022");
    Settle();
    EXPECT_EQ(m_windows.Manager().GetDocumentsVector().size(), 1u);
    EXPECT_EQ(m_db->Lines(number), "G7:1:95");
}

// The window's keys work wherever its focus is: in a field of the form and in the list of lines.
TEST_F(OlderServiceWindowGuiTest, TheWindowsKeysWorkInBothPanes)
{
    wxDocument* document = m_opener->OpenDocumentByType("Cervice", wxString(), false);
    CServiceFrame* frame = FrameOf(document);
    ASSERT_NE(frame, nullptr);
    Settle();
    CServiceView& form = *frame->GetForm();
    CServiceSalesView& list = *frame->GetList();
    const int number = form.GetForm().m_number;
    Control<wxCheckBox>(form, "1024")->SetValue(false);
    form.SelectClient(8);
    form.ReadForm();
    form.GetForm().OnClientChosen();
    AddPurchase(form, "G7");
    ASSERT_EQ(list.GetItemCount(), 1);

    auto* quantity = Control<wxTextCtrl>(form, "1025");
    auto* articul = Control<wxTextCtrl>(form, "1019");
    ASSERT_TRUE(quantity && articul);
    const auto press = [](int key, int modifiers = wxMOD_NONE) {
        wxUIActionSimulator().Char(key, modifiers);
        for (int i = 0; i < 15; ++i)
        {
            wxMilliSleep(10);
            Settle();
        }
    };
    const auto focusOn = [](wxWindow& window) {
        window.SetFocus();
        for (int i = 0; i < 20 && wxWindow::FindFocus() != &window; ++i)
        {
            wxMilliSleep(10);
            Settle();
        }
        return wxWindow::FindFocus() == &window;
    };
    m_windows.Frame()->Raise();
    if (!focusOn(*articul))
        GTEST_SKIP() << "the display gives no keyboard focus";

    struct Pane
    {
        const char* name;
        wxWindow* window;
    };
    const Pane panes[] = {{"the form", articul}, {"the list", &list}};
    int lines = 1;
    for (const Pane& pane : panes)
    {
        ASSERT_TRUE(focusOn(*pane.window)) << pane.name;
        Control<wxTextCtrl>(form, "1025")->ChangeValue("1");
        form.ReadForm();
        press(WXK_PAGEUP);
        EXPECT_EQ(quantity->GetValue(), "2") << "Page Up in " << pane.name;
        press(WXK_PAGEDOWN);
        EXPECT_EQ(quantity->GetValue(), "1") << "Page Down in " << pane.name;
        // The master and the product stay from the last purchase: Insert adds it again.
        press(WXK_INSERT);
        EXPECT_EQ(list.GetItemCount(), ++lines) << "Insert in " << pane.name;
    }
    // Enter on the list belongs to no field of the form: it does nothing.
    ASSERT_TRUE(focusOn(list));
    press(WXK_RETURN);
    EXPECT_EQ(list.GetItemCount(), lines);
    // Ctrl+Enter stores the card and the form starts the next one.
    press(WXK_RETURN, wxMOD_CONTROL);
    EXPECT_EQ(m_db->Lines(number), "G7:1:95 G7:1:95 G7:1:95");
    EXPECT_EQ(list.GetItemCount(), 0);
}

} // namespace
