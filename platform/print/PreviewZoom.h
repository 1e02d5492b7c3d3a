#pragma once
// The zoom of the print preview: the whole page in the window, the page's width across it, or a
// percentage of the page's real size on the screen.

#include <vector>

namespace print {

struct PreviewZoom
{
    enum Kind
    {
        WholePage,
        PageWidth,
        Percent,
    };
    Kind kind = WholePage;
    int percent = 100;  // for Percent
};

// The zooms the preview offers, in the order of its list: the whole page, the page width, then
// 50, 75, 100, 150 and 200 percent.
const std::vector<PreviewZoom>& GetPreviewZooms();

// How many pixels a point a page of pageWidth × pageHeight points takes in a view of viewWidth ×
// viewHeight pixels that leaves gap pixels around the page; fullSize is the pixels a point of the
// real size (the screen's pixels an inch over 72). A page too large for the view by width
// leaves room for a vertical scroll bar of scrollBar pixels. Never less than a tenth of the real
// size, however small the view.
double GetPreviewScale(const PreviewZoom& zoom, double pageWidth, double pageHeight, int viewWidth, int viewHeight,
                       int gap, int scrollBar, double fullSize);

} // namespace print
