#include "chartviewer/ChartCanvas.h"

int DrawCentredWrappedText(ChartCanvas& canvas, ChartFont font, const wxString& text, int left, int top,
                           int right)
{
    if (text.empty())
        return 0;

    std::vector<wxString> lines;
    wxString line;
    size_t pos = 0;
    while (pos < text.length())
    {
        size_t end = text.find(' ', pos);
        if (end == wxString::npos)
            end = text.length();
        const wxString word = text.substr(pos, end - pos);
        const wxString candidate = line.empty() ? word : line + wxS(" ") + word;
        if (!line.empty() && canvas.MeasureText(font, candidate).width > right - left)
        {
            lines.push_back(line);
            line = word;
        }
        else
        {
            line = candidate;
        }
        pos = end + 1;
    }
    lines.push_back(line);

    int y = top;
    for (const wxString& each : lines)
    {
        const TextExtent extent = canvas.MeasureText(font, each);
        canvas.DrawText(font, each, left + (right - left - extent.width) / 2, y);
        y += extent.height;
    }
    return y - top;
}
