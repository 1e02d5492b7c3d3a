// The clustered, stacked column chart: every strip of the document draws one column per
// category, the strips' columns side by side, over one value axis.
#pragma once

#include "chartviewer/ChartCanvas.h"
#include "chartviewer/ChartDataSource.h"

#include <memory>

struct ChartAxis
{
    std::vector<wxString> labels;
    double maximum = 0.0;
    double minimum = 0.0;
};

struct ChartStripRecord
{
    std::vector<wxString> seriesNames;
    std::vector<ChartColour> colours;
    wxString title;
};

// The value as "%g" writes it in the C locale.
wxString FormatChartValue(double value);

// One renderer serves one drawing: it is made, fed and drawn, then thrown away.
class ChartRenderer
{
public:
    static constexpr int kPaletteSize = 15;
    static const ChartColour kPalette[kPaletteSize];
    static constexpr ChartColour kDarkGrey{128, 128, 128};
    static constexpr ChartColour kLightGrey{200, 200, 200};
    static constexpr ChartColour kBlack{0, 0, 0};

    virtual ~ChartRenderer();

    virtual void Draw(ChartCanvas& canvas);
    virtual void AddStrip(const std::vector<double>& values, int seriesCount, const wxString& title,
                          const std::vector<wxString>& seriesNames);
    void SetCategories(const std::vector<wxString>& labels);
    void SetCategoryRange(double maximum, double minimum);
    void SetValueRange(double maximum, double minimum);
    double GetColumnWidth() const;
    double GetClusterLeft(double x) const;

    // Fixes margins, labels and scales for the rectangle; false when there is nothing to
    // draw (no strip with a complete point). Draw calls it first.
    bool Layout(ChartCanvas& canvas);

    // Where a category value and a value land, in the plot's own units (y upwards); a place
    // far outside the plot is held at a distance the drawing arithmetic can take.
    int X(double category) const;
    int Y(double value) const;
    ChartPoint ToDevice(int x, int y) const;

    int GetLeft() const { return m_left; }
    int GetTop() const { return m_top; }
    int GetRight() const { return m_right; }
    int GetBottom() const { return m_bottom; }
    bool AreLabelsRotated() const { return m_labelsRotated; }
    const ChartAxis& GetCategoryAxis() const { return m_categoryAxis; }
    const ChartAxis& GetValueAxis() const { return m_valueAxis; }
    const ChartDataSource& GetCategorySource() const { return *m_categorySource; }
    const ValueAxisSource& GetValueSource() const { return *m_valueSource; }
    const std::vector<ChartStripRecord>& GetStrips() const { return m_strips; }
    int GetPointsPerStrip() const;
    int GetLegendWidth() const { return m_legendWidth; }

protected:
    ChartRenderer(int left, int top, int right, int bottom, int fontHeight);

    virtual void DrawFrame(ChartCanvas& canvas);
    virtual void DrawValueGrid(ChartCanvas& canvas);
    virtual void DrawValueLabels(ChartCanvas& canvas);
    virtual void DrawCategoryGrid(ChartCanvas& canvas);
    virtual void DrawCategoryLabels(ChartCanvas& canvas);
    virtual void DrawColumns(ChartCanvas& canvas);
    virtual void MakeCategoryLabels(int count);
    virtual void MakeValueLabels();

    int MeasureLegend(ChartCanvas& canvas);
    void DrawLegend(ChartCanvas& canvas, int x, int width);

    void Line(ChartCanvas& canvas, ChartColour pen, int x1, int y1, int x2, int y2);

    ChartAxis m_categoryAxis;
    ChartAxis m_valueAxis;
    int m_left;
    int m_top;
    int m_right;
    int m_bottom;
    int m_fontHeight;
    bool m_labelsRotated = false;
    int m_orientation = 0;
    double m_horizontalScale = 0.0;
    double m_verticalScale = 0.0;
    double m_horizontalOrigin = 0.0;
    double m_verticalOrigin = 0.0;
    std::unique_ptr<ChartDataSource> m_categorySource;
    std::unique_ptr<ValueAxisSource> m_valueSource;
    double m_largestTotal = 0.0;
    double m_smallestTotal = 0.0;
    // The highest and lowest a stack reaches: beyond its total when it mixes positive and
    // negative values (50 and -30 reach 50 and end at 20). The axis covers them.
    double m_highestStack = 0.0;
    double m_lowestStack = 0.0;
    std::vector<std::vector<double>> m_points;
    int m_stripCount = 0;
    int m_colourCounter = 0;
    std::vector<ChartStripRecord> m_strips;

    int m_legendWidth = 0;
    int m_legendTitleHeight = 0;
    int m_legendNameHeight = 0;
};

// The renderer the viewer uses: categories along the bottom, values upwards.
class ColumnChart : public ChartRenderer
{
public:
    ColumnChart(int left, int top, int right, int bottom, int fontHeight);
};
