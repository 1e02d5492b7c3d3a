#pragma once
// The list of a journal's rows above its record pages. It is a virtual list: the rows are read
// from the document's recordset only when they are drawn (a window of rows around the one asked
// for), so a journal of any size opens and scrolls at the cost of the rows on the screen. The
// selected row is the document's current record; a header click sorts, a typed character opens
// the quick-find box, Delete deletes the selected rows, Insert adds a record.
// CAutoRecListView reads its columns from [Options] under a layout name.

#include <functional>
#include <memory>
#include <vector>

#include "records/ListLayout.h"
#include "records/ListViewEx.h"
#include "records/RecRowCache.h"
#include "records/RecordsetDoc.h"

class CFindFastDlg;

class CRecListView : public CListViewEx, public CRecordsetDocListener
{
public:
    CRecListView(wxWindow* parent, CRecordsetDoc* document = nullptr, wxWindowID id = wxID_ANY);
    ~CRecListView() override;

    void SetDocument(CRecordsetDoc* document);
    // How many rows around the one asked for are read at a time (the embedded lists of record
    // pages read 20).
    void SetCacheRadius(int radius) { m_cacheRadius = radius; }
    CRecordsetDoc* GetDocument() const { return m_document; }
    db::Recordset* GetShownRecordset() const { return m_recordset; }

    // The first update: columns, the initial sort, the rows.
    virtual void OnInitialUpdate();
    void OnUpdate(long hint, void* hintObject) override;

    // Refills the list from the current recordset.
    void RefreshList();
    void OnDeleteSelected();
    // Sorts by the column (a header click).
    void SortByColumn(int column);

    int GetSortColumn() const { return m_sortColumn; }
    wxString GetSortField() const { return m_sortField; }
    wxString GetSortDirection() const { return m_sortDirection; }
    bool IsSortable() const { return m_sortable; }
    // The pictures of bitmap 179 that the sort column's header shows.
    static constexpr int kSortMarkAscending = 0;
    static constexpr int kSortMarkDescending = 1;
    // The column whose header shows the sort mark; -1 when none does.
    int GetSortMarkColumn() const;
    long GetRowCount() const { return m_cache.GetRowCount(); }
    const CRecRowCache& GetCache() const { return m_cache; }
    CFindFastDlg* GetFindFastDlg() const { return m_findFast; }

    wxString GetCellText(long row, int column) const override;
    long FindItemByPrefix(long start, int column, const wxString& text) override;

    // The typed-character search, as a key press in the list starts it.
    void StartQuickFind(const wxString& text);

    // Column description; the defaults describe the recordset's own fields.
    virtual int GetColumnWidth(int column);
    virtual int GetColumnAlign(int column);
    virtual int GetColumnCount();
    virtual wxString GetColumnTitle(int column);
    virtual wxString GetColumnFieldName(int column);
    // The column texts of the recordset's current row.
    virtual std::vector<wxString> GetRowTexts(db::Recordset& recordset);
    // One column's text of the current row (the prefix search reads no more).
    virtual wxString GetCellValueText(db::Recordset& recordset, int column);

protected:
    wxString OnGetItemText(long item, long column) const override;
    int OnGetItemColumnImage(long item, long column) const override;
    int OnGetItemImage(long item) const override { return OnGetItemColumnImage(item, 0); }

    bool OnItemChanging(long row, bool selecting) override;
    void OnItemChanged(long row) override;
    void OnHeaderClick(int column) override { SortByColumn(column); }

    void SetSortField(const wxString& field, const wxString& direction)
    {
        m_sortField = field;
        m_sortDirection = direction;
    }
    void SetSortColumn(int column) { m_sortColumn = column; }
    void SetImages(bool images) { m_images = images; }

private:
    void OnKeyDown(wxKeyEvent& event);
    void OnChar(wxKeyEvent& event);
    void OnSetFocus(wxFocusEvent& event);
    void OnKillFocus(wxFocusEvent& event);
    void OnDeselected(wxListEvent& event);

    const std::vector<wxString>* FetchRow(long row) const;
    void RebuildSelectedIds();
    void RefreshCurrentRow();
    void SelectCurrentRow();
    void ShowSortMark();
    void ShowPosition(long row);

    CRecordsetDoc* m_document = nullptr;
    db::Recordset* m_recordset = nullptr;
    mutable CRecRowCache m_cache;
    int m_cacheRadius = CRecRowCache::kDefaultRadius;
    int m_sortColumn = 0;
    wxString m_sortField;
    wxString m_sortDirection;
    bool m_sortable = false;
    bool m_images = false;
    bool m_initialised = false;
    bool m_selecting = false;  // the list itself changes the selection
    long m_currentRow = -1;    // the row the document was moved to
    long m_newRecordRow = -1;
    bool m_refused = false;    // the document refused the last attempt to leave its row
    bool m_refillWaiting = false; // a refill asked for while a row was being added
    CFindFastDlg* m_findFast = nullptr;
    wxString m_searchText;
};

class CAutoRecListView : public CRecListView
{
public:
    CAutoRecListView(wxWindow* parent, CRecordsetDoc* document = nullptr, wxWindowID id = wxID_ANY);

    void SetLayoutKey(const wxString& name) { m_layoutName = name; }
    // The text of a cell whose field is Null, by the field's name; empty shows the cell empty.
    void SetNullCellText(std::function<wxString(const wxString& fieldName)> text) { m_nullCellText = std::move(text); }
    wxString GetLayoutKey() const { return m_layoutName; }
    const CListLayout& GetLayout() const { return m_layout; }
    bool IsReadFailed() const { return m_readFailed; }

    void OnInitialUpdate() override;
    wxString GetOpenSort() override;

    int GetColumnWidth(int column) override { return m_layout.GetWidth(column); }
    int GetColumnAlign(int column) override { return m_layout.GetAlign(column); }
    int GetColumnCount() override { return m_layout.GetColumnCount(); }
    wxString GetColumnTitle(int column) override { return m_layout.GetTitle(column); }
    wxString GetColumnFieldName(int column) override { return m_layout.GetFieldName(column); }
    std::vector<wxString> GetRowTexts(db::Recordset& recordset) override;
    wxString GetCellValueText(db::Recordset& recordset, int column) override;

private:
    void ReadLayout();

    wxString m_layoutName;
    std::function<wxString(const wxString& fieldName)> m_nullCellText;
    CListLayout m_layout;
    wxString m_yesText;
    wxString m_noText;
    bool m_readFailed = false;
    bool m_layoutFresh = false; // read for the document's opening, not again for the first update
};

// The list of a page's own rows: a list made in the place of the page resource's unknown control
// of that name, reading 20 rows at a time, over the document opened on the SQL (a report when it
// cannot be). A double click or Enter edits the chosen row, Insert adds one and Delete deletes it,
// through the page's own handlers.
struct EmbeddedListActions
{
    std::function<void()> add;
    std::function<void()> edit;
    std::function<void()> remove;
};
CAutoRecListView* MakeEmbeddedList(wxWindow* page, const wxString& controlName, CRecordsetDoc& document,
                                   const wxString& layoutKey, const wxString& sql, EmbeddedListActions actions);
// The "ID" of the list's first selected row (the document's recordset is moved to it); 0 when no
// row is selected.
int GetChosenRowId(CAutoRecListView& list, CRecordsetDoc& document);
