#pragma once
// The list of the service journal: the cards of the chosen day, each a header row ("caption: value"
// pairs across the row) followed by its purchases in the list's columns. Enter or a double click
// opens the card of the header at or above the row; Delete on a header deletes the card.

#include <functional>
#include <vector>

#include "platform/ole/DateTime.h"
#include "records/ListViewEx.h"

namespace db {
class Database;
}

// What the journal needs of the program: opening a card by its number, and the identifier of this
// instance under which it takes the service card's lock.
struct SalesJournalServices
{
    std::function<void(int cardNumber)> openSaleCard;
    std::function<wxString()> processId;
};

class CSalesView : public CListViewEx2
{
public:
    // The database is observed, not owned; the start date is now.
    CSalesView(wxWindow* parent, db::Database* database, SalesJournalServices services);

    // Columns from the options, then the first filling.
    void OnInitialUpdate();
    void SetStartDate(const ole::DateTime& date);
    const ole::DateTime& GetStartDate() const { return m_startDate; }
    // Reads the day's rows again; a database failure is reported and the rows read so far stay.
    void FillList();
    void SetUpColumns();

    void OpenSelectedCard();
    void DeleteSelectedCard();

protected:
    void OnItemDblClick(long row) override;

private:
    void OnKeyDown(wxKeyEvent& event);
    bool IsHeaderRow(long row) const;
    // The number of the card the header at or above the first selected row names; 0 when none is
    // selected, -1 (after the internal-error message) when no header stands above.
    int SelectedCardNumber();

    db::Database* m_database;
    SalesJournalServices m_services;
    ole::DateTime m_startDate;
};
