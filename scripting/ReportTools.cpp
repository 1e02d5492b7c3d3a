// The developer's tools for the report definitions and the message table.
#include "scripting/ReportTools.h"

#include "app/AppConst.h"
#include "app/AppDatabase.h"
#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "app/MessageText.h"
#include "app/Secrets.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/ui/MessageBox.h"
#include "scripting/Import.h"
#include "scripting/Localisation.h"
#include "scripting/Scripter.h"

#include <utility>
#include <vector>

namespace reporttools {

namespace {

wxString U(const char* utf8)
{
    return wxString::FromUTF8(utf8);
}

// The messages that stand for report texts.
const char* const kReportTextPrefix = "re/msg/";

// Applied in this order, each pair to the whole text before the next one.
const std::vector<std::pair<wxString, wxString>>& Transliteration()
{
    static const std::vector<std::pair<wxString, wxString>> pairs = [] {
        const char* const lower[][2] = {
            {"а", "a"},  {"б", "b"},  {"в", "v"},  {"г", "g"},   {"д", "d"}, {"е", "e"},  {"ё", "yo"},
            {"ж", "zh"}, {"з", "z"},  {"и", "i"},  {"й", "iy"},  {"к", "k"}, {"л", "l"},  {"м", "m"},
            {"н", "n"},  {"о", "o"},  {"п", "p"},  {"р", "r"},   {"с", "s"}, {"т", "t"},  {"у", "u"},
            {"ф", "f"},  {"х", "h"},  {"ц", "c"},  {"ч", "ch"},  {"ш", "sh"}, {"щ", "sch"}, {"ь", ""},
            {"ы", "y"},  {"ъ", ""},   {"э", "ye"}, {"ю", "yu"},  {"я", "ya"},
        };
        const char* const marks[][2] = {
            {" ", "_"},   {"'", "_ap"},   {"&nbsp;", "_nbsp_"}, {"(", "lp_"}, {")", "_rp"},
            {"<", "_"},   {">", "_"},     {":", "_c"},          {";", "_s"},  {"&", "_amp"},
            {"#", "_dies"}, {"-", "_"},   {"\\", "_"},          {"/", "_"},
        };
        std::vector<std::pair<wxString, wxString>> all;
        for (const auto& pair : lower)
            all.emplace_back(U(pair[0]), pair[1]);
        for (const auto& pair : marks)
            all.emplace_back(pair[0], pair[1]);
        for (const auto& pair : lower)
            all.emplace_back(U(pair[0]).Upper(), pair[1]);
        return all;
    }();
    return pairs;
}

wxUniChar ClosingOf(wxUniChar opening)
{
    switch (opening.GetValue())
    {
    case '[':
        return ']';
    case '>':
        return '<';
    default:
        return opening;
    }
}

// The key of the phrase: the one of a report text with the same Russian text, or a new message
// under a key not used yet. Empty when the new message could not be written (reported): the
// phrase then stays where it is.
wxString KeyOf(const wxString& phrase)
{
    const wxString literal = SqlTextLiteral(phrase);
    // Texts compare without regard to case in the database: "Накладная" must not take the key of
    // "накладная", or the report would show the other spelling.
    if (auto same = OpenSqlRecordset(db::Recordset::OpenType::Snapshot,
                                     "SELECT SysName, TextRU FROM Messages WHERE SysName LIKE 're/msg/*' AND TextRU={0} "
                                     "ORDER BY ID",
                                     literal))
        for (; !same->IsEOF(); same->MoveNext())
            if (GetFieldString(*same, "TextRU") == phrase)
                return GetFieldString(*same, "SysName").Mid(wxStrlen(kReportTextPrefix));
    wxString key = TransliterateRussian(phrase);
    wxString fullKey = kReportTextPrefix + key;
    wxUniChar suffix = '2';
    while (QueryExists("SELECT ID FROM Messages WHERE SysName={0}", SqlTextLiteral(fullKey)))
    {
        key += suffix;
        fullKey += suffix;
        suffix = wxUniChar(suffix.GetValue() + 1);
    }
    if (!ExecSql("INSERT INTO Messages (SysName,TextRU) VALUES ({0}, {1})", SqlTextLiteral(fullKey), literal))
        return wxString();
    return key;
}

// The text followed by the keys, at most kShownKeys of them, and how many more there are.
wxString KeysText(const wxString& text, const std::vector<wxString>& keys)
{
    constexpr size_t kShownKeys = 20;
    wxString shown = text;
    for (size_t i = 0; i < keys.size() && i < kShownKeys; ++i)
        shown += (i ? ", " : "") + keys[i];
    if (keys.size() > kShownKeys)
        shown += wxString::Format(wxString::FromUTF8(" и ещё %zu"), keys.size() - kShownKeys);
    return shown;
}

} // namespace

wxString TransliterateRussian(const wxString& text)
{
    wxString key = text;
    for (const auto& [from, to] : Transliteration())
        key.Replace(from, to);
    return key;
}

bool IsPlainRussianText(const wxString& text)
{
    static const wxString marks = " .,;'_-()";
    for (wxUniChar c : text)
        if (!localisation::IsCyrillicLetter(c) && marks.Find(c) == wxNOT_FOUND)
            return false;
    return true;
}

wxString LocalizeQuotedTexts(const wxString& text, wxUniChar opening, bool plainOnly)
{
    const wxUniChar closing = ClosingOf(opening);
    struct Found
    {
        size_t start;
        size_t length;
        wxString key;
    };
    std::vector<Found> found;
    size_t position = 0;
    for (;;)
    {
        const size_t open = text.find(opening, position);
        if (open == wxString::npos)
            break;
        const size_t close = text.find(closing, open + 1);
        if (close == wxString::npos)
            break;
        position = close + 1;
        const wxString part = text.substr(open + 1, close - open - 1);
        if (!localisation::HasCyrillic(part))
            continue;
        size_t left = 0;
        size_t right = part.length();
        while (left < right && !localisation::IsCyrillicLetter(part[left]) && part[left] != '(')
            ++left;
        while (right > left && !localisation::IsCyrillicLetter(part[right - 1]) && part[right - 1] != ')')
            --right;
        const wxString phrase = part.substr(left, right - left);
        if (phrase.empty() || (plainOnly && !IsPlainRussianText(phrase)))
            continue;
        const wxString key = KeyOf(phrase);
        if (!key.empty())
            found.push_back({open + 1 + left, right - left, key});
    }
    // Exactly the enclosed occurrences: the same letters elsewhere (inside a longer word, say)
    // stay as they are. From the end, so that the positions before stay valid.
    wxString result = text;
    for (auto it = found.rbegin(); it != found.rend(); ++it)
        result.replace(it->start, it->length, "%" + it->key + "%");
    return result;
}

void LocalizeColumnTexts(const wxString& table, const wxString& column)
{
    db::Database* database = GetAppDatabase();
    if (!database)
        return;
    try
    {
        db::Recordset rows(*database);
        rows.Open(db::Recordset::OpenType::Dynaset, "SELECT * FROM [" + table + "]");
        for (; !rows.IsEOF(); rows.MoveNext())
        {
            const wxString value = GetFieldString(rows, column, true);
            if (!localisation::HasCyrillic(value))
                continue;
            wxString localized = LocalizeQuotedTexts(value, '[', false);
            localized = LocalizeQuotedTexts(localized, '"', true);
            localized = LocalizeQuotedTexts(localized, '\'', true);
            localized = LocalizeQuotedTexts(localized, '>', true);
            if (localized == value)
                continue;
            rows.Edit();
            SetFieldStringIfChanged(rows, column, localized, false);
            rows.Update();
        }
        rows.Close();
    }
    catch (const db::Exception& error)
    {
        ReportDaoException(error, U("Не вышло"), table + "." + column, __FILE__, __LINE__);
    }
    catch (const CUserException&)
    {
        // A field reader or writer has reported it.
    }
}

void LocalizeReportTexts()
{
    LocalizeColumnTexts("ReportComponents", "SQL");
    LocalizeColumnTexts("Reports", "HTMLPrefix");
    LocalizeColumnTexts("Reports", "HTMLSuffix");
    if (CAppConst* constants = GetAppConstants())
        constants->LoadConstants();
}

const char* const kImportedMessagesLink = "MessagesNew";

void ImportMessages(const PasswordAsker& askPassword)
{
    const std::optional<wxString> path = import::ChooseDatabaseFile();
    if (!path)
        return;
    const std::optional<wxString> password =
        askPassword ? askPassword(GetMessageText("scripter/transport/title"), GetMessageText("scripter/transport/ask-text"))
                    : std::nullopt;
    if (!password)
    {
        ui::MessageBox(GetMessageText("scripter/transport/stopped"), wxString(), ui::MB_OK | ui::MB_ICONINFORMATION);
        return;
    }
    ImportMessagesFrom(*path, *password);
}

bool ImportMessagesFrom(const wxString& path, const wxString& password)
{
    db::Database* database = GetAppDatabase();
    if (!database)
        return false;
    const wxString link = kImportedMessagesLink;
    CScripter host;
    // No password given: a file of this system has the application's own key, as the import of a
    // database takes it; a file without a key after that. Whatever "MessagesNew" an earlier run
    // left behind belongs to some other file: without a link to the chosen one there is nothing
    // to import.
    const bool linked = password.empty()
                            ? host.CreateLinkedTable(path, GetDatabasePassword(), "Messages", link, false) ||
                                  host.CreateLinkedTable(path, wxString(), "Messages", link, true)
                            : host.CreateLinkedTable(path, password, "Messages", link, true);
    if (!linked)
        return false;
    struct DropAtEnd
    {
        CScripter& host;
        const wxString& link;
        ~DropAtEnd() { host.DropTable(link); }
    } drop{host, link};

    // The keys without a text in the other file, named once each kind at the end: a box per key
    // would be one per message of a file whose English texts are not written yet.
    std::vector<wxString> emptyRussian;
    std::vector<wxString> emptyEnglish;
    try
    {
        db::Recordset rows(*database);
        rows.Open(db::Recordset::OpenType::Dynaset, "SELECT * FROM Messages");
        for (; !rows.IsEOF(); rows.MoveNext())
        {
            const wxString ru = GetFieldString(rows, "TextRU", true);
            const wxString key = GetFieldString(rows, "SysName", true);
            const wxString keyLiteral = SqlTextLiteral(key);
            const wxString newRu = QueryString("select TextRU from " + link + " where SysName={0}", keyLiteral);
            if (newRu.empty())
            {
                emptyRussian.push_back(key);
                continue;
            }
            if (newRu != ru &&
                ui::MessageBox(localisation::ReplacementQuestion(ru, newRu), wxString(), ui::MB_YESNO) != ui::IDYES)
            {
                ExecSql("update Messages m set m.TextEN=Null WHERE m.SysName={2}", wxString(), wxString(), keyLiteral);
                continue;
            }
            const wxString newEn = QueryString("select TextEN from " + link + " where SysName={0}", keyLiteral);
            if (newEn.empty())
                emptyEnglish.push_back(key);
            rows.Edit();
            SetFieldStringIfChanged(rows, "TextEN", newEn, true);
            SetFieldStringIfChanged(rows, "TextRU", newRu, true);
            rows.Update();
        }
        rows.Close();
    }
    catch (const db::Exception& error)
    {
        ReportDaoException(error, U("Не удалось импортировать сообщения."), wxString(), __FILE__, __LINE__);
        return false;
    }
    catch (const CUserException&)
    {
        // A field reader or writer has reported it.
        return false;
    }
    if (!emptyRussian.empty())
        ui::MessageBox(KeysText(U("Пустой РУССКИЙ текст для кода "), emptyRussian), wxString(), ui::MB_OK);
    if (!emptyEnglish.empty())
        ui::MessageBox(KeysText(U("Пустой АНГЛИЙСКИЙ текст для кода "), emptyEnglish), wxString(), ui::MB_OK);
    ui::MessageBox(U("Готово."), wxString(), ui::MB_OK);
    return true;
}

bool RenumberReportComponents()
{
    db::Database* database = GetAppDatabase();
    if (!database)
        return false;
    // The new IDs are 20 apart.
    constexpr long kStep = 20;
    try
    {
        std::vector<long> ids;
        {
            db::Recordset rows(*database);
            rows.Open(db::Recordset::OpenType::Snapshot, "SELECT [ID] FROM [ReportComponents] ORDER BY [ID]");
            for (; !rows.IsEOF(); rows.MoveNext())
                ids.push_back(GetFieldInt(rows, "ID", true));
        }
        db::Transaction transaction(*database);
        // Out of the way: negative IDs, which no component has.
        for (size_t i = 0; i < ids.size(); ++i)
            database->Execute(wxString::Format("UPDATE [ReportComponents] SET [ID]=%ld WHERE [ID]=%ld",
                                               -static_cast<long>(i + 1) * kStep, ids[i]));
        database->Execute("UPDATE [ReportComponents] SET [ID]=-[ID] WHERE [ID]<0");
        transaction.Commit();
        return true;
    }
    catch (const db::Exception& error)
    {
        ReportDaoException(error, wxString::FromUTF8("Не удалось перенумеровать компоненты отчётов."), wxString(),
                           __FILE__, __LINE__);
        return false;
    }
}

} // namespace reporttools
