#pragma once
// What the common dialogs decide without a window: the query and key column of a choice list,
// the keys chosen in it, and the quick-find box's step on each change of its text.

#include <functional>
#include <vector>

#include <wx/string.h>

// The query of a choice dialog: the given one, or the [Options] value of name + "Query".
wxString GetChoiceQuery(const wxString& optionsName, const wxString& query);
// The key column: the [Options] value of name + "KeyCol" read as a number, 0 when empty.
int GetChoiceKeyColumn(const wxString& optionsName);

struct CChosenKeys
{
    wxString key;              // the first selected row's key; empty when none
    std::vector<wxString> keys; // every selected row's key, in list order
};

CChosenKeys CollectChosenKeys(const std::vector<long>& selectedRows,
                              const std::function<wxString(long row)>& keyOf);

struct CFindFastStep
{
    long row = -1;       // the row to select and focus; -1 selects none
    wxString text;       // the text the box keeps
    bool restored = false; // nothing matched: the previous text came back
};

// One change of the quick-find text: the search (a prefix search of the list from a start row,
// wrapping) starts at the last selected row (-1: the top); when nothing begins with the new text,
// the previous text and row stay.
CFindFastStep FindFastStep(const wxString& previousText, const wxString& newText, long lastSelected,
                           const std::function<long(long start, const wxString& prefix)>& search);

// A number typed into a dialog's field: blanks around it are dropped, a comma stands for the
// decimal point, an empty field is 0. False when the text is not one number.
bool ParseDialogNumber(const wxString& text, double& value);
// A number shown in a dialog's field with at most that many significant digits and without
// trailing zeros ("12.5", "15"); a single-precision value shows its own seven.
wxString FormatDialogNumber(double value, int significantDigits = 15);
