/*
 * Checks how the booking service password is kept and how it reaches the service. The first test
 * works on strings alone: it protects a password, reads it back, then tries damaged text and
 * another key set in the environment. The second starts with a clear password in a table, protects
 * it through the loaded constants and gives the stored form to a client that signs in to a local
 * fake server. The request recorded there shows which password was really sent.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include <wx/utils.h>

#include "app/AppConst.h"
#include "app/DbFunctions.h"
#include "booking_sync/BookingPassword.h"
#include "booking_sync/BookingSync.h"
#include "platform/db/Database.h"
#include "tests/support/FakeHttpServer.h"
#include "tests/support/SchemaDatabase.h"
#include "tests/support/TempFolder.h"

namespace {

const wxString kPassword = wxString::FromUTF8("p&ss Пароль");

TEST(BookingPassword, IsStoredProtectedAndReadBackOnlyWithTheDatabaseKey)
{
    const wxString stored = ProtectBookingPassword(kPassword);
    EXPECT_TRUE(IsProtectedBookingPassword(stored)) << stored;
    EXPECT_FALSE(stored.Contains("p&ss")) << stored;
    // Protecting the same password twice gives two different texts, so stored forms cannot be
    // compared to learn whether two passwords match.
    EXPECT_NE(stored, ProtectBookingPassword(kPassword));
    wxString password;
    ASSERT_TRUE(RevealBookingPassword(stored, password));
    EXPECT_EQ(password, kPassword);
    EXPECT_EQ(ProtectBookingPassword(wxString()), wxString());

    // A value typed into the table in the clear is taken as it stands until it is protected.
    ASSERT_TRUE(RevealBookingPassword("plain", password));
    EXPECT_EQ(password, "plain");

    wxString damaged = stored;
    const size_t middle = damaged.length() / 2;
    // Choosing between A and B makes sure the character really changes, whatever stood there,
    // while the length stays the same.
    damaged[middle] = damaged[middle] == 'A' ? 'B' : 'A';
    for (const wxString& unreadable : {damaged, wxString("protected:1:"), wxString("protected:1:%%%")})
        EXPECT_FALSE(RevealBookingPassword(unreadable, password)) << unreadable;

    // The environment belongs to the whole process, so the old key is put back, or removed if
    // there was none, for the tests that follow. The check in between is an EXPECT because a
    // failing ASSERT would return before that.
    wxString previousKey;
    const bool hadKey = wxGetEnv("VELMORA_DB_PASSWORD", &previousKey);
    wxSetEnv("VELMORA_DB_PASSWORD", "another-key");
    EXPECT_FALSE(RevealBookingPassword(stored, password));
    if (hadKey)
        wxSetEnv("VELMORA_DB_PASSWORD", previousKey);
    else
        wxUnsetEnv("VELMORA_DB_PASSWORD");
}

// The program protects a password found in the clear as it starts; the service still receives
// the password itself, and one that cannot be read is never sent.
TEST(BookingPassword, TheStoredFormIsProtectedAndTheServiceGetsThePassword)
{
    testsupport::TempFolder folder("bookingpassword");
    std::unique_ptr<db::Database> database = db::Database::Create(folder.File("p.mdb"), "test-key");
    testsupport::RunSchemaFile(*database, "core.sql");
    database->Execute("INSERT INTO Constants (Name, [Value]) VALUES ('%ov_password%', 'p&ss')");
    CAppConst constants(database.get(), "SELECT [Name], [Value] FROM [Constants]");
    constants.LoadConstants();
    ASSERT_TRUE(ProtectStoredBookingPassword(constants));
    const wxString stored = SelectString(*database, "SELECT [Value] FROM Constants WHERE Name='%ov_password%'");
    EXPECT_TRUE(IsProtectedBookingPassword(stored)) << stored;
    // The table and the constants in memory must both hold the protected form.
    EXPECT_EQ(constants.GetConstant("%ov_password%"), stored);
    // A second pass succeeds and changes nothing. Since each protection gives new text, the equal
    // value proves that it was not protected again.
    ASSERT_TRUE(ProtectStoredBookingPassword(constants));
    EXPECT_EQ(SelectString(*database, "SELECT [Value] FROM Constants WHERE Name='%ov_password%'"), stored);

    testsupport::FakeHttpServer service([](const testsupport::RecordedRequest&) {
        testsupport::ScriptedReply reply;
        reply.body = "<response status=\"success\">S</response>";
        return reply;
    });
    std::map<wxString, wxString> settings{{"%ov_base_url%", "http://" + service.HostPort()},
                                          {"%ov_login%", "salon"},
                                          {"%ov_password%", stored}};
    // The map is captured by reference, so the password replaced further down is seen by this same
    // client.
    CBookingSync sync([&](const wxString& name) { return settings[name]; });
    ASSERT_TRUE(sync.GetSessionId()) << sync.GetLastError();
    ASSERT_EQ(service.Requests().size(), 1u);
    // Sent raw, the ampersand would end the password field after "p".
    EXPECT_EQ(service.Requests()[0].target, "/api/get-session-id?login=salon&password=p%26ss");

    settings["%ov_password%"] = "protected:1:AAAA";
    EXPECT_FALSE(sync.GetSessionId());
    EXPECT_TRUE(sync.GetLastError().StartsWith("get-session-id exception: ")) << sync.GetLastError();
    EXPECT_EQ(service.Requests().size(), 1u);
}

} // namespace
