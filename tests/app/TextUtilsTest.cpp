/*
 * Exact-output checks for the text helpers: sums and numbers written out in Russian, URL encoding,
 * placeholder filling, list splitting and string-table lookups, and for the list of temporary
 * files deleted at the end. The text tests are plain calls, many of them driven by tables whose
 * rows print their input on failure. Two tests touch process-wide state and put it back
 * themselves: one installs a status line handler, the other changes the working directory.
 */
#include <gtest/gtest.h>

#include <wx/dir.h>
#include <wx/file.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include "app/StatusLine.h"
#include "app/TempFiles.h"
#include "app/TextUtils.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TestResponder.h"
#include "tests/support/TempFolder.h"

namespace {

// The literals here are UTF-8 bytes, so Russian text is converted explicitly instead of by the
// current locale.
wxString U(const char* utf8)
{
    return wxString::FromUTF8(utf8);
}

} // namespace

TEST(AmountToWordsTest, RoublesKopecksAndOtherCurrencies)
{
    // The amount counts only when the text is empty; rows with a text pass 0 for it.
    struct Case { const char* text; double amount; const char* currency; const char* expected; };
    // Spaces are compared exactly. An empty lower group still leaves its space, so 1000000 has two
    // before the currency and 2000000000 has three. A comma works as the decimal point, the
    // currency code may be in lower case, and 1000000.126 rounds to 13 kopecks. Currencies other
    // than RUR get the "NN/100 CODE" ending.
    const Case cases[] = {
        {"1.5", 0, "RUR", "один рубль 50 копеек"},
        {"21.01", 0, "RUR", "двадцать один рубль 01 копейка"},
        {"1002.12", 0, "RUR", "одна тысяча два рубля 12 копеек"},
        {"0", 0, "RUR", "ноль рублей 00 копеек"},
        {"0.03", 0, "rur", "ноль рублей 03 копейки"},
        {"12,3", 0, "RUR", "двенадцать рублей 30 копеек"},
        {"100", 0, "RUR", "сто  рублей 00 копеек"},
        {"240", 0, "RUR", "двести сорок  рублей 00 копеек"},
        {"1000000", 0, "RUR", "один миллион  рублей 00 копеек"},
        {"2000", 0, "RUR", "две тысячи рублей 00 копеек"},
        {"11000", 0, "RUR", "одиннадцать тысяч рублей 00 копеек"},
        {"915", 0, "RUR", "девятьсот пятнадцать рублей 00 копеек"},
        {"2000000000", 0, "RUR", "два миллиарда   рублей 00 копеек"},
        {"5000000000", 0, "RUR", "пять миллиардов   рублей 00 копеек"},
        {"5", 0, "USD", "пять  и 00/100 USD"},
        {"3021.5", 0, "EUR", "три тысячи двадцать один  и 50/100 EUR"},
        // An empty text is the number with two decimals.
        {"", 1234.5, "RUR", "одна тысяча двести тридцать четыре рубля 50 копеек"},
        {"", 0.0, "RUR", "ноль рублей 00 копеек"},
        {"", 1000000.126, "RUR", "один миллион  рублей 13 копеек"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AmountToWords(U(c.text), c.amount, c.currency), U(c.expected)) << c.text << " " << c.amount;
}

TEST(AmountToWordsTest, NumberToWordsGroups)
{
    // Group 0 is the units, 1 the thousands and 2 the millions; the flag asks for the currency
    // word after the units.
    struct Case { const char* digits; int group; bool currency; const char* expected; };
    // Only the last three digits are read: "1000" in group 0 is 000, which gives no words, while a
    // lone "0" is spelled out. With the flag set the currency word still appears for 000, but not
    // in group 1. A group past the known ones gives an empty text.
    const Case cases[] = {
        {"0", 0, false, "ноль"},
        {"1000", 0, false, ""},
        {"1000", 0, true, "рублей"},
        {"1000", 1, true, ""},
        {"1", 1, false, "одна тысяча"},
        {"12", 1, false, "двенадцать тысяч"},
        {"3", 2, false, "три миллиона"},
        {"1x5", 0, true, "сто пять рублей"},  // a character that is not a digit is an absent one
        {"7", 4, true, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NumberToWords(c.digits, c.group, c.currency), U(c.expected)) << c.digits << " " << c.group;
}

TEST(TextUtilsTest, UrlEncodingsWorkOnTheUtf8Bytes)
{
    // The characters that structure an address (: @ ? = & #) stay, while the hyphen and underscore
    // are escaped. Each Cyrillic letter becomes two escapes, one per UTF-8 byte.
    EXPECT_EQ(PercentEncode(U("mailto:a b@x.ru?subject=Тема&body=1-2_3#")),
              "mailto:a%20b@x.ru?subject=%D0%A2%D0%B5%D0%BC%D0%B0&body=1%2D2%5F3#");
    // In a form value a space becomes a plus, and & and = are escaped because they would otherwise
    // separate fields.
    EXPECT_EQ(UrlEncodeForm("a b-c"), "a+b%2Dc");
    EXPECT_EQ(UrlEncodeForm(U("x*y_z.ру&=")), "x%2Ay%5Fz.%D1%80%D1%83%26%3D");
    EXPECT_EQ(PercentEncode(""), "");
}

TEST(TextUtilsTest, FormatWithArg1AndForbiddenCharacters)
{
    EXPECT_EQ(FormatWithArg1("%1 and %1", "x"), "x and x");
    // Only %1 is filled in. "%%", "%x" and a trailing % vanish, so the two spaces around "%x" end
    // up side by side.
    EXPECT_EQ(FormatWithArg1("100%% %x end%", "x"), "100  end");
    EXPECT_EQ(FormatWithArg1("mail \"%1\"", "mailto:a@b"), "mail \"mailto:a@b\"");

    for (const char* text : {"a%b", "*", "!", "x@y", "#1", "$", "^", "a&b"})
        EXPECT_TRUE(ContainsForbiddenChars(text)) << text;
    for (const char* text : {"", "A-100", "арт_1", "(x)"})
        EXPECT_FALSE(ContainsForbiddenChars(U(text))) << text;
}

TEST(TextUtilsTest, SplittingDelimitedLists)
{
    // The 9 already there must survive: results are appended. The empty piece between the commas
    // is skipped, but " x" is not empty and reads as 0.
    std::vector<int> numbers{9};
    SplitToIntArray(numbers, "1,,2, x;-3", ",;");
    EXPECT_EQ(numbers, (std::vector<int>{9, 1, 2, 0, -3}));

    std::vector<wxString> texts;
    // Pieces are trimmed after the empty ones are dropped: " " stays as an empty text, while
    // nothing at all between two commas gives no item.
    SplitToStringArray(texts, U("  а , ,b\t,,c"), ",");
    EXPECT_EQ(texts, (std::vector<wxString>{U("а"), "", "b", "c"}));

    struct Case { const char* text; std::vector<wxString> expected; };
    // Quotes stay in the items and protect the commas and spaces inside them. An unclosed quote is
    // dropped and the rest splits as usual, so the last but one row gives three items.
    const Case cases[] = {
        {"a, \"b, c\" ,d", {"a", "\"b, c\"", "d"}},
        {"x,\"\",y", {"x", "\"\"", "y"}},
        {"a,\"b\"\"c, d)\",e", {"a", "\"b\"\"c, d)\"", "e"}},
        {"\" a \"", {"\" a \""}},
        {"a,\"b, c", {"a", "b", "c"}},
        {"", {}},
    };
    for (const auto& c : cases)
    {
        std::vector<wxString> items;
        SplitQuotedToStringArray(items, c.text, ",");
        EXPECT_EQ(items, c.expected) << c.text;
    }
}

TEST(TextUtilsTest, StringTableTextsAndFormatting)
{
    EXPECT_EQ(LoadResourceString(104), "salon_2_8_0.mdb");
    EXPECT_EQ(LoadResourceString(99999), "");
    EXPECT_EQ(FormatResourceString(34485, "/tmp/x"), U("Слишком длинное имя файла:\n/tmp/x"));
    EXPECT_EQ(FormatResourceString(99999, 1), "");
    EXPECT_EQ(FormatString("%s=%.2f", "x", 1.0 / 3), "x=0.33");
    // An argument of the wrong type for its placeholder gives the format back unchanged.
    EXPECT_EQ(FormatString("%s", 1), "%s");

    // Pane 1 of the status bar, as the main frame shows it.
    std::vector<std::pair<int, wxString>> shown;
    // The handler captures a local by reference, so it has to be removed before this test ends.
    // The second call, made after the removal, must add nothing.
    SetStatusLineHandler([&](int pane, const wxString& text) { shown.emplace_back(pane, text); });
    ShowRecordPosition(3, 10);
    SetStatusLineHandler({});
    ShowRecordPosition(4, 10);
    EXPECT_EQ(shown, (std::vector<std::pair<int, wxString>>{{1, U(" Запись 3 из 10")}}));
}

TEST(TempFilesTest, FilesAreListedOnceByFullPathAndDeletedAtTheEnd)
{
    ui::TestResponder responder;
    ui::ScopedHost host(responder);
    const testsupport::TempFolder temp("tempfiles");
    const wxString& folder = temp.GetPath();
    const wxString previous = wxGetCwd();
    // A relative name is completed from the working directory, which is how "page.htm" and its
    // full path become one entry. Names differing in case stay separate.
    wxSetWorkingDirectory(folder);

    CTempFileList list;
    EXPECT_TRUE(list.Add("page.htm"));
    EXPECT_TRUE(list.Add(folder + "/page.htm"));
    EXPECT_TRUE(list.Add("PAGE.htm"));
    ASSERT_EQ(list.GetFiles(), (std::vector<wxString>{folder + "/page.htm", folder + "/PAGE.htm"}));

    // The overlong name is refused with one message and leaves the two entries as they were.
    EXPECT_FALSE(list.Add(folder + "/" + wxString('x', 600)));
    EXPECT_EQ(list.GetFiles().size(), 2u);
    const auto questions = responder.GetQuestions();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_TRUE(questions[0].text.StartsWith(U("Слишком длинное имя файла:\n")));

    // With these the list has 14 entries. PAGE.htm is listed but never written here, so deletion
    // also has to cope with a name that may have no file.
    for (int i = 0; i < 12; ++i)
    {
        const wxString name = wxString::Format("%s/file%d.txt", folder, i);
        wxFile(name, wxFile::write).Write("x");
        list.Add(name);
    }
    wxFile(folder + "/page.htm", wxFile::write).Write("x");
    list.DeleteAll();
    EXPECT_TRUE(list.GetFiles().empty());
    wxArrayString left;
    EXPECT_EQ(wxDir::GetAllFiles(folder, &left), 0u);
    // The log must show that progress was begun, and by now it must be closed again.
    EXPECT_FALSE(responder.IsProgressShown());
    bool progressBegun = false;
    for (const auto& record : responder.GetLog())
        progressBegun = progressBegun || record.kind == ui::TestResponder::Kind::ProgressBegin;
    EXPECT_TRUE(progressBegun);

    wxSetWorkingDirectory(previous);
}
