// The profile keeps settings between runs; a test points it at a file of its own.
#include "platform/ui/Profile.h"

#include <gtest/gtest.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include <fstream>

#include <sys/stat.h>

using namespace ui;

namespace {

class ProfileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = wxFileName::CreateTempFileName("velmora-profile");
        wxRemoveFile(m_folder);
        // Inside a folder that does not exist yet: the profile makes it.
        m_path = m_folder + "/sub/profile.conf";
    }
    void TearDown() override
    {
        wxUnsetEnv("VELMORA_PROFILE");
        ResetProfile();
        wxFileName::Rmdir(m_folder, wxPATH_RMDIR_RECURSIVE);
    }

    wxString m_folder;
    wxString m_path;
};

TEST_F(ProfileTest, RoundTripThroughTheFile)
{
    const wxString cyrillic = wxString::FromUTF8("C:\\Салон\\база 'x' = \"y\" ;#");
    {
        Profile profile(m_path);
        EXPECT_EQ(profile.GetString("Settings", "DBPath", "salon_2_8_0.mdb"), "salon_2_8_0.mdb");
        EXPECT_EQ(profile.GetInt("Settings", "Count", 4), 4);
        profile.SetString("Settings", "DBPath", cyrillic);
        profile.SetString("Settings", "Spaces", "  padded  ");
        profile.SetInt("Settings", "Count", -17);
        profile.SetString("Other", "DBPath", "elsewhere");
        // Written at once: another reader (another instance of the program) sees it now.
        EXPECT_EQ(Profile(m_path).GetInt("Settings", "Count"), -17);
    }
    ASSERT_TRUE(wxFileExists(m_path));
    // It may hold passwords: only its owner reads it.
    struct stat status{};
    ASSERT_EQ(stat(m_path.utf8_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    Profile again(m_path);
    EXPECT_EQ(again.GetString("Settings", "DBPath"), cyrillic);
    EXPECT_EQ(again.GetString("Settings", "Spaces"), "  padded  ");
    EXPECT_EQ(again.GetInt("Settings", "Count"), -17);
    EXPECT_EQ(again.GetString("Other", "DBPath"), "elsewhere");
}

TEST_F(ProfileTest, TextWhereANumberIsExpectedGivesTheDefault)
{
    {
        Profile profile(m_path);
        profile.SetString("Settings", "Count", "many");
        profile.SetString("Settings", "Padded", " 12 ");
    }
    Profile again(m_path);
    EXPECT_EQ(again.GetInt("Settings", "Count", 4), 4);
    EXPECT_EQ(again.GetInt("Settings", "Padded", 4), 12);
}

TEST_F(ProfileTest, EnvironmentNamesTheProgramsProfile)
{
    wxSetEnv("VELMORA_PROFILE", m_path);
    ResetProfile();
    GetProfile().SetString("Settings", "DBPath", "/data/salon.mdb");
    EXPECT_EQ(GetProfile().GetFilePath(), m_path);
    ResetProfile();  // writes it
    std::ifstream file(m_path.utf8_string());
    std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(content.find("[Settings]"), std::string::npos);
    EXPECT_NE(content.find("DBPath=/data/salon.mdb"), std::string::npos);
    EXPECT_EQ(GetProfile().GetString("Settings", "DBPath"), "/data/salon.mdb");
}

TEST_F(ProfileTest, DefaultFileIsUnderTheUsersConfigFolder)
{
    wxUnsetEnv("VELMORA_PROFILE");
    wxString saved;
    const bool hadXdg = wxGetEnv("XDG_CONFIG_HOME", &saved);
    wxSetEnv("XDG_CONFIG_HOME", "/home/someone/.config");
    EXPECT_EQ(Profile::DefaultFilePath(), "/home/someone/.config/Tarnel Software/Velmora.conf");
    if (hadXdg)
        wxSetEnv("XDG_CONFIG_HOME", saved);
    else
        wxUnsetEnv("XDG_CONFIG_HOME");
}

} // namespace
