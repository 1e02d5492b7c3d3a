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
    // The user whose login is given starts chosen (the one who just tried), else the first of the
    // list; with a user chosen the password edit has the focus.
    explicit CLoginDlg(wxWindow* parent, const wxString& chosenLogin = wxString());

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

// One try of the login loop (AskLogin): the dialog offers login, and gives the chosen login and
// the typed password after OK; false when the user cancelled.
bool AskLoginWithDialog(wxWindow* parent, wxString& login, wxString& password);

// The login loop over the dialog, at start-up and for "log in as another user" (the previous
// user stays logged in unless a login succeeds).
LoginLoopResult RunLoginDialogLoop(wxWindow* parent);
