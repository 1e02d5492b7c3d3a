#pragma once
// A record list's columns as the options table keeps them under a layout name: the fields shown,
// captions, widths, alignment, text formats, the search column and the initial sort field.

#include <functional>
#include <vector>

#include <wx/string.h>

#include "platform/ole/Variant.h"

struct CListLayout
{
    enum Align
    {
        AlignLeft = 0,
        AlignRight = 1,
        AlignCentre = 2,
    };

    std::vector<wxString> fieldNames;   // one per column
    std::vector<wxString> displayNames; // captions, by position
    std::vector<int> widths;            // pixels, by position
    std::vector<wxString> flags;        // "L", "R", "C", by position
    std::vector<wxString> formats;      // by position; "bool", "image" or a value format
    int findColumn = 0;
    wxString orderField;

    int GetColumnCount() const { return static_cast<int>(fieldNames.size()); }
    // The caption; the field name when the layout gives none.
    wxString GetTitle(int column) const;
    // 100 when the layout gives no width.
    int GetWidth(int column) const;
    Align GetAlign(int column) const;
    wxString GetFormat(int column) const;
    wxString GetFieldName(int column) const;
    // The first format is "image": column 0 holds the row's image index.
    bool HasImages() const;
};

// The option suffixes under which a layout is kept, in the order they are read.
extern const char* const kListLayoutSuffixes[7];

// Builds the layout from the option values read by suffix ("ColFieldNames", …). Items keep their
// positions: an empty item between two separators is a column without a caption, width or format,
// so the next item still belongs to the next column.
CListLayout ParseListLayout(const std::function<wxString(const wxString& suffix)>& readOption);
// The same into a layout, option by option: when a read throws, what was read before stays.
void ReadListLayout(CListLayout& layout,
                    const std::function<wxString(const wxString& suffix)>& readOption);

// A cell's display text: the default text of the value, the "yes" or "no" text for "bool", the
// default text (the image index) for "image", the value formatted by any other format.
wxString FormatListCell(const ole::Variant& value, const wxString& format, const wxString& yesText,
                        const wxString& noText);
