#pragma once
// The login dialog: the user chosen from the list and the password typed. It only collects the
// two; the caller logs in (RunLoginDialogLoop).

#include <vector>

#include <wx/dialog.h>

#include "app/Users.h"

class wxChoice;
class wxTextCtrl;

class CLoginDlg : public wxDialog
{
public:
    explicit CLoginDlg(wxWindow* parent);

    // After OK: the login of the chosen user and the password; both empty after Cancel.
    wxString GetLogin() const { return m_login; }
    wxString GetPassword() const { return m_password; }

private:
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);

    wxChoice* m_userList = nullptr;
    wxTextCtrl* m_passwordEdit = nullptr;
    std::vector<UserListEntry> m_users;
    wxString m_login;
    wxString m_password;
};

// The login loop over the dialog, at start-up and for "log in as another user" (the previous
// user stays logged in unless a login succeeds).
LoginLoopResult RunLoginDialogLoop(wxWindow* parent);
