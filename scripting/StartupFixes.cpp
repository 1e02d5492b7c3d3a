#include "app/AppDatabase.h"
#include "app/DbFunctions.h"
#include "app/DocumentLocks.h"
#include "app/ErrorReport.h"
#include "app/MessageText.h"
#include "app/Users.h"
#include "platform/db/Database.h"
#include "platform/ui/MessageBox.h"
#include "scripting/Scripter.h"

namespace {

// The lines of a service card whose card is gone. Three kinds of line without a card are not
// orphans and stay:
// - the older single-form window's cards, which have no header by design: that window always
//   writes the card's time and a calculation type with its lines, while the service card never
//   writes a calculation type;
// - the lines of a new card that a form on some workstation is composing: its header and the
//   lines' time are written only when it is saved, and while it is open its row in [Locks] ("new
//   reserv <number>", CDocumentLocks::MarkNewDocument) says so;
// - the lines whose card lies in the archive.
// A line with a time is an orphan only when it is later than the earliest line of a card that
// exists and has a line number (the lines from before the service card came into use stay); a
// line without one never belonged to a stored card.
// The first condition only names the candidates through the index on the card number (the few
// numbers without a card), so that the lines are not read one by one in the order of time.
const char* const kDeleteOrphanSales =
    "DELETE FROM Sales AS sl WHERE (sl.Number IN (SELECT s.Number FROM Sales AS s WHERE NOT EXISTS "
    "(SELECT * FROM SalesMaster WHERE ID=s.Number)) OR sl.Number Is Null) "
    "AND NOT EXISTS (SELECT * FROM SalesMaster WHERE ID=sl.Number) "
    "AND (sl.Time Is Null OR (sl.Time>(SELECT MIN(sll.Time) FROM Sales AS sll WHERE EXISTS "
    "(SELECT * FROM SalesMaster WHERE ID=sll.Number)) AND sl.LineNumber>0)) "
    "AND sl.CalculationType Is Null "
    "AND NOT EXISTS (SELECT * FROM Locks WHERE LockObject='new reserv ' & sl.Number) "
    "AND NOT EXISTS (SELECT * FROM ArcSalesMaster WHERE ID=sl.Number)";

} // namespace

void CScripter::DeleteOrphanSales()
{
    // A form whose program has ended (closed, or killed while composing or saving a new card) will
    // never save its card: its marks go first, so that its lines are orphans like any other.
    if (db::Database* database = GetAppDatabase())
    {
        try
        {
            CDocumentLocks(*database, wxString()).ClearEndedMarks();
        }
        catch (const db::Exception& error)
        {
            ReportDaoError(error, "app/errors/cannot-execute-query", error.GetSql(), __FILE__, __LINE__);
        }
    }
    ExecSql(kDeleteOrphanSales);
}

void CScripter::EnsureCurrencyRate()
{
    // A failing query has been reported and counts as no row: the insert is tried.
    if (SelectExists("SELECT * FROM CurrencyRates WHERE Currency='RUR' AND Month=Month(Now()) AND Year=Year(Now())"))
        return;
    ExecSql("INSERT INTO CurrencyRates (Month, Year, [Currency],Rate) VALUES(Month(Now()),Year(Now()),'RUR',1.0)");
}

void CScripter::ClearAssistantHistory()
{
    if (!HasRight("ScriptsAssistantClearHistory"))
    {
        ui::MessageBox(GetMessageText("access/not-enough-priv"), wxString(), ui::MB_OK | ui::MB_ICONEXCLAMATION);
        return;
    }
    if (ui::MessageBox(GetMessageText("scripter/assistant-clear-history/first"), wxString(),
                       ui::MB_YESNO | ui::MB_ICONEXCLAMATION) != ui::IDYES)
        return;
    ExecSql("DELETE * FROM [AssistantVisited]");
}
