#include "reports/TableEditor.h"

#include <algorithm>
#include <map>
#include <stdexcept>

#include <wx/arrstr.h>

#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "app/MessageText.h"
#include "app/Options.h"
#include "app/TextUtils.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/ui/MessageBox.h"
#include "reports/ReportEngine.h"
#include "reports/ReportParamInfo.h"

namespace {

wxString Trimmed(const wxString& text)
{
    wxString trimmed = text;
    trimmed.Trim(true).Trim(false);
    return trimmed;
}

void Refuse(const wxString& text)
{
    ui::MessageBox(text, wxString(), ui::MB_OK | ui::MB_ICONEXCLAMATION);
}

// An optionally signed decimal number with an optional fraction after a point.
bool ParseDecimal(const wxString& text, double& value)
{
    size_t i = 0;
    if (i < text.length() && (text[i] == '-' || text[i] == '+'))
        ++i;
    size_t digits = 0;
    bool point = false;
    for (; i < text.length(); ++i)
    {
        const wxUniChar c = text[i];
        if (c >= '0' && c <= '9')
            ++digits;
        else if (c == '.' && !point)
            point = true;
        else
            return false;
    }
    return digits > 0 && text.ToCDouble(&value);
}

// The kept or new row numbers of the post: whole numbers separated by ",".
bool ParseIdList(const wxString& text, std::vector<int>& ids)
{
    for (const wxString& item : wxSplit(text, ',', '\0'))
    {
        if (Trimmed(item).empty())
            continue;
        int id = 0;
        if (!ParseWholeInt(item, id))
            return false;
        ids.push_back(id);
    }
    return true;
}

wxString JoinIds(const std::vector<int>& ids)
{
    wxString text;
    for (const int id : ids)
        text += (text.empty() ? "" : ",") + IntToText(id);
    return text;
}

// The rows of other tables (and the settings) that name a row of an edited table by its ID: such a
// row is not deleted from the grid, or they would name nothing.
struct RowUser
{
    const char* table;
    const char* sql; // {0} the row's ID, {1} the ID as a text literal
    const char* key; // the message line
};

struct EditedTableUsers
{
    const char* table;
    const char* beginKey; // formatted with the row's name
    const char* nameSql;
    std::vector<RowUser> users;
};

const std::vector<EditedTableUsers>& TableUsers()
{
    static const std::vector<EditedTableUsers> users = {
        {"Places",
         "places/cannot-delete/begin",
         "SELECT Name FROM Places WHERE ID={0}",
         {{"Transfers", "SELECT * FROM Transfers WHERE FromID={0} OR ToID={0}", "places/cannot-delete/Transfers"},
          {"ArcTransfers", "SELECT * FROM ArcTransfers WHERE FromID={0} OR ToID={0}",
           "places/cannot-delete/ArcTransfers"},
          {"StockBalance", "SELECT * FROM StockBalance WHERE PlaceID={0}", "places/cannot-delete/StockBalance"},
          {"SalaryRules", "SELECT * FROM SalaryRules WHERE PlaceID={0}", "places/cannot-delete/SalaryRules"},
          {"Constants",
           "SELECT * FROM Constants WHERE [Name] IN ('%products_sales_from_id%', '%products_sales_to_id%', "
           "'%set_entries_sales_from_id%', '%set_entries_sales_to_id%') AND Trim([Value])={1}",
           "places/cannot-delete/Constants"}}},
        // The programme's rules go with it only through its own link, which deletes them along.
        {"Discounts",
         "discounts/cannot-delete/begin",
         "SELECT Name FROM Discounts WHERE ID={0}",
         {{"Clients", "SELECT * FROM Clients WHERE DiscountsID={0}", "discounts/cannot-delete/Clients"},
          {"CardsType", "SELECT * FROM CardsType WHERE DiscountsID={0}", "discounts/cannot-delete/CardsType"},
          {"DiscountsDetails", "SELECT * FROM DiscountsDetails WHERE DicsountID={0}",
           "discounts/cannot-delete/DiscountsDetails"}}},
    };
    return users;
}

bool RowExists(db::Database& database, const wxString& sql)
{
    db::Recordset rows(database);
    rows.Open(db::Recordset::OpenType::ForwardOnly, sql, db::ReadOnly | db::ForwardOnlyOption);
    return !rows.IsEOF();
}

// Why the row may not be deleted: the begin text with the row's name and a line for each kind of
// row that names it; empty when nothing does. Throws the layer's exception.
wxString FindRowUsers(db::Database& database, const wxString& table, int id)
{
    for (const EditedTableUsers& edited : TableUsers())
    {
        if (!table.IsSameAs(edited.table, false))
            continue;
        const wxString key = IntToText(id);
        wxString lines;
        for (const RowUser& user : edited.users)
            if (database.TableExists(user.table) &&
                RowExists(database, MakeSql(user.sql, key, SqlTextLiteral(key))))
                lines += "\n - " + GetMessageText(user.key);
        if (lines.empty())
            return wxString();
        db::Recordset name(database);
        name.Open(db::Recordset::OpenType::ForwardOnly, MakeSql(edited.nameSql, key),
                  db::ReadOnly | db::ForwardOnlyOption);
        return FormatMessageText(edited.beginKey, name.IsEOF() ? key : VariantToText(name.GetFieldValue(0))) +
               lines;
    }
    return wxString();
}

// Leaves a save's transaction, undone, for a row that other rows still name.
struct RowInUse
{
    wxString text;
};

wxString PropertyOf(const wxString& field)
{
    return IsPlainSqlName(field) ? "." + field : "[\"" + EscapeScriptString(field) + "\"]";
}

} // namespace

