// The surface the chart renderer draws on: a window, a printer page or a bitmap. The
// renderer works out every position itself; a canvas only measures and paints, in device
// units with y growing downwards.
#pragma once

#include <wx/string.h>

#include <vector>

enum class ChartFont
{
    PrintTitle,
    PrintSubtitle,
    Label,
    RotatedLabel,
    LegendText,
    LegendTitle,
};

struct ChartColour
{
    unsigned char red;
    unsigned char green;
    unsigned char blue;

    bool operator==(const ChartColour& other) const
    {
        return red == other.red && green == other.green && blue == other.blue;
    }
};

struct ChartPoint
{
    int x;
    int y;
};

struct TextExtent
{
    int width;
    int height;
};

class ChartCanvas
{
public:
    virtual ~ChartCanvas() = default;

    // Makes the six fonts from the base height: the height of a line of the label font.
    virtual void MakeFonts(int height) = 0;
    // The size of the text in the font; an empty text still has a line's height.
    virtual TextExtent MeasureText(ChartFont font, const wxString& text) = 0;
    // Text with its top-left corner at (x, y), on a transparent background. The rotated
    // label font writes downwards to the right, at 45 degrees.
    virtual void DrawText(ChartFont font, const wxString& text, int x, int y) = 0;
    // A one-unit line from (x1, y1) up to but not including (x2, y2).
    virtual void DrawLine(ChartColour pen, int x1, int y1, int x2, int y2) = 0;
    // A rectangle between two corners, filled with fill and outlined in black; the edges at
    // the greater x and the greater y are outside it.
    virtual void DrawRectangle(ChartColour fill, int x1, int y1, int x2, int y2) = 0;
    virtual void DrawPolyline(ChartColour pen, const std::vector<ChartPoint>& points) = 0;
};

// Writes text centred between left and right, broken into lines at blanks where it is too
// wide (a word wider than the space keeps a line of its own); returns the height written.
int DrawCentredWrappedText(ChartCanvas& canvas, ChartFont font, const wxString& text, int left, int top,
                           int right);
