// The about box: the program's icon, its name and version, and OK.
#pragma once

#include <wx/dialog.h>

class CKelvaneAboutDlg : public wxDialog
{
public:
    explicit CKelvaneAboutDlg(wxWindow* parent);
};
