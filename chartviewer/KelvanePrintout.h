// The chart on one printed page, for the printer and for the print preview alike.
#pragma once

#include "chartviewer/ChartData.h"

#include <wx/print.h>

class CKelvanePrintout : public wxPrintout
{
public:
    // The data must outlive the printout; the window's size decides an upright page's shape.
    CKelvanePrintout(const ChartData& data, const wxSize& windowClientSize, const wxString& title);

    bool OnPrintPage(int page) override;
    bool HasPage(int page) override { return page == 1; }
    void GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) override;

private:
    const ChartData& m_data;
    wxSize m_clientSize;
};
