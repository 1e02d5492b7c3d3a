// The locale the program sets up before the toolkit starts: UTF-8 texts, and the toolkit's own
// windows in Russian whatever language the desktop speaks.
#include <gtest/gtest.h>

#include <libintl.h>

#include <clocale>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include <wx/filename.h>

#include "app/ProgramLocale.h"

namespace {

// Saving, clearing and restoring all walk this one list, so a variable that a desktop row sets
// must be named here too, or it would leak into later rows and tests.
const char* const kVariables[] = {"LC_ALL", "LC_CTYPE", "LC_MESSAGES", "LANG", "LANGUAGE"};

class ProgramLocaleTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // An unset variable gets no entry, which keeps it apart from one set to an empty string;
        // TearDown unsets the first and restores the second.
        for (const char* name : kVariables)
            if (const char* value = std::getenv(name))
                m_saved[name] = value;
    }
    void TearDown() override
    {
        for (const char* name : kVariables)
        {
            const auto saved = m_saved.find(name);
            if (saved == m_saved.end())
                unsetenv(name);
            else
                setenv(name, saved->second.c_str(), 1);
        }
        // Restoring the variables does not change the locale already in force in the process, so
        // it is reset separately.
        std::setlocale(LC_ALL, "C");
    }

    std::map<std::string, std::string> m_saved;
};

TEST_F(ProgramLocaleTest, TheToolkitSpeaksRussianWhateverTheDesktopSpeaks)
{
    // The toolkit's catalogue of this computer: the buttons of its file dialog.
    const char* const catalogueFolder = "/usr/share/locale";
    if (!wxFileName::FileExists(wxString(catalogueFolder) + "/ru/LC_MESSAGES/gtk30.mo"))
        GTEST_SKIP() << "the toolkit's Russian messages are not installed here";

    struct Desktop
    {
        const char* what;
        std::map<std::string, std::string> environment;
    };
    // LC_ALL outranks the other LC_ variables and LANG, so in the fifth row LC_MESSAGES has no say
    // in the locale chosen.
    const Desktop desktops[] = {
        {"nothing set (the C locale)", {}},
        {"the C locale with UTF-8", {{"LANG", "C.UTF-8"}}},
        {"C in LC_ALL", {{"LC_ALL", "C"}}},
        {"an English desktop whose language list says English",
         {{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "en_US:en"}}},
        {"C with UTF-8 in LC_ALL and English messages", {{"LC_ALL", "C.UTF-8"}, {"LC_MESSAGES", "C"}}},
        {"a Russian desktop", {{"LANG", "ru_RU.UTF-8"}}},
    };
    for (const Desktop& desktop : desktops)
    {
        // Each row starts from nothing: LC_ALL left from the fifth row would otherwise outrank the
        // LANG of the sixth.
        for (const char* name : kVariables)
            unsetenv(name);
        for (const auto& [name, value] : desktop.environment)
            setenv(name.c_str(), value.c_str(), 1);

        // This has to run before setlocale with an empty name, which reads the environment at the
        // moment of the call.
        PrepareProgramLocale();
        // What the toolkit does as it starts.
        std::setlocale(LC_ALL, "");
        bindtextdomain("gtk30", catalogueFolder);
        bind_textdomain_codeset("gtk30", "UTF-8");

        // A null locale only queries the current name.
        const char* characterType = std::setlocale(LC_CTYPE, nullptr);
        EXPECT_TRUE(characterType && (std::string(characterType).find("UTF-8") != std::string::npos ||
                                      std::string(characterType).find("utf8") != std::string::npos))
            << desktop.what;
        // Without a translation dgettext returns the message id, so a failure would show "_Cancel"
        // itself.
        EXPECT_STREQ(dgettext("gtk30", "_Cancel"), "_Отмена") << desktop.what;
        EXPECT_STREQ(dgettext("gtk30", "_Open"), "_Открыть") << desktop.what;
    }
}

} // namespace
