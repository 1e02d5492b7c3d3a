#include "records/RecListView.h"

#include <wx/imaglist.h>
#include <wx/mdi.h>
#include <wx/weakref.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "app/MessageText.h"
#include "app/Options.h"
#include "app/AppDatabase.h"
#include "app/StatusLine.h"
#include "app/TextUtils.h"
#include "platform/ui/Bitmaps.h"
#include "platform/ui/MessageBox.h"
#include "records/FindFastDlg.h"
#include "records/ListLogic.h"
#include "records/UpdateHints.h"

namespace {

const wxString kNewRecordText = wxString::FromUTF8("Новая запись...");
const unsigned kRowBitmap = 230;
const unsigned kSortMarkBitmap = 179;

wxListColumnFormat ToListFormat(int align)
{
    switch (align)
    {
    case 1:
        return wxLIST_FORMAT_RIGHT;
    case 2:
        return wxLIST_FORMAT_CENTRE;
    default:
        return wxLIST_FORMAT_LEFT;
    }
}

} // namespace

namespace {

// The list whose record position the status line shows; null while it shows none.
CRecListView* g_positionShown = nullptr;

void ClearShownPosition()
{
    g_positionShown = nullptr;
    SetStatusText(wxString());
}

} // namespace

CRecListView::CRecListView(wxWindow* parent, CRecordsetDoc* document, wxWindowID id)
    : CListViewEx(parent, id, wxLC_VIRTUAL)
{
    // The rows window of the list passes its keys and focus changes to the list first.
    Bind(wxEVT_KEY_DOWN, &CRecListView::OnKeyDown, this);
    Bind(wxEVT_CHAR, &CRecListView::OnChar, this);
    Bind(wxEVT_SET_FOCUS, &CRecListView::OnSetFocus, this);
    Bind(wxEVT_KILL_FOCUS, &CRecListView::OnKillFocus, this);
    Bind(wxEVT_LIST_ITEM_DESELECTED, &CRecListView::OnDeselected, this);
    SetDocument(document);
}

CRecListView::~CRecListView()
{
    // A closed window's position is no one's.
    if (g_positionShown == this)
        ClearShownPosition();
    if (m_document)
        m_document->RemoveListener(this);
    // The box belongs to the top window, which outlives the list: it goes with the list it searches.
    if (m_findFast)
    {
        m_findFast->SetList(nullptr);
        m_findFast->Destroy();
    }
}

void CRecListView::SetDocument(CRecordsetDoc* document)
{
    if (m_document == document)
        return;
    if (m_document)
        m_document->RemoveListener(this);
    m_document = document;
    if (m_document)
        m_document->AddListener(this);
}

void CRecListView::OnInitialUpdate()
{
    // The status line speaks of the active window: a window sent behind takes its position along.
    // A tab is no top-level window, so its frame is found among the parents.
    wxWindow* frame = m_initialised ? nullptr : GetParent();
    while (frame && !wxDynamicCast(frame, wxMDIChildFrame))
        frame = frame->GetParent();
    if (frame)
        frame->Bind(wxEVT_ACTIVATE, [list = wxWeakRef<CRecListView>(this)](wxActivateEvent& event) {
            event.Skip();
            if (!event.GetActive() && list && g_positionShown == list.get())
                ClearShownPosition();
        });
    m_initialised = true;
    m_recordset = nullptr;
    if (m_document)
    {
        try
        {
            m_recordset = m_document->GetRecordset();
        }
        catch (const db::Exception& error)
        {
            ReportDaoError(error, "rec-doc/errors/in-open-recordset",
                           m_document->GetSql(), __FILE__, __LINE__);
        }
    }
    if (m_recordset && !m_recordset->IsOpen())
        m_recordset = nullptr;
    m_sortable = m_recordset && !m_recordset->GetSQL().Contains("ORDER BY");
    // A document that opened its rows in this order needs no second reading.
    if (m_sortable && !m_sortField.empty() && m_recordset->GetSort() != m_sortField + m_sortDirection)
    {
        try
        {
            m_recordset->SetSort(m_sortField + m_sortDirection);
            // The row the document was opened on stays current in this order.
            if (m_document)
                m_document->RequeryKeepingRow();
            else
                m_recordset->Requery();
        }
        catch (const db::Exception& error)
        {
            ReportDaoError(error, "rec-doc/errors/in-open-recordset",
                           m_recordset->GetSQL(), __FILE__, __LINE__);
        }
    }

    // In image mode column 0 shows the row's picture from bitmap 230; otherwise the list's
    // pictures are the header's sort marks of bitmap 179, which no row shows.
    if (!GetImageList(wxIMAGE_LIST_SMALL))
        AssignImageList(m_images ? ui::LoadImageList(kRowBitmap, wxSize(30, 16)).release()
                                 : ui::LoadImageList(kSortMarkBitmap, wxSize(16, 8)).release(),
                        wxIMAGE_LIST_SMALL);
    DeleteAllColumns();
    const int columns = GetColumnCount();
    for (int column = 0; column < columns; ++column)
        InsertColumn(column, GetColumnTitle(column), ToListFormat(GetColumnAlign(column)),
                     m_images && column == 0 ? 25 : GetColumnWidth(column));
    ShowSortMark();
    // The first update of a view is an update with hint 0: the rows, then the current one selected.
    RefreshList();
    SelectCurrentRow();
}

