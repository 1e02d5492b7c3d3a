#include "app/ProgramLocale.h"

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool IsUtf8Locale(const char* name)
{
    if (!name)
        return false;
    std::string text = name;
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text.find("utf-8") != std::string::npos || text.find("utf8") != std::string::npos;
}

void EnsureUtf8CharacterType()
{
    if (IsUtf8Locale(std::setlocale(LC_CTYPE, "")))
        return;
    if (const char* all = std::getenv("LC_ALL"); all && *all)
    {
        // LC_ALL overrides every category: hand its value on to LANG so the rest keep it.
        const std::string value = all;
        unsetenv("LC_ALL");
        setenv("LANG", value.c_str(), 1);
    }
    setenv("LC_CTYPE", "C.UTF-8", 1);
    std::setlocale(LC_CTYPE, "");
}

// The message catalogues follow LANGUAGE only when the message category names a locale other
// than the plain C one; a category left at C (or naming a locale this computer lacks) is given
// the C locale with UTF-8, whose messages are the same.
void EnsureRussianMessages()
{
    setenv("LANGUAGE", "ru", 1);
    const char* messages = std::setlocale(LC_MESSAGES, "");
    if (!messages || std::strcmp(messages, "C") == 0 || std::strcmp(messages, "POSIX") == 0)
    {
        if (const char* all = std::getenv("LC_ALL"); all && *all)
        {
            const std::string value = all;
            unsetenv("LC_ALL");
            setenv("LANG", value.c_str(), 1);
        }
        setenv("LC_MESSAGES", "C.UTF-8", 1);
        std::setlocale(LC_MESSAGES, "");
    }
}

} // namespace

void PrepareProgramLocale()
{
    EnsureUtf8CharacterType();
    EnsureRussianMessages();
}