bool TableEditorLayout::IsUsable() const
{
    if (fields.empty() || fields.size() != captions.size() || fields.size() != formats.size() || query.empty())
        return false;
    for (const wxString& field : fields)
        if (!IsPlainSqlName(field))
            return false;
    return true;
}

bool ReadTableEditorLayout(db::Database& database, const wxString& table, TableEditorLayout& layout,
                           const wxString& failureKey)
{
    try
    {
        COptionsSet options(database);
        options.Open();
        SplitQuotedToStringArray(layout.fields, options.GetValue(table + "ColFieldNames"), ",");
        SplitQuotedToStringArray(layout.captions, options.GetValue(table + "ColDisplayNames"), ",");
        SplitQuotedToStringArray(layout.formats, options.GetValue(table + "ColFormats"), "|");
        layout.query = options.GetValue(table + "Query");
        options.Close();
        return true;
    }
    catch (const db::Exception& error)
    {
        ReportDaoError(error, failureKey, table, __FILE__, __LINE__);
        return false;
    }
}

wxString AddTableEditorFilter(const wxString& query, const wxString& filter)
{
    if (filter == "NULL")
        return query;
    const wxString lower = query.Lower();
    wxString result = query;
    const int where = lower.Find(" where ");
    if (where > 0)
        return result.insert(where + 7, filter + " AND ");
    const int orderBy = lower.Find(" order by");
    if (orderBy > 0)
        return result.insert(orderBy, " WHERE " + filter);
    return result + " WHERE " + filter;
}

wxString EscapeScriptString(const wxString& text)
{
    wxString out;
    out.reserve(text.length());
    for (const wxUniChar c : text)
    {
        switch (c.GetValue())
        {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        case '<': out += "\\u003C"; break;
        case '/': out += "\\/"; break;
        case 0x2028: out += "\\u2028"; break;
        case 0x2029: out += "\\u2029"; break;
        default: out += c; break;
        }
    }
    return out;
}

wxString GetTableEditorParameter(const CReportEngine& engine, const wxString& name)
{
    for (int i = 0; i < engine.GetParamCount(); ++i)
        if (engine.GetParam(i).Name == name)
            return engine.GetParam(i).DefaultValue;
    return wxString();
}