void CRecListView::OnUpdate(long hint, void*)
{
    if (!m_initialised)
        return;
    if (m_refillWaiting)
        RefreshList();
    if (hint & hint::kBitDetailFamily)
    {
        bool done = false;
        if (hint & hint::kMaskRefill)
        {
            RefreshList();
            done = true;
        }
        if (hint & hint::kBitRefreshRow)
        {
            RefreshCurrentRow();
            done = true;
        }
        if (done)
            SelectCurrentRow();
        return;
    }
    if (hint & hint::kBitSave)
        return;
    const bool keepRows = (hint & hint::kBitRemoved) && (hint & hint::kBitKeepEnds);
    if (!keepRows)
        RefreshList();
    else if ((hint & hint::kBitRefreshA) && !(hint & hint::kBitRefreshB))
        RefreshCurrentRow();
    SelectCurrentRow();
}

void CRecListView::RefreshList()
{
    if (m_document && m_initialised)
    {
        // The document may have opened a new recordset (OpenSql) since the last fill.
        try
        {
            db::Recordset* recordset = m_document->GetRecordset();
            m_recordset = recordset && recordset->IsOpen() ? recordset : nullptr;
        }
        catch (const db::Exception&)
        {
            m_recordset = nullptr;
        }
    }
    // Reading the rows moves the recordset, which would drop a row being added (the new-record
    // sheet is open): the list is filled again once that row is finished.
    m_refillWaiting = m_recordset && m_recordset->GetEditMode() != db::Recordset::EditMode::None;
    if (m_refillWaiting)
        return;
    Freeze();
    m_newRecordRow = -1;
    m_currentRow = -1;
    long count = 0;
    try
    {
        wxBusyCursor wait;
        count = m_cache.Reset(m_recordset);
    }
    catch (const db::Exception& error)
    {
        m_cache.Clear();
        ReportDaoError(error, "rec-doc/errors/in-open-recordset",
                       m_recordset ? m_recordset->GetSQL() : wxString(), __FILE__, __LINE__);
    }
    m_selecting = true;
    SetItemCount(count);
    m_selecting = false;
    Refresh();
    Thaw();
    FitColumnsToShownRows();
}

const std::vector<wxString>* CRecListView::FetchRow(long row) const
{
    if (!m_recordset)
        return nullptr;
    auto* self = const_cast<CRecListView*>(this);
    try
    {
        return m_cache.Fetch(*m_recordset, row,
                             [self](db::Recordset& recordset) { return self->GetRowTexts(recordset); },
                             m_cacheRadius);
    }
    catch (const db::Exception&)
    {
        // The rows changed under the list (another workstation); it shows what it has until the
        // next refill.
        return m_cache.GetRow(row);
    }
}

wxString CRecListView::OnGetItemText(long item, long column) const
{
    if (item == m_newRecordRow)
        return column == 0 ? kNewRecordText : wxString();
    const std::vector<wxString>* texts = FetchRow(item);
    if (!texts || column < 0 || static_cast<size_t>(column) >= texts->size())
        return wxString();
    if (m_images && column == 0)
        return wxString();
    return (*texts)[size_t(column)];
}

