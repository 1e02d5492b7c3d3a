#include "tests/support/ShownText.h"

#include <algorithm>
#include <functional>
#include <iterator>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/radiobut.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace testsupport {

bool IsForeignText(const wxString& text)
{
    wxString plain = text;
    plain.Replace("&", "");
    plain = plain.BeforeFirst('\t').Strip(wxString::both);
    static const wxString kept[] = {"OK", "E-mail", "RUR", "COM1", "COM2", "COM3", "COM4"};
    if (plain.empty() || std::find(std::begin(kept), std::end(kept), plain) != std::end(kept))
        return false;
    bool latinWord = false;
    bool cyrillic = false;
    int run = 0;
    for (wxUniChar c : plain)
    {
        const bool latin = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        run = latin ? run + 1 : 0;
        latinWord = latinWord || run >= 2;
        cyrillic = cyrillic || (c >= 0x400 && c <= 0x4FF);
    }
    // A key of the message table ("app/errors/...") shows as itself.
    return (latinWord && !cyrillic) || plain.Matches("*/*/*");
}

std::vector<wxString> FindForeignTexts(wxWindow& window)
{
    std::vector<wxString> foreign;
    std::function<void(wxWindow&)> walk = [&](wxWindow& shown) {
        // What stays hidden (a calendar's spare month label) is never seen.
        if (!dynamic_cast<wxDialog*>(&shown) && !shown.IsShown())
            return;
        wxString text;
        if (dynamic_cast<wxButton*>(&shown) || dynamic_cast<wxStaticText*>(&shown) ||
            dynamic_cast<wxCheckBox*>(&shown) || dynamic_cast<wxRadioButton*>(&shown) ||
            dynamic_cast<wxStaticBox*>(&shown) || dynamic_cast<wxDialog*>(&shown))
            text = shown.GetLabel();
        else if (auto* field = dynamic_cast<wxTextCtrl*>(&shown); field && !field->IsEditable())
            text = field->GetValue();
        if (IsForeignText(text))
            foreign.push_back(text);
        for (wxWindow* child : shown.GetChildren())
            walk(*child);
    };
    walk(window);
    return foreign;
}

} // namespace testsupport
