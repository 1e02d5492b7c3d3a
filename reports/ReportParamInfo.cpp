#include "reports/ReportParamInfo.h"

#include "app/AppDatabase.h"
#include "app/Conversions.h"
#include "app/ErrorReport.h"
#include "app/MessageText.h"
#include "app/TextUtils.h"
#include "platform/db/Recordset.h"

#include <wx/arrstr.h>
#include <wx/regex.h>

using namespace report_param;

namespace {

bool IsQuote(wxUniChar c)
{
    return c == '\'' || c == '"';
}

bool IsQuotedTextType(const wxString& type)
{
    return type == kString || type == kFileName || type == kStringList;
}

wxString StripFirstAndLast(const wxString& value)
{
    return value.length() >= 2 ? value.Mid(1, value.length() - 2) : wxString();
}

void ReportUnknownType(const wxString& type)
{
    ReportError("re/unknown-param-type", __FILE__, __LINE__, type);
}

// A date parameter keeps a Jet date literal; a day given as the booking service writes it
// ("2011-06-22", the online booking journal's command) is kept as the literal of that day.
wxString DateValueOf(const wxString& value)
{
    static const wxRegEx isoDay("^[[:space:]]*([0-9]{4})-([0-9]{2})-([0-9]{2})[[:space:]]*$");
    if (!isoDay.Matches(value))
        return value;
    long year = 0, month = 0, day = 0;
    isoDay.GetMatch(value, 1).ToLong(&year);
    isoDay.GetMatch(value, 2).ToLong(&month);
    isoDay.GetMatch(value, 3).ToLong(&day);
    const ole::DateTime date{static_cast<int>(year), static_cast<int>(month), static_cast<int>(day)};
    return date.IsValid() ? SqlDateLiteral(date) : value;
}

} // namespace

CReportParamInfo& CReportParamInfo::operator=(const CReportParamInfo& other)
{
    if (this == &other)
        return *this;
    ShowInReport = other.ShowInReport;
    ShowInFileName = other.ShowInFileName;
    IsHidden = other.IsHidden;
    ID = other.ID;
    Name = other.Name;
    Type = other.Type;
    Comments = other.Comments;
    Label = other.Label;
    ShortLabel = other.ShortLabel;
    DefaultValue = other.DefaultValue;
    Def = other.Def;
    SQL = other.SQL;
    Database = other.Database;
    m_value = other.m_value;
    return *this;
}

void CReportParamInfo::SetValue(const wxString& value)
{
    m_value = Type == kDate ? DateValueOf(value) : value;
    m_unset = false;
}

wxString CReportParamInfo::GetSqlValue() const
{
    if (Type == kIntMulti)
    {
        wxString value = m_value;
        value.Replace("/", ",");
        return value;
    }
    if (Type == kDef)
        return IsOn() ? "True" : "False";
    return m_value;
}

wxString CReportParamInfo::GetSqlLiteral() const
{
    if (Type == kDate)
    {
        wxString text = m_value;
        text.Trim(true).Trim(false);
        const ole::DateTime date = SqlDateLiteralToDate(text);
        return text.StartsWith("#") && text.EndsWith("#") && date.IsValid() ? SqlDateLiteral(date)
                                                                            : wxString("Null");
    }
    if (IsQuotedTextType(Type))
        return QuoteSqlText(UnquoteParamText(m_value));
    if (Type == kInt || Type == kIntList)
    {
        int number = 0;
        return ParseWholeInt(m_value, number) ? IntToText(number) : wxString("Null");
    }
    if (Type == kIntMulti)
    {
        wxString list;
        for (const wxString& item : wxSplit(m_value, '/', '\0'))
        {
            int number = 0;
            if (ParseWholeInt(item, number))
                list += (list.empty() ? "" : ",") + IntToText(number);
        }
        return list.empty() ? wxString("Null") : list;
    }
    if (Type == kDef)
        return IsOn() ? "True" : "False";
    return QuoteSqlText(m_value);
}

