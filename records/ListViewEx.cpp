#include "records/ListViewEx.h"

#include <wx/dcclient.h>
#include <wx/settings.h>

#include "app/Conversions.h"
#include "records/ListLogic.h"

CListViewEx::CListViewEx(wxWindow* parent, wxWindowID id, long extraStyle, const wxPoint& position,
                         const wxSize& size)
    : wxListView(parent, id, position, size,
                 wxLC_REPORT | wxLC_HRULES | wxLC_VRULES | wxBORDER_SUNKEN | extraStyle)
{
    Bind(wxEVT_LIST_ITEM_ACTIVATED, &CListViewEx::OnActivated, this);
    Bind(wxEVT_LIST_ITEM_SELECTED, &CListViewEx::OnSelected, this);
    Bind(wxEVT_LIST_COL_CLICK, &CListViewEx::OnColumnClick, this);
}

void CListViewEx::SetCell(long row, int column, const wxString& text, int image)
{
    if (column == 0)
    {
        if (image == -1)
            InsertItem(row, text);
        else
            InsertItem(row, wxString(), image);
        return;
    }
    if (image == -1)
        SetItem(row, column, text);
    else
        SetItem(row, column, wxString(), image);
}

wxString CListViewEx::GetCellText(long row, int column) const
{
    return GetItemText(row, column);
}

long CListViewEx::FindItemByPrefix(long start, int column, const wxString& text)
{
    return FindRowByPrefix(GetItemCount(), start, text,
                           [&](long row) { return GetCellText(row, column); });
}

bool CListViewEx::ListHasFocus() const
{
    const wxWindow* focus = wxWindow::FindFocus();
    return focus && (focus == this || focus->GetParent() == this);
}

std::vector<long> CListViewEx::GetSelectedRows() const
{
    std::vector<long> rows;
    for (long row = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row != -1;
         row = GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        rows.push_back(row);
    return rows;
}

void CListViewEx::SelectOnly(long row)
{
    for (long selected : GetSelectedRows())
        SetItemState(selected, 0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    if (row < 0 || row >= GetItemCount())
        return;
    SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                 wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    EnsureVisible(row);
}

void CListViewEx::OnActivated(wxListEvent& event)
{
    OnItemDblClick(event.GetIndex());
}

void CListViewEx::OnSelected(wxListEvent& event)
{
    OnItemChanged(event.GetIndex());
    event.Skip();
}

void CListViewEx::OnColumnClick(wxListEvent& event)
{
    OnHeaderClick(event.GetColumn());
}

CListViewEx2::CListViewEx2(wxWindow* parent, wxWindowID id, const wxPoint& position,
                           const wxSize& size)
    : CListViewEx(parent, id, 0, position, size)
{
    SetWindowStyleFlag(GetWindowStyleFlag() & ~(wxLC_HRULES | wxLC_VRULES));
}

void CListViewEx2::AddSubColumn(const wxString& caption, int width)
{
    m_subCaptions.push_back(caption);
    m_subWidths.push_back(width);
}

void CListViewEx2::SetItemCell(long row, int column, const wxString& text, long data)
{
    if (column == 0 && data == 0)
        SetCell(row, 0, wxString(), TextToInt(text));
    else if (column == 0 && data % 2 != 0)
    {
        wxClientDC dc(this);
        dc.SetFont(GetFont());
        SetCell(row, 0, ComposeDetailRowText(text, m_subCaptions, m_subWidths, [&](const wxString& s) {
                    return dc.GetTextExtent(s).GetWidth();
                }));
        SetItemBackgroundColour(row, wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    }
    else
        SetCell(row, column, text);
    SetItemData(row, data);
}
