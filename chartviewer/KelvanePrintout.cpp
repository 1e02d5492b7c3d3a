#include "chartviewer/KelvanePrintout.h"

#include "chartviewer/ChartDrawing.h"
#include "chartviewer/DcChartCanvas.h"

CKelvanePrintout::CKelvanePrintout(const ChartData& data, const wxSize& windowClientSize, const wxString& title)
    : wxPrintout(title), m_data(data), m_clientSize(windowClientSize)
{
}

void CKelvanePrintout::GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo)
{
    *minPage = *maxPage = *pageFrom = *pageTo = 1;
}

bool CKelvanePrintout::OnPrintPage(int page)
{
    wxDC* dc = GetDC();
    if (!dc || page != 1)
        return false;

    // One logical unit is one printer dot and the origin is the printable area's corner,
    // on the printer and, scaled down, in the preview.
    int pageWidth = 0;
    int pageHeight = 0;
    GetPageSizePixels(&pageWidth, &pageHeight);
    FitThisSizeToPage(wxSize(pageWidth, pageHeight));

    const wxRect paper = GetPaperRectPixels();
    int ppiX = 0;
    int ppiY = 0;
    GetPPIPrinter(&ppiX, &ppiY);
    const ChartPage chartPage = MakeChartPage(paper.width, paper.height, -paper.x, -paper.y, ppiX, ppiY);

    DcChartCanvas canvas(*dc);
    DrawChartOnPage(canvas, m_data, chartPage, m_clientSize.x, m_clientSize.y);
    return true;
}
