// The viewer's frame: a toolbar over the chart window, no menu and no status bar.
#pragma once

#include <wx/docview.h>

class CKelvaneChartWindow;

class CMainFrame : public wxDocParentFrame
{
public:
    // The smallest size the user can drag the frame to.
    static constexpr int kMinimumWidth = 400;
    static constexpr int kMinimumHeight = 200;

    CMainFrame();
    // False when the toolbar cannot be made; the frame is then of no use.
    bool Create(wxDocManager* manager, const wxString& title);

    CKelvaneChartWindow* GetChartWindow() const { return m_chartWindow; }

private:
    CKelvaneChartWindow* m_chartWindow = nullptr;

    wxDECLARE_DYNAMIC_CLASS(CMainFrame);
};
