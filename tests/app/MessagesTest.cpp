#include <gtest/gtest.h>

#include <clocale>

#include "CoreDatabase.h"
#include "app/AppConst.h"
#include "app/CheckedFormat.h"
#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "app/Localizer.h"
#include "app/MessageText.h"
#include "platform/ui/StringTable.h"

namespace {

wxString U(const char* utf8)
{
    return wxString::FromUTF8(utf8);
}

class MessagesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ClearRecentErrorReports();
        // Texts are stored as the message files hold them: "\n" as a backslash and an n.
        for (const char* sql : {
                 "INSERT INTO [Messages] ([SysName], [TextRU]) VALUES ('greeting', 'Добрый день,\\nмир')",
                 "INSERT INTO [Messages] ([SysName], [TextRU]) VALUES ('escapes', 'a\\tb\\x\\\\n')",
                 "INSERT INTO [Messages] ([SysName], [TextRU]) VALUES ('empty/null', Null)",
                 "INSERT INTO [Messages] ([SysName], [TextRU]) VALUES ('found', 'Найдено %d записей из %s')",
                 "INSERT INTO [Messages] ([SysName], [TextRU]) VALUES ('percent', '100%')",
                 "INSERT INTO [Messages] ([SysName], [TextRU]) VALUES ('odd/key''s|bar', 'Странный ключ')",
                 "INSERT INTO [Messages] ([SysName], [TextRU]) VALUES ('re/msg/total', 'Итого:\\n')",
                 "INSERT INTO [Messages] ([SysName], [TextRU]) VALUES ('re/msg/apptitle', 'Велмора')",
                 "INSERT INTO [Constants] ([Name], [Value]) VALUES ('%use_kkm%', 'True')",
                 "INSERT INTO [Constants] ([Name], [Value]) VALUES ('%apptitle%', 'old title')",
                 "INSERT INTO [Constants] ([Name], [Value]) VALUES ('%blank%', Null)",
             })
            m_database.Execute(sql);
    }

    void TearDown() override
    {
        GetLocalizer().Close();
        ClearRecentErrorReports();
    }

    CoreDatabase m_database;
};

} // namespace

TEST_F(MessagesTest, TextsComeFromTheTableWithTheirEscapesTurnedIntoBreaks)
{
    EXPECT_EQ(GetMessageText("greeting"), "greeting");  // not open yet: keys stand for themselves
    ASSERT_TRUE(GetLocalizer().Open());

    struct Case { const char* key; const char* expected; };
    const Case cases[] = {
        {"greeting", "Добрый день,\nмир"},
        {"GREETING", "Добрый день,\nмир"},  // keys compare as the database compares texts
        {"escapes", "a\tb\\x\\\n"},
        {"empty/null", ""},
        {"missing/key", "missing/key"},
        {"it's/missing", "it's/missing"},
        {"odd/key's|bar", "Странный ключ"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetMessageText(U(c.key)), U(c.expected)) << c.key;
    EXPECT_TRUE(GetRecentErrorReports().empty());

    GetLocalizer().Close();
    EXPECT_EQ(GetMessageText("greeting"), "greeting");
}

TEST_F(MessagesTest, AMessageTableThatCannotBeOpenedIsReported)
{
    m_database.Execute("DROP TABLE [Messages]");
    EXPECT_FALSE(GetLocalizer().Open());
    EXPECT_FALSE(GetLocalizer().IsOpen());
    const auto reports = GetRecentErrorReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].description, ui::LoadString(34477));
    EXPECT_EQ(GetMessageText("greeting"), "greeting");
}

