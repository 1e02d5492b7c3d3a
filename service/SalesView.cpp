/*
 * Shows the cards of one day as a two-level list and turns keys and double clicks into opening or
 * deleting a card. The columns are set up before the first filling; later fillings rebuild the
 * rows from the database, after a change of day or a deletion for example. The item data only
 * tells a header from a purchase, so a card's number is parsed back from the text of its header
 * row.
 */
#include "service/SalesView.h"

#include <wx/utils.h>

#include "app/ErrorReport.h"
#include "platform/db/Exception.h"
#include "platform/ui/MessageBox.h"
#include "service/ReservProgram.h"
#include "service/SalesJournal.h"

namespace {

// Item data of the two kinds of rows.
const long kPurchaseRow = 0;
const long kHeaderRow = 1;

} // namespace

CSalesView::CSalesView(wxWindow* parent, db::Database* database, SalesJournalServices services)
    : CListViewEx2(parent, wxID_ANY), m_database(database), m_services(std::move(services)),
      m_startDate(ole::DateTime::Now())
{
    Bind(wxEVT_KEY_DOWN, &CSalesView::OnKeyDown, this);
}

void CSalesView::OnInitialUpdate()
{
    wxBusyCursor wait;
    SetUpColumns();
    FillList();
}

void CSalesView::SetUpColumns()
{
    const SalesJournalColumns columns = ReadSalesJournalColumns();
    DeleteAllColumns();
    for (size_t i = 0; i < columns.names.size(); ++i)
        InsertColumn(static_cast<long>(i), columns.names[i], wxLIST_FORMAT_RIGHT, columns.widths[i]);
    for (size_t i = 0; i < columns.subNames.size(); ++i)
        AddSubColumn(columns.subNames[i], columns.subWidths[i]);
}

void CSalesView::SetStartDate(const ole::DateTime& date)
{
    m_startDate = date;
    FillList();
}

void CSalesView::FillList()
{
    if (!m_database)
        return;
    wxBusyCursor wait;
    // The Thaw that belongs to this stands after the catch, so the list is painted again after a
    // database failure too. ReadSalesJournal returns its rows only when it has read them all, so a
    // failed reading leaves the list empty.
    Freeze();
    DeleteAllItems();
    long index = 0;
    try
    {
        for (const SalesJournalRow& row : ReadSalesJournal(*m_database, m_startDate))
        {
            const long data = row.isHeader ? kHeaderRow : kPurchaseRow;
            for (size_t column = 0; column < row.cells.size(); ++column)
                SetItemCell(index, static_cast<int>(column), row.cells[column], data);
            ++index;
        }
    }
    catch (const db::Exception& error)
    {
        ReportDaoError(error, "sales/errors/in-fill-list", error.GetSql(), __FILE__, __LINE__);
    }
    Thaw();
    FitColumnsToShownRows();
}

bool CSalesView::IsHeaderRow(long row) const
{
    return GetItemData(row) != kPurchaseRow;
}

// With a header in row 0 and its purchases in rows 1 and 2, a selection in row 2 is searched
// upwards through 1 to 0, and row 0 gives the number.
int CSalesView::SelectedCardNumber()
{
    const long selected = GetFirstSelected();
    if (selected < 0)
        return 0;
    const long header = FindSalesHeaderRow(selected, [this](long row) { return IsHeaderRow(row); });
    if (header < 0)
    {
        ui::MessageBox(wxString::FromUTF8("Внутренняя ошибка : дочерний элемент в списек не под родительским. "
                                          "Обратитесь к разработчику."),
                       wxString(), ui::MB_OK | ui::MB_ICONSTOP);
        return -1;
    }
    // The number stands before the first tab, so the cut to 260 characters cannot touch it.
    return ParseSalesHeaderNumber(GetItemText(header, 0).Left(260));
}

void CSalesView::OpenSelectedCard()
{
    const int number = SelectedCardNumber();
    // The test leaves out both 0, nothing selected, and -1, for which the message has already been
    // shown.
    if (number > 0 && m_services.openSaleCard)
        m_services.openSaleCard(number);
}

void CSalesView::DeleteSelectedCard()
{
    const long selected = GetFirstSelected();
    if (selected < 0 || !m_database)
        return;
    if (!IsHeaderRow(selected))
    {
        ShowSalesJournalDeleteHint();
        return;
    }
    const int number = ParseSalesHeaderNumber(GetItemText(selected, 0).Left(260));
    bool deleted = false;
    // On an exception deleted stays false, so the list and its selection remain as they were.
    try
    {
        deleted = DeleteSalesJournalCard(*m_database, m_services.processId ? m_services.processId() : wxString(),
                                         number, IsSaleCardOpenHere);
    }
    catch (const db::Exception& error)
    {
        ReportDaoError(error, "app/errors/cannot-execute-query", error.GetSql(), __FILE__, __LINE__);
    }
    if (!deleted)
        return;
    // From here on selected is only a position. If the header in row 6 of 9 rows went with its two
    // purchases, 6 rows remain and min(6, 5) selects row 5.
    FillList();
    // The row that stood there, or the last one, keeps the place of the deleted card.
    if (GetItemCount() > 0)
        SelectOnly(std::min(selected, static_cast<long>(GetItemCount()) - 1));
}

void CSalesView::OnItemDblClick(long)
{
    OpenSelectedCard();
}

// Handled keys are not skipped, so the base list does not act on them as well; the others must be
// passed on, or moving through the rows by keyboard would stop working.
void CSalesView::OnKeyDown(wxKeyEvent& event)
{
    switch (event.GetKeyCode())
    {
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        OpenSelectedCard();
        break;
    case WXK_DELETE:
    case WXK_NUMPAD_DELETE:
        DeleteSelectedCard();
        break;
    default:
        event.Skip();
    }
}
