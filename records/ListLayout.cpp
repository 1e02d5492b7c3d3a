#include "records/ListLayout.h"

#include "app/Conversions.h"
#include "app/TextUtils.h"

const char* const kListLayoutSuffixes[7] = {"ColFieldNames", "ColDisplayNames", "ColWidths",
                                            "ColFlags",      "ColFormats",      "FindCol",
                                            "OrderField"};

namespace {

// Positional items: "a,,b" gives three, the middle one empty; an empty text gives none.
std::vector<wxString> SplitItems(const wxString& text, wxChar separator)
{
    std::vector<wxString> items;
    if (text.empty())
        return items;
    wxString item;
    for (wxChar c : text)
    {
        if (c == separator)
        {
            items.push_back(item.Trim(true).Trim(false));
            item.clear();
        }
        else
            item += c;
    }
    items.push_back(item.Trim(true).Trim(false));
    return items;
}

wxString ItemAt(const std::vector<wxString>& items, int index)
{
    return index >= 0 && static_cast<size_t>(index) < items.size() ? items[size_t(index)] : wxString();
}

} // namespace

wxString CListLayout::GetTitle(int column) const
{
    const wxString title = ItemAt(displayNames, column);
    return title.empty() ? GetFieldName(column) : title;
}

int CListLayout::GetWidth(int column) const
{
    if (column < 0 || static_cast<size_t>(column) >= widths.size() || widths[size_t(column)] < 0)
        return 100;
    return widths[size_t(column)];
}

CListLayout::Align CListLayout::GetAlign(int column) const
{
    const wxString flag = ItemAt(flags, column);
    if (flag == "R")
        return AlignRight;
    if (flag == "C")
        return AlignCentre;
    return AlignLeft;
}

wxString CListLayout::GetFormat(int column) const
{
    return ItemAt(formats, column);
}

wxString CListLayout::GetFieldName(int column) const
{
    return ItemAt(fieldNames, column);
}

bool CListLayout::HasImages() const
{
    return !formats.empty() && formats[0] == "image";
}

CListLayout ParseListLayout(const std::function<wxString(const wxString& suffix)>& readOption)
{
    CListLayout layout;
    ReadListLayout(layout, readOption);
    return layout;
}

void ReadListLayout(CListLayout& layout,
                    const std::function<wxString(const wxString& suffix)>& readOption)
{
    layout = CListLayout();
    SplitQuotedToStringArray(layout.fieldNames, readOption("ColFieldNames"), ",");
    layout.displayNames = SplitItems(readOption("ColDisplayNames"), ',');
    for (const wxString& width : SplitItems(readOption("ColWidths"), ','))
        layout.widths.push_back(width.empty() ? -1 : TextToInt(width));
    layout.flags = SplitItems(readOption("ColFlags"), ',');
    layout.formats = SplitItems(readOption("ColFormats"), '|');
    layout.findColumn = TextToInt(readOption("FindCol"));
    layout.orderField = readOption("OrderField");
}

wxString FormatListCell(const ole::Variant& value, const wxString& format, const wxString& yesText,
                        const wxString& noText)
{
    if (format.empty() || format == "image")
        return VariantToText(value);
    if (format == "bool")
        return OleVariantToBool(value) ? yesText : noText;
    return VariantToText(value, wxString(), format);
}
