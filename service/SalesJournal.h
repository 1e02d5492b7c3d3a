#pragma once
// The service journal without a window: the cards of one day, each followed by its purchases, read
// in one pass over two queries; the column layout of its options; and the deletion of a card from
// the journal with its right, its question and the service card's type lock. The journal's window
// (service/SalesView.h) only shows the rows and passes the keys on.

#include <functional>
#include <vector>

#include <wx/string.h>

#include "platform/ole/DateTime.h"

namespace db {
class Database;
}

// A row of the journal. A card's header row has one text, the card's fields joined by tabs
// (number, time, client, total); a purchase row six: the picture's index, articul, name,
// quantity, sum and master.
struct SalesJournalRow
{
    bool isHeader = false;
    int number = 0;  // the card the row belongs to
    std::vector<wxString> cells;
};

// The two queries of the day: its cards ([ServicesQuery], only those of [SalesMaster]; the older
// single-form window's cards have no header there) in the order of their time, and their lines.
wxString MakeSalesJournalCardsSql(const ole::DateTime& day);
wxString MakeSalesJournalLinesSql(const ole::DateTime& day);

// The rows of the day (only its date counts): each card's header row followed by its purchase
// rows. A database failure is the layer's exception.
std::vector<SalesJournalRow> ReadSalesJournal(db::Database& database, const ole::DateTime& day);

// The card number a header row's text begins with (up to its first tab); 0 when none.
int ParseSalesHeaderNumber(const wxString& headerText);
// The row at or above the row that is a card's header; -1 when there is none.
long FindSalesHeaderRow(long row, const std::function<bool(long row)>& isHeader);

// The journal's columns from the options: the purchase rows' columns from "SalesSubColNames" and
// "SalesSubColWidths", the card header rows' captions (the two-level list's sub-columns) from
// "SalesColNames" and "SalesColWidths". A name without a width of its own gets the default width.
struct SalesJournalColumns
{
    std::vector<wxString> names;     // the list's columns: the purchase rows
    std::vector<int> widths;
    std::vector<wxString> subNames;  // the list's sub-columns: the card header rows
    std::vector<int> subWidths;
};
SalesJournalColumns ReadSalesJournalColumns();

// The Delete key on a purchase row: the hint where to press it.
void ShowSalesJournalDeleteHint();

// The Delete key on a card's header row. The user needs the right to edit cards ("ReservEdit") and
// answers the question (default No); a card with lines a transfer invoice wrote off is refused,
// and the deletion holds the "reserv" type lock (refused with the lock's message while another
// workstation edits cards). A card open in a window of this program is not deleted under it: the
// user is told to close it first (isOpenHere answers whether it is). True when the card was
// deleted: the journal then reads its rows again.
bool DeleteSalesJournalCard(db::Database& database, const wxString& processId, int number,
                            const std::function<bool(int number)>& isOpenHere = {});

// Open journals read their rows again when cards were saved or deleted elsewhere in the program:
// the journal's window installs the listener, the card's document and commands call the notice.
void SetSaleCardsChangedListener(std::function<void()> listener);
void NotifySaleCardsChanged();
