#include "records/ListViewEx.h"

#include <algorithm>
#include <vector>

#include <wx/dcclient.h>
#include <wx/imaglist.h>
#include <wx/renderer.h>
#include <wx/settings.h>

#include "app/Conversions.h"
#include "platform/ui/Bitmaps.h"
#include "records/ListLogic.h"

namespace {

// The pictures of the rows of a two-level list: 30 x 16 each.
const unsigned kRowBitmap = 230;
const wxSize kRowImageSize(30, 16);

const wxColour kCellLineColour(200, 200, 200);

wxWindow* FindRowsWindow(const wxWindow& list)
{
    for (wxWindow* child : list.GetChildren())
        if (child->GetName() != "wxlistctrlcolumntitles")
            return child;
    return nullptr;
}

} // namespace

CListViewEx::CListViewEx(wxWindow* parent, wxWindowID id, long extraStyle, const wxPoint& position,
                         const wxSize& size)
    : wxListView(parent, id, position, size,
                 wxLC_REPORT | wxLC_HRULES | wxLC_VRULES | wxBORDER_SUNKEN | extraStyle)
{
    Bind(wxEVT_LIST_ITEM_ACTIVATED, &CListViewEx::OnActivated, this);
    Bind(wxEVT_LIST_ITEM_SELECTED, &CListViewEx::OnSelected, this);
    Bind(wxEVT_LIST_COL_CLICK, &CListViewEx::OnColumnClick, this);
    // The rows window passes the keys to the list first; its clicks it keeps.
    Bind(wxEVT_KEY_DOWN, &CListViewEx::OnNavigationKey, this);
    // A list laid out anew may have room for what its columns cut.
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        if (event.GetSize().x != m_fittedWidth)
            FitColumnsToShownRows();
    });
    if (wxWindow* rows = GetRowsWindow())
    {
        rows->Bind(wxEVT_LEFT_DOWN, &CListViewEx::OnRowsMouseDown, this);
        rows->Bind(wxEVT_RIGHT_DOWN, &CListViewEx::OnRowsMouseDown, this);
    }
}

wxWindow* CListViewEx::GetRowsWindow() const
{
    return FindRowsWindow(*this);
}

void CListViewEx::FitColumnsToContent(long first, long last)
{
    const int columns = GetColumnCount();
    if (columns <= 0)
        return;
    wxClientDC dc(this);
    dc.SetFont(GetFont());
    const auto measure = [&dc](const wxString& text) { return dc.GetTextExtent(text).GetWidth(); };
    // The margins DrawItem leaves around a cell's text; a caption also keeps room for the sort mark.
    const auto margin = [](int column) { return column == 0 ? 4 : 12; };
    const int captionMargin = 24;
    std::vector<int> widths(size_t(columns), 0);
    std::vector<int> wanted(size_t(columns), 0);
    for (int column = 0; column < columns; ++column)
    {
        widths[size_t(column)] = wxListView::GetColumnWidth(column);
        wxListItem header;
        header.SetMask(wxLIST_MASK_TEXT);
        GetColumn(column, header);
        if (!header.GetText().empty())
            wanted[size_t(column)] = measure(header.GetText()) + captionMargin;
    }
    last = std::min(last, long(GetItemCount()) - 1);
    for (long row = std::max(first, 0L); row <= last; ++row)
    {
        if (!IsMeasuredRow(row))
            continue;
        for (int column = 0; column < columns; ++column)
        {
            const wxString text = GetCellText(row, column);
            if (!text.empty())
                wanted[size_t(column)] = std::max(wanted[size_t(column)], measure(text) + margin(column));
        }
    }
    const std::vector<int> fitted = FitColumnWidths(widths, wanted, GetClientSize().x);
    for (int column = 0; column < columns; ++column)
        if (fitted[size_t(column)] != widths[size_t(column)])
            SetColumnWidth(column, fitted[size_t(column)]);
}

void CListViewEx::FitColumnsToShownRows()
{
    m_fitWaiting = true;
    CallAfter([this] { FitShownRowsNow(); });
}

