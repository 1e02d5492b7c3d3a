#pragma once
// Users, login and rights. The current login is the constant "%cur_login%" of the application's
// constants store (kept in memory only); the administrator flag is the "admin" role of that login.
// No window here: the dialogs (LoginDlg.h, ChangePasswordDlg.h) call these functions.

#include <functional>
#include <vector>

#include <wx/string.h>

// The login of the current user; empty before the first login.
wxString GetCurrentLogin();
// Whether the current user has the role "admin" (as of the latest login).
bool IsCurrentUserAdmin();

// True when [Users] has the login and the password fits its stored form (a Null password fits
// the empty one). A password still stored in the old scrambled form is rewritten in the hashed
// form once it has matched.
bool CheckUserPassword(const wxString& login, const wxString& password);

// Checks the password; on success makes the login current, shows it in the status bar and sets
// the administrator flag. On failure nothing changes.
bool LogIn(const wxString& login, const wxString& password);

bool UserHasRole(const wxString& role);

// Stores the password's hashed form, Null for the empty password.
bool SetUserPassword(const wxString& login, const wxString& password);

// May the current user use the rights object? Administrators may use everything but the objects
// whose names begin with "AbortReservSaveWithoutCheque"; for other users a name that begins with
// "ReservCert" is checked as the same name without "Cert".
bool HasRight(const wxString& objectName);

// Where the status bar's login pane is told of a new login (the main frame installs it).
using LoginShownHandler = std::function<void(const wxString& login)>;
void SetLoginShownHandler(LoginShownHandler handler);

// The users as the dialogs list them ([UsersQuery], by NameForList); only the given login's row
// when that is not empty.
struct UserListEntry
{
    wxString login;
    wxString nameForList;
};
std::vector<UserListEntry> ReadUserList(const wxString& onlyLogin = wxString());

// The login loop of the start-up and of "log in as another user": up to three tries of ask, which
// shows the login dialog and answers false when the user cancelled it. ask gets the login of the
// previous try (empty at first), for the dialog to offer again. A wrong password shows
// "access/wrong-password"; the third one "access/too-many-wrong-login".
enum class LoginLoopResult
{
    LoggedIn,
    Cancelled,
    TooManyFailures,
};
using AskLogin = std::function<bool(wxString& login, wxString& password)>;
LoginLoopResult RunLoginLoop(const AskLogin& ask);

// The checks of the password-change dialog, in its order: the message key of the refusal, or
// the empty text when the change may be made. chosenLogin is empty when no user was chosen;
// firstPassword is the administrator's password for an administrator, else the user's old one.
wxString CheckPasswordChange(const wxString& chosenLogin, const wxString& firstPassword,
                             const wxString& newPassword, const wxString& retypedPassword);
