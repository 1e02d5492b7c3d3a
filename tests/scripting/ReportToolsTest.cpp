// The report texts made messages and the message import, on a copy of the demonstration
// database: the keys of the phrases, which enclosed parts are taken, the reports showing the same
// texts through their new macros, and the texts taken from another file with its questions.
#include "ScriptingDatabase.h"

#include "app/AppConst.h"
#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "app/MessageText.h"
#include "app/Secrets.h"
#include "platform/ui/MessageBox.h"
#include "scripting/ReportTools.h"

#include <gtest/gtest.h>

#include <map>

#include <wx/filefn.h>

// Texts in the failures as the user reads them.
inline void PrintTo(const wxString& text, std::ostream* out)
{
    *out << '"' << text.utf8_string() << '"';
}

namespace {

// The literals must reach this function as UTF-8. wxString::FromUTF8 returns an empty string for
// bytes that are not valid UTF-8, so a source file saved in another encoding would turn these
// texts into empty ones.
wxString U(const char* utf8)
{
    return wxString::FromUTF8(utf8);
}

TEST(ReportTexts, TransliterationAndPlainText)
{
    // Russian letters come out in lower case while Latin ones keep theirs, and the hard sign
    // vanishes. The entity &nbsp; is replaced as a whole, giving "_nbsp_"; taken character by
    // character, by the rules the a'b:c row shows for & and ;, it would give "_ampnbsp_s". An
    // opening bracket becomes "lp_" and a closing one "_rp", so the space and bracket in the third
    // row make "_lp_".
    const std::pair<const char*, const char*> keys[] = {
        {"Имя клиента", "imya_klienta"},
        {"Итого", "itogo"},
        {"Цена (руб.)", "cena_lp_rub._rp"},
        {"Ёлка, щётка", "yolka,_schyotka"},
        {"Подъезд-Объём", "podezd_obyom"},
        {"Эх&nbsp;ух", "yeh_nbsp_uh"},
        {"a'b:c;d&e#f\\g/h<i>", "a_apb_cc_sd_ampe_diesf_g_h_i_"},
        {"ЖЦЧШЩЫЮЯЙ 12 AB", "zhcchshschyyuyaiy_12_AB"},
    };
    for (const auto& [text, key] : keys)
        EXPECT_EQ(reporttools::TransliterateRussian(U(text)), key) << text;

    // An empty text counts as plain. Besides Russian letters the next line lets through the space,
    // comma, brackets, semicolon, full stop, underscore, hyphen and apostrophe; a digit, a colon
    // or a Latin letter is enough to refuse the text.
    EXPECT_TRUE(reporttools::IsPlainRussianText(wxString()));
    EXPECT_TRUE(reporttools::IsPlainRussianText(U("Имя, клиента (всего); ёж_ёж-'а'.")));
    EXPECT_FALSE(reporttools::IsPlainRussianText(U("Итого 1")));
    EXPECT_FALSE(reporttools::IsPlainRussianText(U("Итого:")));
    EXPECT_FALSE(reporttools::IsPlainRussianText(U("Сумма Total")));
}

// Google Test builds a new fixture object for each test, so the messages one test adds are not
// counted by the next.
class ReportTextsTest : public testing::Test
{
protected:
    // The key is given without its "re/msg/" prefix and goes into the SQL as it stands, so it must
    // hold no apostrophe. Transliterated keys meet this, since an apostrophe becomes "_ap".
    wxString Message(const char* key)
    {
        return SelectString(database.Get(), U("SELECT TextRU FROM Messages WHERE SysName='re/msg/") + U(key) + "'");
    }
    // Counts the whole table, whatever the prefix, so tests compare it with an earlier count and
    // not with a fixed number.
    int Messages() { return SelectInt(database.Get(), "SELECT Count(*) FROM Messages"); }