void CListViewEx::FitShownRowsNow()
{
    if (!m_fitWaiting || GetClientSize().x <= 0)
        return;
    m_fitWaiting = false;
    m_fittedWidth = GetSize().x;
    const long top = std::max(GetTopItem(), 0L);
    FitColumnsToContent(top, top + std::max(GetCountPerPage(), 1));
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

bool CListViewEx::RefusesSelectionChange(long target, bool keepOthers)
{
    if (target < 0 || target >= GetItemCount())
        return false;
    const std::vector<long> selected = GetSelectedRows();
    if (selected.size() == 1 && selected[0] == target)
        return false;
    if (!keepOthers)
    {
        for (long row : selected)
            if (row != target && OnItemChanging(row, false))
                return true;
    }
    return !IsSelected(target) && OnItemChanging(target, true);
}

void CListViewEx::OnRowsMouseDown(wxMouseEvent& event)
{
    int flags = 0;
    const long target = HitTest(event.GetPosition(), flags);
    if (target >= 0 && RefusesSelectionChange(target, event.ControlDown() || event.ShiftDown()))
        return;  // the click goes no further: the selection stays
    event.Skip();
}

void CListViewEx::OnNavigationKey(wxKeyEvent& event)
{
    const long count = GetItemCount();
    const long current = GetFocusedItem();
    long target = -1;
    switch (event.GetKeyCode())
    {
    case WXK_UP: target = current - 1; break;
    case WXK_DOWN: target = current + 1; break;
    case WXK_PAGEUP: target = current - std::max(GetCountPerPage(), 1); break;
    case WXK_PAGEDOWN: target = current + std::max(GetCountPerPage(), 1); break;
    case WXK_HOME: target = 0; break;
    case WXK_END: target = count - 1; break;
    default:
        event.Skip();
        return;
    }
    target = std::min(std::max(target, 0L), count - 1);
    if (count > 0 && target != current &&
        RefusesSelectionChange(target, event.ShiftDown() || event.ControlDown()))
        return;
    event.Skip();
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

bool CListViewEx::IsHighlighted(long row) const
{
    // The list shows its selection always; without the focus in other colours.
    return GetItemState(row, wxLIST_STATE_SELECTED) != 0;
}

void CListViewEx::DrawItem(wxDC& dc, long row, const wxRect& rect)
{
    const bool highlighted = IsHighlighted(row);
    const bool focused = ListHasFocus();
    wxColour text = GetItemTextColour(row);
    if (!text.IsOk())
        text = GetTextColour().IsOk() ? GetTextColour()
                                      : wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
    wxColour background = GetBackgroundColour();
    if (highlighted && focused)
    {
        text = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT);
        background = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
    }
    else if (highlighted)
    {
        text = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT);
        background = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    }
    dc.SetBrush(wxBrush(background));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(rect);
    dc.SetTextForeground(text);
    dc.SetTextBackground(background);
    const auto measure = [&dc](const wxString& s) { return dc.GetTextExtent(s).GetWidth(); };

    int left = rect.x;
    const wxPen gridPen(kCellLineColour, 1);
    const int columns = GetColumnCount();
    for (int column = 0; column < columns; ++column)
    {
        wxListItem header;
        header.SetMask(wxLIST_MASK_WIDTH | wxLIST_MASK_FORMAT);
        GetColumn(column, header);
        const int width = header.GetWidth();
        wxListItem cell;
        cell.SetId(row);
        cell.SetColumn(column);
        cell.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_IMAGE);
        GetItem(cell);
        int textLeft = left + (column == 0 ? 2 : 6);
        int room = width - (column == 0 ? 4 : 12);
        // The picture of the row, at its fixed size, where there is room for it.
        wxImageList* images = GetImageList(wxIMAGE_LIST_SMALL);
        if (column == 0 && images && cell.GetImage() >= 0 && width > 2)
        {
            int imageWidth = 0, imageHeight = 0;
            images->GetSize(cell.GetImage(), imageWidth, imageHeight);
            if (imageWidth <= width)
                images->Draw(cell.GetImage(), dc, left + 1, rect.y + (rect.height - imageHeight) / 2,
                             wxIMAGELIST_DRAW_TRANSPARENT);
            textLeft += imageWidth;
            room -= imageWidth;
        }
        const wxString shown = ShortenTextToWidth(cell.GetText(), std::max(room, 0), 0, measure);
        const wxRect area(textLeft, rect.y, std::max(room, 0), rect.height);
        int alignment = wxALIGN_LEFT | wxALIGN_CENTRE_VERTICAL;
        if (header.GetAlign() == wxLIST_FORMAT_RIGHT)
            alignment = wxALIGN_RIGHT | wxALIGN_CENTRE_VERTICAL;
        else if (header.GetAlign() == wxLIST_FORMAT_CENTRE)
            alignment = wxALIGN_CENTRE;
        dc.DrawLabel(shown, area, alignment);
        left += width;
        dc.SetPen(gridPen);
        dc.DrawLine(left - 1, rect.y, left - 1, rect.GetBottom() + 1);
    }
    if (GetItemState(row, wxLIST_STATE_FOCUSED) && focused)
        wxRendererNative::Get().DrawFocusRect(GetRowsWindow(), dc, rect);
    dc.SetPen(gridPen);
    dc.DrawLine(rect.x, rect.GetBottom(), rect.GetRight() + 1, rect.GetBottom());
}

