// The login and password-change dialogs on a real display (Xvfb), answered by the responder
// inside their real modal runs, on a database made from the shipped schema.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/choice.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "CoreDatabase.h"
#include "app/AppConst.h"
#include "app/ChangePasswordDlg.h"
#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/LoginDlg.h"
#include "app/PasswordHash.h"
#include "app/Users.h"
#include "platform/ui/TestResponder.h"
#include "platform/ui/ModalRun.h"
#include "tests/support/WxTestApp.h"

namespace {

// Only the dialogs under test, so that another dialog's resource cannot fail this test.
class LoginDialogsApp : public testsupport::WxTestApp
{
public:
    LoginDialogsApp() : WxTestApp("app_login_dialogs_gui_test") {}

protected:
    bool LoadResources() override
    {
        // The handlers turn XRC nodes into controls, so they must be registered before a dialog is
        // built from the loaded files.
        wxXmlResource::Get()->InitAllHandlers();
        // Once one file fails to load, the && skips the rest and false is returned.
        bool loaded = true;
        for (const char* file : {"login.xrc", "password-change.xrc"})
            loaded = loaded && wxXmlResource::Get()->LoadFile(
                                   wxFileName(CoreDatabase::SourceDir() + "/resources/xrc/" + file));
        return loaded;
    }
};

// GoogleTest takes ownership of the environment and deletes it. The variable exists so that the
// registration runs during static initialisation, before the tests start.
const auto* const g_app = testing::AddGlobalTestEnvironment(new LoginDialogsApp);

// The literals here are UTF-8. Converting them explicitly keeps the Cyrillic text right whatever
// the current locale is.
wxString U(const char* utf8)
{
    return wxString::FromUTF8(utf8);
}

// Finds a control by its XRC name. The result is null if the name is absent or the control has
// another type, and the tests mostly dereference it at once, so name and type must match the
// resource file.
template <typename T>
T* Control(wxDialog& dialog, const char* name)
{
    return dynamic_cast<T*>(dialog.FindWindow(XRCID(name)));
}

// Chooses the user and types the password, as the user would.
std::function<void(wxDialog&)> Fill(const char* user, const char* password)
{
    // The lambda copies the two pointers, not the text, and runs later, inside the modal run. Pass
    // string literals or other text that outlives the test's dialogs.
    return [user, password](wxDialog& dialog) {
        Control<wxChoice>(dialog, "IDC_USER_LIST")->SetStringSelection(U(user));
        Control<wxTextCtrl>(dialog, "IDC_PASSWORD")->SetValue(U(password));
    };
}

// Gives each test a fresh database with two users: admin with a password and the admin role, and
// anna, who is in the role master and gets the ChangePassword right through it. The login and the
// rights are looked up through global application constants, which point into this fixture while a
// test runs.
class LoginDialogsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A failed assertion here keeps the test body from running, so the tests may rely on a
        // working display.
        ASSERT_TRUE(testsupport::WxTestApp::Ready()) << "needs a display: run under xvfb-run";
        // The frame is made by the first test that finds no top window and is left alive for the
        // later ones, since TearDown does not destroy it.
        if (!wxTheApp->GetTopWindow())
        {
            auto* frame = new wxFrame(nullptr, wxID_ANY, "main");
            frame->Show();
            wxTheApp->SetTopWindow(frame);
        }
        m_frame = wxTheApp->GetTopWindow();
        // This stores a pointer to a member of the fixture in global state, so TearDown has to
        // clear it before the fixture is destroyed.
        SetAppConstants(&m_constants);
        // The row for anna sets no password, and the tests log her in with an empty one. The right
        // to change passwords hangs on the role, not on the login.
        for (const char* sql : {
                 "INSERT INTO [Users] ([Login], [Name]) VALUES ('anna', 'Анна')",
                 "INSERT INTO [UsersRoles] ([Login], [RoleSysName]) VALUES ('admin', 'admin')",
                 "INSERT INTO [UsersRoles] ([Login], [RoleSysName]) VALUES ('anna', 'master')",
                 "INSERT INTO [RolesRightsForObjects] ([RoleSysName], [ObjectSysName]) "
                 "VALUES ('master', 'ChangePassword')",
             })
            m_database.Execute(sql);
        // Computed once and reused, while the row itself must be inserted again for each test's
        // new database.
        static const wxString adminPassword = HashPassword("tusqo");
        // No Name is given for admin, so the user list shows the bare login, whereas anna appears
        // as her name followed by the login in brackets.
        m_database.Execute(MakeSql("INSERT INTO [Users] ([Login], [Password]) VALUES ('admin', {0})",
                                   SqlTextLiteral(adminPassword)));
    }

    void TearDown() override { SetAppConstants(nullptr); }

    wxWindow* m_frame = nullptr;
    // The order of these members matters: the constants hold a pointer to the database and the
    // host refers to the responder, so each must be declared after what it uses and is destroyed
    // before it.
    CoreDatabase m_database;
    CAppConst m_constants{&m_database.Get(), "SELECT [Name], [Value] FROM [Constants]"};
    ui::TestResponder m_responder;
    ui::ScopedHost m_host{m_responder};
};

} // namespace

