// The connect string by which scripts name another database file, read by its keys.
#include "scripting/ConnectString.h"

#include <gtest/gtest.h>

namespace {

// A refused case leaves path and password as "", since the loop compares them only for accepted
// text.
struct Case
{
    const char* text;
    bool accepted;
    const char* path;
    const char* password;
};

TEST(ConnectStringTest, KeysAreReadInAnyOrderAndAnythingElseIsRefused)
{
    // Keys match in any letter case and with spaces around the name, and a value runs from the
    // first "=" to the next ";", so " PWD=a=b" gives "a=b". Refused are a repeated key, an unknown
    // key or part, and a path that is missing, empty or blank. An empty password is accepted.
    const Case cases[] = {
        {";DATABASE=/data/old.mdb;PWD=secret", true, "/data/old.mdb", "secret"},
        {";PWD=secret;DATABASE=/data/old.mdb", true, "/data/old.mdb", "secret"},
        {"DATABASE=/data/old.mdb", true, "/data/old.mdb", ""},
        {";database=/home/анна/база 2.mdb;pwd=", true, "/home/анна/база 2.mdb", ""},
        {"; DATABASE =/data/old.mdb; PWD=a=b", true, "/data/old.mdb", "a=b"},
        {";DATABASE=/data/old.mdb;", true, "/data/old.mdb", ""},
        // A ";" inside the path cuts it and leaves a part that is no key.
        {";DATABASE=/data/a;b.mdb;PWD=x", false, "", ""},
        {";DATABASE=/data/a.mdb;PWD=x;PWD=y", false, "", ""},
        {";DATABASE=/data/a.mdb;DATABASE=/data/b.mdb", false, "", ""},
        {";DATABASE=;PWD=x", false, "", ""},
        {";DATABASE=   ", false, "", ""},
        {";PWD=x", false, "", ""},
        {"", false, "", ""},
        {";DATABASE=/data/a.mdb;UID=admin", false, "", ""},
        {"MS Access;DATABASE=/data/a.mdb", false, "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // Both fields start with a marker, so a refused text can be shown to leave the caller's
        // path as it was, and an accepted one without PWD must overwrite the marker with "".
        ConnectTarget target{"unchanged", "unchanged"};
        EXPECT_EQ(ParseConnectString(wxString::FromUTF8(c.text), target), c.accepted);
        if (c.accepted)
        {
            EXPECT_EQ(target.path, wxString::FromUTF8(c.path));
            EXPECT_EQ(target.password, wxString::FromUTF8(c.password));
        }
        else
            EXPECT_EQ(target.path, "unchanged");
    }
}

TEST(ConnectStringTest, ThePasswordIsLeftOutOfTheShownText)
{
    EXPECT_EQ(ConnectStringWithoutPassword(";DATABASE=/a.mdb;PWD=secret"), ";DATABASE=/a.mdb;PWD=");
    EXPECT_EQ(ConnectStringWithoutPassword(";pwd=secret;DATABASE=/a.mdb"), ";pwd=;DATABASE=/a.mdb");
    // Each PWD value is blanked, even in a text the parser would refuse for its repeated key,
    // while the ";" in the path stays.
    EXPECT_EQ(ConnectStringWithoutPassword("PWD=s1;PWD=s2;DATABASE=/a;b"), "PWD=;PWD=;DATABASE=/a;b");
    EXPECT_EQ(ConnectStringWithoutPassword(";DATABASE=/a.mdb"), ";DATABASE=/a.mdb");
    // A ";" inside the password shows none of it.
    EXPECT_EQ(ConnectStringWithoutPassword(";DATABASE=/a.mdb;PWD=se;cr=et"), ";DATABASE=/a.mdb;PWD=");
    // The password is taken to run up to the next known key, so "se;cret" goes whole and DATABASE
    // survives.
    EXPECT_EQ(ConnectStringWithoutPassword(";PWD=se;cret;DATABASE=/a.mdb"), ";PWD=;DATABASE=/a.mdb");
}

} // namespace
