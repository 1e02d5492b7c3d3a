#pragma once
// The report list every list of the program derives from: whole-row selection, grid lines, cell
// texts that do not fit ending in "..." (the generic list control of this toolkit draws them so),
// and the control's notifications turned into three overridable calls, the first of which can
// refuse a change of the selection before it happens. CListViewEx2 draws its rows itself: a row
// whose item data is odd is a detail row across the whole row, caption-and-value pairs in
// sub-columns of its own; a row with data 0 an ordinary row with its picture; other rows nothing.

#include <functional>
#include <memory>
#include <vector>

#include <wx/listctrl.h>

class CListViewEx : public wxListView
{
public:
    // extraStyle adds to the report style (wxLC_VIRTUAL for lists that read rows on demand).
    CListViewEx(wxWindow* parent, wxWindowID id = wxID_ANY, long extraStyle = 0,
                const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize);

    // A list inside a dialog or page rather than a pane of a frame; such a list always allows
    // several rows to be selected.
    void SetInDialog(bool inDialog) { m_inDialog = inDialog; }
    bool IsInDialog() const { return m_inDialog; }

    // Column 0 inserts a new row, any other column sets that cell. With image −1 the cell gets
    // the text, otherwise only the image.
    void SetCell(long row, int column, const wxString& text, int image = -1);

    // The first row, from start on (wrapping), whose cell in the column begins with the text
    // without regard to case; −1 when none.
    virtual long FindItemByPrefix(long start, int column, const wxString& text);

    // The text of a cell as the list shows it (virtual lists answer from their rows).
    virtual wxString GetCellText(long row, int column) const;

    // The list or its rows window has the keyboard focus.
    bool ListHasFocus() const;

    // The selected rows in list order, and the focused one (−1 when none).
    std::vector<long> GetSelectedRows() const;
    // Unselects everything, then selects and focuses the row and scrolls it into view.
    void SelectOnly(long row);

    // The window of the rows (under the header), which takes the clicks and paints the rows.
    wxWindow* GetRowsWindow() const;

    // Widens the columns whose captions or texts in the rows from first to last are cut, as far
    // as the width of the list allows (FitColumnWidths).
    void FitColumnsToContent(long first, long last);
    // The same for the rows on the screen, once the events waiting now have been handled; the list
    // does it again whenever its width changes.
    void FitColumnsToShownRows();

    // A click or a key of the user is about to move the selection from the selected rows to the
    // row: each row that would lose its selection and then the row that would gain it are asked
    // (OnItemChanging); true when one of them refused, and nothing changes then.
    bool RefusesSelectionChange(long target, bool keepOthers);

protected:
    // Whether the row's texts are measured by FitColumnsToContent (rows that span the whole list
    // are not).
    virtual bool IsMeasuredRow(long row) const { return true; }
    virtual void OnItemDblClick(long row) {}
    // Asked before the user's click or key changes the selection: true refuses the change, and the
    // row keeps or stays without its selection.
    virtual bool OnItemChanging(long row, bool selecting) { return false; }
    virtual void OnItemChanged(long row) {}
    virtual void OnHeaderClick(int column) {}

    // Draws an ordinary row into the rectangle (rows window coordinates): the background of its
    // state, its picture, column 0 2 pixels in and the other columns 6 pixels in from each side,
    // each shortened with "...", grey cell lines and, when it has the focus, a focus rectangle.
    void DrawItem(wxDC& dc, long row, const wxRect& rect);
    // Whether the row is drawn highlighted, and with the colours of a list that has the focus.
    bool IsHighlighted(long row) const;

private:
    void OnActivated(wxListEvent& event);
    void OnSelected(wxListEvent& event);
    void OnColumnClick(wxListEvent& event);
    void OnRowsMouseDown(wxMouseEvent& event);
    void OnNavigationKey(wxKeyEvent& event);
    void FitShownRowsNow();

    bool m_inDialog = false;
    bool m_fitWaiting = false;  // a fit of the columns is due
    int m_fittedWidth = -1;     // the list's width at the last fit
};

class CListViewEx2 : public CListViewEx
{
public:
    CListViewEx2(wxWindow* parent, wxWindowID id = wxID_ANY,
                 const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize);

    void AddSubColumn(const wxString& caption, int width);
    // As SetCell, except that in column 0 with data 0 the text is an image index and the cell's
    // text stays empty; then the row's item data becomes data. An odd data makes a detail row,
    // whose column-0 text holds tab-separated fields shown as "caption: field" in sub-columns.
    void SetItemCell(long row, int column, const wxString& text, long data);

    const std::vector<wxString>& GetSubCaptions() const { return m_subCaptions; }
    const std::vector<int>& GetSubWidths() const { return m_subWidths; }

    // Draws the row as the list shows it (rows window coordinates).
    void DrawRow(wxDC& dc, long row, const wxRect& rect);

protected:
    // Only ordinary rows: a detail row's fields have sub-columns of their own.
    bool IsMeasuredRow(long row) const override { return GetItemData(row) == 0; }

private:
    void OnPaintRows(wxPaintEvent& event);

    std::vector<wxString> m_subCaptions;
    std::vector<int> m_subWidths;
    std::unique_ptr<wxImageList> m_images;
};
