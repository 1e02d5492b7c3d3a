// What a chart data file holds once read: the document's data, free of any window.
#pragma once

#include <wx/string.h>

#include <vector>

// One block of the file: a strip of stacked columns, one column per category.
struct ChartStrip
{
    std::vector<wxString> seriesNames;
    // Point-major: the value of point p of series s is at p * seriesNames.size() + s.
    std::vector<double> values;
    wxString title;
};

struct ChartData
{
    std::vector<wxString> categoryLabels;
    std::vector<ChartStrip> strips;
    wxString title;
    wxString subtitle;
};
