#include "chartviewer/KelvaneResources.h"

#include <wx/image.h>
#include <wx/xrc/xmlres.h>

#include "chartviewer/resources/kelvane.xpm"

void InitKelvaneXmlResource();

void LoadKelvaneResources()
{
    static bool loaded = false;
    if (loaded)
        return;
    loaded = true;
    if (!wxImage::FindHandler(wxBITMAP_TYPE_XPM))
        wxImage::AddHandler(new wxXPMHandler);
    wxXmlResource::Get()->InitAllHandlers();
    InitKelvaneXmlResource();
}

wxIcon KelvaneIcon()
{
    return wxIcon(kelvane_xpm);
}
