// A document's chart as the viewer paints it: in a window, or on one printed page.
#pragma once

#include "chartviewer/ChartData.h"
#include "chartviewer/ChartRenderer.h"

#include <memory>

// A printer page in the printer's own units: the whole sheet and the unprintable margins
// at its left and top.
struct ChartPage
{
    int paperWidth;
    int paperHeight;
    int offsetX;
    int offsetY;
    int pixelsPerInchY;
};

// A page of the printer from what the printer says of it: the physical margins it reports, but at
// least kChartPaperMargin millimetres, since many printers report none and the chart would touch
// the paper's edge.
ChartPage MakeChartPage(int paperWidth, int paperHeight, int physicalOffsetX, int physicalOffsetY,
                        int pixelsPerInchX, int pixelsPerInchY);
constexpr int kChartPaperMargin = 10;

// The base font height on screen, and in points on paper.
constexpr int kChartFontHeight = 11;
// Room left free around the chart in the window.
constexpr int kChartScreenMargin = 30;

// Both return the renderer after drawing, so that the caller may see where things landed,
// or nothing when the document has no strips.
std::unique_ptr<ChartRenderer> DrawChartOnScreen(ChartCanvas& canvas, const ChartData& data, int clientWidth,
                                                 int clientHeight);
// The page keeps the window's proportions when it is upright; the title and the subtitle
// are printed above the chart.
std::unique_ptr<ChartRenderer> DrawChartOnPage(ChartCanvas& canvas, const ChartData& data, const ChartPage& page,
                                               int clientWidth, int clientHeight);
