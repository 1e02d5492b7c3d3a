#include "app/LoginDlg.h"

#include <wx/choice.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "app/MessageText.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ModalRun.h"

CLoginDlg::CLoginDlg(wxWindow* parent, const wxString& chosenLogin)
{
    wxXmlResource::Get()->LoadDialog(this, parent, "IDD_LOGIN");
    m_userList = XRCCTRL(*this, "IDC_USER_LIST", wxChoice);
    m_passwordEdit = XRCCTRL(*this, "IDC_PASSWORD", wxTextCtrl);
    m_users = ReadUserList();
    // The first showing offers nobody; a retry offers the user whose password was refused.
    int chosen = wxNOT_FOUND;
    for (const UserListEntry& user : m_users)
    {
        if (user.login == chosenLogin)
            chosen = int(m_userList->GetCount());
        m_userList->Append(user.nameForList);
    }
    m_userList->SetSelection(chosen);
    Bind(wxEVT_BUTTON, &CLoginDlg::OnOK, this, wxID_OK);
    Bind(wxEVT_BUTTON, &CLoginDlg::OnCancel, this, wxID_CANCEL);
    // Enter in the password edit confirms, as the dialog's default button would.
    m_passwordEdit->Bind(wxEVT_TEXT_ENTER, &CLoginDlg::OnOK, this);
    Fit();
    CentreOnParent();
    if (chosen != wxNOT_FOUND)
        m_passwordEdit->SetFocus();
}

void CLoginDlg::OnOK(wxCommandEvent&)
{
    const int chosen = m_userList->GetSelection();
    if (chosen == wxNOT_FOUND || size_t(chosen) >= m_users.size())
    {
        ui::MessageBox(GetMessageText("access/select-existing-user"), wxString(),
                       ui::MB_OK | ui::MB_ICONEXCLAMATION);
        return;
    }
    m_login = m_users[size_t(chosen)].login;
    m_password = m_passwordEdit->GetValue();
    EndModal(wxID_OK);
}

void CLoginDlg::OnCancel(wxCommandEvent&)
{
    m_login.clear();
    m_password.clear();
    EndModal(wxID_CANCEL);
}

bool AskLoginWithDialog(wxWindow* parent, wxString& login, wxString& password)
{
    CLoginDlg dialog(parent, login);
    if (ui::RunModal(dialog) != wxID_OK)
        return false;
    login = dialog.GetLogin();
    password = dialog.GetPassword();
    return true;
}

LoginLoopResult RunLoginDialogLoop(wxWindow* parent)
{
    return RunLoginLoop([parent](wxString& login, wxString& password) {
        return AskLoginWithDialog(parent, login, password);
    });
}
