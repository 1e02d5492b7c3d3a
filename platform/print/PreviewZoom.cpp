#include "platform/print/PreviewZoom.h"

#include <algorithm>

namespace print {

const std::vector<PreviewZoom>& GetPreviewZooms()
{
    static const std::vector<PreviewZoom> zooms = {
        {PreviewZoom::WholePage, 0},  {PreviewZoom::PageWidth, 0}, {PreviewZoom::Percent, 50},
        {PreviewZoom::Percent, 75},   {PreviewZoom::Percent, 100}, {PreviewZoom::Percent, 150},
        {PreviewZoom::Percent, 200},
    };
    return zooms;
}

double GetPreviewScale(const PreviewZoom& zoom, double pageWidth, double pageHeight, int viewWidth, int viewHeight,
                       int gap, int scrollBar, double fullSize)
{
    const double least = fullSize / 10;
    if (zoom.kind == PreviewZoom::Percent || pageWidth <= 0 || pageHeight <= 0)
        return std::max(least, fullSize * zoom.percent / 100.0);
    const double across = double(viewWidth - 2 * gap) / pageWidth;
    const double down = double(viewHeight - 2 * gap) / pageHeight;
    if (zoom.kind == PreviewZoom::WholePage)
        return std::max(least, std::min(across, down));
    // The width fitted, the page is taller than the view whenever its height does not fit too:
    // the scroll bar then takes its part of the width.
    const double fitted = pageHeight * across + 2 * gap > viewHeight
                              ? double(viewWidth - scrollBar - 2 * gap) / pageWidth
                              : across;
    return std::max(least, fitted);
}

} // namespace print
