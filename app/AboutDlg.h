#pragma once
// The About box: the version line, the credits and a button that shows the splash window again
// until the next key press or click.

#include <wx/dialog.h>

class CAboutDlg : public wxDialog
{
public:
    enum
    {
        IDC_CREDITS = 1091,
        IDC_VERSION = 1096,
        IDC_SPLASH = 1304,
    };

    explicit CAboutDlg(wxWindow* parent = nullptr);

    bool IsLoaded() const { return m_loaded; }

private:
    void OnSplash(wxCommandEvent& event);

    bool m_loaded = false;
};

// Runs the About box modally (the Help menu's "&О программе...").
void ShowAboutBox(wxWindow* parent);
