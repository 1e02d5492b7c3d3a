#include "chartviewer/KelvaneAboutDlg.h"

#include "chartviewer/KelvaneResources.h"

#include <wx/xrc/xmlres.h>

CKelvaneAboutDlg::CKelvaneAboutDlg(wxWindow* parent)
{
    LoadKelvaneResources();
    wxXmlResource::Get()->LoadDialog(this, parent, wxS("IDD_ABOUTBOX"));
    Fit();
    CentreOnParent();
}
