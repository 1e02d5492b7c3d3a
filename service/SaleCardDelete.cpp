/*
 * Removes service cards with their lines and the certificates they issued, and decides when a card
 * must stay. DeleteSaleCardUnderLock takes the document lock around DeleteSaleCard, which checks
 * for a refusal, deletes and recalculates the client's card in one transaction. A second path
 * drops cards whose header was written only for a computation: MarkComputedHeader notes such a
 * card in Locks, and DropCardsOfRemovedMarks later turns the removed marks back into card numbers
 * and drops those cards without the refusal checks.
 */
#include "service/SaleCardDelete.h"

#include "app/AppDatabase.h"
#include "app/Conversions.h"
#include "app/DocumentLocks.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "app/MessageText.h"
#include "clients/ClientCards.h"
#include "platform/db/Database.h"
#include "platform/ui/MessageBox.h"
#include "service/ReservLine.h"

// An empty result means that no line of the card has been taken by an invoice; otherwise the text
// lists one article with its invoice number per row.
wxString TransferredLinesRefusal(db::Database& database, int cardId)
{
    db::Recordset lines(database);
    lines.Open(db::Recordset::OpenType::ForwardOnly,
               MakeSql("SELECT TransferID, ProductArticul FROM Sales WHERE Number={0} AND NOT IsNull(TransferID)",
                       IntToText(cardId)),
               db::ReadOnly);
    if (lines.IsEOF())
        return wxString();
    wxString listed;
    for (; !lines.IsEOF(); lines.MoveNext())
        listed += VariantToText(lines.GetFieldValue("ProductArticul")) + " (" + GetMessageText("re/msg/nakladnaya") +
                  wxString::FromUTF8(" №") + IntToText(VariantToInt(lines.GetFieldValue("TransferID"))) + ")\n";
    return GetMessageText("reserv/block-delete") + listed;
}

wxString TransferredLinesMessage(int cardId)
{
    try
    {
        return TransferredLinesRefusal(RequireAppDatabase(), cardId);
    }
    catch (const db::Exception& error)
    {
        ReportDaoError(error, "app/errors/in-select-exists", wxString(), __FILE__, __LINE__);
    }
    // When the query fails, the general refusal is still returned: an empty string would read as
    // leave to delete.
    return GetMessageText("reserv/block-delete");
}

wxString SaleCardDeleteRefusal(db::Database& database, int cardId)
{
    const wxString transferred = TransferredLinesRefusal(database, cardId);
    if (!transferred.empty())
        return transferred;
    return IsIssuedCertificateUsed(cardId) ? UsedCertificateMessage() : wxString();
}

// A line with a negative CertificateOperation on another card counts as spending. If card 12
// issued certificate 5 and card 20 has such a line for it, the answer is true; the same line on
// card 12 itself does not count.
bool IsIssuedCertificateUsed(int cardId)
{
    db::Recordset used(RequireAppDatabase());
    used.Open(db::Recordset::OpenType::ForwardOnly,
              MakeSql("SELECT sl.ID FROM Sales AS sl WHERE sl.Number={0} AND (sl.CertificateOperation={1} OR "
                      "sl.CertificateOperation={2}) AND EXISTS (SELECT * FROM Sales WHERE CertificateOperation<0 AND "
                      "Number<>{0} AND CertificateID=sl.CertificateID)",
                      IntToText(cardId), IntToText(kIssueCertificateOperation), IntToText(kIssueDepositOperation)),
              db::ReadOnly);
    return !used.IsEOF();
}

wxString UsedCertificateMessage()
{
    return wxString::FromUTF8(
        "В карточке обслуживания оформлен сертификат, по которому зафиксированы продажи. Удаление невозможно.");
}