int CRecListView::OnGetItemColumnImage(long item, long column) const
{
    if (!m_images || column != 0 || item == m_newRecordRow)
        return -1;
    const std::vector<wxString>* texts = FetchRow(item);
    if (!texts || texts->empty())
        return -1;
    return TextToInt(texts->front());
}

wxString CRecListView::GetCellText(long row, int column) const
{
    const std::vector<wxString>* texts = FetchRow(row);
    if (!texts || column < 0 || static_cast<size_t>(column) >= texts->size())
        return wxString();
    return (*texts)[size_t(column)];
}

long CRecListView::FindItemByPrefix(long start, int column, const wxString& text)
{
    if (!m_recordset)
        return -1;
    // Rows not on the screen are read one cell at a time instead of being cached whole.
    try
    {
        CRecordsetPositionKeeper keeper(*m_recordset);
        return FindRowByPrefix(GetRowCount(), start, text, [&](long row) {
            if (const std::vector<wxString>* texts = m_cache.GetRow(row))
                return column < int(texts->size()) ? (*texts)[size_t(column)] : wxString();
            m_recordset->SetAbsolutePosition(row);
            return GetCellValueText(*m_recordset, column);
        });
    }
    catch (const db::Exception&)
    {
        return -1;
    }
}

int CRecListView::GetColumnWidth(int)
{
    return 100;
}

int CRecListView::GetColumnAlign(int)
{
    return 0;
}

int CRecListView::GetColumnCount()
{
    return m_recordset ? m_recordset->GetFieldCount() : 0;
}

wxString CRecListView::GetColumnTitle(int column)
{
    return m_recordset ? m_recordset->GetFieldInfo(column).name : wxString();
}

wxString CRecListView::GetColumnFieldName(int column)
{
    return GetColumnTitle(column);
}

std::vector<wxString> CRecListView::GetRowTexts(db::Recordset& recordset)
{
    std::vector<wxString> texts;
    const int columns = GetColumnCount();
    try
    {
        for (int column = 0; column < columns; ++column)
            texts.push_back(GetCellValueText(recordset, column));
    }
    catch (const db::Exception& error)
    {
        if (error.GetCode() != db::kErrorRecordDeleted)
            throw;
        texts.assign(size_t(std::max(columns, 0)), GetMessageText("reclist/deleted-row"));
    }
    return texts;
}

wxString CRecListView::GetCellValueText(db::Recordset& recordset, int column)
{
    return VariantToText(recordset.GetFieldValue(column));
}

void CRecListView::StartQuickFind(const wxString& text)
{
    m_searchText = text;
    if (!m_findFast)
    {
        m_findFast = new CFindFastDlg(wxGetTopLevelParent(this), this);
        m_findFast->SetColumn(m_sortColumn);
    }
    // Over the header of the column it searches.
    int x = 0;
    for (int column = 0; column < m_sortColumn && column < wxListCtrl::GetColumnCount(); ++column)
        x += wxListCtrl::GetColumnWidth(column);
    m_findFast->Move(ClientToScreen(wxPoint(x, 0)));
    wxBusyCursor wait;
    m_findFast->Show();
    m_findFast->Start(text, false);
}

void CRecListView::SortByColumn(int column)
{
    // Sorting reads the rows again and reloads the pages: unsaved edits are asked about first.
    if (m_sortable && m_recordset && m_recordset->IsOpen() && m_document &&
        !m_document->ConfirmEndEdit())
        return;
    m_sortColumn = column;
    if (m_sortable && m_recordset)
    {
        const wxString field = GetColumnFieldName(column);
        m_sortDirection = NextSortDirection(m_recordset->GetSort(), field, m_sortDirection);
        m_sortField = field;
        m_recordset->SetSort(m_sortField + m_sortDirection);
        if (m_recordset->IsOpen())
        {
            try
            {
                wxBusyCursor wait;
                // The row being shown stays the current one in the new order.
                if (m_document)
                    m_document->RequeryKeepingRow();
                else
                    m_recordset->Requery();
            }
            catch (const db::Exception& error)
            {
                ReportDaoError(error, "rec-doc/errors/in-open-recordset",
                               m_recordset->GetSQL(), __FILE__, __LINE__);
            }
            if (m_document)
                m_document->UpdateViews(nullptr, hint::kRowsRemoved);
            else
                RefreshList();
        }
    }
    if (m_findFast)
        m_findFast->SetColumn(column);
    ShowSortMark();
}

