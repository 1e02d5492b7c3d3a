#include "reports/ReportSql.h"

#include "app/Conversions.h"
#include "app/MessageText.h"
#include "platform/db/Recordset.h"
#include "reports/ReportFlags.h"

namespace {

bool IsBlank(wxUniChar c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The date macros of a parameter named ToDate or Day: the day as "%d.%m.%Y", the next day as a
// Jet literal and as "%d.%m.%Y".
bool LookUpDateMacro(const wxString& macro, const wxString& name, const wxString& sqlValue, wxString& value)
{
    const bool plain = macro == "%" + name + "Str%";
    const bool next = macro == "%" + name + "Next%";
    const bool nextText = macro == "%" + name + "NextStr%";
    if (!plain && !next && !nextText)
        return false;
    const ole::DateTime day = SqlDateLiteralToDate(sqlValue);
    const bool valid = day.IsValid();
    const ole::DateTime following = valid ? ole::DateTime(day.GetValue() + 1.0) : day;
    if (plain)
        value = valid ? day.Format("%d.%m.%Y") : wxString();
    else if (next)
        value = valid ? SqlDateLiteral(following) : wxString("Null");
    else
        value = valid ? following.Format("%d.%m.%Y") : wxString();
    return true;
}

wxString ParentFieldText(const ole::Variant& value)
{
    if (value.IsNull() || value.IsEmpty())
        return "Null";
    wxString text = VariantToText(value);
    text.Replace("'", "''");
    return text;
}

wxString ParentFieldLiteral(const ole::Variant& value)
{
    if (value.IsNull() || value.IsEmpty())
        return "Null";
    const wxString literal = VariantToSqlLiteral(value);
    return literal.empty() ? wxString("''") : literal;
}

} // namespace

void ExpandConditionalBlocks(wxString& text, const BlockCondition& holds)
{
    for (;;)
    {
        const size_t open = text.find("{{");
        if (open == wxString::npos)
            return;
        size_t end = wxString::npos;
        int depth = 1;
        for (size_t i = open + 2; i < text.length(); ++i)
        {
            if (text[i] == '{' && text[i - 1] == '{')
                ++depth;
            else if (text[i] == '}' && text[i - 1] == '}')
                --depth;
            if (depth == 0)
            {
                end = i;
                break;
            }
        }
        if (end == wxString::npos)
            return;

        size_t nameStart = open;
        while (nameStart > 0 && !IsBlank(text[nameStart - 1]) && text[nameStart - 1] != '!')
            --nameStart;
        const wxString name = text.Mid(nameStart, open - nameStart);
        const bool negated = nameStart > 0 && text[nameStart - 1] == '!';
        const size_t blockStart = negated ? nameStart - 1 : nameStart;

        bool keep = false;
        if (name != "#")
            keep = holds(name) != negated;
        const wxString inner = text.Mid(open + 2, end - 1 - (open + 2));
        text = text.Left(blockStart) + (keep ? inner : wxString()) + text.Mid(end + 1);
    }
}

void ExpandMacros(wxString& text, const MacroLookup& lookup)
{
    size_t percent = text.find('%');
    if (percent == wxString::npos)
        return;
    wxString out;
    out.reserve(text.length() + 32);
    size_t done = 0;
    while (percent != wxString::npos)
    {
        const size_t close = text.find('%', percent + 1);
        if (close == wxString::npos)
            break;
        wxString value;
        if (lookup(text.Mid(percent, close - percent + 1), value))
        {
            out += text.Mid(done, percent - done);
            out += value;
            done = close + 1;
            percent = text.find('%', done);
        }
        else
            percent = close; // the closing sign may open the next macro
    }
    out += text.Mid(done);
    text = out;
}

bool LookUpParamMacro(const wxString& macro, const CReportParamInfo* slots, int count, MacroTarget target,
                      wxString& value)
{
    for (int i = 0; i < count; ++i)
    {
        const CReportParamInfo& param = slots[i];
        if (param.Type == report_param::kDef)
            continue;
        if (macro.length() == param.Name.length() + 2 && macro.Mid(1, param.Name.length()) == param.Name)
        {
            value = target == MacroTarget::Sql ? param.GetSqlLiteral() : HtmlEscape(param.GetSqlValue());
            return true;
        }
        if ((param.Name == "ToDate" || param.Name == "Day") && LookUpDateMacro(macro, param.Name, param.GetSqlValue(), value))
            return true;
    }
    if (macro == "%CurrentDate%")
    {
        value = SqlDateLiteral(ole::DateTime::Today());
        return true;
    }
    return false;
}

void ExpandParamAndDateMacros(wxString& text, const CReportParamInfo* slots, int count,
                              MacroTarget target)
{
    ExpandMacros(text, [&](const wxString& macro, wxString& value) {
        return LookUpParamMacro(macro, slots, count, target, value);
    });
}

wxString ExpandJoinConditionMacros(const wxString& condition, const db::Recordset& parentRow)
{
    wxString result = condition;
    size_t pos = 0;
    auto findPercent = [&result](size_t from) {
        bool quoted = false;
        for (size_t i = from; i < result.length(); ++i)
        {
            if (result[i] == '"')
                quoted = !quoted;
            else if (!quoted && result[i] == '%')
                return i;
        }
        return static_cast<size_t>(wxString::npos);
    };
    for (;;)
    {
        const size_t open = findPercent(pos);
        if (open == wxString::npos)
            return result;
        const size_t close = findPercent(open + 1);
        if (close == wxString::npos)
            return FormatMessageText("re/cannot-find-closing-percent", condition);
        const wxString name = result.Mid(open + 1, close - open - 1);
        int field = -1;
        for (int i = 0; i < parentRow.GetFieldCount(); ++i)
        {
            if (parentRow.GetFieldInfo(i).name == name)
            {
                field = i;
                break;
            }
        }
        if (field < 0)
            return FormatMessageText("re/unknown-param-in-join-condition", name, condition);
        const wxString value = ParentFieldLiteral(parentRow.GetFieldValue(field));
        result = result.Left(open) + value + result.Mid(close + 1);
        pos = open + value.length();
    }
}

int FindKeywordBackward(const wxString& text, const wxString& keyword, const wxString& delimiters)
{
    if (keyword.empty() || keyword.length() > text.length())
        return -1;
    for (size_t pos = text.length() - keyword.length() + 1; pos-- > 0;)
    {
        if (text.compare(pos, keyword.length(), keyword) != 0)
            continue;
        if (delimiters.empty())
            return static_cast<int>(pos);
        const bool before = pos == 0 || delimiters.find(text[pos - 1]) != wxString::npos;
        const size_t after = pos + keyword.length();
        const bool behind = after == text.length() || delimiters.find(text[after]) != wxString::npos;
        if (before && behind)
            return static_cast<int>(pos);
    }
    return -1;
}

wxString InsertSqlCondition(const wxString& sql, const wxString& condition)
{
    const wxString upper = sql.Upper();
    const int from = FindKeywordBackward(upper, "FROM", " ()\n\r");
    const size_t start = from < 0 ? 0 : static_cast<size_t>(from);
    const size_t where = upper.find("WHERE", start);
    if (where != wxString::npos)
    {
        const size_t at = where + 5;
        return sql.Left(at) + " " + condition + " AND" + sql.Mid(at);
    }
    size_t first = wxString::npos;
    for (const char* keyword : {"GROUP BY", "HAVING", "ORDER BY"})
    {
        const size_t found = upper.find(keyword, start);
        if (found != wxString::npos && (first == wxString::npos || found < first))
            first = found;
    }
    if (first == wxString::npos)
        return sql + " WHERE " + condition;
    return sql.Left(first) + "WHERE " + condition + " " + sql.Mid(first);
}

bool LookUpParentMacro(const wxString& macro, const db::Recordset& parentRow, wxString& value)
{
    const bool typed = macro.StartsWith("%ParentSql.");
    if (!typed && !macro.StartsWith("%Parent."))
        return false;
    const wxString name = macro.Mid(typed ? 11 : 8, macro.length() - (typed ? 12 : 9));
    for (int i = 0; i < parentRow.GetFieldCount(); ++i)
    {
        if (parentRow.GetFieldInfo(i).name != name)
            continue;
        const ole::Variant field = parentRow.GetFieldValue(i);
        value = typed ? ParentFieldLiteral(field) : ParentFieldText(field);
        return true;
    }
    return false;
}

void ExpandParentMacros(wxString& text, const db::Recordset& parentRow)
{
    if (text.find("%Parent") == wxString::npos)
        return;
    ExpandMacros(text, [&](const wxString& macro, wxString& value) {
        return LookUpParentMacro(macro, parentRow, value);
    });
}
