#include "app/LoginDlg.h"

#include <wx/choice.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "app/MessageText.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ModalRun.h"

CLoginDlg::CLoginDlg(wxWindow* parent)
{
    wxXmlResource::Get()->LoadDialog(this, parent, "IDD_LOGIN");
    m_userList = XRCCTRL(*this, "IDC_USER_LIST", wxChoice);
    m_passwordEdit = XRCCTRL(*this, "IDC_PASSWORD", wxTextCtrl);
    m_users = ReadUserList();
    for (const UserListEntry& user : m_users)
        m_userList->Append(user.nameForList);
    m_userList->SetSelection(wxNOT_FOUND);
    Bind(wxEVT_BUTTON, &CLoginDlg::OnOK, this, wxID_OK);
    Bind(wxEVT_BUTTON, &CLoginDlg::OnCancel, this, wxID_CANCEL);
    // Enter in the password edit confirms, as the dialog's default button would.
    m_passwordEdit->Bind(wxEVT_TEXT_ENTER, &CLoginDlg::OnOK, this);
    Fit();
    CentreOnParent();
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

LoginLoopResult RunLoginDialogLoop(wxWindow* parent)
{
    return RunLoginLoop([parent](wxString& login, wxString& password) {
        CLoginDlg dialog(parent);
        if (ui::RunModal(dialog) != wxID_OK)
            return false;
        login = dialog.GetLogin();
        password = dialog.GetPassword();
        return true;
    });
}