void CRecListView::ShowSortMark()
{
    if (m_images)
        return;
    // The sort column's header shows the mark, pointing down while the sort is descending.
    const int mark = m_sortDirection == " DESC" ? kSortMarkDescending : kSortMarkAscending;
    for (int column = 0; column < wxListCtrl::GetColumnCount(); ++column)
    {
        wxListItem header;
        header.SetMask(wxLIST_MASK_IMAGE);
        header.SetImage(column == m_sortColumn ? mark : -1);
        SetColumn(column, header);
    }
}

int CRecListView::GetSortMarkColumn() const
{
    for (int column = 0; column < wxListCtrl::GetColumnCount(); ++column)
    {
        wxListItem header;
        header.SetMask(wxLIST_MASK_IMAGE);
        if (GetColumn(column, header) && header.GetImage() >= 0)
            return column;
    }
    return -1;
}

bool CRecListView::OnItemChanging(long row, bool selecting)
{
    if (m_selecting || !m_document || !m_recordset)
        return false;
    if (!selecting)
    {
        // Only leaving the document's current row can lose unsaved edits.
        if (row != m_currentRow)
            return false;
        m_refused = !m_document->ConfirmEndEdit();
        return m_refused;
    }
    if (m_refused)
    {
        m_refused = false;
        return true;
    }
    if (ListHasFocus())
        ShowPosition(row);
    return false;
}

void CRecListView::OnItemChanged(long row)
{
    if (m_selecting || !m_recordset || !m_document)
        return;
    if (m_recordset->IsBOF() && m_recordset->IsEOF())
        return;
    const long target = GetFocusedItem() >= 0 && IsSelected(GetFocusedItem()) ? GetFocusedItem() : row;
    if (target == m_currentRow)
    {
        RebuildSelectedIds();
        return;
    }
    // Leaving the row: the document may ask whether to save it; a refusal keeps the old row.
    if (m_currentRow >= 0 && !m_document->ConfirmEndEdit())
    {
        const long keep = m_currentRow;
        m_selecting = true;
        SelectOnly(keep);
        m_selecting = false;
        return;
    }
    // The save that leaving the row may have run selected that row again: the row chosen is
    // the one the list selects, as it is the one the pages will show.
    if (!IsSelected(target))
    {
        m_selecting = true;
        SelectOnly(target);
        m_selecting = false;
    }
    RebuildSelectedIds();
    try
    {
        m_recordset->SetAbsolutePosition(target);
    }
    catch (const db::Exception&)
    {
        return;
    }
    m_currentRow = target;
    if (ListHasFocus())
        ShowPosition(target);
    m_document->UpdateViews(this, hint::kListMoved);
}

void CRecListView::OnDeselected(wxListEvent& event)
{
    if (!m_selecting && m_document)
        RebuildSelectedIds();
    event.Skip();
}

void CRecListView::RebuildSelectedIds()
{
    if (!m_document || !m_recordset)
        return;
    std::vector<int>& ids = m_document->GetSelectedIds();
    ids.clear();
    if (m_recordset->GetEditMode() != db::Recordset::EditMode::None)
        return;
    try
    {
        CRecordsetPositionKeeper keeper(*m_recordset);
        for (long row : GetSelectedRows())
        {
            if (row == m_newRecordRow)
                continue;
            m_recordset->SetAbsolutePosition(row);
            ids.push_back(GetFieldInt(*m_recordset, "ID", true));
        }
    }
    catch (const std::exception&)
    {
        // A row without an ID (a list of another kind) ends the collection.
    }
}

