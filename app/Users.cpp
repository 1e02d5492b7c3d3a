/*
 * Verifies logins against the [Users] table, keeps track of who is logged in and answers what that
 * login may do. RunLoginLoop asks for credentials and passes them to LogIn, which relies on
 * CheckUserPassword and then records the login in the constants store. The role and rights queries
 * read the login back from that store, so they follow the latest successful LogIn. The
 * administrator flag and the login handler are the state held here; the rest is queried from the
 * database on each call.
 */
#include "app/Users.h"

#include "app/AppConst.h"
#include "app/AppDatabase.h"
#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "app/MessageText.h"
#include "app/PasswordHash.h"
#include "platform/ui/MessageBox.h"

namespace {

const wxString kCurrentLoginKey = "%cur_login%";
const wxString kAdminRole = "admin";
const wxString kAdminLogin = "admin";
const wxString kRefusedToEveryone = "AbortReservSaveWithoutCheque";
const wxString kCertificatePrefix = "ReservCert";
constexpr int kLoginTries = 3;

// Written only by LogIn, so a change to the user's roles in [UsersRoles] reaches this flag at the
// next successful login, while UserHasRole sees it at once.
bool g_isAdmin = false;
LoginShownHandler g_loginShown;

} // namespace

wxString GetCurrentLogin()
{
    const CAppConst* constants = GetAppConstants();
    return constants ? constants->GetConstant(kCurrentLoginKey) : wxString();
}

bool IsCurrentUserAdmin()
{
    return g_isAdmin;
}

bool CheckUserPassword(const wxString& login, const wxString& password)
{
    const ole::Variant stored =
        QueryValue("SELECT [Password] FROM [Users] WHERE [Login]={0}", SqlTextLiteral(login));
    // Empty: no such user (or the query failed, which was reported).
    if (stored.IsEmpty())
        return false;
    // A Null password is a row without a password, unlike the empty result above, and is verified
    // as empty text.
    const wxString storedText = stored.IsNull() ? wxString() : VariantToText(stored);
    switch (VerifyPassword(password, storedText))
    {
    case PasswordMatch::None:
        return false;
    case PasswordMatch::Legacy:
        // The outcome is not examined: the password has already matched, so a failed rewrite is
        // reported but does not refuse the login.
        SetUserPassword(login, password);
        return true;
    case PasswordMatch::Hashed:
        return true;
    }
    return false;
}

bool LogIn(const wxString& login, const wxString& password)
{
    if (!CheckUserPassword(login, password))
        return false;
    if (CAppConst* constants = GetAppConstants())
        constants->SetRunConstant(kCurrentLoginKey, login);
    if (g_loginShown)
        g_loginShown(login);
    // Must follow SetRunConstant, because UserHasRole reads the login from the constants.
    // Assigning the result either way also clears the flag when an ordinary user logs in after an
    // administrator.
    g_isAdmin = UserHasRole(kAdminRole);
    return true;
}

bool UserHasRole(const wxString& role)
{
    return QueryExists("SELECT [Login] FROM [UsersRoles] WHERE [Login]={0} AND [RoleSysName]={1}",
                       SqlTextLiteral(GetCurrentLogin()), SqlTextLiteral(role));
}

bool SetUserPassword(const wxString& login, const wxString& password)
{
    const wxString sql = MakeSql("UPDATE [Users] SET [Password]={0} WHERE [Login]={1}",
                                 SqlTextLiteral(HashPassword(password)), SqlTextLiteral(login));
    // The statement holds the stored form of the password, and a report can be shown and mailed
    // to support: a failure is reported without it.
    try
    {
        db::Database* database = GetAppDatabase();
        // Thrown into the handler below, so a missing database is reported the same way as a
        // failed UPDATE.
        if (!database)
            throw db::Exception(0, "no database is open");
        database->Execute(sql);
        return true;
    }
    catch (const db::Exception& error)
    {
        ReportDaoError(error, "app/errors/cannot-execute-query", wxString(), __FILE__, __LINE__);
        return false;
    }
}