// One call of the loop goes through four showings of the dialog: no user, a wrong password for
// anna, a wrong password for admin, then the right one. The first three each raise one question.
TEST_F(LoginDialogsTest, TheLoginDialogNeedsAChosenUserAndTheLoopLogsIn)
{
    std::vector<wxString> offered;
    const auto noteOffered = [&](wxDialog& dialog) {
        offered.push_back(Control<wxChoice>(dialog, "IDC_USER_LIST")->GetStringSelection());
    };
    // The answers are queued before the loop starts, because the loop blocks in its modal runs and
    // leaves the test no chance to act in between.
    m_responder
        .AnswerDialog("IDD_LOGIN", wxID_OK,  // refused: no user chosen
                      [](wxDialog& dialog) { Control<wxChoice>(dialog, "IDC_USER_LIST")->SetSelection(wxNOT_FOUND); })
        .AnswerDialog("IDD_LOGIN", wxID_OK, Fill("Анна (anna)", "wrong"))
        .AnswerDialog("IDD_LOGIN", wxID_OK,
                      [&](wxDialog& dialog) {
                          // After a wrong password the same user is offered again: only the
                          // password needs typing.
                          noteOffered(dialog);
                          // Fill builds a function, which is called here at once on the dialog
                          // being shown.
                          Fill("admin", "wrong")(dialog);
                      })
        .AnswerDialog("IDD_LOGIN", wxID_OK, [&](wxDialog& dialog) {
            // No user is chosen in this step. The login as admin works because the dialog offers
            // the login of the previous attempt, so the test fails if that is lost.
            noteOffered(dialog);
            Control<wxTextCtrl>(dialog, "IDC_PASSWORD")->SetValue("tusqo");
        });
    EXPECT_EQ(RunLoginDialogLoop(m_frame), LoginLoopResult::LoggedIn);
    EXPECT_EQ(GetCurrentLogin(), "admin");
    EXPECT_TRUE(IsCurrentUserAdmin());
    EXPECT_EQ(offered, (std::vector<wxString>{U("Анна (anna)"), "admin"}));
    const auto questions = m_responder.GetQuestions();
    ASSERT_EQ(questions.size(), 3u);
    EXPECT_EQ(questions[0].text, "access/select-existing-user");
    EXPECT_EQ(questions[1].text, "access/wrong-password");
    EXPECT_EQ(questions[2].text, "access/wrong-password");
    // Zero shows that the loop did not end before the fourth answer was used.
    EXPECT_EQ(m_responder.CountUnusedAnswers(), 0);
}

TEST_F(LoginDialogsTest, TheListShowsNamesAndCancelReturnsNothing)
{
    // The dialog is inspected before it is shown, so the list must already be filled by the
    // constructor.
    CLoginDlg dialog(m_frame);
    auto* list = Control<wxChoice>(dialog, "IDC_USER_LIST");
    ASSERT_EQ(list->GetCount(), 2u);
    EXPECT_EQ(list->GetString(0), "admin");
    EXPECT_EQ(list->GetString(1), U("Анна (anna)"));
    // The first showing chooses nobody; a retry offers the login whose password was refused.
    EXPECT_EQ(list->GetSelection(), wxNOT_FOUND);
    CLoginDlg offering(m_frame, "anna");
    // Index 1 is anna, as the order of the strings checked above shows.
    EXPECT_EQ(Control<wxChoice>(offering, "IDC_USER_LIST")->GetSelection(), 1);

    // The fields are filled before Cancel, so the empty results below prove that the typed values
    // are dropped, not that nothing was entered.
    m_responder.AnswerDialog("IDD_LOGIN", wxID_CANCEL, Fill("Анна (anna)", "x"));
    EXPECT_EQ(ui::RunModal(dialog), wxID_CANCEL);
    EXPECT_EQ(dialog.GetLogin(), "");
    EXPECT_EQ(dialog.GetPassword(), "");
}