wxString CReportParamInfo::GetEditText() const
{
    if (Type == kDate)
    {
        int day = 0, month = 0, year = 0;
        ParseSqlDateLiteral(m_value, day, month, year);
        return wxString::Format("%02d %02d %d", day, month, year);
    }
    if (IsQuotedTextType(Type))
        return m_value.find_first_of("'\"") != wxString::npos ? StripFirstAndLast(m_value) : m_value;
    if (Type == kText || Type == kTextList || Type == kInt || Type == kIntList)
        return m_value;
    if (Type == kDef)
        return IsOn() ? "1" : "0";
    if (Type == kIntMulti)
        return GetSqlValue();
    ReportUnknownType(Type);
    return wxString();
}

wxString CReportParamInfo::GetDisplayText() const
{
    if (Type == kDate)
        return GetEditText();
    if (Type == kString || Type == kFileName)
        return UnquoteParamText(m_value) != m_value ? UnquoteParamText(m_value)
                                                    : StripFirstAndLast(m_value);
    if (Type == kStringList)
        return LookUpListText(UnquoteParamText(m_value));
    if (Type == kText || Type == kInt)
        return m_value;
    if (Type == kTextList || Type == kIntList)
        return LookUpListText(m_value);
    if (Type == kDef)
        return IsOn() ? wxString::FromUTF8("да") : wxString::FromUTF8("нет");
    if (Type == kIntMulti)
    {
        if (m_value.empty())
            return wxString();
        return Label + FormatString(wxString::FromUTF8(" [список из %d]"),
                                    static_cast<int>(m_value.Freq('/')) + 1);
    }
    ReportUnknownType(Type);
    return wxString();
}

bool CReportParamInfo::IsEmpty() const
{
    if (IsQuotedTextType(Type))
        return m_value.length() <= 2;
    return m_value.empty();
}

bool CReportParamInfo::IsOn() const
{
    return IsDefValueOn(m_value);
}

bool CReportParamInfo::AreSwitchesOn(const CReportParamInfo* slots, int count) const
{
    if (Def.empty() || Type == kDef)
        return true;
    std::vector<wxString> names;
    SplitToStringArray(names, Def, ",");
    for (const wxString& name : names)
    {
        for (int i = 0; i < count; ++i)
        {
            if (slots[i].Type == kDef && slots[i].Name.IsSameAs(name, false))
            {
                if (TextToInt(slots[i].GetEditText()) == 0)
                    return false;
                break;
            }
        }
    }
    return true;
}

wxString CReportParamInfo::LookUpListText(const wxString& key) const
{
    db::Database* database = Database ? Database : GetAppDatabase();
    if (!database || SQL.empty())
        return key;
    try
    {
        db::Recordset list(*database);
        list.Open(db::Recordset::OpenType::ForwardOnly, SQL, db::ReadOnly);
        for (; !list.IsEOF(); list.MoveNext())
        {
            if (list.GetFieldCount() >= 2 && VariantToText(list.GetFieldValue(0)) == key)
                return VariantToText(list.GetFieldValue(1));
        }
    }
    catch (const db::Exception& error)
    {
        ReportDaoError(error, "re/errors/in-read-parameters", SQL, __FILE__, __LINE__);
    }
    return key;
}

wxString FormatIntMultiValue(const std::vector<int>& values)
{
    wxString text;
    for (size_t i = 0; i < values.size(); ++i)
        text += (i ? "/" : "") + IntToText(values[i]);
    return text;
}

bool IsDefValueOn(const wxString& value)
{
    return value == "1" || value == "-1" || value.IsSameAs("True", false);
}

wxString UnquoteParamText(const wxString& value)
{
    if (value.length() < 2 || !IsQuote(value[0]) || value.Last() != value[0])
        return value;
    const wxString quote(value[0]);
    wxString inner = StripFirstAndLast(value);
    inner.Replace(quote + quote, quote);
    return inner;
}

wxString QuoteParamText(const wxString& text)
{
    wxString inner = text;
    inner.Replace("\"", "\"\"");
    return "\"" + inner + "\"";
}

wxString QuoteSqlText(const wxString& text)
{
    wxString inner = text;
    inner.Replace("'", "''");
    return "'" + inner + "'";
}

