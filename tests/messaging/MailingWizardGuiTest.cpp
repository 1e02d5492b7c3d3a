// The mailing wizard's template page on a real display.
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/wizard.h>

#include "messaging/MailingWizard.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/ModalRun.h"
#include "platform/ui/TestResponder.h"
#include "platform/ui/Host.h"
#include "tests/support/WxTestApp.h"

namespace {

// The call runs while this namespace-scope constant is initialized, not from a test, so a test
// that opens a window checks WxTestApp::Ready() first.
const auto* const g_app = testsupport::AddWxTestApp("messaging_wizard_gui_test");

// Decodes the literals explicitly as UTF-8; an implicit conversion from const char* goes by the
// current locale and could garble the Cyrillic text.
wxString U(const char* utf8)
{
    return wxString::FromUTF8(utf8);
}

// Hands the button event straight to the button's handler, so the insertion is finished when this
// returns. The ASSERT leaves this helper alone: after a missing button the calling test still goes
// on to its own checks.
void Click(wxWindow& page, int id)
{
    auto* button = dynamic_cast<wxButton*>(page.FindWindow(id));
    ASSERT_NE(button, nullptr);
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
}

TEST(MailingWizardGui, InsertButtonsPutThePlaceholderBeforeTheSelection)
{
    ASSERT_TRUE(testsupport::WxTestApp::Ready()) << "needs a display: run under xvfb-run";
    // Positions count characters, not UTF-8 bytes; caret is where the empty selection must stand
    // afterwards.
    struct Case
    {
        const char* name;
        const char* text;
        long from, to;
        int button;
        const char* expected;
        long caret;
    };
    // The caret ends at from plus the placeholder's length: 12 + 7 = 19 for " [FIO] " and 7 + 8 =
    // 15 for " [Name] ". In the last case the selected word stays, pushed to the right rather than
    // replaced.
    const Case cases[] = {
        {"empty template", "", 0, 0, CMessageTemplatePage::IDC_INSERT_NAME, " [Name] ", 8},
        {"after a word", "Здравствуйте", 12, 12, CMessageTemplatePage::IDC_INSERT_FIO,
         "Здравствуйте [FIO] ", 19},
        {"before a selected word", "Привет мир", 7, 10, CMessageTemplatePage::IDC_INSERT_NAME,
         "Привет  [Name] мир", 15},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        wxWizard wizard(nullptr, wxID_ANY, "test");
        // The wizard is the page's parent and destroys it, so the page must be on the heap and is
        // not deleted here.
        auto* page = new CMessageTemplatePage(&wizard);
        wizard.GetPageAreaSizer()->Add(page);
        wizard.ShowPage(page);
        wizard.Show();
        wxTextCtrl* edit = page->GetTemplateEdit();
        edit->ChangeValue(U(c.text));
        edit->SetSelection(c.from, c.to);
        Click(*page, c.button);
        EXPECT_EQ(U(c.expected), edit->GetValue());
        // Starting from -1 keeps an untouched result from passing as a caret position.
        long from = -1, to = -1;
        edit->GetSelection(&from, &to);
        EXPECT_EQ(c.caret, from);
        EXPECT_EQ(c.caret, to);
        wizard.Hide();
    }
}

// The mailing's dates read as the rest of the program writes them, whatever the system's locale.
TEST(MailingWizardGui, TheMailingsDatesShowAsDayMonthYear)
{
    ASSERT_TRUE(testsupport::WxTestApp::Ready()) << "needs a display: run under xvfb-run";
    wxWizard wizard(nullptr, wxID_ANY, "test");
    auto* page = new CMessageTemplatePage(&wizard);
    for (int id : {CMessageTemplatePage::IDC_START_DATE, CMessageTemplatePage::IDC_LAST_DATE})
    {
        auto* date = dynamic_cast<ui::DatePicker*>(page->FindWindow(id));
        ASSERT_NE(date, nullptr) << id;
        EXPECT_EQ(wxDateTime::Today().Format("%d.%m.%Y"), date->GetValue()) << id;
    }
}

TEST(MailingWizardGui, RunsAsAModalWizardAndEndsOnFinishOrCancel)
{
    ASSERT_TRUE(testsupport::WxTestApp::Ready()) << "needs a display: run under xvfb-run";
    for (int answer : {int(wxID_OK), int(wxID_CANCEL)})
    {
        ui::TestResponder responder;
        ui::ScopedHost host(responder);
        bool seen = false;
        // The answer must be registered before RunMailingWizard, which blocks in its modal loop.
        // An ASSERT in the callback ends just the callback, and seen shows that it ran at all.
        responder.AnswerDialog("MailingWizard", answer, [&](wxDialog& dialog) {
            seen = dialog.FindWindow(CMessageTemplatePage::IDC_TEMPLATE) != nullptr;
            // The recipients page sits above the buttons, which stay there to finish with.
            auto& wizard = static_cast<wxWizard&>(dialog);
            ASSERT_TRUE(wizard.HasNextPage(wizard.GetCurrentPage()));
            EXPECT_EQ(U("Далее >"), dialog.FindWindow(wxID_FORWARD)->GetLabel());
            EXPECT_EQ(U("< Назад"), dialog.FindWindow(wxID_BACKWARD)->GetLabel());
            EXPECT_EQ(U("Отмена"), dialog.FindWindow(wxID_CANCEL)->GetLabel());
            ui::PressButton(dialog, wxID_FORWARD);
            // Brings the geometry up to date before the rectangles are compared; both are relative
            // to the wizard, the common parent.
            dialog.Layout();
            wxWindow* recipients = wizard.GetCurrentPage();
            wxWindow* finish = dialog.FindWindow(wxID_FORWARD);
            ASSERT_TRUE(recipients && finish);
            EXPECT_TRUE(recipients->FindWindow(CMessageRecipientsPage::IDC_RECIPIENTS));
            EXPECT_TRUE(finish->IsShown());
            EXPECT_EQ(U("Готово"), finish->GetLabel());
            EXPECT_FALSE(recipients->GetRect().Intersects(finish->GetRect()))
                << "page " << recipients->GetRect().GetBottom() << ", button " << finish->GetRect().GetTop();
        });
        RunMailingWizard(nullptr);
        EXPECT_TRUE(seen);
    }
}

// The position is clamped to the text: -3 becomes 0, giving caret 0 + 7 = 7, and 99 becomes 2,
// giving 2 + 7 = 9.
TEST(MailingWizardText, InsertsAtTheStartOfTheSelection)
{
    long caret = 0;
    EXPECT_EQ(" [FIO] ab", InsertPlaceholder("ab", -3, " [FIO] ", &caret));
    EXPECT_EQ(7, caret);
    EXPECT_EQ("ab [FIO] ", InsertPlaceholder("ab", 99, " [FIO] ", &caret));
    EXPECT_EQ(9, caret);
}

} // namespace
