// The chart canvas on a wx device context: window, bitmap, printer page or preview.
#pragma once

#include "chartviewer/ChartCanvas.h"

#include <wx/dc.h>
#include <wx/font.h>
#include <wx/pen.h>

class DcChartCanvas : public ChartCanvas
{
public:
    // The sans face that is installed on every machine the viewer runs on.
    static const wxString kFaceName;

    explicit DcChartCanvas(wxDC& dc);

    void MakeFonts(int height) override;
    TextExtent MeasureText(ChartFont font, const wxString& text) override;
    void DrawText(ChartFont font, const wxString& text, int x, int y) override;
    void DrawLine(ChartColour pen, int x1, int y1, int x2, int y2) override;
    void DrawRectangle(ChartColour fill, int x1, int y1, int x2, int y2) override;
    void DrawPolyline(ChartColour pen, const std::vector<ChartPoint>& points) override;

    const wxFont& GetFont(ChartFont font) const;

private:
    wxFont MakeFont(int height, bool bold);
    wxPen MakePen(ChartColour colour) const;

    wxDC& m_dc;
    wxFont m_fonts[6];
};
