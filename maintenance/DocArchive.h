#pragma once
// The document archive (command 32997): old service cards ([SalesMaster] with their lines in
// [Sales]) and stock transfer invoices ([Transfers] with [TransfersDetails]) move into the archive
// tables of the same layout ([ArcSalesMaster], [ArcSales], [ArcTransfers], [ArcTransfersDetails])
// and back, whole and with their IDs, so that every reference between them holds in either place.
// The working tables' counters stay above the archive's highest IDs, so that rows made later never
// collide with archived rows that come back. A move is one transaction: all of it or nothing.
//
// CDocArchive is what the dialog shows and does, without the dialog: the periods of documents in
// work and in the archive, the chosen item of the eight, and the move.

#include <wx/string.h>

#include "platform/ole/DateTime.h"

class CDocArchive
{
public:
    // The dialog's list, in its order.
    enum Choice
    {
        AllToWork,        // "Все данные в работе"
        AllToArchive,     // "Все данные в архиве"
        LastMonth,        // "За последний месяц" … "За последний год": the work keeps that many
        LastTwoMonths,    // calendar months, ending with the month of the latest document
        LastThreeMonths,
        LastSixMonths,
        LastYear,
        CurrentYear,      // "За текущий год": the work keeps the documents of this year
        ChoiceCount,
    };
    // The months the work keeps for each choice; kNoMonths for the choices without a count.
    static constexpr int kNoMonths = -100;
    static const int kMonthCounts[ChoiceCount];

    // Reads the periods (nothing before the first refresh): the four texts, the first guess of the
    // choice, the reference month and year, and the constants "%archive_from_date%" and
    // "%archive_to_date%" (written through to [Constants], then the constants are read again).
    void RefreshPeriods();

    const wxString& GetWorkFrom() const { return m_workFrom; }
    const wxString& GetWorkTo() const { return m_workTo; }
    const wxString& GetArchiveFrom() const { return m_archiveFrom; }
    const wxString& GetArchiveTo() const { return m_archiveTo; }
    // -1 until the first refresh.
    int GetChosenIndex() const { return m_chosen; }
    // False when there are no documents at all: the list and Apply are disabled.
    bool CanApply() const { return m_canApply; }
    int GetReferenceMonth() const { return m_referenceMonth; }
    int GetReferenceYear() const { return m_referenceYear; }

    // Where a split of the choice (LastMonth to CurrentYear) puts the boundary: 00:00:00 on the
    // first day of a month. A document of exactly that moment goes to the archive, a later one
    // stays in work. Not valid for the other choices, or before a refresh found documents.
    ole::DateTime GetBoundary(int choice) const;

    // The move of the choice, under the wait window, in one transaction, followed by the message
    // "archive/all-done" or "archive/errors" and a refresh. True when committed.
    bool Apply(int choice);

    // Lifts the working table's counter above the archive's highest ID: a row that holds only the
    // next ID is added and deleted. True when nothing had to be done or both statements ran.
    static bool RaiseCounter(const wxString& archiveTable, const wxString& workTable);

private:
    bool RunMove(int choice);

    wxString m_archiveFrom;
    wxString m_archiveTo;
    wxString m_workFrom;
    wxString m_workTo;
    int m_chosen = -1;
    int m_referenceMonth = -1;
    int m_referenceYear = -1;
    bool m_canApply = false;
};