CListViewEx2::CListViewEx2(wxWindow* parent, wxWindowID id, const wxPoint& position,
                           const wxSize& size)
    : CListViewEx(parent, id, 0, position, size)
{
    SetWindowStyleFlag(GetWindowStyleFlag() & ~(wxLC_HRULES | wxLC_VRULES));
    std::unique_ptr<wxImageList> images = ui::LoadImageList(kRowBitmap, kRowImageSize);
    AssignImageList(images.release(), wxIMAGE_LIST_SMALL);
    // The rows are drawn here, not by the control.
    if (wxWindow* rows = GetRowsWindow())
    {
        rows->Bind(wxEVT_PAINT, &CListViewEx2::OnPaintRows, this);
        // The control repaints a row only as wide as its columns, but the rows here reach the
        // window's right edge: a change of selection or focus repaints them whole.
        const auto repaint = [rows](wxEvent& event) {
            rows->Refresh();
            event.Skip();
        };
        for (const auto type : {wxEVT_LIST_ITEM_SELECTED, wxEVT_LIST_ITEM_DESELECTED, wxEVT_LIST_ITEM_FOCUSED})
            Bind(type, repaint);
        rows->Bind(wxEVT_SET_FOCUS, repaint);
        rows->Bind(wxEVT_KILL_FOCUS, repaint);
    }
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
    else
        SetCell(row, column, text);
    SetItemData(row, data);
}

void CListViewEx2::DrawRow(wxDC& dc, long row, const wxRect& rect)
{
    const long data = static_cast<long>(GetItemData(row));
    if (data == 0)
    {
        DrawItem(dc, row, rect);
        return;
    }
    if (data % 2 == 0)
        return;  // rows of other data are not drawn
    const bool highlighted = IsHighlighted(row);
    const wxColour background = wxSystemSettings::GetColour(highlighted ? wxSYS_COLOUR_HIGHLIGHT
                                                                        : wxSYS_COLOUR_BTNFACE);
    dc.SetBrush(wxBrush(background));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(rect);
    dc.SetTextForeground(wxSystemSettings::GetColour(highlighted ? wxSYS_COLOUR_HIGHLIGHTTEXT
                                                                 : wxSYS_COLOUR_BTNTEXT));
    const auto measure = [&dc](const wxString& s) { return dc.GetTextExtent(s).GetWidth(); };
    for (const DetailCell& cell : LayoutDetailRow(GetItemText(row, 0), m_subCaptions, m_subWidths,
                                                  rect.x, rect.GetRight(), measure))
        dc.DrawLabel(cell.text, wxRect(cell.left, rect.y, cell.width, rect.height),
                     wxALIGN_LEFT | wxALIGN_CENTRE_VERTICAL);
    if (GetItemState(row, wxLIST_STATE_FOCUSED) && ListHasFocus())
        wxRendererNative::Get().DrawFocusRect(GetRowsWindow(), dc, rect);
}

void CListViewEx2::OnPaintRows(wxPaintEvent&)
{
    wxWindow* rows = GetRowsWindow();
    wxPaintDC dc(rows);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    dc.SetFont(GetFont());
    const long count = GetItemCount();
    if (count == 0)
        return;
    const wxPoint origin = rows->GetPosition();
    const int width = rows->GetClientSize().x;
    const long first = std::max(GetTopItem(), 0L);
    const long last = std::min(count - 1, first + GetCountPerPage() + 1);
    for (long row = first; row <= last; ++row)
    {
        wxRect rect;
        if (!GetItemRect(row, rect))
            continue;
        rect.Offset(-origin);
        // Selection and detail rows reach the right edge of the window.
        if (rect.GetRight() < width - 1)
            rect.SetRight(width - 1);
        DrawRow(dc, row, rect);
    }
}
