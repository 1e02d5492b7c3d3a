#pragma once
// "Параметры страницы": the paper, orientation, margins and scale of every report page the program
// prints or previews. What the user sets is kept in the user's profile.

#include <wx/dialog.h>

#include "platform/print/PageSetup.h"

class wxChoice;
class wxRadioButton;
class wxSpinCtrl;

class CPageSetupDlg : public wxDialog
{
public:
    CPageSetupDlg(wxWindow* parent, const print::PageSetup& setup);

    const print::PageSetup& GetPageSetup() const { return m_setup; }

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

private:
    void OnOK(wxCommandEvent& event);

    print::PageSetup m_setup;
    wxChoice* m_paper = nullptr;
    wxRadioButton* m_portrait = nullptr;
    wxRadioButton* m_landscape = nullptr;
    wxSpinCtrl* m_top = nullptr;
    wxSpinCtrl* m_bottom = nullptr;
    wxSpinCtrl* m_left = nullptr;
    wxSpinCtrl* m_right = nullptr;
    wxSpinCtrl* m_scale = nullptr;
};

// The dialog on the set-up the profile keeps; OK keeps what was set there. True when it did.
bool RunPageSetupCommand(wxWindow* parent);
