#pragma once
// What the record lists decide without a window: the word for a count of selected rows, the sort
// direction of a header click, the prefix search over a column, the text shortening of a cell.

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

// A detail row's text: the k-th tab-separated field as the k-th caption, ": " and the field,
// each padded or shortened to its sub-column's width in characters of the measure; fields beyond
// the sub-columns are left out.
wxString ComposeDetailRowText(const wxString& fields, const std::vector<wxString>& captions,
                              const std::vector<int>& widths,
                              const std::function<int(const wxString&)>& measure);
