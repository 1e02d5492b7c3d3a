// Logic asks questions and shows progress through the layer; a test's responder answers and records.
#include "platform/ui/FileChoice.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Progress.h"
#include "platform/ui/TestResponder.h"

#include <gtest/gtest.h>
#include <wx/log.h>

using namespace ui;

namespace {

struct StyleCase
{
    long style;
    std::vector<int> buttons;
    int defaultButton;
    int escape;
};

class MessageBoxStyleTest : public ::testing::TestWithParam<StyleCase> {};

TEST_P(MessageBoxStyleTest, ButtonsDefaultAndEscape)
{
    const StyleCase& c = GetParam();
    int ids[3];
    const int count = GetMessageBoxButtons(c.style, ids);
    EXPECT_EQ(std::vector<int>(ids, ids + count), c.buttons);
    EXPECT_EQ(GetMessageBoxDefault(c.style), c.defaultButton);
    EXPECT_EQ(GetMessageBoxEscape(c.style), c.escape);
}

INSTANTIATE_TEST_SUITE_P(
    Styles, MessageBoxStyleTest,
    ::testing::Values(
        StyleCase{MB_OK | MB_ICONINFORMATION, {IDOK}, IDOK, IDOK},
        StyleCase{MB_OKCANCEL | MB_DEFBUTTON2, {IDOK, IDCANCEL}, IDCANCEL, IDCANCEL},
        StyleCase{MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2, {IDYES, IDNO}, IDNO, IDNO},
        StyleCase{MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON3, {IDYES, IDNO, IDCANCEL}, IDCANCEL, IDCANCEL},
        StyleCase{MB_ABORTRETRYIGNORE | MB_ICONSTOP | MB_DEFBUTTON2, {IDABORT, IDRETRY, IDIGNORE}, IDRETRY, 0},
        StyleCase{MB_RETRYCANCEL, {IDRETRY, IDCANCEL}, IDRETRY, IDCANCEL},
        // A default button beyond the last one is the first, as on the old system.
        StyleCase{MB_OK | MB_DEFBUTTON3, {IDOK}, IDOK, IDOK},
        StyleCase{MB_YESNO | MB_DEFBUTTON3, {IDYES, IDNO}, IDYES, IDNO}));

class ResponderTest : public ::testing::Test
{
protected:
    TestResponder responder;
    ScopedHost scope{responder};
};

TEST_F(ResponderTest, ScriptedAnswersMatchTextOrCaptionAndAreUsedOnce)
{
    responder.Answer(L"Продолжить работу?", IDYES).Answer(L"Удаление", IDCANCEL);

    EXPECT_EQ(MessageBox(L"Данные будут удалены", L"Удаление", MB_OKCANCEL), IDCANCEL);
    EXPECT_EQ(MessageBox(L"Версия 5.01.\n\nПродолжить работу?", "", MB_YESNO | MB_DEFBUTTON2), IDYES);
    // Used up: the next such question gets the box's default button.
    EXPECT_EQ(MessageBox(L"Версия 5.01.\n\nПродолжить работу?", "", MB_YESNO | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(responder.CountUnusedAnswers(), 0);

    const auto questions = responder.GetQuestions();
    ASSERT_EQ(questions.size(), 3u);
    EXPECT_EQ(questions[0].caption, L"Удаление");
    EXPECT_EQ(questions[0].style, MB_OKCANCEL);
    EXPECT_EQ(questions[1].answer, IDYES);
    EXPECT_EQ(questions[2].answer, IDNO);
}

TEST_F(ResponderTest, AnswerForAMissingButtonIsNotGiven)
{
    // A Yes for an OK-only box would hide a wrong question in the code under test.
    responder.Answer("", IDYES);
    EXPECT_EQ(MessageBox(L"Готово", "", MB_OK), IDOK);
    EXPECT_EQ(responder.CountUnusedAnswers(), 1);
    EXPECT_EQ(MessageBox(L"Сохранить?", "", MB_YESNOCANCEL | MB_DEFBUTTON3), IDYES);
}

TEST_F(ResponderTest, AlwaysAnswersAndDefaultAnswer)
{
    responder.AnswerAlways(L"прервать", IDYES);
    responder.SetDefaultAnswer(IDCANCEL);
    EXPECT_EQ(MessageBox(L"Вы хотите прервать расчёт?", "", MB_YESNO), IDYES);
    EXPECT_EQ(MessageBox(L"Вы хотите прервать расчёт?", "", MB_YESNO), IDYES);
    EXPECT_EQ(MessageBox(L"Сохранить?", "", MB_YESNOCANCEL), IDCANCEL);
    // The default answer is given only where the box has it.
    EXPECT_EQ(MessageBox(L"Готово", "", MB_OK), IDOK);
}

TEST_F(ResponderTest, DialogAnswersByNameThenCancel)
{
    bool filled = false;
    responder.AnswerDialog("IDD_LOGIN", wxID_OK, [&](wxDialog&) { filled = true; });
    auto first = GetHost().AnswerDialog("IDD_LOGIN");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->id, wxID_OK);
    ASSERT_TRUE(first->fill);
    EXPECT_EQ(GetHost().AnswerDialog("IDD_LOGIN")->id, wxID_CANCEL);
    EXPECT_EQ(GetHost().AnswerDialog("IDD_ABOUT")->id, wxID_CANCEL);
    EXPECT_EQ(responder.GetDialogRuns(), (std::vector<wxString>{"IDD_LOGIN", "IDD_LOGIN", "IDD_ABOUT"}));
    EXPECT_FALSE(filled);
}

TEST_F(ResponderTest, InputBoxesTakeScriptedTextsOrCancelElseKeepTheirText)
{
    responder.AnswerInput(L"Имя", L"Анна").AnswerInputCancel("");
    EXPECT_EQ(InputBox(L"Введите число", "", "5"), std::nullopt);
    EXPECT_EQ(InputBox(L"Имя клиента"), std::optional<wxString>(L"Анна"));
    EXPECT_EQ(InputBox(L"Ещё раз", "", L"было"), std::optional<wxString>(L"было"));
    EXPECT_EQ(responder.CountUnusedAnswers(), 0);
    ASSERT_EQ(responder.GetLog().size(), 3u);
    EXPECT_EQ(responder.GetLog()[0].kind, TestResponder::Kind::Input);
    EXPECT_EQ(responder.GetLog()[0].value, IDCANCEL);
    EXPECT_EQ(responder.GetLog()[1].value, IDOK);
}

TEST_F(ResponderTest, ProgressHasNoNestingAndIgnoresCallsWhileHidden)
{
    SetProgress(10);  // nothing shown yet
    BeginProgress(L"Удаление временных файлов", 100);
    BeginProgress(L"второй", 50);  // changes nothing
    SetProgressText(L"Шаг 1");
    SetProgress(99);
    SetProgressCaption(L"Подождите");
    EndProgress();
    EXPECT_FALSE(IsProgressShown());
    SetProgressText(L"после");
    EndProgress();

    using K = TestResponder::Kind;
    std::vector<K> kinds;
    for (const auto& record : responder.GetLog())
        kinds.push_back(record.kind);
    EXPECT_EQ(kinds, (std::vector<K>{K::ProgressBegin, K::ProgressText, K::ProgressValue,
                                     K::ProgressCaption, K::ProgressEnd}));
    EXPECT_EQ(responder.GetLog()[0].text, L"Удаление временных файлов");
    EXPECT_EQ(responder.GetLog()[0].value, 100);
    EXPECT_EQ(responder.GetProgressValue(), 99);
    EXPECT_EQ(responder.GetProgressText(), L"Шаг 1");
}

TEST_F(ResponderTest, StatusBarPlaceIsPassedOn)
{
    BeginProgress("", 100, ProgressPlace::StatusBar);
    EXPECT_TRUE(IsProgressShown());
    EXPECT_EQ(responder.GetProgressPlace(), ProgressPlace::StatusBar);
    EndProgress();
}

TEST_F(ResponderTest, OneWaitWindowAtATime)
{
    HideWait();  // none shown: nothing happens
    ShowWait(L"Сжатие базы данных");
    ShowWait(L"второе");
    EXPECT_TRUE(IsWaitShown());
    EXPECT_EQ(responder.GetWaitText(), L"Сжатие базы данных");
    HideWait();
    EXPECT_FALSE(IsWaitShown());
    ASSERT_EQ(responder.GetLog().size(), 2u);
}

TEST_F(ResponderTest, EscapePressIsReportedOnce)
{
    EXPECT_FALSE(PollEscape());
    responder.PressEscape();
    EXPECT_TRUE(PollEscape());
    EXPECT_FALSE(PollEscape());
}

TEST(HeadlessHost, AnswersWithTheDefaultButtonAndCancelsDialogs)
{
    wxLogNull quiet;
    EXPECT_EQ(MessageBox("?", "", MB_YESNOCANCEL | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(GetHost().AnswerDialog("any")->id, wxID_CANCEL);
    BeginProgress("x");
    EXPECT_FALSE(IsProgressShown());
}

TEST(FileChoice, TheOldFilterBecomesTheWildcardOfTheFileDialog)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Сценарии VB Script (*.vb)|*.vb;|Все файлы (*.*)|*.*||", "Сценарии VB Script (*.vb)|*.vb|Все файлы (*.*)|*.*"},
        {"Базы (*.mdb)|*.mdb; *.bak|Все|*.*||", "Базы (*.mdb)|*.mdb;*.bak|Все|*.*"},
        {"*.mdb|*.mdb||", "*.mdb|*.mdb"},
        {"Без пары|", ""},
        {"Пусто||Все|*.*||", "Все|*.*"},
        {"|*.txt||", "*.txt|*.txt"},
        {"", ""},
    };
    for (const auto& [filter, wildcard] : cases)
        EXPECT_EQ(FilterToWildcard(wxString::FromUTF8(filter)), wxString::FromUTF8(wildcard)) << filter;
}

TEST(FileChoice, AChoiceWithoutTitleOrFilterShowsTheSystemsOwnInRussian)
{
    struct Case
    {
        bool open;
        const char* title;
        const char* filter;
        const char* shownTitle;
        const char* shownWildcard;
    };
    const Case cases[] = {
        {true, "", "", "Открыть", "Все файлы (*)|*"},
        {false, "", "", "Сохранить как", "Все файлы (*)|*"},
        {true, "Выбор базы", "Базы (*.mdb)|*.mdb||", "Выбор базы", "Базы (*.mdb)|*.mdb"},
    };
    for (const Case& c : cases)
    {
        FileChoice choice;
        choice.open = c.open;
        choice.title = wxString::FromUTF8(c.title);
        choice.filter = wxString::FromUTF8(c.filter);
        EXPECT_EQ(GetFileChoiceTitle(choice), wxString::FromUTF8(c.shownTitle)) << c.title;
        EXPECT_EQ(GetFileChoiceWildcard(choice), wxString::FromUTF8(c.shownWildcard)) << c.filter;
    }
}

TEST(FileChoice, TheResponderAnswersByTitleOrFilterAndCancelsTheRest)
{
    TestResponder responder;
    ScopedHost scope(responder);
    responder.AnswerFile("*.vb", "/tmp/a.vb").AnswerFileCancel("");
    FileChoice choice;
    choice.title = "Open";
    choice.filter = "*.mdb|*.mdb||";
    // The first answer waits for its filter; the second takes this dialog.
    EXPECT_FALSE(ChooseFile(choice));
    choice.filter = "*.vb|*.vb||";
    EXPECT_EQ(ChooseFile(choice), wxString("/tmp/a.vb"));
    EXPECT_FALSE(ChooseFile(choice));
    EXPECT_EQ(responder.CountUnusedAnswers(), 0);
    ASSERT_EQ(responder.GetLog().size(), 3u);
    EXPECT_EQ(responder.GetLog()[1].kind, TestResponder::Kind::File);
    EXPECT_EQ(responder.GetLog()[1].value, IDOK);
}

TEST(ScopedHost, RestoresThePreviousHost)
{
    TestResponder outer;
    ScopedHost outerScope(outer);
    {
        TestResponder inner;
        ScopedHost innerScope(inner);
        MessageBox("inner");
        EXPECT_EQ(inner.GetQuestions().size(), 1u);
    }
    MessageBox("outer");
    ASSERT_EQ(outer.GetQuestions().size(), 1u);
    EXPECT_EQ(outer.GetQuestions()[0].text, "outer");
}

} // namespace
