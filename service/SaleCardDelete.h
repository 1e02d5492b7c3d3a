#pragma once
// Deleting a service card without opening it, as the service journal and the report command that
// deletes a booked card do, and the checks both make first: lines a stock transfer invoice has
// written off keep their card, and so does a certificate or deposit already spent on another card.
// The open card's own deletion (CReservDoc) uses the same checks and statements.

#include <vector>

#include <wx/string.h>

namespace db {
class Database;
}

// The message listing the card's lines written off by a transfer invoice ("reserv/block-delete",
// then each articul with its invoice), empty when there are none. When the lines cannot be read
// the failure is reported and the message names none, so the card is not deleted either.
wxString TransferredLinesMessage(int cardId);

// The refusal that the card's rows call for now: a line an invoice has written off, or a
// certificate or deposit of the card spent on another card; empty when the card may go. Read
// inside the deletion's own transaction. Throws db::Exception.
wxString SaleCardDeleteRefusal(db::Database& database, int cardId);

// Deletes the card with its lines and the certificates it issued, in one transaction; refuses
// with its own message when, by then, a line is on an invoice or a certificate issued on the card
// was used on another card. True when the card was deleted; false when refused or failed (then
// nothing changed). Then the client card in force at the card's time is recalculated.
bool DeleteSaleCard(int cardId);

// A gift certificate or deposit that the card sells has paid for something on another card.
// Throws db::Exception.
bool IsIssuedCertificateUsed(int cardId);
// The refusal that goes with it.
wxString UsedCertificateMessage();
// The gift certificates the card's lines issue, and its deposits that no other card tops up.
// Throws db::Exception.
void DeleteIssuedCertificates(db::Database& database, int cardId);

// The refusal for a card that a window of this program shows: its window would save a header
// that is no longer there.
wxString OpenSaleCardMessage(int cardId);

// The row of [Locks] that says a new card's header was written only for a computation of its form
// (the master's salary is computed from the stored card): the user has not saved the card. It has
// the holder of the card's mark of a new form ("new reserv N", CDocumentLocks::MarkNewDocument), so
// that the two end together, and goes when the user saves the card or the card is dropped. While
// its workstation runs, the mark alone keeps the card from being a sale; once that workstation has
// ended, the row says that the card is none.
wxString ComputedHeaderMark(int cardId);
// Writes the row (once, under the holder of the card's mark; nothing without a mark) or removes it.
// Throws db::Exception.
void MarkComputedHeader(db::Database& database, int cardId, bool computed);

// What a new card that is dropped leaves nothing of: its lines, its header (also when a save wrote
// it), the certificates it issued, the deposits no line of any card refers to, and the row of a
// header written for a computation. Throws db::Exception.
void DropNewSaleCardRows(db::Database& database, int cardId);
// The same for a card whose form ended without the user saving it, no window open on it: the
// client cards in force for its header's client at its time are recalculated, inside the caller's
// transaction and asking nothing (an archived card stops the recalculation). Throws db::Exception.
void DropUnsavedSaleCard(db::Database& database, int cardId);
// What goes with the marks of new forms whose workstations ended (CDocumentLocks::ClearEndedMarks
// at the start, the administrator's ClearAllLocks), in the transaction that removes them: each card
// whose row of a header written only for a computation is among the rows removed is dropped as
// DropUnsavedSaleCard drops it, for no form will ever save it. The number of cards dropped. Throws
// db::Exception.
long DropCardsOfRemovedMarks(db::Database& database, const std::vector<wxString>& removedMarks);

class CDocumentLocks;

// DeleteSaleCard as the journal and the report command run it: under the "reserv" lock, so that
// no workstation edits service cards meanwhile; refused with the lock's message while another
// one does. The lock is given back when this call took it.
bool DeleteSaleCardUnderLock(int cardId, CDocumentLocks& locks);