// Must run while the card's rows are still in Sales, because the certificates are found through
// those lines.
void DeleteIssuedCertificates(db::Database& database, int cardId)
{
    const wxString card = IntToText(cardId);
    database.Execute(MakeSql("DELETE * FROM Certificates WHERE ID IN (SELECT CertificateID FROM Sales WHERE "
                             "Number={0} AND CertificateOperation={1})",
                             card, IntToText(kIssueCertificateOperation)));
    // A deposit certificate may be named by deposit lines of several cards, so it goes only when
    // no other card has one. The card's own lines still exist here, hence the test on a different
    // Number.
    database.Execute(MakeSql("DELETE * FROM Certificates WHERE ID IN (SELECT CertificateID FROM Sales AS sl WHERE "
                             "Number={0} AND CertificateOperation={1} AND NOT EXISTS(SELECT * FROM Sales WHERE "
                             "Number<>{0} AND CertificateOperation={1} AND CertificateID=sl.CertificateID))",
                             card, IntToText(kIssueDepositOperation)));
}

bool DeleteSaleCard(int cardId)
{
    const wxString card = IntToText(cardId);
    // The client and the time are read first, since the recalculation needs them after the header
    // row is gone. Ask also comes before the transaction begins.
    const ole::DateTime time = VariantToDate(QueryValue("SELECT Time FROM SalesMaster WHERE ID={0}", card));
    const int clientId = QueryInt("SELECT ClientID FROM SalesMaster WHERE ID={0}", card);
    wxString refusal;
    ClientCardRecalcs recalcs;
    recalcs.Add(clientId, time);
    recalcs.Ask();
    try
    {
        db::Database& database = RequireAppDatabase();
        // The card, its lines and its certificates go together with the client's card balances or
        // not at all, and only while no invoice has taken a line and no certificate of the card
        // was spent: checked again inside, since another workstation may have done either since
        // the caller looked.
        db::Transaction together(database);
        refusal = SaleCardDeleteRefusal(database, cardId);
        if (refusal.empty())
        {
            // Certificates go before the lines that lead to them, and the recalculation runs last,
            // so that it works on the data without this card. Commit is reached only if every step
            // succeeded; on a refusal nothing has been written.
            DeleteIssuedCertificates(database, cardId);
            database.Execute(wxString::Format("DELETE FROM Sales WHERE Number=%d", cardId));
            database.Execute(wxString::Format("DELETE FROM SalesMaster WHERE ID=%d", cardId));
            recalcs.RunInside(database);
            together.Commit();
        }
    }
    catch (const db::Exception& error)
    {
        ReportDaoError(error, "master-rec-doc/errors/in-doc-delete", wxString(), __FILE__, __LINE__);
        return false;
    }
    // Told once nothing is held any more.
    if (!refusal.empty())
    {
        ui::MessageBox(refusal, wxString(), ui::MB_OK);
        return false;
    }
    return true;
}

wxString ComputedHeaderMark(int cardId)
{
    return CDocumentLocks::GetNewDocumentMark(CDocumentLocks::GetLockName("reserv"), cardId) + " computed";
}

// The new row copies the ProcessID of the card's ordinary new-document mark, so both belong to the
// same process. Without that mark nothing is inserted, and a second call adds no duplicate.
void MarkComputedHeader(db::Database& database, int cardId, bool computed)
{
    const wxString row = SqlTextLiteral(ComputedHeaderMark(cardId));
    if (!computed)
    {
        database.Execute("DELETE * FROM [Locks] WHERE [LockObject]=" + row);
        return;
    }
    const wxString mark =
        SqlTextLiteral(CDocumentLocks::GetNewDocumentMark(CDocumentLocks::GetLockName("reserv"), cardId));
    database.Execute(MakeSql("INSERT INTO [Locks] ([LockObject], [ProcessID]) SELECT {0}, [ProcessID] FROM [Locks] "
                             "WHERE [LockObject]={1} AND NOT EXISTS (SELECT * FROM [Locks] WHERE [LockObject]={0})",
                             row, mark));
}

