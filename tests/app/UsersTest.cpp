/*
 * Checks signing in, rights by role, the stored forms of passwords, the rules for changing one,
 * the user list and the lookup of the built-in secrets. The fixture fills a fresh database with
 * four users and points the process-wide constants, login handler and message host at its own
 * members. A login sets the current user, and the checks of rights and password changes then
 * answer for that user, so tests sign in first. Hashing and secrets are tested without the
 * fixture.
 */
#include <gtest/gtest.h>

#include <thread>

#include <deque>
#include <map>
#include <memory>

#include <wx/filename.h>
#include <wx/utils.h>

#include "CoreDatabase.h"
#include "app/AppConst.h"
#include "app/AppDatabase.h"
#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "app/PasswordHash.h"
#include "app/Secrets.h"
#include "app/Users.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Profile.h"
#include "platform/ui/TestResponder.h"

namespace {

wxString U(const char* utf8)
{
    return wxString::FromUTF8(utf8);
}

// Hashing is slow on purpose; the stored forms of the fixture's passwords are made once.
const wxString& StoredForm(const wxString& password)
{
    // Kept for the whole run. HashPassword salts its result, so a second call would give another
    // text; the map also keeps its elements in place, which lets the function return a reference
    // that stays valid as more are added.
    static std::map<wxString, wxString> forms;
    auto found = forms.find(password);
    if (found == forms.end())
        found = forms.emplace(password, HashPassword(password)).first;
    return found->second;
}

// The four users cover the forms a password can have: hashed, Null, hashed from Cyrillic text
// under a login with an apostrophe, and the old scrambled one. The first three have a role each;
// kate has none.
class UsersTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Many tests end by checking that no error was reported, so reports left by earlier tests
        // must not be counted.
        ClearRecentErrorReports();
        SetAppConstants(&m_constants);
        SetLoginShownHandler([this](const wxString& login) { m_shownLogins.push_back(login); });
        AddUser("admin", StoredForm("tusqo"));
        AddUser("anna", wxString());
        AddUser("o'brien", StoredForm(U("пароль")));
        AddUser("kate", LegacyScramblePassword("secret"));
        for (const char* sql : {
                 "INSERT INTO [UsersRoles] ([Login], [RoleSysName]) VALUES ('admin', 'admin')",
                 "INSERT INTO [UsersRoles] ([Login], [RoleSysName]) VALUES ('anna', 'master')",
                 "INSERT INTO [UsersRoles] ([Login], [RoleSysName]) VALUES ('o''brien', 'cashier')",
                 "INSERT INTO [RolesRightsForObjects] ([RoleSysName], [ObjectSysName]) VALUES ('master', 'ReservEdit')",
                 "INSERT INTO [RolesRightsForObjects] ([RoleSysName], [ObjectSysName]) VALUES ('master', 'ChangePassword')",
                 "INSERT INTO [RolesRightsForObjects] ([RoleSysName], [ObjectSysName]) "
                 "VALUES ('cashier', 'AbortReservSaveWithoutCheque')",
             })
            m_database.Execute(sql);
    }

    // The constants pointer and the handler refer to members of this object, so both are withdrawn
    // before the members are destroyed.
    void TearDown() override
    {
        SetLoginShownHandler({});
        SetAppConstants(nullptr);
        ClearRecentErrorReports();
    }

    // An empty stored text goes in as Null, which is how anna comes to have no password.
    void AddUser(const wxString& login, const wxString& stored)
    {
        m_database.Execute(MakeSql("INSERT INTO [Users] ([Login], [Password]) VALUES ({0}, {1})",
                                   SqlTextLiteral(login), SqlTextLiteral(stored)));
    }

    // Returned as a variant so that a test can tell Null from an empty text.
    ole::Variant StoredPassword(const wxString& login)
    {
        return QueryValue("SELECT [Password] FROM [Users] WHERE [Login]={0}", SqlTextLiteral(login));
    }

    // The order of these members matters: m_constants is built from m_database and m_host from
    // m_responder, and destruction runs the other way round.
    CoreDatabase m_database;
    CAppConst m_constants{&m_database.Get(), "SELECT [Name], [Value] FROM [Constants]"};
    std::vector<wxString> m_shownLogins;
    ui::TestResponder m_responder;
    ui::ScopedHost m_host{m_responder};
};

} // namespace

