#include <algorithm>
#include <vector>

#include <wx/arrstr.h>

#include "app/AppDatabase.h"
#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/DocumentLocks.h"
#include "app/ErrorReport.h"
#include "app/MessageText.h"
#include "app/Users.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/ui/MessageBox.h"
#include "scripting/Scripter.h"
#include "scripting/StartupFixes.h"
#include "service/SaleCardDelete.h"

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
// The numbers of the candidates are found first, each number once, through the index on the card
// number, by a read that writes nothing; the deletion then looks at the lines of those numbers
// alone, and is not made when there are none.
const char* const kNumbersWithoutCard =
    "SELECT d.Number FROM (SELECT DISTINCT Number FROM Sales) AS d WHERE NOT EXISTS "
    "(SELECT * FROM SalesMaster WHERE ID=d.Number)";
const char* const kDeleteOrphanSales =
    "DELETE FROM Sales AS sl WHERE ({0}) "
    "AND NOT EXISTS (SELECT * FROM SalesMaster WHERE ID=sl.Number) "
    "AND (sl.Time Is Null OR (sl.Time>(SELECT MIN(sll.Time) FROM Sales AS sll WHERE EXISTS "
    "(SELECT * FROM SalesMaster WHERE ID=sll.Number)) AND sl.LineNumber>0)) "
    "AND sl.CalculationType Is Null "
    "AND NOT EXISTS (SELECT * FROM Locks WHERE LockObject='new reserv ' & sl.Number) "
    "AND NOT EXISTS (SELECT * FROM ArcSalesMaster WHERE ID=sl.Number)";
// Numbers a deletion names at most.
const size_t kNumbersAtOnce = 500;

// The marks of new forms whose programs have ended go, and with them the cards those forms had
// written a header for only for a computation (the master's salary) and the user never saved: the
// card of a form that no longer runs is no card. Which workstations have ended is the marks' own
// decision: what it leaves in [Locks] still runs. Decided and removed in one transaction, so that
// no card its user saves meanwhile is taken for one whose form ended.
void DropCardsOfEndedForms(db::Database& database)
{
    CDocumentLocks(database, wxString()).ClearEndedMarks(DropCardsOfRemovedMarks);
}

} // namespace

void DeleteOrphanSales(db::Database& database, CKeptErrorReports& failures)
{
    // A form whose program has ended (closed, or killed while composing or saving a new card) will
    // never save its card: its marks go first, so that its lines are orphans like any other. Only
    // the marks of holders known to have ended go (CDocumentLocks::GetHolderState): those of an
    // earlier release, which keeps no mark of presence, stay with their lines.
    try
    {
        DropCardsOfEndedForms(database);
    }
    catch (const db::Exception& error)
    {
        failures.KeepDaoError(error, "app/errors/cannot-execute-query", error.GetSql(), __FILE__, __LINE__);
    }
    wxString sql = kNumbersWithoutCard;
    try
    {
        std::vector<wxString> numbers;
        bool withoutNumber = false;
        {
            db::Recordset rows(database);
            rows.Open(db::Recordset::OpenType::Snapshot, sql, db::ReadOnly | db::ForwardOnlyOption);
            for (; !rows.IsEOF(); rows.MoveNext())
            {
                const ole::Variant number = rows.GetFieldValue(0);
                if (number.IsNull())
                    withoutNumber = true;
                else
                    numbers.push_back(VariantToText(number));
            }
        }
        if (numbers.empty() && !withoutNumber)
            return;
        // All of it or nothing, as the one statement it stands for.
        db::Transaction together(database);
        for (size_t first = 0; first == 0 || first < numbers.size(); first += kNumbersAtOnce)
        {
            wxString named = "sl.Number Is Null";
            if (first < numbers.size())
            {
                std::vector<wxString> some(numbers.begin() + static_cast<std::ptrdiff_t>(first),
                                           numbers.begin() + static_cast<std::ptrdiff_t>(
                                                                 std::min(numbers.size(), first + kNumbersAtOnce)));
                named = "sl.Number IN (" + wxJoin(wxArrayString(some.size(), some.data()), ',') + ")" +
                        (first == 0 ? " OR " + named : wxString());
            }
            sql = MakeSql(kDeleteOrphanSales, named);
            database.Execute(sql);
        }
        sql = "COMMIT";
        together.Commit();
    }
    catch (const db::Exception& error)
    {
        failures.KeepDaoError(error, "app/errors/cannot-execute-query", sql, __FILE__, __LINE__);
    }
}

void CScripter::DeleteOrphanSales()
{
    db::Database* database = GetAppDatabase();
    if (!database)
        return;
    CKeptErrorReports failures;
    ::DeleteOrphanSales(*database, failures);
    failures.Report();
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
