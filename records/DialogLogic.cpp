#include "records/DialogLogic.h"

#include "app/Conversions.h"
#include "app/Options.h"
#include "app/TextUtils.h"

#include <cmath>

wxString GetChoiceQuery(const wxString& optionsName, const wxString& query)
{
    return query.empty() ? ReadOption(optionsName + "Query") : query;
}

int GetChoiceKeyColumn(const wxString& optionsName)
{
    const wxString value = ReadOption(optionsName + "KeyCol");
    return value.empty() ? 0 : TextToInt(value);
}

CChosenKeys CollectChosenKeys(const std::vector<long>& selectedRows,
                              const std::function<wxString(long row)>& keyOf)
{
    CChosenKeys chosen;
    for (long row : selectedRows)
        chosen.keys.push_back(keyOf(row));
    if (!chosen.keys.empty())
        chosen.key = chosen.keys.front();
    return chosen;
}

CFindFastStep FindFastStep(const wxString& previousText, const wxString& newText, long lastSelected,
                           const std::function<long(long start, const wxString& prefix)>& search)
{
    CFindFastStep step;
    step.row = search(lastSelected, newText);
    if (step.row >= 0)
    {
        step.text = newText;
        return step;
    }
    step.row = lastSelected;
    step.text = previousText;
    step.restored = true;
    return step;
}

bool ParseDialogNumber(const wxString& text, double& value)
{
    wxString number = text;
    number.Trim(true).Trim(false);
    number.Replace(",", ".");
    if (number.empty())
    {
        value = 0;
        return true;
    }
    double parsed = 0;
    if (!number.ToCDouble(&parsed) || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

wxString FormatDialogNumber(double value, int significantDigits)
{
    return FormatString(wxString::Format("%%.%dg", significantDigits), value);
}
