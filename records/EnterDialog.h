#pragma once
// Asks for one line of text under a prompt, optionally masked as a password.

#include <wx/dialog.h>

class wxTextCtrl;

class CEnterDialog : public wxDialog
{
public:
    CEnterDialog(const wxString& caption, const wxString& prompt, const wxString& value,
                 wxWindow* parent, bool password = false);

    // After OK: the text entered.
    wxString GetValue() const { return m_value; }

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

private:
    wxTextCtrl* m_valueEdit = nullptr;
    wxTextCtrl* m_promptEdit = nullptr;
    wxString m_value;
    wxString m_prompt;
};