    ScriptingDatabase database;
};

TEST_F(ReportTextsTest, EnclosedPhrasesBecomeMacrosOfMessagesWithUniqueKeys)
{
    struct Case
    {
        const char* text;
        // Names the kind of enclosure by its first character: a square bracket runs to its closing
        // partner, a quote to the same quote, and '>' to the next '<', which takes the text
        // between HTML tags.
        char opening;
        // When true, a phrase that still has a digit between its words after narrowing is left
        // alone; when false, it is taken whole, digit included.
        bool plainOnly;
        const char* expected;
    };
    // The order matters, because the cases share one database: the first stores imya_klienta and
    // the second must find it. Narrowing also leaves outer spaces and the quotes inside brackets
    // outside the macro, but keeps round brackets as part of the phrase.
    const Case cases[] = {
        {"SELECT Name AS [Имя клиента] FROM Clients", '[', false, "SELECT Name AS [%imya_klienta%] FROM Clients"},
        // The second time the same text has its key already.
        {"SELECT 1 AS [Имя клиента]", '[', false, "SELECT 1 AS [%imya_klienta%]"},
        // The narrowing drops the colon and the digit.
        {"'Итого:1'", '\'', true, "'%itogo%:1'"},
        {"[Итого:1]", '[', false, "[%itogo%:1]"},
        // A digit inside: left alone in quotes, one phrase in brackets.
        {"\"Два 2 слова\"", '"', true, "\"Два 2 слова\""},
        {"[Два 2 слова]", '[', false, "[%dva_2_slova%]"},
        {"<td>Сумма</td>", '>', true, "<td>%summa%</td>"},
        {"<td> (Сумма за месяц) </td>", '>', true, "<td> %lp_summa_za_mesyac_rp% </td>"},
        // Only the enclosed occurrence: the same letters inside a longer word stay.
        {"SELECT 'Сумма' AS a, [Суммарно] FROM t", '\'', true, "SELECT '%summa%' AS a, [Суммарно] FROM t"},
        // Nothing after an opening bracket that is never closed.
        {"[Итого] [Сумма", '[', false, "[%itogo%] [Сумма"},
        {"[Total] ['Имя']", '[', false, "[Total] ['%imya%']"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reporttools::LocalizeQuotedTexts(U(c.text), c.opening, c.plainOnly), U(c.expected)) << c.text;
    EXPECT_EQ(Message("imya_klienta"), U("Имя клиента"));
    EXPECT_EQ(Message("dva_2_slova"), U("Два 2 слова"));
    EXPECT_EQ(Message("lp_summa_za_mesyac_rp"), U("(Сумма за месяц)"));
    // The asterisk is the Access wildcard, so a numbered variant such as imya_klienta2 would be
    // counted too. One row proves that the second case reused the key.
    EXPECT_EQ(SelectInt(database.Get(), "SELECT Count(*) FROM Messages WHERE SysName LIKE 're/msg/imya_klienta*'"), 1);

    // Texts of one transliteration: the keys grow by 2, then by 3.
    const int before = Messages();
    // Soft and hard signs are dropped, so all three phrases transliterate to "itogo", which an
    // earlier case stored for "Итого". The first phrase differs from that text and gets itogo2;
    // the second finds both keys taken and gets itogo23; the third matches the stored text and
    // reuses itogo, hence only two new rows.
    EXPECT_EQ(reporttools::LocalizeQuotedTexts(U("[Итогоь] [Итогоъ] [Итого]"), '[', false),
              "[%itogo2%] [%itogo23%] [%itogo%]");
    EXPECT_EQ(Messages(), before + 2);
    EXPECT_EQ(Message("itogo2"), U("Итогоь"));
    EXPECT_EQ(Message("itogo23"), U("Итогоъ"));
    EXPECT_TRUE(GetRecentErrorReports().empty());
}

TEST_F(ReportTextsTest, TheReportsShowTheSameTextsThroughTheirNewMacros)
{
    std::map<long, wxString> components;
    std::map<long, wxString> prefixes;
    // Keyed by ID, so the texts before and after are matched by record, whatever order the rows
    // come in. The query must select ID along with the named column.
    const auto read = [this](const char* sql, const char* column) {
        std::map<long, wxString> texts;
        db::Recordset rows(database.Get());
        rows.Open(db::Recordset::OpenType::Snapshot, sql);
        for (; !rows.IsEOF(); rows.MoveNext())
            texts[GetFieldInt(rows, "ID")] = GetFieldString(rows, column);
        return texts;
    };
    // Both snapshots have to be read before the call below rewrites the reports.
    components = read("SELECT ID, SQL FROM ReportComponents", "SQL");
    prefixes = read("SELECT ID, HTMLPrefix FROM Reports", "HTMLPrefix");
    const int messages = Messages();

    reporttools::LocalizeReportTexts();
    EXPECT_TRUE(GetRecentErrorReports().empty());
    EXPECT_GT(Messages(), messages);
    const CAppConst& constants = *GetAppConstants();
    int changed = 0;
    // Both sides are expanded, since a text may have held macros before the run. ExpandConstants
    // works in place, so it gets copies and the raw texts remain for the count of changes. An ID
    // that was not there before makes at() throw and fails the test.
    const auto compare = [&](const std::map<long, wxString>& before, const std::map<long, wxString>& after) {
        for (const auto& [id, text] : after)
        {
            wxString expanded = text;
            constants.ExpandConstants(expanded);
            wxString original = before.at(id);
            constants.ExpandConstants(original);
            EXPECT_EQ(expanded, original) << id;
            changed += text != before.at(id);
        }
    };
    compare(components, read("SELECT ID, SQL FROM ReportComponents", "SQL"));
    compare(prefixes, read("SELECT ID, HTMLPrefix FROM Reports", "HTMLPrefix"));
    // Without this the comparison would also pass if no text had been replaced.
    EXPECT_GT(changed, 0);

    // A second run finds nothing left that it would take.
    const int after = Messages();
    reporttools::LocalizeReportTexts();
    EXPECT_EQ(Messages(), after);
}

// The message import from a copy of this database whose messages were changed.
class MessageImportTest : public testing::Test
{
protected:
    MessageImportTest()
    {
        // Both texts pass through SqlTextLiteral, while the key is put between quotes as it is. An
        // empty English text reads back as null, as t/c shows in the expected rows.
        const auto row = [this](const char* key, const char* ru, const char* en) {
            database.Execute(wxString::Format("INSERT INTO Messages (SysName, TextRU, TextEN) VALUES ('%s', %s, %s)", key,
                                              SqlTextLiteral(U(ru)), SqlTextLiteral(U(en)))
                                 .utf8_str());
        };
        // The demonstration messages go first, so that Rows() can be compared as a whole.
        database.Execute("DELETE * FROM Messages");
        row("t/a", "Альфа", "Alpha");
        row("t/b", "Бета", "Beta");
        row("t/c", "Гамма", "");
        row("t/d", "Дельта", "Delta");
        row("t/e", "Эпсилон", "Epsilon");
        source = database.File("source.mdb");
        // The copy is taken after the five rows are in, so both files start equal and differ only
        // by the edits below.
        wxCopyFile(database.Get().GetPath(), source);
        auto other = db::Database::Open(source, GetDatabasePassword());
        // Each edit prepares one case: t/a and t/b change in both languages, t/c gains an English
        // text, t/d is missing, t/e loses its English text, and t/new exists only in the other
        // file.
        other->Execute(U("UPDATE Messages SET TextRU='Альфа!', TextEN='Alpha!' WHERE SysName='t/a'"));
        other->Execute(U("UPDATE Messages SET TextRU='Бета 2', TextEN='Beta 2' WHERE SysName='t/b'"));
        other->Execute(U("UPDATE Messages SET TextEN='Gamma' WHERE SysName='t/c'"));
        other->Execute(U("DELETE * FROM Messages WHERE SysName='t/d'"));
        other->Execute(U("UPDATE Messages SET TextEN=Null WHERE SysName='t/e'"));
        other->Execute(U("INSERT INTO Messages (SysName, TextRU) VALUES ('t/new', 'Новое')"));
        other->Close();
    }

    // One line for the table, sorted by key so that it can be compared. "null" is written out to
    // tell a null English text from an empty one.
    wxString Rows()
    {
        wxString rows;
        db::Recordset recordset(database.Get());
        recordset.Open(db::Recordset::OpenType::Snapshot, "SELECT * FROM Messages ORDER BY SysName");
        for (; !recordset.IsEOF(); recordset.MoveNext())
            rows += GetFieldString(recordset, "SysName") + "=" + GetFieldString(recordset, "TextRU") + "/" +
                    (IsFieldNull(recordset, "TextEN") ? wxString("null") : GetFieldString(recordset, "TextEN")) + " ";
        return rows;
    }
    std::vector<wxString> Shown()
    {
        std::vector<wxString> texts;
        for (const auto& question : database.Responder().GetQuestions())
            texts.push_back(question.text);
        return texts;
    }

    ScriptingDatabase database;
    wxString source;
    // The space at the end is needed, because Rows() adds one after each row.
    const wxString unchanged = U("t/a=Альфа/Alpha t/b=Бета/Beta t/c=Гамма/null t/d=Дельта/Delta t/e=Эпсилон/Epsilon ");
};

TEST_F(MessageImportTest, TextsOfThisDatabasesMessagesAreTakenWithTheirQuestions)
{
    // Checks the fixture itself first; a wrong start would make the later differences meaningless.
    ASSERT_EQ(Rows(), unchanged);
    // The replacement of t/a is accepted and that of t/b refused. The answers are found by a part
    // of the question's text.
    database.Responder().Answer(U("Альфа!"), ui::IDYES).Answer(U("Бета 2"), ui::IDNO);
    wxString titleAsked;
    reporttools::ImportMessages([&titleAsked](const wxString& title, const wxString&) {
        titleAsked = title;
        return std::optional<wxString>(GetDatabasePassword());
    });
    // The file dialog was not answered: nothing happened.
    EXPECT_TRUE(titleAsked.empty());
    // Messages the other file lacks are named together, the first twenty of them.
    for (int i = 1; i <= 22; ++i)
        database.Execute(wxString::Format("INSERT INTO Messages (SysName, TextRU) VALUES ('x/%02d', 'x')", i).utf8_str());
    // The password left empty: a file of this system opens with the application's own key.
    database.Responder().AnswerFile(wxString(), source);
    // An empty string is a password left blank, and the import goes on. An optional without a
    // value means the dialog was cancelled, as the next test uses it.
    reporttools::ImportMessages([&titleAsked](const wxString& title, const wxString&) {
        titleAsked = title;
        return std::optional<wxString>(wxString());
    });
    EXPECT_EQ(titleAsked, GetMessageText("scripter/transport/title"));
    EXPECT_TRUE(GetRecentErrorReports().empty());
    // Only the beginning is compared, as the x/ rows follow. The refused t/b keeps its Russian
    // text but ends with a null English one; t/c takes its new translation without a question;
    // t/d, absent from the other file, stays.
    EXPECT_TRUE(Rows().StartsWith(U("t/a=Альфа!/Alpha! t/b=Бета/null t/c=Гамма/Gamma t/d=Дельта/Delta t/e=Эпсилон/null ")));
    // The other file lacks 23 messages, t/d and x/01 to x/22. Twenty are named, t/d and x/01 to
    // x/19, which leaves the 3 at the end.
    EXPECT_EQ(Shown(), (std::vector<wxString>{U("\"Альфа\"\n\nзаменяется на \n\n\"Альфа!\""),
                                              U("\"Бета\"\n\nзаменяется на \n\n\"Бета 2\""),
                                              U("Пустой РУССКИЙ текст для кода t/d, x/01, x/02, x/03, x/04, x/05, x/06, "
                                                "x/07, x/08, x/09, x/10, x/11, x/12, x/13, x/14, x/15, x/16, x/17, x/18, "
                                                "x/19 и ещё 3"),
                                              U("Пустой АНГЛИЙСКИЙ текст для кода t/e"), U("Готово.")}));
    EXPECT_FALSE(database.Get().TableExists("MessagesNew"));
}

TEST_F(MessageImportTest, ACancelledPasswordOrAWrongOneChangesNothingAndLeavesNoLink)
{
    database.Responder().AnswerFile(wxString(), source);
    reporttools::ImportMessages([](const wxString&, const wxString&) { return std::optional<wxString>(); });
    // The texts looked up are the keys themselves here: this database has no other messages.
    EXPECT_EQ(Shown(), std::vector<wxString>{GetMessageText("scripter/transport/stopped")});

    // Clears the first attempt's message, so that the last check sees only what the second attempt
    // shows.
    database.Responder().ClearLog();
    EXPECT_FALSE(reporttools::ImportMessagesFrom(source, "wrong password"));
    // An assertion that ends the test here, because the next line reads the first element.
    ASSERT_EQ(GetRecentErrorReports().size(), 1u);
    const ErrorReportInfo report = GetRecentErrorReports()[0];
    // The password that was tried must not appear in either part of the error report.
    EXPECT_EQ((report.description + report.additional).Find("wrong password"), wxNOT_FOUND);
    // Covers both attempts, the cancelled and the failed one, since nothing restores the rows
    // between them.
    EXPECT_EQ(Rows(), unchanged);
    EXPECT_FALSE(database.Get().TableExists("MessagesNew"));
    EXPECT_TRUE(Shown().empty()) << "no \"Готово.\"";
}

} // namespace
