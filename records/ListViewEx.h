#pragma once
// The report list every list of the program derives from: whole-row selection, grid lines, cell
// texts that do not fit ending in "..." (the generic list control of this toolkit draws them so),
// and the control's notifications turned into three overridable calls. CListViewEx2 adds detail
// rows: a row whose item data is odd shows caption-and-value pairs of its own sub-columns.

#include <functional>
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

protected:
    virtual void OnItemDblClick(long row) {}
    // True refuses the change; the row keeps or loses its selection as before.
    virtual bool OnItemChanging(long row, bool selecting) { return false; }
    virtual void OnItemChanged(long row) {}
    virtual void OnHeaderClick(int column) {}

private:
    void OnActivated(wxListEvent& event);
    void OnSelected(wxListEvent& event);
    void OnColumnClick(wxListEvent& event);

    bool m_inDialog = false;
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

private:
    std::vector<wxString> m_subCaptions;
    std::vector<int> m_subWidths;
};