namespace {

// The card a row of [Locks] names as one whose header was written only for a computation; 0 for
// any other row.
int CardOfComputedHeaderMark(const wxString& name)
{
    // The mark made for card 0 serves as a pattern: what stands before its first zero is the
    // prefix and what follows is the suffix, so the parser keeps step with ComputedHeaderMark.
    const wxString sample = ComputedHeaderMark(0);
    const wxString prefix = sample.BeforeFirst('0');
    const wxString suffix = sample.AfterFirst('0');
    if (!name.StartsWith(prefix) || !name.EndsWith(suffix) || name.length() <= prefix.length() + suffix.length())
        return 0;
    // Rebuilding the mark from the number catches loose matches: a middle part "07" reads as 7,
    // but the mark of card 7 has no leading zero, so the row is passed over.
    const int card = TextToInt(name.Mid(prefix.length(), name.length() - prefix.length() - suffix.length()));
    // Only a row of exactly that form names a card.
    return card > 0 && name == ComputedHeaderMark(card) ? card : 0;
}

} // namespace

// Here certificates are found by their own SalesNumber and TypeID rather than through the lines,
// so those are deleted first. With them gone, the deposit test below needs no exception for this
// card: any deposit line it finds belongs to another one. The computed mark goes last.
void DropNewSaleCardRows(db::Database& database, int cardId)
{
    const wxString card = IntToText(cardId);
    database.Execute(MakeSql("DELETE FROM Sales WHERE Number={0}", card));
    database.Execute(MakeSql("DELETE FROM SalesMaster WHERE ID={0}", card));
    database.Execute(MakeSql("DELETE * FROM Certificates WHERE SalesNumber={0} AND TypeID={1}", card,
                             IntToText(kIssueCertificateOperation)));
    database.Execute(MakeSql("DELETE * FROM Certificates AS ct WHERE SalesNumber={0} AND TypeID={1} AND NOT "
                             "EXISTS(SELECT * FROM Sales WHERE CertificateOperation={1} AND CertificateID=ct.ID)",
                             card, IntToText(kIssueDepositOperation)));
    MarkComputedHeader(database, cardId, false);
}

void DropUnsavedSaleCard(db::Database& database, int cardId)
{
    // The client and time are collected before the header is deleted, and the inner block closes
    // the recordset before the deletes start. A card with no header row adds nothing to
    // recalculate, but its other rows are still dropped.
    ClientCardRecalcs recalcs;
    {
        db::Recordset header(database);
        header.Open(db::Recordset::OpenType::Snapshot,
                    MakeSql("SELECT [ClientID], [Time] FROM [SalesMaster] WHERE [ID]={0}", IntToText(cardId)),
                    db::ReadOnly);
        if (!header.IsEOF())
            recalcs.Add(VariantToInt(header.GetFieldValue(0)), VariantToDate(header.GetFieldValue(1)));
    }
    DropNewSaleCardRows(database, cardId);
    recalcs.RunInside(database);
}

// Marks of other kinds are passed over and not counted. No transaction is opened here, so a caller
// that needs all the cards dropped or none must hold one.
long DropCardsOfRemovedMarks(db::Database& database, const std::vector<wxString>& removedMarks)
{
    long dropped = 0;
    for (const wxString& mark : removedMarks)
    {
        const int card = CardOfComputedHeaderMark(mark);
        if (card == 0)
            continue;
        DropUnsavedSaleCard(database, card);
        ++dropped;
    }
    return dropped;
}

wxString OpenSaleCardMessage(int cardId)
{
    return wxString::Format(wxString::FromUTF8("Карточка обслуживания № %d открыта в окне программы. Закройте её "
                                               "окно, чтобы удалить карточку."),
                            cardId);
}

bool DeleteSaleCardUnderLock(int cardId, CDocumentLocks& locks)
{
    const wxString lockName = CDocumentLocks::GetLockName("reserv");
    // The lock covers the whole document type, not this one card.
    const CDocumentLocks::LockResult lock = locks.Lock(lockName);
    if (lock == CDocumentLocks::LockResult::Refused)
    {
        ui::MessageBox(CDocumentLocks::MakeRefusalText(CDocumentLocks::GetLockCaption(lockName)));
        return false;
    }
    const bool deleted = DeleteSaleCard(cardId);
    // Only a lock taken by this call is released; one that was held before it stays with its
    // holder.
    if (lock == CDocumentLocks::LockResult::Taken)
        locks.UnlockDocumentType(lockName);
    return deleted;
}
