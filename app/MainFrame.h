#pragma once
// The program's MDI main window: its title names the program and the salon, its status bar
// shows the status text and the current login.

#include <wx/docmdi.h>

class CMainFrame : public wxDocMDIParentFrame
{
public:
    CMainFrame(wxDocManager* manager);
    ~CMainFrame() override;

    // The program's name followed, when "%apptitle%" is set, by " - " and the salon's title.
    void UpdateAppTitle();
    void SetFrameTitle(const wxString& title);

    static wxString MakeAppTitle(const wxString& salonTitle);

private:
    void ShowInPane(int pane, const wxString& text);
};
