// Collecting and applying the translations of the database's texts.
#include "scripting/Localisation.h"

#include "app/AppDatabase.h"
#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/ui/MessageBox.h"

#include <vector>

namespace localisation {

namespace {

// Copies texts from the listed columns into [MultilangValues] and writes either language back, one
// Text for one record and column. Collecting first marks the stored rows dead, then revives or
// inserts those it meets again, and last settles the English values and the flags. Both ways of
// writing back run through Apply, which finds the cell a stored text belongs to and asks the
// function given to it what to put there. Table and column names placed in brackets come from
// ListedColumns, so it runs before anything is written.
struct Text
{
    wxString table;
    wxString field;
    int id = 0;
    wxString ru;
    wxString en;
};

// Compares without regard to case but returns the spelling in the list: "clients" gives "Clients"
// when the list holds that. An empty result means no match.
wxString FindName(const std::vector<wxString>& names, const wxString& name)
{
    for (const wxString& candidate : names)
        if (candidate.CmpNoCase(name) == 0)
            return candidate;
    return wxString();
}

// The listed columns that exist, spelt as the database spells them.
std::vector<std::pair<wxString, wxString>> ListedColumns(db::Database& database)
{
    std::vector<std::pair<wxString, wxString>> columns;
    const std::vector<wxString> tables = database.GetTableNames();
    db::Recordset rows(database);
    rows.Open(db::Recordset::OpenType::Snapshot, "SELECT [Table], [Field] FROM [TablesLocalization]");
    for (; !rows.IsEOF(); rows.MoveNext())
    {
        const wxString tableName = GetFieldString(rows, "Table", true);
        const wxString fieldName = GetFieldString(rows, "Field", true);
        const wxString table = FindName(tables, tableName);
        wxString field;
        if (!table.empty())
        {
            std::vector<wxString> fields;
            for (const db::FieldInfo& info : database.GetTableFields(table))
                fields.push_back(info.name);
            field = FindName(fields, fieldName);
            // Texts are later read and written by [ID], so a table without that column is rejected
            // as if the field were missing.
            if (FindName(fields, "ID").empty())
                field.clear();
        }
        if (field.empty())
        {
            ReportError("scripter/errors/localisation-bad-row", __FILE__, __LINE__, tableName, fieldName);
            continue;
        }
        columns.emplace_back(table, field);
    }
    return columns;
}

// Appends where to the query as it stands, so it must begin with a space and the word WHERE. The
// rows are copied out before returning, so callers can update [MultilangValues] while they loop
// over the result.
std::vector<Text> ReadTexts(db::Database& database, const wxString& where = wxString())
{
    std::vector<Text> texts;
    db::Recordset rows(database);
    rows.Open(db::Recordset::OpenType::Snapshot, "SELECT * FROM [MultilangValues]" + where);
    for (; !rows.IsEOF(); rows.MoveNext())
        texts.push_back({GetFieldString(rows, "Table", true), GetFieldString(rows, "Field", true),
                         GetFieldInt(rows, "ID", true), GetFieldString(rows, "ValueRU", true),
                         GetFieldString(rows, "ValueEN", true)});
    return texts;
}

// The condition that picks out one stored text, without the word WHERE. All three parts are
// needed: one record can have several listed fields, and the same ID can occur in several tables.
wxString Key(const Text& text)
{
    return MakeSql("[Table]={0} AND [ID]={1} AND [Field]={2}", SqlTextLiteral(text.table), IntToText(text.id),
                   SqlTextLiteral(text.field));
}

void Done(const char* utf8)
{
    ui::MessageBox(wxString::FromUTF8(utf8), wxString(), ui::MB_OK);
}

} // namespace

bool IsCyrillicLetter(wxUniChar c)
{
    const auto code = c.GetValue();
    // The range runs from А to я without a gap; Ё (0x0401) and ё (0x0451) lie outside it and are
    // tested apart. Other Cyrillic letters, such as the Ukrainian і (0x0456), give false.
    return (code >= 0x0410 && code <= 0x044F) || code == 0x0401 || code == 0x0451;
}

bool HasCyrillic(const wxString& text)
{
    for (wxUniChar c : text)
        if (IsCyrillicLetter(c))
            return true;
    return false;
}

wxString ReplacementQuestion(const wxString& current, const wxString& replacement)
{
    return "\"" + current + "\"\n\n" + wxString::FromUTF8("заменяется на ") + "\n\n\"" + replacement + "\"";
}

void CollectRussianTexts()
{
    db::Database* database = GetAppDatabase();
    if (!database)
        return;
    try
    {
        const auto columns = ListedColumns(*database);
        // A row keeps IsDead=True unless its text is met again below, which is how texts of
        // deleted records or of columns no longer listed show up.
        ExecSql("UPDATE MultilangValues mv SET mv.IsDead=True, mv.IsNew=False, mv.IsChanged=False");
        for (const auto& [table, field] : columns)
        {
            // Filled completely, and the recordset closed, before the writes begin, so this cursor
            // on the source table is not open during them.
            std::vector<Text> found;
            {
                db::Recordset rows(*database);
                rows.Open(db::Recordset::OpenType::Snapshot,
                          "SELECT [ID], [" + field + "] FROM [" + table + "]");
                for (; !rows.IsEOF(); rows.MoveNext())
                    found.push_back({table, field, GetFieldInt(rows, "ID", true), GetFieldString(rows, field, true), wxString()});
            }
            for (const Text& text : found)
            {
                const wxString key = Key(text);
                if (SelectExists(*database, "SELECT * FROM [MultilangValues] WHERE " + key))
                {
                    const wxString old = SelectString(*database, "SELECT [ValueRU] FROM [MultilangValues] WHERE " + key);
                    // An exact comparison: a change of case alone, "Привет" to "привет", counts as
                    // a change.
                    if (old != text.ru)
                        ExecSql("UPDATE [MultilangValues] SET [IsChanged]=True, [ValueRU]={0}, [IsDead]=False WHERE {1}",
                                SqlTextLiteral(text.ru), key);
                    else
                        ExecSql("UPDATE [MultilangValues] SET [IsChanged]=False, [IsDead]=False WHERE {0}", key);
                }
                else
                    ExecSql("INSERT INTO [MultilangValues] ([ID], [Table], [Field], [ValueRU], [IsNew], [IsDead], "
                            "[IsChanged]) VALUES ({0}, {1}, {2}, {3}, True, False, True)",
                            IntToText(text.id), SqlTextLiteral(table), SqlTextLiteral(field), SqlTextLiteral(text.ru));
            }
        }
        ExecSql("DELETE FROM MultilangValues WHERE IsNull(ValueRU)");
        // Text without Russian letters, such as "OK" or "100 %", serves as its own English value,
        // so its flags are cleared.
        for (const Text& text : ReadTexts(*database))
            if (!HasCyrillic(text.ru))
                ExecSql("UPDATE [MultilangValues] SET [ValueEN]={0}, [IsNew]=False, [IsChanged]=False WHERE {1}",
                        SqlTextLiteral(text.ru), Key(text));
        // Read afresh after the loop above has cleared IsChanged on the texts without Cyrillic, so
        // those do not come up here.
        for (const Text& text : ReadTexts(*database, " WHERE [IsChanged]=True"))
        {
            if (text.ru.empty())
                continue;
            const wxString en = SelectString(
                *database, MakeSql("SELECT [ValueEN] FROM [MultilangValues] WHERE [ID]<>{0} AND [Table]<>{1} AND "
                                   "[Field]<>{2} AND [ValueRU]={3} AND NOT IsNull([ValueEN])",
                                   IntToText(text.id), SqlTextLiteral(text.table), SqlTextLiteral(text.field),
                                   SqlTextLiteral(text.ru)));
            if (!en.empty() && en != text.en)
                ExecSql("UPDATE [MultilangValues] SET [ValueEN]={0} WHERE {1}", SqlTextLiteral(en), Key(text));
        }
        // Comes last because the steps above may have supplied an English value. A text still
        // without one is flagged new again at each collection, even if its Russian has not
        // changed.
        ExecSql("UPDATE MultilangValues mv SET mv.IsNew=True, mv.IsChanged=True WHERE IsNull(ValueEN) AND (NOT "
                "IsNull(ValueRU))");
    }
    catch (const db::Exception& error)
    {
        ReportDaoException(error, wxString::FromUTF8("Не удалось собрать тексты базы данных."), wxString(), __FILE__,
                           __LINE__);
        return;
    }
    Done("Готово");
}

namespace {

// Writes one value of each collected text back into its table and column: only those that
// [TablesLocalization] lists and the database has.
template <typename Choose>
void Apply(Choose choose)
{
    db::Database* database = GetAppDatabase();
    if (!database)
        return;
    try
    {
        const auto columns = ListedColumns(*database);
        for (const Text& text : ReadTexts(*database))
        {
            wxString table;
            wxString field;
            for (const auto& [t, f] : columns)
                if (t.CmpNoCase(text.table) == 0 && f.CmpNoCase(text.field) == 0)
                {
                    table = t;
                    field = f;
                }
            if (table.empty())
                continue;
            const wxString where = " WHERE [ID]=" + IntToText(text.id);
            if (!SelectExists(*database, "SELECT * FROM [" + table + "]" + where))
                continue;
            const wxString current = SelectString(*database, "SELECT [" + field + "] FROM [" + table + "]" + where);
            // No value means the cell stays as it is; an empty string is a value and is written.
            std::optional<wxString> value = choose(text, current);
            if (value)
                ExecSql("UPDATE [" + table + "] SET [" + field + "]={0}" + where, SqlTextLiteral(*value));
        }
    }
    catch (const db::Exception& error)
    {
        ReportDaoException(error, wxString::FromUTF8("Не удалось записать тексты базы данных."), wxString(), __FILE__,
                           __LINE__);
        return;
    }
    Done("Готово.");
}

} // namespace

void ApplyEnglishTexts()
{
    // Gives a value for each text without looking at the current one, so cells that already hold
    // it are written again.
    Apply([](const Text& text, const wxString&) -> std::optional<wxString> {
        return text.en.empty() ? text.ru : text.en;
    });
}

void ApplyRussianTexts(bool confirmEach)
{
    Apply([confirmEach](const Text& text, const wxString& current) -> std::optional<wxString> {
        // An empty Russian text never overwrites a cell, and an equal one is dropped before the
        // question, so the user is asked about real changes only.
        if (text.ru.empty() || text.ru == current)
            return std::nullopt;
        if (confirmEach && ui::MessageBox(ReplacementQuestion(current, text.ru), wxString(), ui::MB_YESNO) != ui::IDYES)
            return std::nullopt;
        return text.ru;
    });
}

} // namespace localisation