int TableEditorPage(CReportEngine& engine, db::Recordset&, CReportComponentsSet&, CReportTableStylesSet&)
{
    db::Database& database = engine.GetDatabase();
    CReportPageFile& out = engine.GetOutput();
    const wxString table = GetTableEditorParameter(engine, "TableName");
    const wxString filter = GetTableEditorParameter(engine, "QueryFilter");

    TableEditorLayout layout;
    if (IsPlainSqlName(table))
        ReadTableEditorLayout(database, table, layout, "re/errors/properties-read-failed");
    // Captions and formats follow the field names; a shorter list leaves the rest empty.
    layout.captions.resize(layout.fields.size());
    layout.formats.resize(layout.fields.size());

    out.Write("<script>");
    const int highest = IsPlainSqlName(table) ? SelectInt(database, "SELECT MAX(ID) FROM [" + table + "]") : 0;
    out.Write(wxString::Format("var nNewID = %i;\n", highest));
    out.Write("var arrHeader = new Array();\n");
    for (size_t i = 0; i < layout.fields.size(); ++i)
    {
        const wxString item = wxString::Format("arrHeader[%d]", int(i));
        out.Write(item + " = new Object();;\n");
        out.Write(item + ".field = \"" + EscapeScriptString(layout.fields[i]) + "\";\n");
        out.Write(item + ".name = \"" + EscapeScriptString(layout.captions[i]) + "\";\n");
    }
    out.Write("var arrTableData = new Array();\n");
    std::vector<int> shown;
    if (!layout.query.empty())
    {
        try
        {
            db::Recordset rows(database);
            rows.Open(db::Recordset::OpenType::Snapshot, AddTableEditorFilter(layout.query, filter), db::ReadOnly);
            for (int r = 0; !rows.IsEOF(); rows.MoveNext(), ++r)
            {
                out.Write(wxString::Format("arrTableData[%d] = new Object();\n", r));
                shown.push_back(GetFieldInt(rows, "ID", true));
                out.Write(wxString::Format("arrTableData[%d].ID = %d;\n", r, shown.back()));
                for (size_t i = 0; i < layout.fields.size(); ++i)
                    out.Write(wxString::Format("arrTableData[%d]", r) + PropertyOf(layout.fields[i]) + " = \"" +
                              EscapeScriptString(GetFieldString(rows, layout.fields[i], true, layout.formats[i])) +
                              "\";\n");
            }
        }
        catch (const db::Exception& error)
        {
            ReportDaoError(error, "re/errors/data-set-read-failed", table, __FILE__, __LINE__);
        }
    }
    out.Write("</script>");
    engine.SetTableEditorRows(std::move(shown));
    return 1;
}

bool ToSqlLiteralByFieldType(const wxString& text, db::FieldType type, const wxString& format, wxString& literal)
{
    const wxString trimmed = Trimmed(text);
    switch (type)
    {
    case db::FieldType::Boolean:
    {
        const wxString lower = trimmed.Lower();
        const bool yes = lower == "1" || lower == "yes" || lower == "true" || lower == wxString::FromUTF8("да");
        literal = yes ? "True" : "False";
        return true;
    }
    case db::FieldType::Byte:
    case db::FieldType::Integer:
    case db::FieldType::Long:
    {
        if (trimmed.empty())
        {
            literal = "NULL";
            return true;
        }
        int value = 0;
        if (!ParseWholeInt(trimmed, value))
            return false;
        if ((type == db::FieldType::Byte && (value < 0 || value > 255)) ||
            (type == db::FieldType::Integer && (value < -32768 || value > 32767)))
            return false;
        literal = IntToText(value);
        return true;
    }
    case db::FieldType::Currency:
    case db::FieldType::Single:
    case db::FieldType::Double:
    {
        wxString number = trimmed;
        number.Replace(",", ".");
        if (number.empty())
        {
            literal = "NULL";
            return true;
        }
        double value = 0.0;
        if (!ParseDecimal(number, value))
            return false;
        literal = DoubleToText(value);
        return true;
    }
    case db::FieldType::Date:
    {
        if (trimmed.empty())
        {
            literal = "NULL";
            return true;
        }
        try
        {
            const ole::DateTime date = ParseDateByPattern(trimmed, format);
            if (!date.IsValid())
                return false;
            literal = SqlDateTimeLiteral(date);
            return true;
        }
        catch (const std::exception&)
        {
            return false;
        }
    }
    case db::FieldType::Text:
    case db::FieldType::Memo:
        literal = SqlTextLiteral(text);
        return true;
    case db::FieldType::Unknown:
        break;
    }
    return false;
}

