#include "chartviewer/MainFrame.h"

#include "chartviewer/KelvaneResources.h"
#include "chartviewer/KelvaneView.h"

#include <wx/accel.h>
#include <wx/sizer.h>
#include <wx/toolbar.h>
#include <wx/xrc/xmlres.h>

wxIMPLEMENT_DYNAMIC_CLASS(CMainFrame, wxDocParentFrame);

CMainFrame::CMainFrame() = default;

bool CMainFrame::Create(wxDocManager* manager, const wxString& title)
{
    if (!wxDocParentFrame::Create(manager, nullptr, wxID_ANY, title, wxDefaultPosition, wxSize(800, 600)))
        return false;

    LoadKelvaneResources();
    SetIcon(KelvaneIcon());
    wxToolBar* toolBar = wxXmlResource::Get()->LoadToolBar(this, wxS("IDR_MAINFRAME"));
    if (!toolBar)
        return false;
    SetToolBar(toolBar);
    toolBar->Realize();

    m_chartWindow = new CKelvaneChartWindow(this);
    SetMinSize(wxSize(kMinimumWidth, kMinimumHeight));

    wxAcceleratorEntry keys[] = {
        {wxACCEL_CTRL, 'N', wxID_NEW},
        {wxACCEL_CTRL, 'O', wxID_OPEN},
        {wxACCEL_CTRL, 'P', wxID_PRINT},
    };
    SetAcceleratorTable(wxAcceleratorTable(WXSIZEOF(keys), keys));
    return true;
}
