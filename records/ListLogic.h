#pragma once
// What the record lists decide without a window: the word for a count of selected rows, the sort
// direction of a header click, the prefix search over a column, the text shortening of a cell.

#include <algorithm>
#include <functional>
#include <vector>

#include <wx/string.h>

// The message key of the word that follows a count of rows ("Удалить %d %s?"): "запись" for
// 1, 21, 101…, "записи" for 2 to 4, 22 to 24…, "записей" otherwise, 11 to 14 of every hundred
// included (they take the many-form whatever their last digit is).
wxString GetSelectionCountWordKey(long count);

// The direction after a click on the header of the field: the same sort clicked again (the
// recordset's sort text equals field + direction) toggles " DESC" to " ASC" and anything else to
// " DESC"; another column keeps the direction.
wxString NextSortDirection(const wxString& currentSort, const wxString& field,
                           const wxString& direction);

// The first row, from start (negative counts as 0) on and wrapping after the last, whose text
// begins with the prefix without regard to case; every row is looked at once. -1 when none.
long FindRowByPrefix(long rowCount, long start, const wxString& prefix,
                     const std::function<wxString(long row)>& textOf);

// The text shortened so that it and the offset fit the width: characters are dropped from its
// end until the rest plus "..." fits, one character always staying. The measure gives a text's
// width in the same units.
wxString ShortenTextToWidth(const wxString& text, int width, int offset,
                            const std::function<int(const wxString&)>& measure);

// Column widths that show what the columns hold within the room of the list: a column narrower
// than its content grows to it; when the room beside the columns as they are does not take all of
// that growth, each grows by the same share of what it lacks. No column shrinks, and a column whose
// content fits keeps its width.
std::vector<int> FitColumnWidths(const std::vector<int>& widths, const std::vector<int>& contentWidths, int room);

// One cell of a detail row: its text and where it starts and how wide it is.
struct DetailCell
{
    wxString text;
    int left = 0;
    int width = 0;
};

// A detail row, which spans the whole row: the k-th tab-separated field is drawn as the k-th
// sub-column's caption, ": " and the field, shortened to the sub-column's width, in cells that
// start 2 pixels in from the row's left and advance by the sub-column widths. The cells stop when
// the fields or the sub-columns run out, or where the next cell would start beyond the row's
// right edge.
std::vector<DetailCell> LayoutDetailRow(const wxString& fields, const std::vector<wxString>& captions,
                                        const std::vector<int>& widths, int rowLeft, int rowRight,
                                        const std::function<int(const wxString&)>& measure);

// The item to select after the item at index was removed from a list now count long: the one now
// at that place, else the new last one; -1 when the list is empty.
inline int SelectionAfterRemoval(int index, int count)
{
    return count <= 0 ? -1 : std::min(index, count - 1);
}