TEST_F(LoginDialogsTest, AUserChangesOnlyTheirOwnPassword)
{
    // The dialog and the command take the user from the current login, so logging in has to come
    // first.
    ASSERT_TRUE(LogIn("anna", ""));
    {
        // An ordinary user gets a list with a single entry, already chosen and locked, so no other
        // login can be picked.
        CChangePasswordDlg dialog(m_frame);
        auto* list = Control<wxChoice>(dialog, "IDC_USER_LIST");
        ASSERT_EQ(list->GetCount(), 1u);
        EXPECT_EQ(list->GetSelection(), 0);
        EXPECT_FALSE(list->IsEnabled());
        EXPECT_EQ(Control<wxStaticText>(dialog, "IDC_OLD_PASSWORD_LABEL")->GetLabel(), "access/old-password");
    }
    // Returns a dialog filler for the three password fields. The inner lambda copies the pointers,
    // which is enough for the literals passed below.
    auto fill = [](const char* old, const char* newPassword, const char* retyped) {
        return [=](wxDialog& dialog) {
            Control<wxTextCtrl>(dialog, "IDC_OLD_PASSWORD")->SetValue(U(old));
            Control<wxTextCtrl>(dialog, "IDC_NEW_PASSWORD")->SetValue(U(newPassword));
            Control<wxTextCtrl>(dialog, "IDC_RETYPE_PASSWORD")->SetValue(U(retyped));
        };
    };
    // Three attempts in one command: a wrong old password, a retyped password that differs by its
    // last character, and a correct entry. The old password in the last two is empty because anna
    // starts without one.
    m_responder.AnswerDialog("IDD_CHANGE_PASSWORD", wxID_OK, fill("x", "новый", "новый"))
        .AnswerDialog("IDD_CHANGE_PASSWORD", wxID_OK, fill("", "новый", "новый!"))
        .AnswerDialog("IDD_CHANGE_PASSWORD", wxID_OK, fill("", "новый", "новый"));
    RunChangePasswordCommand(m_frame);
    std::vector<wxString> texts;
    for (const auto& question : m_responder.GetQuestions())
        texts.push_back(question.text);
    EXPECT_EQ(texts, (std::vector<wxString>{"access/wrong-old-password", "access/wrong-retype-password",
                                            "access/password-changed"}));
    // Both checks are needed: the new password must be accepted and the old empty one must stop
    // working.
    EXPECT_TRUE(CheckUserPassword("anna", U("новый")));
    EXPECT_FALSE(CheckUserPassword("anna", ""));
}

// For an administrator the first password field asks for the administrator's own password, here
// tusqo, and not for that of the chosen user.
TEST_F(LoginDialogsTest, AnAdministratorChoosesAnyUserWithTheAdministratorPassword)
{
    ASSERT_TRUE(LogIn("admin", "tusqo"));
    // These expectations run inside the modal run. If the dialog never opened they would be
    // skipped, but the check of anna's new password at the end would then fail.
    m_responder.AnswerDialog("IDD_CHANGE_PASSWORD", wxID_OK, [](wxDialog& dialog) {
        EXPECT_TRUE(Control<wxChoice>(dialog, "IDC_USER_LIST")->IsEnabled());
        EXPECT_EQ(Control<wxChoice>(dialog, "IDC_USER_LIST")->GetCount(), 2u);
        EXPECT_EQ(Control<wxStaticText>(dialog, "IDC_OLD_PASSWORD_LABEL")->GetLabel(), "access/admin-password");
        Control<wxChoice>(dialog, "IDC_USER_LIST")->SetStringSelection(U("Анна (anna)"));
        Control<wxTextCtrl>(dialog, "IDC_OLD_PASSWORD")->SetValue("tusqo");
        Control<wxTextCtrl>(dialog, "IDC_NEW_PASSWORD")->SetValue("x");
        Control<wxTextCtrl>(dialog, "IDC_RETYPE_PASSWORD")->SetValue("x");
    });
    RunChangePasswordCommand(m_frame);
    EXPECT_TRUE(CheckUserPassword("anna", "x"));
}

TEST_F(LoginDialogsTest, TheCommandNeedsTheRightToChangePasswords)
{
    // The right is taken away before the login, so the session never has it.
    m_database.Execute("DELETE FROM [RolesRightsForObjects]");
    ASSERT_TRUE(LogIn("anna", ""));
    RunChangePasswordCommand(m_frame);
    ASSERT_EQ(m_responder.GetQuestions().size(), 1u);
    EXPECT_EQ(m_responder.GetQuestions()[0].text, "access/not-enough-priv");
    // The refusal comes before the dialog is created for the user: one message and no modal run.
    EXPECT_TRUE(m_responder.GetDialogRuns().empty());
}
