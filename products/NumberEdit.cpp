/*
 * Reads a number from a text edit and sends the user back to it when the text does not parse.
 */
#include "products/NumberEdit.h"

#include <wx/textctrl.h>

#include "app/Conversions.h"
#include "app/MessageText.h"
#include "platform/ui/MessageBox.h"

bool ReadNumberEdit(wxTextCtrl* edit, double& value)
{
    wxString text = edit->GetValue();
    // Set first because blank text returns true without reaching ParseNumberText.
    value = 0;
    if (text.Strip(wxString::both).empty() || ParseNumberText(text, value))
        return true;
    ui::MessageBox(GetMessageText("common/enter-number"), wxString(), ui::MB_OK | ui::MB_ICONEXCLAMATION);
    edit->SetFocus();
    edit->SelectAll();
    return false;
}
