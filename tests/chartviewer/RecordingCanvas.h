// A canvas without a display: text is 6 units a character and 11 high, and every drawing
// call is kept for the test to look at.
#pragma once

#include "chartviewer/ChartCanvas.h"

#include <algorithm>
#include <ostream>
#include <vector>

// Colours in failure messages as numbers.
inline void PrintTo(const ChartColour& c, std::ostream* os)
{
    *os << "(" << int(c.red) << ", " << int(c.green) << ", " << int(c.blue) << ")";
}

struct DrawnRectangle
{
    ChartColour fill;
    int left, top, right, bottom;
};

struct DrawnText
{
    ChartFont font;
    wxString text;
    int x, y;
};

class RecordingCanvas : public ChartCanvas
{
public:
    static constexpr int kCharWidth = 6;
    static constexpr int kLineHeight = 11;

    // Only the height is kept. MeasureText ignores it, so a layout measured here does not change
    // with the requested font size.
    void MakeFonts(int height) override { fontHeight = height; }
    TextExtent MeasureText(ChartFont, const wxString& text) override
    {
        // "January" has 7 characters and measures 42 by 11, whichever font is asked for.
        return {static_cast<int>(text.length()) * kCharWidth, kLineHeight};
    }
    void DrawText(ChartFont font, const wxString& text, int x, int y) override
    {
        texts.push_back({font, text, x, y});
    }
    // Lines are only counted; their colour and position are dropped.
    void DrawLine(ChartColour, int, int, int, int) override { ++lines; }
    void DrawRectangle(ChartColour fill, int x1, int y1, int x2, int y2) override
    {
        // Corners may come in either order. A call with (10, 50) and (4, 20) is stored as left 4,
        // top 20, right 10, bottom 50.
        rectangles.push_back({fill, std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)});
    }
    void DrawPolyline(ChartColour, const std::vector<ChartPoint>& points) override { polylines.push_back(points); }

    // Returns the first exact match or nullptr. The pointer goes into texts, so a later DrawText
    // may invalidate it.
    const DrawnText* FindText(const wxString& text) const
    {
        for (const DrawnText& drawn : texts)
            if (drawn.text == text)
                return &drawn;
        return nullptr;
    }

    int fontHeight = 0;
    int lines = 0;
    std::vector<DrawnText> texts;
    std::vector<DrawnRectangle> rectangles;
    std::vector<std::vector<ChartPoint>> polylines;
};