TEST_F(UsersTest, AdministratorPassesEveryRightButAbortingASaveWithoutCheque)
{
    ASSERT_TRUE(LogIn("admin", "tusqo"));
    EXPECT_TRUE(IsCurrentUserAdmin());
    EXPECT_EQ(GetCurrentLogin(), "admin");

    // Administrators are answered without a query: the rights table is not even read.
    m_database.Execute("DROP TABLE [RolesRightsForObjects]");
    EXPECT_TRUE(HasRight("ChangePassword"));
    EXPECT_TRUE(HasRight("ReservCertEdit"));
    // The one right refused to administrators is matched with case, so a small first letter lets
    // it through.
    EXPECT_TRUE(HasRight("abortReservSaveWithoutCheque"));
    EXPECT_FALSE(HasRight("AbortReservSaveWithoutCheque"));
    // "Cert" is taken out of the name before the comparison, so this is the same refused right.
    EXPECT_FALSE(HasRight("AbortReservSaveWithoutChequeCert"));
    EXPECT_TRUE(GetRecentErrorReports().empty());
}

TEST_F(UsersTest, OtherUsersGetTheRightsOfTheirRoles)
{
    ASSERT_TRUE(LogIn("anna", ""));
    EXPECT_FALSE(IsCurrentUserAdmin());
    struct Case { const char* object; bool expected; };
    const Case cases[] = {
        {"ReservEdit", true},
        {"ReservCertEdit", true},      // checked as ReservEdit
        {"reservedit", true},          // the database compares without case
        {"reservCertEdit", false},     // the "Cert" rule counts case
        {"ReservCert", false},         // checked as "Reserv"
        {"ChangePassword", true},
        {"TransferEditAuto", false},
        {"AbortReservSaveWithoutCheque", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HasRight(c.object), c.expected) << c.object;

    // Signing in as someone else replaces the rights at once: ReservEdit, which anna had, is
    // refused now. The right refused to administrators can be given to a role like any other.
    ASSERT_TRUE(LogIn("o'brien", U("пароль")));
    EXPECT_TRUE(HasRight("AbortReservSaveWithoutCheque"));
    EXPECT_FALSE(HasRight("ReservEdit"));
    EXPECT_TRUE(GetRecentErrorReports().empty());
}

TEST_F(UsersTest, PasswordsAreCheckedAgainstTheirStoredForms)
{
    struct Case { const char* login; const char* password; bool expected; };
    // The rows pair each stored form with right and wrong passwords. Password case counts, login
    // case does not. An unknown or empty login fails even with an empty password, although the
    // empty password is right for anna. The last login is made of quotes and has to be compared as
    // plain text.
    const Case cases[] = {
        {"admin", "tusqo", true},
        {"admin", "TUSQO", false},
        {"admin", "", false},
        {"ADMIN", "tusqo", true},          // logins compare as the database compares texts
        {"anna", "", true},                // a Null password is the empty one
        {"anna", "x", false},
        {"o'brien", "пароль", true},       // a login with an apostrophe, a Cyrillic password
        {"o'brien", "Пароль", false},
        {"o'brien", "", false},
        {"nobody", "", false},
        {"", "", false},
        {"' OR ''='", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckUserPassword(U(c.login), U(c.password)), c.expected)
            << c.login << " / " << c.password;
    // A refused password is an ordinary answer, and no login in the table may cause a query error.
    EXPECT_TRUE(GetRecentErrorReports().empty());
}

TEST_F(UsersTest, LoginSetsTheCurrentUserInMemoryOnly)
{
    ASSERT_TRUE(LogIn("o'brien", U("пароль")));
    EXPECT_EQ(GetCurrentLogin(), "o'brien");
    // The login is also readable as a constant, yet the count below shows that no row was written
    // for it: the value lives in memory.
    EXPECT_EQ(m_constants.GetConstant("%cur_login%"), "o'brien");
    EXPECT_EQ(m_shownLogins, std::vector<wxString>{"o'brien"});
    EXPECT_FALSE(IsCurrentUserAdmin());
    EXPECT_EQ(QueryInt("SELECT Count(*) FROM [Constants]"), 0);

    // A failed login changes nothing: not the user, not the flag, not the status bar.
    EXPECT_FALSE(LogIn("admin", "wrong"));
    EXPECT_EQ(GetCurrentLogin(), "o'brien");
    EXPECT_FALSE(IsCurrentUserAdmin());
    EXPECT_EQ(m_shownLogins.size(), 1u);

    // The flag has to change both ways; a login after an administrator's must not inherit it.
    ASSERT_TRUE(LogIn("admin", "tusqo"));
    EXPECT_TRUE(IsCurrentUserAdmin());
    ASSERT_TRUE(LogIn("anna", ""));
    EXPECT_FALSE(IsCurrentUserAdmin());

    // The file's row of the key stays empty, as shipped: reading the constants again (after an
    // import, an archive, a report command) keeps the user signed in.
    ExecSql("INSERT INTO [Constants] ([Name], [Value]) VALUES ('%cur_login%', Null)");
    // Loading meets a Null value for the key and must not put it over the login held in memory.
    m_constants.LoadConstants();
    EXPECT_EQ(GetCurrentLogin(), "anna");
}

TEST_F(UsersTest, AnOldScrambledPasswordIsAcceptedOnceAndRewrittenHashed)
{
    // The old form: four hex digits per Latin byte, eight for a byte of a Cyrillic letter.
    EXPECT_EQ(LegacyScramblePassword("secret").length(), 24u);
    const wxString cyrillic = LegacyScramblePassword(U("я"));
    EXPECT_EQ(cyrillic.length(), 8u);
    EXPECT_TRUE(cyrillic.StartsWith("ffff"));
    EXPECT_EQ(LegacyScramblePassword(""), "");

    // Only a successful login may rewrite the stored form; after a wrong password the old text
    // must still be there.
    EXPECT_FALSE(LogIn("kate", "wrong"));
    EXPECT_EQ(StoredPassword("kate").GetText(), LegacyScramblePassword("secret"));

    ASSERT_TRUE(LogIn("kate", "secret"));
    const wxString rewritten = StoredPassword("kate").GetText();
    EXPECT_TRUE(rewritten.StartsWith("pbkdf2-sha256$")) << rewritten;
    // The result must be Hashed, not merely some match, since the old form is accepted too. The
    // logins after it run against the rewritten text.
    EXPECT_EQ(VerifyPassword("secret", rewritten), PasswordMatch::Hashed);
    EXPECT_TRUE(LogIn("kate", "secret"));
    EXPECT_FALSE(LogIn("kate", "wrong"));
}

TEST_F(UsersTest, SetUserPasswordStoresASaltedHashOrNull)
{
    // The same password is set twice on purpose: a new salt each time makes the two stored texts
    // differ, though both verify. The password itself must not be readable in them.
    ASSERT_TRUE(SetUserPassword("o'brien", U("новый")));
    const wxString first = StoredPassword("o'brien").GetText();
    ASSERT_TRUE(SetUserPassword("o'brien", U("новый")));
    const wxString second = StoredPassword("o'brien").GetText();
    EXPECT_NE(first, second);
    EXPECT_EQ(first.Find(U("новый")), wxNOT_FOUND);
    EXPECT_TRUE(CheckUserPassword("o'brien", U("новый")));
    EXPECT_FALSE(CheckUserPassword("o'brien", U("пароль")));

    // Removing a password stores Null, not a hash of the empty text, and the empty password then
    // passes the check.
    ASSERT_TRUE(SetUserPassword("o'brien", ""));
    EXPECT_TRUE(StoredPassword("o'brien").IsNull());
    EXPECT_TRUE(CheckUserPassword("o'brien", ""));
}

TEST_F(UsersTest, AFailedPasswordWriteReportsWithoutTheStoredForm)
{
    // The report can be shown and mailed to support: the salted hash stays out of it.
    SetAppDatabase(nullptr);
    // The result is kept in a variable so that the database is back in place before anything is
    // checked; reading the stored password at the end needs it.
    const bool written = SetUserPassword("anna", "topsecret");
    SetAppDatabase(&m_database.Get());
    EXPECT_FALSE(written);
    const auto reports = GetRecentErrorReports();
    ASSERT_EQ(reports.size(), 1u);
    for (const wxString& text : {reports[0].description, reports[0].additional, reports[0].systemInfo})
        EXPECT_EQ(text.Find("pbkdf2"), wxNOT_FOUND) << text;
    // The failed write must leave the old value.
    EXPECT_TRUE(StoredPassword("anna").IsNull());
}

TEST(PasswordHashTest, StoredFormsThatDoNotParseMatchNothing)
{
    const wxString good = HashPassword("abc");
    // The zero character switches off wxSplit's escape handling, so the text is cut at each dollar
    // sign. The parts are the scheme, the number of rounds, the salt and the hash, the last two in
    // hex with two digits per byte.
    const wxArrayString parts = wxSplit(good, '$', '\0');
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_EQ(parts[0], "pbkdf2-sha256");
    EXPECT_EQ(parts[2].length(), 32u);  // 16 bytes of salt
    EXPECT_EQ(parts[3].length(), 64u);  // 32 bytes of hash
    EXPECT_EQ(HashPassword(""), "");

    // The hash with its last byte changed (whatever the salt made of it).
    const wxString otherLastByte = parts[3].Right(2) == "00" ? "01" : "00";
    // The rows of the known scheme spoil one part after another: rounds of zero, too large or not
    // a number, a salt that is not hex, a missing hash, a hash wrong in one byte. The rest name
    // another scheme or none, and the last two are not the old scrambled form of this password
    // either, which would have twelve digits.
    const wxString stored[] = {
        "pbkdf2-sha256$0$" + parts[2] + "$" + parts[3],
        "pbkdf2-sha256$99999999999$" + parts[2] + "$" + parts[3],
        "pbkdf2-sha256$x$" + parts[2] + "$" + parts[3],
        "pbkdf2-sha256$1000$zz$" + parts[3],
        "pbkdf2-sha256$1000$" + parts[2] + "$",
        "pbkdf2-sha256$" + parts[1] + "$" + parts[2] + "$" + parts[3].Left(62) + otherLastByte,
        "md5$1$00$00",
        "xyz",
        "5a",
    };
    for (const wxString& s : stored)
        EXPECT_EQ(VerifyPassword("abc", s), PasswordMatch::None) << s;
    EXPECT_EQ(VerifyPassword("abc", good), PasswordMatch::Hashed);
    // An empty stored form stands for the empty password and matches nothing else.
    EXPECT_EQ(VerifyPassword("", ""), PasswordMatch::Hashed);
    EXPECT_EQ(VerifyPassword("abc", ""), PasswordMatch::None);
}

// A comparison made ahead on another thread answers the next check of the same password against
// the same stored form, once; any other check is made as ever.
TEST(PasswordHashTest, ACheckMadeAheadAnswersOnlyTheSameCheckOnce)
{
    const wxString stored = HashPassword("abc");
    // The first round asks for a different password after the preparation, the second for the same
    // one. In both, the later checks must still come out right once the prepared answer has been
    // used or passed over.
    for (const char* asked : {"abd", "abc"})
    {
        // Joined at once, so the comparison is finished before the check asks and the captured
        // locals outlive the thread.
        std::thread ahead([&] { PrepareVerification("abc", stored); });
        ahead.join();
        EXPECT_EQ(VerifyPassword(asked, stored), wxString(asked) == "abc" ? PasswordMatch::Hashed : PasswordMatch::None);
        EXPECT_EQ(VerifyPassword("abc", stored), PasswordMatch::Hashed);
        EXPECT_EQ(VerifyPassword("abd", stored), PasswordMatch::None);
        // Drops whatever is left over, so the next round starts without a prepared answer.
        ForgetPreparedVerification();
    }
    // A prepared answer can also be a refusal; being prepared must not turn it into a match.
    std::thread wrong([&] { PrepareVerification("abd", stored); });
    wrong.join();
    EXPECT_EQ(VerifyPassword("abd", stored), PasswordMatch::None);
}

TEST_F(UsersTest, TheLoginLoopAllowsThreeTries)
{
    // One answer of the login dialog; ok is false when the user cancels, and the texts are then
    // not checked.
    struct Try { bool ok; const char* login; const char* password; };
    struct Case
    {
        std::vector<Try> tries;
        LoginLoopResult expected;
        int wrongPasswordMessages;
        bool tooManyMessage;
    };
    // The second row shows that two failures still leave a third try. In the last row the right
    // password comes fourth, after the loop has given up, so it stays in the queue.
    const Case cases[] = {
        {{{true, "anna", ""}}, LoginLoopResult::LoggedIn, 0, false},
        {{{true, "anna", "x"}, {true, "admin", "x"}, {true, "admin", "tusqo"}}, LoginLoopResult::LoggedIn, 2, false},
        {{{true, "anna", "x"}, {false, "", ""}}, LoginLoopResult::Cancelled, 1, false},
        {{{true, "anna", "x"}, {true, "anna", "y"}, {true, "anna", "z"}, {true, "anna", ""}},
         LoginLoopResult::TooManyFailures, 3, true},
    };
    for (const auto& c : cases)
    {
        // The messages are counted per row, so those of the row before are cleared.
        m_responder.ClearLog();
        std::deque<Try> tries(c.tries.begin(), c.tries.end());
        // Plays the dialog: it hands out the next prepared answer through the two references and
        // returns whether the user confirmed.
        const LoginLoopResult result = RunLoginLoop([&](wxString& login, wxString& password) {
            const Try next = tries.front();
            tries.pop_front();
            login = next.login;
            password = next.password;
            return next.ok;
        });
        EXPECT_EQ(result, c.expected);
        int wrong = 0;
        bool tooMany = false;
        for (const auto& question : m_responder.GetQuestions())
        {
            // The style also holds other bits, so only the icon part is compared.
            EXPECT_EQ(question.style & ui::MB_ICONMASK, ui::MB_ICONEXCLAMATION);
            // The recorded text is the message key itself; the comparison adds 1 when it matches.
            wrong += question.text == "access/wrong-password";
            tooMany = tooMany || question.text == "access/too-many-wrong-login";
        }
        EXPECT_EQ(wrong, c.wrongPasswordMessages);
        EXPECT_EQ(tooMany, c.tooManyMessage);
        // The fourth try is never asked for.
        EXPECT_EQ(tries.size(), c.expected == LoginLoopResult::TooManyFailures ? 1u : 0u);
    }
}

TEST_F(UsersTest, PasswordChangeChecksComeInTheirOrder)
{
    ASSERT_TRUE(LogIn("admin", "tusqo"));
    struct Case { const char* login; const char* first; const char* newPassword; const char* retyped; const char* refusal; };
    // An administrator confirms with their own password, not that of the user being changed: the
    // second row gives anna's real, empty one and is refused. The retyped password is compared
    // with case. An empty refusal means the change may go ahead.
    const Case asAdmin[] = {
        {"", "tusqo", "a", "a", "access/select-existing-user"},
        {"anna", "", "a", "a", "access/wrong-admin-password"},
        {"anna", "tusqo", "a", "A", "access/wrong-retype-password"},
        {"anna", "tusqo", "новый", "новый", ""},
    };
    for (const auto& c : asAdmin)
        EXPECT_EQ(CheckPasswordChange(U(c.login), U(c.first), U(c.newPassword), U(c.retyped)), c.refusal)
            << c.login << " " << c.first;

    ASSERT_TRUE(LogIn("o'brien", U("пароль")));
    // Other users must give their own old password; the administrator's does not do. An empty new
    // password is allowed.
    const Case asUser[] = {
        {"o'brien", "tusqo", "a", "a", "access/wrong-old-password"},
        {"o'brien", "пароль", "a", "b", "access/wrong-retype-password"},
        {"o'brien", "пароль", "", "", ""},
    };
    for (const auto& c : asUser)
        EXPECT_EQ(CheckPasswordChange(U(c.login), U(c.first), U(c.newPassword), U(c.retyped)), c.refusal)
            << c.login << " " << c.first;
}

TEST_F(UsersTest, TheUserListShowsNamesAndCanBeLimitedToOneLogin)
{
    m_database.Execute(U("UPDATE [Users] SET [Name]='Анна Петрова' WHERE [Login]='anna'"));
    const std::vector<UserListEntry> all = ReadUserList();
    std::vector<wxString> names;
    for (const auto& user : all)
        names.push_back(user.login + "=" + user.nameForList);
    // A user with no name is listed by login, one with a name as "name (login)". The list is
    // ordered by the shown text, so anna comes last, under her Cyrillic name, and not second.
    EXPECT_EQ(names, (std::vector<wxString>{"admin=admin", "kate=kate", "o'brien=o'brien",
                                             U("anna=Анна Петрова (anna)")}));

    const std::vector<UserListEntry> own = ReadUserList("o'brien");
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own[0].login, "o'brien");
}

TEST(SecretsTest, EnvironmentThenProfileThenDefault)
{
    // CreateTempFileName also creates the file. It is removed at once, so the profile starts
    // without one at a path nobody else uses.
    const wxString profileFile = wxFileName::CreateTempFileName("secrets-profile");
    wxRemoveFile(profileFile);
    wxSetEnv("VELMORA_PROFILE", profileFile);
    wxUnsetEnv("VELMORA_DB_PASSWORD");
    wxUnsetEnv("VELMORA_DEMO_PASSWORD");
    // The profile object is dropped so that the next use reads the path just put in the
    // environment.
    ui::ResetProfile();

    // With neither a variable nor a profile entry, the built-in values answer.
    EXPECT_EQ(GetDatabasePassword(), "quembix");
    EXPECT_EQ(GetDemoPassword(), "tusqo");

    ui::GetProfile().SetString("Settings", "DatabasePassword", "from-profile");
    ui::GetProfile().SetString("Settings", "DemoPassword", U("демо"));
    EXPECT_EQ(GetDatabasePassword(), "from-profile");
    EXPECT_EQ(GetDemoPassword(), U("демо"));

    wxSetEnv("VELMORA_DB_PASSWORD", "from-environment");
    wxSetEnv("VELMORA_DEMO_PASSWORD", "");  // an empty variable overrides nothing
    EXPECT_EQ(GetDatabasePassword(), "from-environment");
    EXPECT_EQ(GetDemoPassword(), U("демо"));

    // The environment belongs to the whole process, so it is cleared for the tests that follow,
    // and the profile is dropped before its file is removed.
    wxUnsetEnv("VELMORA_DB_PASSWORD");
    wxUnsetEnv("VELMORA_DEMO_PASSWORD");
    wxUnsetEnv("VELMORA_PROFILE");
    ui::ResetProfile();
    wxRemoveFile(profileFile);
}
