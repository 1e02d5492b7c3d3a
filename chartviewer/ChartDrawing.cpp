#include "chartviewer/ChartDrawing.h"

#include <algorithm>

namespace
{
std::unique_ptr<ChartRenderer> DrawStrips(ChartCanvas& canvas, const ChartData& data, int left, int top,
                                          int right, int bottom, int fontHeight)
{
    auto chart = std::make_unique<ColumnChart>(left, top, right, bottom, fontHeight);
    for (const ChartStrip& strip : data.strips)
        chart->AddStrip(strip.values, static_cast<int>(strip.seriesNames.size()), strip.title, strip.seriesNames);
    chart->SetCategories(data.categoryLabels);
    chart->Draw(canvas);
    return chart;
}
} // namespace

ChartPage MakeChartPage(int paperWidth, int paperHeight, int physicalOffsetX, int physicalOffsetY,
                        int pixelsPerInchX, int pixelsPerInchY)
{
    const int marginX = static_cast<int>(pixelsPerInchX * kChartPaperMargin / 25.4);
    const int marginY = static_cast<int>(pixelsPerInchY * kChartPaperMargin / 25.4);
    return ChartPage{paperWidth, paperHeight, std::max(physicalOffsetX, marginX),
                     std::max(physicalOffsetY, marginY), pixelsPerInchY};
}

std::unique_ptr<ChartRenderer> DrawChartOnScreen(ChartCanvas& canvas, const ChartData& data, int clientWidth,
                                                 int clientHeight)
{
    if (data.strips.empty())
        return nullptr;
    return DrawStrips(canvas, data, kChartScreenMargin, kChartScreenMargin, clientWidth - kChartScreenMargin,
                      clientHeight - kChartScreenMargin, kChartFontHeight);
}

std::unique_ptr<ChartRenderer> DrawChartOnPage(ChartCanvas& canvas, const ChartData& data, const ChartPage& page,
                                               int clientWidth, int clientHeight)
{
    if (data.strips.empty())
        return nullptr;

    const int printableWidth = page.paperWidth - 2 * page.offsetX;
    const int printableHeight = page.paperHeight - 2 * page.offsetY;
    const int left = page.offsetX;
    int top = page.offsetY;
    const int right = static_cast<int>(printableWidth * 0.9);
    int bottom;
    if (printableWidth > printableHeight || clientWidth <= 0)
        bottom = static_cast<int>(printableHeight * 0.95);
    else
        bottom = static_cast<int>(static_cast<double>(printableWidth) * clientHeight * 0.95 / clientWidth);

    const int fontHeight = page.pixelsPerInchY * kChartFontHeight / 72;
    canvas.MakeFonts(fontHeight);
    int height = DrawCentredWrappedText(canvas, ChartFont::PrintTitle, data.title, left, top, right);
    top += static_cast<int>(height * 1.2);
    height = DrawCentredWrappedText(canvas, ChartFont::PrintSubtitle, data.subtitle, left, top, right);
    top = static_cast<int>(top + height * 1.5);

    return DrawStrips(canvas, data, left, top, right, bottom, fontHeight);
}
