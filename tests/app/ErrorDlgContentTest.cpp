// What the error dialog shows and sends, composed without a window: tabs, summary, the database
// details of a report, the mail address and its hand-off.
#include <gtest/gtest.h>

#include "app/ErrorDlgContent.h"
#include "app/ErrorReport.h"
#include "app/MailClient.h"
#include "app/SplashState.h"
#include "app/Version.h"
#include "platform/db/Exception.h"
#include "platform/ui/Launcher.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/StringTable.h"
#include "platform/ui/TestResponder.h"

namespace {

// Checks the error dialog's content and its mail path by calling the composing functions directly
// and comparing texts. Four source texts go into ComposeErrorDlgContent, which returns titled tabs
// and a summary; two tests start earlier, at the reporting functions, and catch the report in a
// sink. The mail tests follow the address from composing through encoding to the launcher. Sinks
// and splash hooks outlive the call that sets them and capture locals by reference, so a test must
// reset them before it ends.
wxString Text(const char* utf8)
{
    return wxString::FromUTF8(utf8);
}

// The leading blank line belongs to the hint, so a match also proves that the hint is set apart
// from the text before it.
const char* const kHintStart = "\n\nЕсли это собщение появляется регулярно";

struct TabsCase
{
    // Becomes the suffix of the generated test's name, so it must be unique and made of letters,
    // digits or underscores.
    const char* name;
    const char* description;
    const char* errorCode;
    const char* additional;
    const char* systemInfo;
    std::vector<unsigned> titles;  // string ids, the summary included
    // Zero-based index into the tabs. It is 0 even when the description is empty, because the hint
    // then moves to the error code's tab.
    int hintTab;                   // the tab that carries the hint, -1 for none
    const char* summary;
};

class ErrorDlgTabsTest : public testing::TestWithParam<TabsCase>
{
};

TEST_P(ErrorDlgTabsTest, TabsFollowTheTextsThatAreThere)
{
    const TabsCase& c = GetParam();
    const ErrorDlgContent content = ComposeErrorDlgContent(
        Text(c.description), Text(c.errorCode), Text(c.additional), Text(c.systemInfo));
    // Stops here on a wrong count, since the loop below indexes the tabs by the expected titles.
    ASSERT_EQ(content.tabs.size(), c.titles.size());
    for (size_t i = 0; i < c.titles.size(); ++i)
    {
        EXPECT_EQ(content.tabs[i].title, ui::LoadString(c.titles[i])) << i;
        // Compares both ways: the hint must be in the expected tab and absent from the others, the
        // summary included. With -1 no index matches, so no tab may have it.
        EXPECT_EQ(content.tabs[i].text.Contains(Text(kHintStart)), static_cast<int>(i) == c.hintTab)
            << i;
    }
    EXPECT_EQ(content.summary, Text(c.summary));
    EXPECT_EQ(content.tabs.back().text, content.summary);
    if (c.hintTab >= 0)
    {
        EXPECT_TRUE(content.tabs[c.hintTab].text.EndsWith(
            Text("Укажите также, при каких обстоятельствах возникает ошибка.")));
    }
}

// An empty text yields neither a tab nor a summary line. In DatabaseReport the system information
// comes before the statement although it is passed after it, giving titles 34464, 34466, 34465,
// then the summary's 34490.
INSTANTIATE_TEST_SUITE_P(
    Cases, ErrorDlgTabsTest,
    testing::Values(
        TabsCase{"KeyedReport", "Файл a.txt не найден в b", "app/errors/no-file", "", "",
                 {34464, 34463, 34490}, 0, "Файл a.txt не найден в b\napp/errors/no-file\n"},
        TabsCase{"NoDescription", "", "app/errors/no-file", "", "", {34463, 34490}, 0,
                 "app/errors/no-file\n"},
        TabsCase{"DatabaseReport", "Ошибка", "", "SELECT 1", "DAO Message:\tx",
                 {34464, 34466, 34465, 34490}, 0, "Ошибка\nDAO Message:\tx\nSELECT 1\n"},
        TabsCase{"NothingButSummary", "", "", "", "", {34490}, -1, ""}),
    [](const testing::TestParamInfo<TabsCase>& info) { return std::string(info.param.name); });

TEST(ErrorDlgContentTest, DescriptionTabStartsWithTheTextAndKeepsItsLineBreaks)
{
    const ErrorDlgContent content =
        ComposeErrorDlgContent(Text("первая\nвторая"), "key", wxString(), wxString());
    EXPECT_TRUE(content.tabs[0].text.StartsWith(Text("первая\nвторая") + Text(kHintStart)));
    EXPECT_EQ(content.tabs[1].text, "key");
}

TEST(ErrorDlgContentTest, DatabaseReportCarriesEngineMessageCodePlaceBuildAndStatement)
{
    std::vector<ErrorReportInfo> seen;
    SetErrorReportSink([&](const ErrorReportInfo& report) { seen.push_back(report); });
    ReportDaoException(db::Exception(19, "UNIQUE constraint failed", "INSERT INTO A VALUES (1)"),
                       Text("Не удаётся сохранить"), "INSERT INTO A VALUES (1)",
                       "/work/src/records/RecordDoc.cpp", 321);
    // Reset before the first ASSERT, which would leave the function and let the sink keep a
    // reference to the destroyed vector.
    SetErrorReportSink(nullptr);
    ASSERT_EQ(seen.size(), 1u);

    const ErrorDlgContent content = ComposeErrorDlgContent(seen[0]);
    ASSERT_EQ(content.tabs.size(), 4u);
    EXPECT_TRUE(content.tabs[0].text.StartsWith(Text("Не удаётся сохранить\n\n")));
    // The source path is cut to its file name, while the line number 321 is kept as given.
    EXPECT_EQ(content.tabs[1].text, "DAO Message:\tUNIQUE constraint failed\nError code:\t19\n"
                                    "File:\t\tRecordDoc.cpp\nLine:\t\t321\nBuild:\t\t" +
                                        GetVersionLine());
    EXPECT_EQ(content.tabs[2].text, "INSERT INTO A VALUES (1)");
    EXPECT_TRUE(content.summary.Contains("Error code:\t19\n"));
    EXPECT_TRUE(content.summary.EndsWith("INSERT INTO A VALUES (1)\n"));
}

TEST(ErrorDlgContentTest, ReportHidesTheSplashBeforeTheSinkShowsIt)
{
    bool splashShown = true;
    SetSplashHooks({[&] { return splashShown; }, [&] { splashShown = false; }});
    // Starts as true so that the test also fails if the sink is never called.
    bool shownOverSplash = true;
    SetErrorReportSink([&](const ErrorReportInfo&) { shownOverSplash = splashShown; });
    ReportError("app/errors/x", __FILE__, __LINE__);
    SetErrorReportSink(nullptr);
    SetSplashHooks({});
    EXPECT_FALSE(splashShown);
    EXPECT_FALSE(shownOverSplash);
}

TEST(ErrorMailTest, AddressCarriesTheSummaryWithAmpersandsReplacedAndCrLfLines)
{
    const wxString address =
        ComposeErrorMailAddress(Text("Ошибка A&B\nSELECT 1\n"), "help@example.org");
    EXPECT_TRUE(address.StartsWith(Text("mailto:help@example.org?subject=Сообщение об ошибке.&body=")))
        << address;
    // The address may hold one ampersand, the one before "body="; another in the text would start
    // a new mailto field and cut the body short.
    const wxString body = address.AfterFirst('&');
    EXPECT_FALSE(body.AfterFirst('=').Contains("&"));
    EXPECT_TRUE(body.Contains(Text("Ошибка A<AMP>B\r\nSELECT 1\r\n\r\n") + wxString('-', 66) +
                              Text("\r\nМы будем признательны Вам, если Вы укажите контактные данные.")))
        << body;
    EXPECT_TRUE(body.EndsWith(Text("\r\nСпасибо за сотрудничество.")));
    EXPECT_FALSE(body.Contains("\n\n"));
}

TEST(ErrorMailTest, EncodingKeepsTheAddressStructureAndEncodesEverythingElse)
{
    // Structural characters stay, while the Cyrillic letter И becomes its two UTF-8 bytes, %D0%98,
    // and a literal percent sign becomes %25.
    EXPECT_EQ(EncodeMailtoAddress(Text("mailto:a@b.ru?subject=x y&body=Ив #3/5/2011#\r\n50%-_")),
              "mailto:a@b.ru?subject=x%20y&body=%D0%98%D0%B2%20%233/5/2011%23%0D%0A50%25%2D%5F");
}

TEST(ErrorMailTest, HandOffSaysWhenThereIsNoMailProgram)
{
    struct Case
    {
        ui::MailResult result;
        bool started;
        unsigned message;  // 0: none
    };
    for (const Case& c : {Case{ui::MailResult::Started, true, 0},
                          Case{ui::MailResult::NoClient, false, 34474},
                          Case{ui::MailResult::NoMailtoSupport, false, 34475}})
    {
        ui::RecordingLauncher launcher;
        launcher.SetMailResult(c.result);
        // Declared after the launcher, so it is destroyed first and never outlives the object it
        // refers to; the host and responder below follow the same order.
        ui::ScopedLauncher scopedLauncher(launcher);
        ui::TestResponder responder;
        ui::ScopedHost scopedHost(responder);

        EXPECT_EQ(OpenMailClient("mailto:a@b.ru?body=x y"), c.started);
        ASSERT_EQ(launcher.GetCalls().size(), 1u);
        // OpenMailClient does the encoding itself, so callers pass the address unencoded: the
        // space arrives as %20.
        EXPECT_EQ(launcher.GetCalls()[0].args[0], "mailto:a@b.ru?body=x%20y");
        const auto questions = responder.GetQuestions();
        if (c.message == 0)
        {
            EXPECT_TRUE(questions.empty());
        }
        else
        {
            ASSERT_EQ(questions.size(), 1u);
            EXPECT_EQ(questions[0].text, ui::LoadString(c.message));
            EXPECT_EQ(questions[0].style & ui::MB_ICONSTOP, ui::MB_ICONSTOP);
        }
    }
}

} // namespace
