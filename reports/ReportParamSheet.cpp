#include "reports/ReportParamSheet.h"

#include <wx/arrstr.h>

#include "app/AppDatabase.h"
#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/TextUtils.h"

namespace {

const wxString kSqlDefault = "%SQL%";

db::Database* DatabaseOf(const CReportParamInfo& param)
{
    return param.Database ? param.Database : GetAppDatabase();
}

bool UsesQueryDefault(const CReportParamInfo& param)
{
    return param.IsUnset() && param.DefaultValue == kSqlDefault && DatabaseOf(param) &&
           !param.SQL.empty();
}

ole::DateTime FirstOfMonth(const ole::DateTime& date)
{
    return ole::DateTime(date.GetYear(), date.GetMonth(), 1);
}

bool IsQuotedType(const wxString& type)
{
    return !type.StartsWith("TEXT");
}

} // namespace

bool DefInitialCheck(const CReportParamInfo& param)
{
    return TextToInt(param.IsUnset() ? param.DefaultValue : param.GetEditText()) != 0;
}

void ApplyDefRules(const std::vector<CReportParamInfo*>& defs, int clicked, std::vector<bool>& checks)
{
    if (clicked < 0 || clicked >= static_cast<int>(defs.size()))
        return;
    std::vector<wxString> rules;
    SplitQuotedToStringArray(rules, defs[clicked]->Def, ",");
    for (const wxString& rule : rules)
    {
        const wxArrayString parts = wxSplit(rule, '=', '\0');
        if (parts.size() != 2)
            continue;
        wxString name = parts[0];
        name.Trim(true).Trim(false);
        for (size_t k = 0; k < defs.size() && k < checks.size(); ++k)
            if (defs[k]->Name == name)
                checks[k] = TextToInt(parts[1]) != 0;
    }
}

wxString DefStoredValue(bool checked)
{
    return checked ? "1" : "0";
}

ole::DateTime DateInitial(const CReportParamInfo& param)
{
    if (!param.IsUnset())
    {
        const ole::DateTime date = SqlDateLiteralToDate(param.GetValue().Strip(wxString::both));
        if (date.IsValid())
            return date;
    }
    else if (UsesQueryDefault(param))
    {
        const ole::Variant value = SelectIntoVariant(*DatabaseOf(param), param.SQL);
        if (value.GetType() == ole::VarType::Date && value.GetDate().IsValid())
            return DatePart(value.GetDate());
    }
    return ole::DateTime::Today();
}

wxString DateStoredValue(const ole::DateTime& date)
{
    return date.Format("#%m/%d/%Y#");
}

wxString DatePageButtonCaptionKey(const CReportParamInfo& param, int button)
{
    if (param.Name == "FromDate")
        return button == kButtonThisMonth   ? "re/start-of-this-month"
               : button == kButtonLastMonth ? "re/start-of-last-month"
                                            : wxString();
    if (param.Name == "ToDate")
        return button == kButtonThisMonth   ? "re/end-of-this-month"
               : button == kButtonLastMonth ? "re/end-of-last-month"
                                            : wxString();
    return wxString();
}

ole::DateTime DatePageButtonDate(const CReportParamInfo& param, int button, const ole::DateTime& today)
{
    const ole::DateTime first = FirstOfMonth(today);
    if (param.Name == "FromDate")
        return button == kButtonThisMonth ? first : FirstOfMonth(AddMonths(first, -1));
    if (param.Name == "ToDate")
        return button == kButtonThisMonth ? LastDayOfMonth(today) : ole::DateTime(first.GetValue() - 1.0);
    return today;
}

void PeriodButtonDates(int button, const ole::DateTime& now, ole::DateTime& from, ole::DateTime& to)
{
    if (button == kButtonToday)
    {
        from = now;
        to = now;
        return;
    }
    ole::DateTime first = FirstOfMonth(now);
    if (button == kButtonLastMonth)
        first = FirstOfMonth(AddMonths(first, -1));
    from = first;
    to = LastDayOfMonth(first);
}

int IntInitial(const CReportParamInfo& param)
{
    if (!param.IsUnset())
        return TextToInt(param.GetValue());
    if (UsesQueryDefault(param))
        return SelectInt(*DatabaseOf(param), param.SQL);
    if (!param.DefaultValue.empty() && param.DefaultValue != kSqlDefault)
        return TextToInt(param.DefaultValue);
    return 0;
}

wxString IntStoredValue(int value)
{
    return IntToText(value);
}

bool ParseIntPageText(const wxString& text, int& value)
{
    return ParseWholeInt(text, value);
}

bool IntListInitialKey(const CReportParamInfo& param, int& key)
{
    if (!param.IsUnset())
    {
        key = TextToInt(param.GetValue());
        return true;
    }
    if (param.DefaultValue.empty())
        return false;
    key = TextToInt(param.DefaultValue);
    return true;
}

wxString IntListStoredValue(bool selected, int key)
{
    return IntToText(selected ? key : -1);
}

std::vector<int> IntMultiInitialKeys(const CReportParamInfo& param)
{
    std::vector<int> keys;
    SplitToIntArray(keys, param.GetEditText(), ",");
    return keys;
}

wxString StringInitial(const CReportParamInfo& param)
{
    if (!param.IsUnset())
        return IsQuotedType(param.Type) ? UnquoteParamText(param.GetValue()) : param.GetValue();
    if (UsesQueryDefault(param))
        return SelectString(*DatabaseOf(param), param.SQL);
    return IsQuotedType(param.Type) ? UnquoteParamText(param.DefaultValue) : param.DefaultValue;
}

wxString StringStoredValue(const CReportParamInfo& param, const wxString& text)
{
    return IsQuotedType(param.Type) ? QuoteParamText(text) : text;
}

bool TextListInitialKey(const CReportParamInfo& param, wxString& key)
{
    const bool quoted = IsQuotedType(param.Type);
    if (!param.IsUnset())
    {
        key = quoted ? UnquoteParamText(param.GetValue()) : param.GetValue();
        return true;
    }
    if (param.DefaultValue.empty())
        return false;
    key = quoted ? UnquoteParamText(param.DefaultValue) : param.DefaultValue;
    return true;
}

wxString TextListStoredValue(const CReportParamInfo& param, const wxString& key, bool alwaysQuoted)
{
    return alwaysQuoted || IsQuotedType(param.Type) ? QuoteParamText(key) : key;
}
