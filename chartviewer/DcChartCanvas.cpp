#include "chartviewer/DcChartCanvas.h"

#include <wx/brush.h>
#include <wx/graphics.h>
#include <wx/pen.h>

#include <algorithm>

const wxString DcChartCanvas::kFaceName = wxS("DejaVu Sans");

namespace
{
wxColour ToColour(ChartColour colour)
{
    return wxColour(colour.red, colour.green, colour.blue);
}

size_t Index(ChartFont font)
{
    return static_cast<size_t>(font);
}
} // namespace

namespace
{
// Lines and rectangles are crisp, one device pixel wide, as the chart's grid is meant to
// look; text keeps its smoothing.
void SetSmoothing(wxDC& dc, bool smooth)
{
#if wxUSE_GRAPHICS_CONTEXT
    if (wxGraphicsContext* context = dc.GetGraphicsContext())
        context->SetAntialiasMode(smooth ? wxANTIALIAS_DEFAULT : wxANTIALIAS_NONE);
#endif
}
} // namespace

DcChartCanvas::DcChartCanvas(wxDC& dc) : m_dc(dc)
{
    SetSmoothing(m_dc, false);
    m_dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    m_dc.SetTextForeground(*wxBLACK);
}

wxFont DcChartCanvas::MakeFont(int height, bool bold)
{
    // The height is that of a line of text in the context's own units, whatever they are
    // (screen pixels, printer dots, a scaled preview): measure a known size and scale it.
    constexpr double kProbePoints = 20.0;
    wxFont font(wxFontInfo(kProbePoints).FaceName(kFaceName).Bold(bold));
    m_dc.SetFont(font);
    const int probeHeight = m_dc.GetCharHeight();
    if (probeHeight > 0 && height > 0)
        font.SetFractionalPointSize(std::max(1.0, kProbePoints * height / probeHeight));
    return font;
}

void DcChartCanvas::MakeFonts(int height)
{
    m_fonts[Index(ChartFont::PrintTitle)] = MakeFont(static_cast<int>(height * 1.1), true);
    m_fonts[Index(ChartFont::PrintSubtitle)] = MakeFont(static_cast<int>(height * 0.85), false);
    m_fonts[Index(ChartFont::Label)] = MakeFont(height, false);
    m_fonts[Index(ChartFont::RotatedLabel)] = m_fonts[Index(ChartFont::Label)];
    m_fonts[Index(ChartFont::LegendText)] = m_fonts[Index(ChartFont::Label)];
    m_fonts[Index(ChartFont::LegendTitle)] = MakeFont(height, true);
}

const wxFont& DcChartCanvas::GetFont(ChartFont font) const
{
    return m_fonts[Index(font)];
}

TextExtent DcChartCanvas::MeasureText(ChartFont font, const wxString& text)
{
    m_dc.SetFont(m_fonts[Index(font)]);
    if (text.empty())
        return {0, m_dc.GetCharHeight()};
    wxCoord width = 0;
    wxCoord height = 0;
    m_dc.GetTextExtent(text, &width, &height);
    return {width, height};
}

void DcChartCanvas::DrawText(ChartFont font, const wxString& text, int x, int y)
{
    m_dc.SetFont(m_fonts[Index(font)]);
    m_dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    SetSmoothing(m_dc, true);
    if (font == ChartFont::RotatedLabel)
        m_dc.DrawRotatedText(text, x, y, -45.0);
    else
        m_dc.DrawText(text, x, y);
    SetSmoothing(m_dc, false);
}

wxPen DcChartCanvas::MakePen(ChartColour colour) const
{
    // One unit, but never thinner than a pixel of the device: a page scaled down for the
    // preview would otherwise lose its lines.
    const int width = std::max(1, m_dc.DeviceToLogicalXRel(1));
    return wxPen(ToColour(colour), width, wxPENSTYLE_SOLID);
}

void DcChartCanvas::DrawLine(ChartColour pen, int x1, int y1, int x2, int y2)
{
    m_dc.SetPen(MakePen(pen));
    m_dc.DrawLine(x1, y1, x2, y2);
}

void DcChartCanvas::DrawRectangle(ChartColour fill, int x1, int y1, int x2, int y2)
{
    const int left = std::min(x1, x2);
    const int right = std::max(x1, x2);
    const int top = std::min(y1, y2);
    const int bottom = std::max(y1, y2);
    if (left == right || top == bottom)
        return;
    m_dc.SetPen(MakePen(ChartColour{0, 0, 0}));
    m_dc.SetBrush(wxBrush(ToColour(fill), wxBRUSHSTYLE_SOLID));
    m_dc.DrawRectangle(left, top, right - left, bottom - top);
}

void DcChartCanvas::DrawPolyline(ChartColour pen, const std::vector<ChartPoint>& points)
{
    std::vector<wxPoint> wxPoints;
    wxPoints.reserve(points.size());
    for (const ChartPoint& point : points)
        wxPoints.emplace_back(point.x, point.y);
    m_dc.SetPen(MakePen(pen));
    m_dc.DrawLines(static_cast<int>(wxPoints.size()), wxPoints.data());
}
