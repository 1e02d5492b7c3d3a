// The string table built into the library: the texts the program shows before its database is open.
#include "platform/ui/StringTable.h"

#include <gtest/gtest.h>
#include <wx/arrstr.h>

#include <cstdlib>
#include <fstream>
#include <set>

using namespace ui;

namespace {

TEST(StringTable, TextsOfStartUp)
{
    EXPECT_EQ(LoadString(104), "salon_2_8_0.mdb");
    EXPECT_EQ(LoadString(34459),
              wxString::FromUTF8("Не удаётся открыть файл базы данных '%s'.\nПроверьте правильность пути."));
    EXPECT_TRUE(LoadString(34460).StartsWith(
        wxString::FromUTF8("Для работы программы требуется чтобы на Вашем компьютере")));
    EXPECT_TRUE(LoadString(34460).Contains("\n\n Internet Explorer"));
    EXPECT_EQ(LoadString(34485), wxString::FromUTF8("Слишком длинное имя файла:\n%s"));
}

TEST(StringTable, DocumentTypeStringsHaveSevenFields)
{
    for (unsigned id : {105u, 129u, 130u, 132u, 133u, 134u, 135u, 136u, 140u, 141u, 142u})
    {
        const wxString text = LoadString(id);
        EXPECT_EQ(wxSplit(text, '\n', '\0').size(), 7u) << id;
        EXPECT_TRUE(text.EndsWith("\nVelmora.Document\nVelmor Document")) << id;
    }
    EXPECT_EQ(wxSplit(LoadString(130), '\n', '\0')[2], wxString::FromUTF8("Журнал клиентов"));
}

TEST(StringTable, MissingIdIsEmpty)
{
    EXPECT_TRUE(LoadString(0).empty());
    EXPECT_TRUE(LoadString(34476).empty());
    EXPECT_TRUE(LoadString(4000000000u).empty());
}

TEST(StringTable, LineFormat)
{
    struct Case
    {
        const char* line;
        bool ok;
        unsigned id;
        const char* text;
    };
    const Case cases[] = {
        {"104\tsalon_2_8_0.mdb", true, 104, "salon_2_8_0.mdb"},
        {"1\ta\\nb\\tc\\\\n", true, 1, "a\nb\tc\\n"},
        {"2\tC:\\path\\x", true, 2, "C:\\path\\x"},  // a backslash before another letter stays
        {"3\ttrailing\\", true, 3, "trailing\\"},
        {"4\twindows line\r", true, 4, "windows line"},
        {"5\t", true, 5, ""},
        {"# 6\tcomment", false, 0, ""},
        {"", false, 0, ""},
        {"\tno id", false, 0, ""},
        {"7 no tab", false, 0, ""},
        {"8a\tnot a number", false, 0, ""},
        {"-9\tnegative", false, 0, ""},
    };
    for (const Case& c : cases)
    {
        unsigned id = 0;
        wxString text;
        EXPECT_EQ(detail::ParseStringTableLine(c.line, id, text), c.ok) << c.line;
        if (c.ok)
        {
            EXPECT_EQ(id, c.id) << c.line;
            EXPECT_EQ(text, wxString::FromUTF8(c.text)) << c.line;
        }
    }
}

// The built-in table is the resource file as it stands now, with every id once.
TEST(StringTable, BuiltInTableMatchesTheResourceFile)
{
    const char* source = std::getenv("VELMORA_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    std::ifstream file(std::string(source) + "/resources/strings/velmora-strings.tsv");
    ASSERT_TRUE(file.is_open());
    std::set<unsigned> seen;
    std::string line;
    int entries = 0;
    while (std::getline(file, line))
    {
        unsigned id = 0;
        wxString text;
        if (!detail::ParseStringTableLine(line, id, text))
            continue;
        ++entries;
        EXPECT_TRUE(seen.insert(id).second) << "id " << id << " twice";
        EXPECT_EQ(LoadString(id), text) << id;
        EXPECT_FALSE(text.empty()) << id;
    }
    EXPECT_GT(entries, 40);
}

} // namespace