bool HasRight(const wxString& objectName)
{
    // Administrators are answered without a query. The refusal goes by prefix, so a longer name
    // with that beginning is refused too.
    if (g_isAdmin)
        return !objectName.StartsWith(kRefusedToEveryone);
    // For example, "ReservCertPrint" loses its first 10 characters and becomes "ReservPrint".
    wxString name = objectName;
    // A service card with certificates asks for its rights under "ReservCert…".
    if (name.StartsWith(kCertificatePrefix))
        name = "Reserv" + name.Mid(kCertificatePrefix.length());
    // One matching row is enough: a right held through any of the login's roles grants the object.
    return QueryExists("SELECT [UsersRoles].[Login] FROM [UsersRoles] INNER JOIN [RolesRightsForObjects] "
                       "ON [UsersRoles].[RoleSysName]=[RolesRightsForObjects].[RoleSysName] "
                       "WHERE [UsersRoles].[Login]={0} AND [RolesRightsForObjects].[ObjectSysName]={1}",
                       SqlTextLiteral(GetCurrentLogin()), SqlTextLiteral(name));
}

void SetLoginShownHandler(LoginShownHandler handler)
{
    g_loginShown = std::move(handler);
}

std::vector<UserListEntry> ReadUserList(const wxString& onlyLogin)
{
    std::vector<UserListEntry> users;
    auto recordset =
        onlyLogin.empty()
            ? OpenSqlRecordset(db::Recordset::OpenType::Snapshot,
                               "SELECT [Login], [NameForList] FROM [UsersQuery] ORDER BY [NameForList]")
            : OpenSqlRecordset(db::Recordset::OpenType::Snapshot,
                               "SELECT [Login], [NameForList] FROM [UsersQuery] WHERE [Login]={0}",
                               SqlTextLiteral(onlyLogin));
    if (!recordset)
        return users;
    try
    {
        for (; !recordset->IsEOF(); recordset->MoveNext())
            users.push_back({GetFieldString(*recordset, "Login"), GetFieldString(*recordset, "NameForList")});
    }
    catch (const db::Exception& error)
    {
        // The list keeps what was read.
        ReportDaoException(error, error.GetMessage(), recordset->GetSQL(), __FILE__, __LINE__);
    }
    return users;
}

LoginLoopResult RunLoginLoop(const AskLogin& ask)
{
    // The login of a failed try is offered again: the user mistyped the password, not the name.
    wxString login;
    for (int attempt = 0; attempt < kLoginTries; ++attempt)
    {
        // Declared inside the loop so that each try starts with an empty password, while the login
        // carries over.
        wxString password;
        if (!ask(login, password))
            return LoginLoopResult::Cancelled;
        if (LogIn(login, password))
            return LoginLoopResult::LoggedIn;
        // Shown after the third failure as well, before the message that ends the loop.
        ui::MessageBox(GetMessageText("access/wrong-password"), wxString(),
                       ui::MB_OK | ui::MB_ICONEXCLAMATION);
    }
    ui::MessageBox(GetMessageText("access/too-many-wrong-login"), wxString(),
                   ui::MB_OK | ui::MB_ICONEXCLAMATION);
    return LoginLoopResult::TooManyFailures;
}

wxString CheckPasswordChange(const wxString& chosenLogin, const wxString& firstPassword,
                             const wxString& newPassword, const wxString& retypedPassword)
{
    if (chosenLogin.empty())
        return "access/select-existing-user";
    if (IsCurrentUserAdmin())
    {
        // The password is checked against the login "admin", whichever administrator is logged in
        // and whichever user was chosen.
        if (!CheckUserPassword(kAdminLogin, firstPassword))
            return "access/wrong-admin-password";
    }
    else if (!CheckUserPassword(chosenLogin, firstPassword))
    {
        return "access/wrong-old-password";
    }
    // Two empty entries are equal, so an empty new password passes.
    if (newPassword != retypedPassword)
        return "access/wrong-retype-password";
    return wxString();
}