bool SaveTableEditor(db::Database& database, const wxString& table, const wxString& condition,
                     const std::vector<int>& shownIds, const ReportFormValues* values)
{
    if (!values)
        return false;
    TableEditorLayout layout;
    if (!IsPlainSqlName(table) || !database.TableExists(table))
    {
        Refuse(FormatMessageText("app/rc/table-editor-not-configured", table));
        return false;
    }
    if (!ReadTableEditorLayout(database, table, layout, "scripter/errors/table-editor-properties-read-failed"))
        return false;
    std::map<wxString, db::FieldInfo> columns;
    for (const db::FieldInfo& field : database.GetTableFields(table))
        columns[field.name.Lower()] = field;
    bool known = layout.IsUsable() && columns.count("id") > 0;
    for (const wxString& field : layout.fields)
        known = known && columns.count(field.Lower()) > 0 && !columns[field.Lower()].counter;
    if (!known)
    {
        Refuse(FormatMessageText("app/rc/table-editor-not-configured", table));
        return false;
    }

    const auto kept = values->find("existing_ids");
    const auto added = values->find("new_ids");
    std::vector<int> keptIds, newIds;
    if (kept == values->end() || !ParseIdList(kept->second, keptIds) ||
        (added != values->end() && !ParseIdList(added->second, newIds)))
    {
        Refuse(FormatMessageText("app/rc/table-editor-bad-value", wxString("existing_ids"),
                                 kept == values->end() ? wxString() : kept->second));
        return false;
    }

    // Every statement is made, and so every value checked, before anything is written.
    const wxString target = "[" + table + "]";
    const bool anyCondition = condition != "NULL";
    std::vector<wxString> statements;
    // The rows the page showed and no longer keeps; one added since by someone else stays.
    std::vector<int> removedIds;
    for (const int id : shownIds)
        if (std::find(keptIds.begin(), keptIds.end(), id) == keptIds.end())
            removedIds.push_back(id);
    if (!removedIds.empty())
        statements.push_back("DELETE FROM " + target + " WHERE ID IN (" + JoinIds(removedIds) + ")" +
                             (anyCondition ? " AND (" + condition + ")" : wxString()));

    // The literals of a row's posted values; blank when every value is empty or a cleared box.
    auto literalsOf = [&](int id, std::vector<wxString>& names, std::vector<wxString>& literals, bool& blank) {
        blank = true;
        for (size_t i = 0; i < layout.fields.size(); ++i)
        {
            const wxString& field = layout.fields[i];
            const auto posted = values->find("val_" + IntToText(id) + "_" + field);
            if (posted == values->end())
                continue;
            wxString literal;
            if (!ToSqlLiteralByFieldType(posted->second, columns[field.Lower()].type, layout.formats[i], literal))
            {
                const wxString& caption = layout.captions.size() > i ? layout.captions[i] : wxString();
                Refuse(FormatMessageText("app/rc/table-editor-bad-value", caption.empty() ? field : caption,
                                         posted->second));
                return false;
            }
            names.push_back("[" + field + "]");
            literals.push_back(literal);
            blank = blank && (Trimmed(posted->second).empty() || literal == "False");
        }
        return true;
    };
    for (const int id : keptIds)
    {
        std::vector<wxString> names, literals;
        bool blank = false;
        if (!literalsOf(id, names, literals, blank))
            return false;
        wxString assignments;
        for (size_t i = 0; i < names.size(); ++i)
            assignments += (i ? "," : "") + names[i] + "=" + literals[i];
        // A row outside the editor's condition was never on the page: it stays as it is.
        if (!assignments.empty())
            statements.push_back("UPDATE " + target + " SET " + assignments + " WHERE ID=" + IntToText(id) +
                                 (anyCondition ? " AND (" + condition + ")" : wxString()));
    }
    for (const int id : newIds)
    {
        std::vector<wxString> names, literals;
        bool blank = false;
        if (!literalsOf(id, names, literals, blank))
            return false;
        // A row added and left blank is not a row to keep.
        if (blank)
            continue;
        wxString nameList, valueList;
        for (size_t i = 0; i < names.size(); ++i)
        {
            nameList += (i ? "," : "") + names[i];
            valueList += (i ? "," : "") + literals[i];
        }
        statements.push_back("INSERT INTO " + target + " (" + nameList + ") VALUES (" + valueList + ")");
    }

    try
    {
        // A statement's failure is told once the transaction has ended, so that no lock waits for
        // the user.
        CHeldErrorReports held;
        db::Transaction transaction(database);
        // Looked at inside the change, so that no invoice takes the row meanwhile.
        for (const int id : removedIds)
        {
            const wxString users = FindRowUsers(database, table, id);
            if (!users.empty())
                throw RowInUse{users};
        }
        for (const wxString& statement : statements)
            if (!ExecuteSql(database, statement))
                return false;
        transaction.Commit();
        return true;
    }
    catch (const RowInUse& refusal)
    {
        // Said once the transaction has ended, so that no lock waits for the user.
        Refuse(refusal.text);
        return false;
    }
    catch (const db::Exception& error)
    {
        ReportDaoError(error, "app/rc/exec-query-error", table, __FILE__, __LINE__);
        return false;
    }
}