TEST_F(MessagesTest, AFormattedTextIsFilledOnlyWhenItsConversionsFitTheArguments)
{
    ASSERT_TRUE(GetLocalizer().Open());
    EXPECT_EQ(FormatMessageText("found", 3, U("десяти")), U("Найдено 3 записей из десяти"));
    EXPECT_EQ(FormatMessageText("found", 3L, wxString("10")), U("Найдено 3 записей из 10"));
    // A text whose conversions want other arguments is shown as it stands.
    EXPECT_EQ(FormatMessageText("found", U("три"), 10), U("Найдено %d записей из %s"));
    EXPECT_EQ(FormatMessageText("found", 3), U("Найдено %d записей из %s"));
    EXPECT_EQ(FormatMessageText("found", 3.0, "x"), U("Найдено %d записей из %s"));
    EXPECT_EQ(FormatMessageText("percent"), "100%");
    EXPECT_EQ(FormatMessageText("missing %s", "x"), "missing x");
}

TEST(CheckedFormatTest, ConversionsAreFilledOrTheFormatStandsAsItIs)
{
    struct Case { const char* format; std::vector<FormatArg> args; const char* expected; };
    const int64_t big = 5000000000LL;
    const Case cases[] = {
        {"%d из %d", {3, 10}, "3 из 10"},
        {"%5d|%-5d|%05d", {1, 2, 3}, "    1|2    |00003"},
        {"%ld %lld %I64d %hd", {7L, big, big, 70000}, "7 5000000000 5000000000 4464"},
        {"%u %x %X %o", {-1, 255, 255, 8}, "4294967295 ff FF 10"},
        {"%x", {big}, "12a05f200"},
        {"%.2f %e %g", {3.14159, 1500.0, 0.5}, "3.14 1.500000e+03 0.5"},
        {"%s|%5s|%-5s|%.2s", {U("абв"), "ab", "ab", U("где")}, "абв|   ab|ab   |гд"},
        {"%c%c%c", {'x', wxUniChar(0x0416), 65}, "xЖA"},
        {"%*d|%-*d|%.*f", {4, 7, 3, 8, 1, 2.25}, "   7|8  |2.2"},
        {"100%%", {}, "100%"},
        {"%s", {std::string("std")}, "std"},
        {"%d", {true}, "1"},
        {"extra", {1, 2}, "extra"},
        // Each of these is shown as it stands.
        {"%d", {"text"}, "%d"},
        {"%s", {5}, "%s"},
        {"%f", {5}, "%f"},
        {"%d", {2.5}, "%d"},
        {"%c", {"x"}, "%c"},
        {"%d %d", {1}, "%d %d"},
        {"%d%n", {1, 2}, "%d%n"},
        {"%1$s", {"a"}, "%1$s"},
        {"%*d", {"a", 1}, "%*d"},
        {"100%", {}, "100%"},
        {"%5%", {1}, "%5%"},
        {"%q", {1}, "%q"},
        {"%99999d", {1}, "%99999d"},
        {"%s", {}, "%s"},
        {"%Ж", {1}, "%Ж"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatChecked(U(c.format), c.args), U(c.expected)) << c.format;
    EXPECT_TRUE(FormatFitsArgs("%s %d", {"a", 1}));
    EXPECT_FALSE(FormatFitsArgs("%s %d", {"a", "b"}));
}

TEST(CheckedFormatTest, NumbersKeepTheDecimalPointUnderAnyLocale)
{
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    if (!std::setlocale(LC_NUMERIC, "ru_RU.UTF-8"))
        GTEST_SKIP() << "no Russian locale on this machine";
    const wxString text = FormatChecked("%.1f", {1.5});
    std::setlocale(LC_NUMERIC, previous.c_str());
    EXPECT_EQ(text, "1.5");
}

TEST_F(MessagesTest, ConstantsLoadFromTheirTableAndReportTextsFromMessages)
{
    CAppConst constants(&m_database.Get(), "SELECT [Name], [Value] FROM [Constants]");
    constants.LoadConstants();
    EXPECT_EQ(constants.GetConstant("%use_kkm%"), "True");
    EXPECT_EQ(constants.GetConstant("%USE_KKM%"), "");
    EXPECT_EQ(constants.GetConstant("use_kkm"), "");
    EXPECT_EQ(constants.GetConstant("%blank%"), "");
    EXPECT_EQ(constants.GetConstant("%unknown%"), "");
    // Report texts keep their escapes and replace a constant of the same key.
    EXPECT_EQ(constants.GetConstant("%total%"), U("Итого:\\n"));
    EXPECT_EQ(constants.GetConstant("%apptitle%"), U("Велмора"));
    EXPECT_TRUE(GetRecentErrorReports().empty());

    wxString text = U("Нет знаков процента");
    constants.ExpandConstants(text);
    EXPECT_EQ(text, U("Нет знаков процента"));
    text = "%apptitle% - %apptitle% (%use_kkm%, %unknown%)";
    constants.ExpandConstants(text);
    EXPECT_EQ(text, U("Велмора - Велмора (True, %unknown%)"));

    // A page tells the report texts (its markup) from the settings (text to escape).
    EXPECT_TRUE(constants.IsReportText("%total%"));
    EXPECT_FALSE(constants.IsReportText("%use_kkm%"));
    text = "%use_kkm% %total%";
    constants.ExpandConstants(text, [&](const wxString& key, const wxString& value) {
        return constants.IsReportText(key) ? value : "<" + value + ">";
    });
    EXPECT_EQ(text, U("<True> Итого:\\n"));
    // A value set later is a setting, whatever it replaced.
    constants.SetConstant("%total%", "T", false);
    EXPECT_FALSE(constants.IsReportText("%total%"));
}

TEST_F(MessagesTest, AFailedLoadIsReportedAndTheOtherStepStillRuns)
{
    CAppConst constants(&m_database.Get(), "SELECT [Name], [Value] FROM [NoSuchTable]");
    constants.LoadConstants();
    EXPECT_EQ(constants.GetConstant("%total%"), U("Итого:\\n"));
    const auto reports = GetRecentErrorReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].description, "app/errors/global-var-error");
}

