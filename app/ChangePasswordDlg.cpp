/*
 * Lets a user pick a login, type the passwords and store the new one. The constructor fills the
 * list according to whether the current user is an administrator, and OnOK checks the input,
 * writes the password and closes the dialog. The two Run functions are the command entry points,
 * and the right to change passwords is tested there, before a dialog exists.
 */
#include "app/ChangePasswordDlg.h"

#include <wx/choice.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "app/LoginDlg.h"
#include "app/MessageText.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ModalRun.h"

CChangePasswordDlg::CChangePasswordDlg(wxWindow* parent)
{
    wxXmlResource::Get()->LoadDialog(this, parent, "IDD_CHANGE_PASSWORD");
    m_userList = XRCCTRL(*this, "IDC_USER_LIST", wxChoice);
    m_newPasswordEdit = XRCCTRL(*this, "IDC_NEW_PASSWORD", wxTextCtrl);
    m_retypePasswordEdit = XRCCTRL(*this, "IDC_RETYPE_PASSWORD", wxTextCtrl);
    m_oldPasswordEdit = XRCCTRL(*this, "IDC_OLD_PASSWORD", wxTextCtrl);
    m_oldPasswordLabel = XRCCTRL(*this, "IDC_OLD_PASSWORD_LABEL", wxStaticText);

    const bool admin = IsCurrentUserAdmin();
    m_oldPasswordLabel->SetLabel(GetMessageText(admin ? "access/admin-password" : "access/old-password"));
    m_users = admin ? ReadUserList() : ReadUserList(GetCurrentLogin());
    // OnOK uses the list's selection as an index into m_users, so the items must stay in the order
    // in which they are appended here.
    for (const UserListEntry& user : m_users)
        m_userList->Append(user.nameForList);
    if (admin)
    {
        // An administrator starts with nobody selected and has to choose; any other user gets
        // their own entry in a list that is then disabled.
        m_userList->SetSelection(wxNOT_FOUND);
    }
    else
    {
        m_userList->SetSelection(m_users.empty() ? wxNOT_FOUND : 0);
        m_userList->Disable();
    }
    Bind(wxEVT_BUTTON, &CChangePasswordDlg::OnOK, this, wxID_OK);
    Fit();
    CentreOnParent();
}

void CChangePasswordDlg::Refuse(const wxString& key)
{
    ui::MessageBox(GetMessageText(key), wxString(), ui::MB_OK | ui::MB_ICONEXCLAMATION);
}

void CChangePasswordDlg::OnOK(wxCommandEvent&)
{
    const int chosen = m_userList->GetSelection();
    // With nothing selected the login is empty, and it goes to the check below in that form.
    const wxString login =
        chosen == wxNOT_FOUND || size_t(chosen) >= m_users.size() ? wxString() : m_users[size_t(chosen)].login;
    const wxString newPassword = m_newPasswordEdit->GetValue();
    // The result is the key of the message to show, or empty when the change may go ahead.
    const wxString refusal = CheckPasswordChange(login, m_oldPasswordEdit->GetValue(), newPassword,
                                                 m_retypePasswordEdit->GetValue());
    if (!refusal.empty())
    {
        Refuse(refusal);
        return;
    }
    // A failed write has been reported; the dialog stays open for another try or Cancel.
    if (!SetUserPassword(login, newPassword))
        return;
    ui::MessageBox(GetMessageText("access/password-changed"), wxString(),
                   ui::MB_OK | ui::MB_ICONINFORMATION);
    EndModal(wxID_OK);
}

void RunChangePasswordCommand(wxWindow* parent)
{
    if (!HasRight("ChangePassword"))
    {
        ui::MessageBox(GetMessageText("access/not-enough-priv"), wxString(),
                       ui::MB_OK | ui::MB_ICONEXCLAMATION);
        return;
    }
    CChangePasswordDlg dialog(parent);
    ui::RunModal(dialog);
}

void RunReloginCommand(wxWindow* parent)
{
    RunLoginDialogLoop(parent);
}
