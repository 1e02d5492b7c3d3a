// The renderer's layout and geometry, drawn onto a canvas that only records.
#include "RecordingCanvas.h"

#include "chartviewer/ChartDrawing.h"
#include "chartviewer/ChartRenderer.h"

#include <gtest/gtest.h>

namespace
{
using Names = std::vector<wxString>;

ChartStrip Strip(const wxString& title, Names names, std::vector<double> values)
{
    return ChartStrip{std::move(names), std::move(values), title};
}

std::unique_ptr<ColumnChart> Chart(int right, int bottom, const std::vector<ChartStrip>& strips,
                                   const Names& labels = {})
{
    auto chart = std::make_unique<ColumnChart>(0, 0, right, bottom, 11);
    for (const ChartStrip& strip : strips)
        chart->AddStrip(strip.values, static_cast<int>(strip.seriesNames.size()), strip.title, strip.seriesNames);
    chart->SetCategories(labels);
    return chart;
}

// The rectangles of the columns, which are drawn before the legend's swatches.
std::vector<DrawnRectangle> Columns(const RecordingCanvas& canvas, size_t count)
{
    return {canvas.rectangles.begin(), canvas.rectangles.begin() + count};
}
} // namespace

TEST(ChartLayoutTest, MarginsScalesAndTheFirstColumn)
{
    auto chart = Chart(400, 300, {Strip(wxS("Strip"), {wxS("S")}, {10, 100})}, {wxS("A"), wxS("B")});
    RecordingCanvas canvas;
    chart->Draw(canvas);

    EXPECT_EQ(canvas.fontHeight, 11);
    EXPECT_EQ(chart->GetLegendWidth(), 30);  // the bold title is wider than swatch and name
    EXPECT_EQ(chart->GetRight(), 400 - 30 - 5);
    EXPECT_EQ(chart->GetLeft(), 5 + 18);     // "120", the widest of the first and last tick labels
    EXPECT_EQ(chart->GetBottom(), 300 - 11 - 4);
    EXPECT_FALSE(chart->AreLabelsRotated());
    EXPECT_EQ(chart->GetValueAxis().labels, (Names{wxS("20"), wxS("40"), wxS("60"), wxS("80"), wxS("100"), wxS("120")}));

    // Category 0 spans 0 … 1; its column 0.1 … 0.9 and from 0 up to 10.
    ASSERT_GE(canvas.rectangles.size(), 2u);
    const DrawnRectangle& column = canvas.rectangles[0];
    EXPECT_EQ(column.fill, ChartRenderer::kPalette[0]);
    EXPECT_EQ(column.left, 23 + chart->X(0.1));
    EXPECT_EQ(column.right, 23 + chart->X(0.9) + 1);
    EXPECT_EQ(column.bottom, 285);
    EXPECT_EQ(column.top, 284 - chart->Y(10));

    const DrawnText* label = canvas.FindText(wxS("A"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->font, ChartFont::Label);
    EXPECT_EQ(label->x, 23 + chart->X(0.5) - 3);
    EXPECT_EQ(label->y, 284 - (2 - 11));

    // The tick labels end 5 units left of the axis, centred on their tick.
    const DrawnText* tick = canvas.FindText(wxS("60"));
    ASSERT_NE(tick, nullptr);
    EXPECT_EQ(tick->x, 23 - 5 - 12);
    EXPECT_EQ(tick->y, 284 - (chart->Y(60) + 5));
    EXPECT_NE(canvas.FindText(wxS("0")), nullptr);  // the minimum's own label
}

TEST(ChartLayoutTest, NarrowCategoriesTurnTheLabels)
{
    const Names labels{wxS("Category 1"), wxS("Category 2"), wxS("Category 3"), wxS("Category 4")};
    auto chart = Chart(200, 300, {Strip(wxS("T"), {wxS("S")}, {1, 2, 3, 4})}, labels);
    RecordingCanvas canvas;
    chart->Draw(canvas);

    EXPECT_TRUE(chart->AreLabelsRotated());
    // sqrt(60 * 60 / 2) = 42.4 of label height below the axis.
    EXPECT_EQ(chart->GetBottom(), 253);
    const DrawnText* label = canvas.FindText(wxS("Category 2"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->font, ChartFont::RotatedLabel);
    EXPECT_EQ(label->x, chart->GetLeft() + chart->X(1.5));
    EXPECT_EQ(label->y, 253 - 1 + 2);

    // The same labels fit a wide chart.
    auto wide = Chart(1000, 300, {Strip(wxS("T"), {wxS("S")}, {1, 2, 3, 4})}, labels);
    RecordingCanvas wideCanvas;
    wide->Draw(wideCanvas);
    EXPECT_FALSE(wide->AreLabelsRotated());
}

TEST(ChartLayoutTest, CategoryLabelsAreTheFilesOnlyWhenTheyCountRight)
{
    const std::vector<ChartStrip> strips{Strip(wxS("T"), {wxS("S")}, {1, 2, 3, 4})};
    RecordingCanvas canvas;
    auto three = Chart(600, 300, strips, {wxS("a"), wxS("b"), wxS("c")});
    three->Draw(canvas);
    EXPECT_EQ(three->GetCategoryAxis().labels, (Names{wxS("1"), wxS("2"), wxS("3"), wxS("4")}));

    auto four = Chart(600, 300, strips, {wxS("a"), wxS("b"), wxS("c"), wxS("d")});
    four->Draw(canvas);
    EXPECT_EQ(four->GetCategoryAxis().labels, (Names{wxS("a"), wxS("b"), wxS("c"), wxS("d")}));
}

TEST(ChartLayoutTest, ColoursRunOnAcrossStripsAndIncompletePointsAreIgnored)
{
    std::vector<ChartStrip> strips;
    for (int i = 0; i < 8; ++i)
        strips.push_back(Strip(wxString::Format(wxS("Strip %d"), i), {wxS("a"), wxS("b")}, {1, 2, 3, 4, 5}));
    auto chart = Chart(600, 300, strips);
    ASSERT_EQ(chart->GetStrips().size(), 8u);
    EXPECT_EQ(chart->GetStrips()[1].colours[0], ChartRenderer::kPalette[2]);
    EXPECT_EQ(chart->GetStrips()[1].colours[1], ChartRenderer::kPalette[3]);
    EXPECT_EQ(chart->GetStrips()[7].colours[0], ChartRenderer::kPalette[14]);
    EXPECT_EQ(chart->GetStrips()[7].colours[1], ChartRenderer::kPalette[0]);
    // Five values of two series make two points; the fifth is left out.
    EXPECT_EQ(chart->GetPointsPerStrip(), 2);
    EXPECT_DOUBLE_EQ(chart->GetColumnWidth(), 0.1);
    EXPECT_DOUBLE_EQ(chart->GetClusterLeft(0.5), 0.1);
}

TEST(ChartLayoutTest, TwoStripsStandSideBySideAndStack)
{
    auto chart = Chart(600, 400, {Strip(wxS("One"), {wxS("a"), wxS("b")}, {60, 40}),
                                  Strip(wxS("Two"), {wxS("c"), wxS("d")}, {10, 20})});
    RecordingCanvas canvas;
    chart->Draw(canvas);
    ASSERT_DOUBLE_EQ(chart->GetValueAxis().maximum, 120);
    ASSERT_DOUBLE_EQ(chart->GetValueAxis().minimum, 0);

    const auto columns = Columns(canvas, 4);
    const int left = chart->GetLeft();
    const int base = chart->GetBottom() - 1;
    // Strip one at 0.1 … 0.5: 0 … 60, then 60 … 100, in colours 0 and 1.
    EXPECT_EQ(columns[0].left, left + chart->X(0.1));
    EXPECT_EQ(columns[0].right, left + chart->X(0.5) + 1);
    EXPECT_EQ(columns[0].bottom, base + 1);
    EXPECT_EQ(columns[0].top, base - chart->Y(60));
    EXPECT_EQ(columns[1].bottom, base - chart->Y(60) + 1);
    EXPECT_EQ(columns[1].top, base - chart->Y(100));
    EXPECT_EQ(columns[1].fill, ChartRenderer::kPalette[1]);
    // Strip two at 0.5 … 0.9 in colours 2 and 3.
    EXPECT_EQ(columns[2].left, left + chart->X(0.5));
    EXPECT_EQ(columns[2].fill, ChartRenderer::kPalette[2]);
    EXPECT_EQ(columns[3].top, base - chart->Y(30));
    EXPECT_EQ(columns[3].fill, ChartRenderer::kPalette[3]);

    // The legend: each strip's title, then a swatch and a name per series, each block framed.
    ASSERT_EQ(canvas.rectangles.size(), 8u);
    EXPECT_EQ(canvas.rectangles[4].fill, ChartRenderer::kPalette[0]);
    EXPECT_EQ(canvas.rectangles[7].fill, ChartRenderer::kPalette[3]);
    const DrawnText* one = canvas.FindText(wxS("One"));
    const DrawnText* two = canvas.FindText(wxS("Two"));
    ASSERT_TRUE(one && two);
    EXPECT_EQ(one->font, ChartFont::LegendTitle);
    EXPECT_EQ(one->x, chart->GetRight() + 5 + 4);
    // Title and two names, half a name line (5.5, cut to a whole unit) and the next block's 2.
    EXPECT_EQ(two->y - one->y, 11 + 2 * 11 + 6 + 2);
    EXPECT_EQ(canvas.polylines.size(), 3u);  // the plot's frame and two legend blocks
}

TEST(ChartLayoutTest, ColumnsStandOnTheAxisMinimumWhenZeroIsOffTheAxis)
{
    auto chart = Chart(600, 400, {Strip(wxS("T"), {wxS("a"), wxS("b")}, {60, 40, 50, 46})});
    RecordingCanvas canvas;
    chart->Draw(canvas);
    ASSERT_DOUBLE_EQ(chart->GetValueAxis().minimum, 93);

    // The first segment runs from the axis minimum down to 60, below the plot.
    const int base = chart->GetBottom() - 1;
    const DrawnRectangle& first = canvas.rectangles[0];
    EXPECT_EQ(first.top, chart->GetBottom());
    EXPECT_EQ(first.bottom, base - chart->Y(60));
    EXPECT_GT(first.bottom, chart->GetBottom());
    EXPECT_EQ(canvas.rectangles[1].top, base - chart->Y(100));
}

TEST(ChartLayoutTest, NegativeColumnsHangFromTheTop)
{
    auto chart = Chart(600, 400, {Strip(wxS("T"), {wxS("a")}, {-10, -50})});
    RecordingCanvas canvas;
    chart->Draw(canvas);
    ASSERT_DOUBLE_EQ(chart->GetValueAxis().maximum, -5);
    EXPECT_EQ(canvas.rectangles[0].top, chart->GetBottom() - chart->Y(-5));
    EXPECT_NEAR(canvas.rectangles[0].top, chart->GetTop(), 1);
    EXPECT_EQ(canvas.rectangles[0].bottom, chart->GetBottom() - 1 - chart->Y(-10));
}

TEST(ChartLayoutTest, NothingIsDrawnWithoutACompletePoint)
{
    auto chart = Chart(600, 400, {Strip(wxS("T"), {wxS("a"), wxS("b"), wxS("c")}, {1, 2})});
    RecordingCanvas canvas;
    chart->Draw(canvas);
    EXPECT_EQ(canvas.lines, 0);
    EXPECT_TRUE(canvas.rectangles.empty());
    EXPECT_TRUE(canvas.texts.empty());

    // Totals beyond the range of a double have no axis.
    auto overflow = Chart(600, 400, {Strip(wxS("T"), {wxS("a"), wxS("b")}, {1e308, 1e308})});
    overflow->Draw(canvas);
    EXPECT_TRUE(canvas.rectangles.empty());

    ChartData headerOnly;
    headerOnly.title = wxS("Title");
    EXPECT_EQ(DrawChartOnScreen(canvas, headerOnly, 800, 600), nullptr);
    EXPECT_TRUE(canvas.texts.empty());
}

TEST(ChartDrawingTest, ScreenLeavesAMarginAndPrintsNoTitle)
{
    ChartData data;
    data.title = wxS("Title");
    data.strips.push_back(Strip(wxS("T"), {wxS("a")}, {1, 2}));
    RecordingCanvas canvas;
    auto chart = DrawChartOnScreen(canvas, data, 800, 600);
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(canvas.fontHeight, 11);
    EXPECT_EQ(chart->GetTop(), 30);
    EXPECT_EQ(canvas.FindText(wxS("Title")), nullptr);
}

TEST(ChartDrawingTest, PageRectangleFollowsOrientationAndTitles)
{
    ChartData data;
    data.title = wxS("Title");
    data.subtitle = wxS("Subtitle");
    data.strips.push_back(Strip(wxS("T"), {wxS("a")}, {1, 2}));

    // Upright: the chart keeps the window's proportions (800 × 400).
    RecordingCanvas portrait;
    auto chart = DrawChartOnPage(portrait, data, ChartPage{1000, 1400, 50, 50, 300}, 800, 400);
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(portrait.fontHeight, 300 * 11 / 72);
    EXPECT_EQ(chart->GetTop(), 79);  // 50 + 11 × 1.2, then + 11 × 1.5
    EXPECT_EQ(chart->GetBottom(), 900 * 400 * 95 / 100 / 800 - 11 - 4);
    const DrawnText* title = portrait.FindText(wxS("Title"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->font, ChartFont::PrintTitle);
    EXPECT_EQ(title->x, 50 + (810 - 50 - 30) / 2);
    EXPECT_EQ(title->y, 50);
    ASSERT_NE(portrait.FindText(wxS("Subtitle")), nullptr);

    // Landscape: 0.95 of the printable height.
    RecordingCanvas landscape;
    chart = DrawChartOnPage(landscape, data, ChartPage{1400, 1000, 50, 50, 300}, 800, 400);
    EXPECT_EQ(chart->GetBottom(), 855 - 11 - 4);
}

TEST(ChartDrawingTest, LongTitlesWrapAtBlanks)
{
    RecordingCanvas canvas;
    const int height = DrawCentredWrappedText(canvas, ChartFont::PrintTitle, wxS("aaaa bbbb cccc"), 0, 10, 60);
    EXPECT_EQ(height, 22);
    ASSERT_EQ(canvas.texts.size(), 2u);
    EXPECT_EQ(canvas.texts[0].text, wxS("aaaa bbbb"));
    EXPECT_EQ(canvas.texts[0].x, 3);
    EXPECT_EQ(canvas.texts[1].text, wxS("cccc"));
    EXPECT_EQ(canvas.texts[1].y, 21);
}
