#pragma once
// The password-change dialog. An administrator may set anyone's password after typing the
// administrator's own; any other user only their own, after typing the old one.

#include <vector>

#include <wx/dialog.h>

#include "app/Users.h"

class wxChoice;
class wxStaticText;
class wxTextCtrl;

class CChangePasswordDlg : public wxDialog
{
public:
    explicit CChangePasswordDlg(wxWindow* parent);

private:
    void OnOK(wxCommandEvent& event);
    void Refuse(const wxString& key);

    wxChoice* m_userList = nullptr;
    wxTextCtrl* m_newPasswordEdit = nullptr;
    wxTextCtrl* m_retypePasswordEdit = nullptr;
    wxTextCtrl* m_oldPasswordEdit = nullptr;
    wxStaticText* m_oldPasswordLabel = nullptr;
    std::vector<UserListEntry> m_users;
};

// The command "change the user's password": needs the right "ChangePassword".
void RunChangePasswordCommand(wxWindow* parent);
// The command "log in as another user".
void RunReloginCommand(wxWindow* parent);