void CRecListView::RefreshCurrentRow()
{
    if (!m_recordset || m_recordset->IsBOF() || m_recordset->IsEOF() ||
        m_recordset->GetEditMode() != db::Recordset::EditMode::None)
        return;
    try
    {
        const long row = m_recordset->GetAbsolutePosition();
        if (row < 0)
            return;
        m_cache.Refresh(*m_recordset, row,
                        [this](db::Recordset& recordset) { return GetRowTexts(recordset); });
        RefreshItem(row);
    }
    catch (const db::Exception&)
    {
    }
}

void CRecListView::SelectCurrentRow()
{
    long row = -1;
    try
    {
        if (m_recordset && !m_recordset->IsBOF() && !m_recordset->IsEOF())
            row = m_recordset->GetAbsolutePosition();
    }
    catch (const db::Exception&)
    {
    }
    m_selecting = true;
    SelectOnly(row);
    m_selecting = false;
    m_currentRow = row;
    RebuildSelectedIds();
    // The position shown follows the row the document moved to.
    if (g_positionShown == this || ListHasFocus())
    {
        if (row >= 0)
            ShowPosition(row);
        else
            ClearShownPosition();
    }
}

void CRecListView::ShowPosition(long row)
{
    if (row < 0)
        return;
    ShowRecordPosition(int(row + 1), int(GetRowCount()));
    g_positionShown = this;
}

void CRecListView::OnDeleteSelected()
{
    if (!m_document || !m_recordset || m_recordset->IsBOF() || m_recordset->IsEOF())
        return;
    const std::function<void()> restoreFocus = [weak = wxWeakRef<wxWindow>(wxWindow::FindFocus())] {
        if (weak)
            weak->SetFocus();
    };
    const std::vector<long> rows = GetSelectedRows();
    const long count = static_cast<long>(rows.size());
    if (count < 1)
    {
        restoreFocus();
        return;
    }
    if (count == 1)
    {
        m_document->DeleteRecord();
        m_document->UpdateViews(this, hint::kListDeleted);
        restoreFocus();
        return;
    }
    const wxString question = FormatMessageText("rec-list-view/confirm-delete", int(count),
                                                GetMessageText(GetSelectionCountWordKey(count)));
    if (ui::MessageBox(question, wxString(), ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2) ==
        ui::IDYES)
    {
        m_document->DeleteRows(rows, nullptr);
    }
    m_document->UpdateViews(this, hint::kListDeleted);
    restoreFocus();
}

void CRecListView::OnKeyDown(wxKeyEvent& event)
{
    switch (event.GetKeyCode())
    {
    case WXK_INSERT:
        // As the menu command, so that a database failure is reported rather than thrown out of
        // the key handler.
        if (m_document)
            m_document->OnCommand(ID_RECORD_NEW);
        return;
    case WXK_DELETE:
        OnDeleteSelected();
        return;
    default:
        event.Skip();
    }
}

void CRecListView::OnChar(wxKeyEvent& event)
{
    const wxChar c = event.GetUnicodeKey();
    if (c == WXK_NONE || c < 32 || c == 127 || event.ControlDown() || event.AltDown())
    {
        event.Skip();
        return;
    }
    StartQuickFind(wxString(c));
}

void CRecListView::OnSetFocus(wxFocusEvent& event)
{
    event.Skip();
    const long row = GetFocusedItem() >= 0 ? GetFocusedItem() : GetFirstSelected();
    if (row >= 0 && IsSelected(row))
        ShowPosition(row);
}

void CRecListView::OnKillFocus(wxFocusEvent& event)
{
    event.Skip();
    wxWindow* other = event.GetWindow();
    if (m_findFast && other != m_findFast && !(other && other->GetParent() == m_findFast))
        m_findFast->Hide();
    SetStatusText(wxString());
}

CAutoRecListView::CAutoRecListView(wxWindow* parent, CRecordsetDoc* document, wxWindowID id)
    : CRecListView(parent, document, id),
      m_yesText(GetMessageText("common/yes")),
      m_noText(GetMessageText("common/no"))
{
}

wxString CAutoRecListView::GetOpenSort()
{
    if (m_layoutName.empty() && GetDocument())
        m_layoutName = GetDocument()->GetObjectName();
    ReadLayout();
    m_layoutFresh = true;
    return m_layout.orderField;
}

