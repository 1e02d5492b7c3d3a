#include "records/ListLogic.h"

wxString GetSelectionCountWordKey(long count)
{
    const long hundreds = count % 100;
    if (hundreds >= 11 && hundreds <= 14)
        return "rec-list-view/sel-rec-3";
    switch (count % 10)
    {
    case 1:
        return "rec-list-view/sel-rec-1";
    case 2:
    case 3:
    case 4:
        return "rec-list-view/sel-rec-2";
    default:
        return "rec-list-view/sel-rec-3";
    }
}

wxString NextSortDirection(const wxString& currentSort, const wxString& field,
                           const wxString& direction)
{
    if (currentSort != field + direction)
        return direction;
    return direction == " DESC" ? wxString(" ASC") : wxString(" DESC");
}

long FindRowByPrefix(long rowCount, long start, const wxString& prefix,
                     const std::function<wxString(long row)>& textOf)
{
    if (rowCount <= 0)
        return -1;
    if (start < 0 || start >= rowCount)
        start = 0;
    const wxString wanted = prefix.Lower();
    for (long i = 0; i < rowCount; ++i)
    {
        const long row = (start + i) % rowCount;
        const wxString text = textOf(row);
        if (text.length() >= wanted.length() && text.Left(wanted.length()).Lower() == wanted)
            return row;
    }
    return -1;
}

wxString ShortenTextToWidth(const wxString& text, int width, int offset,
                            const std::function<int(const wxString&)>& measure)
{
    if (text.empty() || measure(text) + offset <= width)
        return text;
    const wxString dots = "...";
    // The widths grow with the length, so the longest fitting rest is found by halving.
    size_t low = 1, high = text.length();
    while (low < high)
    {
        const size_t middle = (low + high + 1) / 2;
        if (measure(text.Left(middle) + dots) + offset <= width)
            low = middle;
        else
            high = middle - 1;
    }
    return text.Left(low) + dots;
}

std::vector<int> FitColumnWidths(const std::vector<int>& widths, const std::vector<int>& contentWidths, int room)
{
    std::vector<int> fitted = widths;
    long used = 0;
    long lacking = 0;
    for (size_t column = 0; column < widths.size(); ++column)
    {
        used += widths[column];
        if (column < contentWidths.size())
            lacking += std::max(contentWidths[column] - widths[column], 0);
    }
    const long spare = room - used;
    if (lacking == 0 || spare <= 0)
        return fitted;
    for (size_t column = 0; column < widths.size() && column < contentWidths.size(); ++column)
    {
        const long lack = std::max(contentWidths[column] - widths[column], 0);
        fitted[column] += int(lacking <= spare ? lack : lack * spare / lacking);
    }
    return fitted;
}

std::vector<DetailCell> LayoutDetailRow(const wxString& fields, const std::vector<wxString>& captions,
                                        const std::vector<int>& widths, int rowLeft, int rowRight,
                                        const std::function<int(const wxString&)>& measure)
{
    std::vector<DetailCell> cells;
    int left = rowLeft + 2;
    wxString rest = fields;
    bool more = true;
    for (size_t k = 0; more && k < captions.size() && k < widths.size() && left <= rowRight; ++k)
    {
        const wxString field = rest.BeforeFirst('\t');
        more = rest.Contains('\t');
        rest = rest.AfterFirst('\t');
        cells.push_back({ShortenTextToWidth(captions[k] + ": " + field, widths[k], 0, measure), left,
                         widths[k]});
        left += widths[k];
    }
    return cells;
}
