// The chart painted into a bitmap through wx: the pixels that must hold, not a whole image.
#include "RecordingCanvas.h"

#include "chartviewer/ChartDrawing.h"
#include "chartviewer/DcChartCanvas.h"

#include <gtest/gtest.h>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

namespace
{
// Values run category by category. The first strip stacks 60 + 40 = 100 in January and 30 + 20 =
// 50 in February; the second has one series, 25 and 15. The colour tests pick their heights from
// these sums.
ChartData TwoStrips()
{
    ChartData data;
    data.categoryLabels = {wxS("Январь"), wxS("Февраль")};
    // Point-major: (60, 40) in January, (30, 20) in February.
    data.strips.push_back({{wxS("Стрижки"), wxS("Окрашивание")}, {60, 40, 30, 20}, wxS("Услуги")});
    data.strips.push_back({{wxS("Косметика")}, {25, 15}, wxS("Товары")});
    return data;
}

class ChartPixelsTest : public ::testing::Test
{
protected:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 480;

    void SetUp() override
    {
        wxBitmap bitmap(kWidth, kHeight, 24);
        {
            // The inner block ends the device context before the bitmap is converted: a bitmap
            // should not be read while it is still selected into a wxMemoryDC.
            wxMemoryDC dc(bitmap);
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            DcChartCanvas canvas(dc);
            m_chart = DrawChartOnScreen(canvas, TwoStrips(), kWidth, kHeight);
        }
        m_image = bitmap.ConvertToImage();
        // A fatal failure in SetUp keeps the test body from running, so the tests may dereference
        // m_chart unchecked.
        ASSERT_NE(m_chart, nullptr);
    }

    ChartColour At(int x, int y) const
    {
        return {m_image.GetRed(x, y), m_image.GetGreen(x, y), m_image.GetBlue(x, y)};
    }

    // The pixel of a category value and a value of the plot.
    ChartColour AtPlot(double category, double value) const
    {
        const ChartPoint p = m_chart->ToDevice(m_chart->X(category), m_chart->Y(value));
        return At(p.x, p.y);
    }

    // Counts exact colour matches; right and bottom are exclusive, so kWidth and kHeight can be
    // passed without reading outside the image.
    int Count(ChartColour colour, int left, int top, int right, int bottom) const
    {
        int count = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                count += At(x, y) == colour;
        return count;
    }

    std::unique_ptr<ChartRenderer> m_chart;
    wxImage m_image;
};
} // namespace

TEST_F(ChartPixelsTest, ColumnsAreFilledWithTheirSeriesColours)
{
    // The tallest stack is 100, and the heights probed below, like the frame test's top edge at
    // 120, depend on this maximum.
    ASSERT_DOUBLE_EQ(m_chart->GetValueAxis().maximum, 120);
    // Strip one stands at 0.1 … 0.5 of each category, strip two at 0.5 … 0.9.
    EXPECT_EQ(AtPlot(0.3, 30), ChartRenderer::kPalette[0]);
    // 80 lies in the upper segment of January's stack, between 60 and 100; 30 lay in the lower
    // one.
    EXPECT_EQ(AtPlot(0.3, 80), ChartRenderer::kPalette[1]);
    EXPECT_EQ(AtPlot(1.3, 10), ChartRenderer::kPalette[0]);
    EXPECT_EQ(AtPlot(1.3, 40), ChartRenderer::kPalette[1]);
    EXPECT_EQ(AtPlot(0.7, 12), ChartRenderer::kPalette[2]);
    EXPECT_EQ(AtPlot(1.7, 7), ChartRenderer::kPalette[2]);
    // Above a column the grid shows.
    EXPECT_EQ(AtPlot(1.3, 60), ChartRenderer::kDarkGrey);
    // February's first stack ends at 50, so both 60 and 70 miss it and hit grid lines, each of a
    // different grey.
    EXPECT_EQ(AtPlot(1.3, 70), ChartRenderer::kLightGrey);
}

TEST_F(ChartPixelsTest, TheFrameIsBlack)
{
    const int left = m_chart->GetLeft();
    // Two categories make X(2) the right edge of the plot, measured from its left.
    const int right = m_chart->GetLeft() + m_chart->X(2);
    const int top = m_chart->ToDevice(0, m_chart->Y(120)).y;
    const int bottom = m_chart->ToDevice(0, m_chart->Y(0)).y;
    const int middle = (top + bottom) / 2;
    EXPECT_EQ(At(left, middle), ChartRenderer::kBlack);
    EXPECT_EQ(At(right, middle), ChartRenderer::kBlack);
    EXPECT_EQ(At((left + right) / 2, top), ChartRenderer::kBlack);
    // 0.95 falls in the gap between January's last column, ending at 0.9, and February's first,
    // starting at 1.1, so no column can cover the bottom line here.
    EXPECT_EQ(At(left + m_chart->X(0.95), bottom), ChartRenderer::kBlack);
    // Outside the frame the window stays white.
    EXPECT_EQ(At(left + m_chart->X(0.95), top - 5), (ChartColour{255, 255, 255}));
}

TEST_F(ChartPixelsTest, TheLegendShowsASwatchPerSeries)
{
    // Starting right of the plot keeps the columns, painted in the same colours, out of the count.
    const int legendLeft = m_chart->GetRight() + 5;
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_GE(Count(ChartRenderer::kPalette[i], legendLeft, 0, kWidth, kHeight), 20) << "series " << i;
        EXPECT_EQ(Count(ChartRenderer::kPalette[i], legendLeft, 0, kWidth, kHeight),
                  Count(ChartRenderer::kPalette[0], legendLeft, 0, kWidth, kHeight));
    }
    // Three series use palette entries 0 to 2, so the fourth colour must not turn up.
    EXPECT_EQ(Count(ChartRenderer::kPalette[3], legendLeft, 0, kWidth, kHeight), 0);
}