TEST_F(MessagesTest, ConstantsAreWrittenBackOnlyWhenAsked)
{
    CAppConst constants(&m_database.Get(), "SELECT [Name], [Value] FROM [Constants]");
    constants.LoadConstants();
    auto stored = [&](const char* key) {
        return QueryValue("SELECT [Value] FROM [Constants] WHERE [Name]={0}", SqlTextLiteral(key));
    };

    EXPECT_TRUE(constants.SetConstant("%cur_login%", "anna", false));
    EXPECT_EQ(constants.GetConstant("%cur_login%"), "anna");
    EXPECT_TRUE(stored("%cur_login%").IsEmpty());

    EXPECT_TRUE(constants.SetConstant("%use_kkm%", U("О'Брайен | \"x\""), true));
    EXPECT_TRUE(constants.SetConstant("%new_key%", "1", true));
    EXPECT_TRUE(constants.SetConstant("%blank%", "", true));
    EXPECT_EQ(stored("%use_kkm%").GetText(), U("О'Брайен | \"x\""));
    EXPECT_EQ(stored("%new_key%").GetText(), "1");
    EXPECT_EQ(stored("%blank%").GetText(), "");
    EXPECT_EQ(QueryInt("SELECT Count(*) FROM [Constants] WHERE [Name]='%use_kkm%'"), 1);

    CAppConst reloaded(&m_database.Get(), "SELECT [Name], [Value] FROM [Constants]");
    reloaded.LoadConstants();
    EXPECT_EQ(reloaded.GetConstant("%use_kkm%"), U("О'Брайен | \"x\""));
    EXPECT_TRUE(GetRecentErrorReports().empty());

    // When the write fails it is reported and the store keeps the value it had.
    m_database.Execute("DROP TABLE [Constants]");
    EXPECT_FALSE(constants.SetConstant("%new_key%", "2", true));
    EXPECT_EQ(constants.GetConstant("%new_key%"), "1");
    EXPECT_FALSE(GetRecentErrorReports().empty());
}