void CAutoRecListView::OnInitialUpdate()
{
    if (m_layoutName.empty() && GetDocument())
        m_layoutName = GetDocument()->GetObjectName();
    if (!m_layoutFresh)
        ReadLayout();
    m_layoutFresh = false;
    SetImages(m_layout.HasImages());
    SetSortColumn(m_layout.findColumn);
    SetSortField(m_layout.orderField, wxString());
    CRecListView::OnInitialUpdate();
}

void CAutoRecListView::ReadLayout()
{
    m_layout = CListLayout();
    db::Database* database = GetAppDatabase();
    if (!database)
        return;
    COptionsSet options(*database);
    try
    {
        options.Open();
        ReadListLayout(m_layout, [&](const wxString& suffix) {
            return options.GetValue(m_layoutName + suffix);
        });
    }
    catch (const db::Exception& error)
    {
        ReportDaoException(error, GetMessageText("reclist/errors/properties-read-failed") + m_layoutName,
                           wxString(), __FILE__, __LINE__);
    }
}

std::vector<wxString> CAutoRecListView::GetRowTexts(db::Recordset& recordset)
{
    const int columns = GetColumnCount();
    std::vector<wxString> texts(size_t(std::max(columns, 0)));
    if (m_readFailed)
    {
        std::fill(texts.begin(), texts.end(), GetMessageText("reclist/errors/field-error"));
        return texts;
    }
    for (int column = 0; column < columns; ++column)
    {
        try
        {
            texts[size_t(column)] = GetCellValueText(recordset, column);
        }
        catch (const db::Exception& error)
        {
            // A row another workstation deleted since the list was filled reads as deleted.
            if (error.GetCode() == db::kErrorRecordDeleted)
            {
                std::fill(texts.begin(), texts.end(), GetMessageText("reclist/deleted-row"));
                break;
            }
            m_readFailed = true;
            // Reported once, after the drawing that met it.
            const wxString text = FormatMessageText("reclist/errors/data-read-failed",
                                                    m_layout.GetFieldName(column), m_layoutName);
            CallAfter([error, text] { ReportDaoException(error, text, wxString(), __FILE__, __LINE__); });
            break;
        }
    }
    return texts;
}

wxString CAutoRecListView::GetCellValueText(db::Recordset& recordset, int column)
{
    if (m_readFailed)
        return GetMessageText("reclist/errors/field-error");
    const ole::Variant value = recordset.GetFieldValue(m_layout.GetFieldName(column));
    if (value.IsNull() && m_nullCellText)
        if (wxString text = m_nullCellText(m_layout.GetFieldName(column)); !text.empty())
            return text;
    return FormatListCell(value, m_layout.GetFormat(column), m_yesText, m_noText);
}

CAutoRecListView* MakeEmbeddedList(wxWindow* page, const wxString& controlName, CRecordsetDoc& document,
                                   const wxString& layoutKey, const wxString& sql, EmbeddedListActions actions)
{
    const int embeddedRows = 20;
    auto* list = new CAutoRecListView(page, nullptr);
    list->SetInDialog(true);
    list->SetCacheRadius(embeddedRows);
    wxXmlResource::Get()->AttachUnknownControl(controlName, list, page);
    list->SetDocument(&document);
    list->SetLayoutKey(layoutKey);
    if (document.OpenSql(sql))
        list->OnInitialUpdate();
    list->Bind(wxEVT_LIST_ITEM_ACTIVATED, [edit = actions.edit](wxListEvent&) {
        if (edit)
            edit();
    });
    // Insert and Delete act as the page's buttons, not on the list's own rows.
    list->Bind(wxEVT_KEY_DOWN, [actions](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_INSERT && actions.add)
            actions.add();
        else if (event.GetKeyCode() == WXK_DELETE && actions.remove)
            actions.remove();
        else
            event.Skip();
    });
    return list;
}

int GetChosenRowId(CAutoRecListView& list, CRecordsetDoc& document)
{
    const std::vector<long> rows = list.GetSelectedRows();
    db::Recordset* recordset = document.GetRecordset();
    if (rows.empty() || !recordset || recordset->IsBOF() || recordset->IsEOF())
        return 0;
    recordset->SetAbsolutePosition(rows.front());
    return GetFieldInt(*recordset, "ID");
}
