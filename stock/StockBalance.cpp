#include "stock/StockBalance.h"

#include <memory>
#include <vector>

#include "app/AppConst.h"
#include "app/AppDatabase.h"
#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "app/MessageText.h"
#include "app/ProgressDlg.h"
#include "app/Users.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/db/jet/JetText.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Progress.h"

namespace {

const char* const kExpiredConstant = "%stock_balance_expired%";

db::Database& Database()
{
    db::Database* database = GetAppDatabase();
    if (!database)
        throw db::Exception(0, "No database is open.");
    return *database;
}

// A quantity as the balances count it: the line's double narrowed to single precision.
double LineQuantity(const db::Recordset& lines, const wxString& field)
{
    return static_cast<float>(VariantToDouble(lines.GetFieldValue(field)));
}

// Quantities enter statements in full, in parentheses, so that a negative one stays a number.
wxString Number(double value)
{
    return "(" + DoubleToText(value) + ")";
}

// The first field of the first row; Empty when there is none. A failure passes to the caller.
ole::Variant FirstValue(db::Database& database, const wxString& sql)
{
    db::Recordset row(database);
    row.Open(db::Recordset::OpenType::Snapshot, sql, db::ReadOnly | db::ForwardOnlyOption);
    return row.IsEOF() ? ole::Variant() : row.GetFieldValue(0);
}

void MoveBalance(db::Database& database, const wxString& articul, int place, double delta)
{
    const wxString where = " WHERE [PlaceID]=" + IntToText(place) + " AND [ProductArticul]=" + SqlTextLiteral(articul);
    if (!FirstValue(database, "SELECT [ID] FROM [StockBalance]" + where).IsEmpty())
        database.Execute("UPDATE [StockBalance] SET [InStock]=[InStock]+" + Number(delta) + where);
    else
        database.Execute("INSERT INTO [StockBalance] ([ProductArticul], [PlaceID], [InStock]) VALUES (" +
                         SqlTextLiteral(articul) + ", " + IntToText(place) + ", " + DoubleToText(delta) + ")");
}

void MarkApplied(db::Database& database, int transferId)
{
    database.Execute("UPDATE [Transfers] SET [Transfers].[Applied]=True WHERE [Transfers].[ID]=" +
                     IntToText(transferId));
}

// Runs the application of one invoice in one transaction; a database failure is reported, undone
// and leaves the balances marked out of date.
template <typename Apply>
bool ApplyInvoice(Apply apply)
{
    try
    {
        db::Database& database = Database();
        db::Transaction transaction(database);
        apply(database);
        transaction.Commit();
        return true;
    }
    catch (const db::Exception& error)
    {
        ReportDaoError(error, "app/errors/cannot-execute-query", error.GetSql(), __FILE__, __LINE__);
    }
    MarkStockBalanceExpired();
    return false;
}

struct Movement
{
    wxString articul;
    double quantity = 0.0;
    bool incoming = false;  // else it leaves the place
    bool count = false;
    int transfer = 0;
    bool firstOfProduct = false;
};

bool SameArticul(const wxString& a, const wxString& b)
{
    if (a == b)
        return true;
    const std::string left = a.utf8_string();
    const std::string right = b.utf8_string();
    return db::jet::CompareText(left.data(), left.size(), right.data(), right.size()) == 0;
}

// The rows of a place go in batches, one transaction each, so that the rebuild is not one
// statement's commit per product; a batch ends before the question about cancelling, so that no
// other workstation waits on the question.
class InsertBatch
{
public:
    explicit InsertBatch(db::Database& database) : m_database(database) { Begin(); }
    ~InsertBatch()
    {
        if (m_open)
        {
            try
            {
                m_database.Rollback();
            }
            catch (const db::Exception&)
            {
            }
        }
    }
    InsertBatch(const InsertBatch&) = delete;
    InsertBatch& operator=(const InsertBatch&) = delete;

    void Begin()
    {
        m_database.BeginTrans();
        m_open = true;
    }
    void Commit()
    {
        if (!m_open)
            return;
        m_open = false;
        m_database.CommitTrans();
    }

private:
    db::Database& m_database;
    bool m_open = false;
};

} // namespace

void MarkStockBalanceExpired()
{
    if (CAppConst* constants = GetAppConstants())
        constants->SetConstant(kExpiredConstant, "True", true);
}

bool ApplyTransfer(int transferId, int fromPlace, int toPlace)
{
    return ApplyInvoice([&](db::Database& open) {
        const wxString keeps = "SELECT [HasBalance] FROM [Places] WHERE [ID]=";
        const bool fromKeeps = OleVariantToBool(FirstValue(open, keeps + IntToText(fromPlace)));
        const bool toKeeps = OleVariantToBool(FirstValue(open, keeps + IntToText(toPlace)));
        db::Recordset lines(open);
        lines.Open(db::Recordset::OpenType::Snapshot,
                   "SELECT [ProductArticul], [Quantity] FROM [TransfersDetails] WHERE [TransferID]=" +
                       IntToText(transferId) + " ORDER BY [ID]",
                   db::ReadOnly | db::ForwardOnlyOption);
        for (; !lines.IsEOF(); lines.MoveNext())
        {
            const double quantity = LineQuantity(lines, "Quantity");
            const wxString articul = VariantToText(lines.GetFieldValue("ProductArticul"));
            if (fromKeeps)
                MoveBalance(open, articul, fromPlace, -quantity);
            if (toKeeps)
                MoveBalance(open, articul, toPlace, quantity);
        }
        lines.Close();
        MarkApplied(open, transferId);
    });
}

bool ApplyStocktaking(int transferId, int place)
{
    const wxString invoice = IntToText(transferId);
    const wxString placeText = IntToText(place);
    return ApplyInvoice([&](db::Database& open) {
        open.Execute("DELETE FROM [StockBalance] WHERE [PlaceID]=" + placeText +
                     " AND [ProductArticul] IN (SELECT DISTINCT [ProductArticul] FROM [TransfersDetails] "
                     "WHERE [TransferID]=" + invoice + ")");
        db::Recordset products(open);
        products.Open(db::Recordset::OpenType::Snapshot,
                      "SELECT [ProductArticul] FROM [TransfersDetails] WHERE [TransferID]=" + invoice +
                          " GROUP BY [ProductArticul]",
                      db::ReadOnly | db::ForwardOnlyOption);
        // The count's own time, compared as stored: what came later is what moved after the count.
        const wxString countTime = "(SELECT [Time] FROM [Transfers] WHERE [ID]=" + invoice + ")";
        for (; !products.IsEOF(); products.MoveNext())
        {
            const wxString articul = SqlTextLiteral(VariantToText(products.GetFieldValue(0)));
            const double counted = VariantToDouble(FirstValue(open, "SELECT Sum([Quantity]) FROM [TransfersDetails] WHERE [TransferID]=" +
                                                          invoice + " AND [ProductArticul]=" + articul));
            const wxString later = "=" + placeText + " AND [ProductArticul]=" + articul + " AND [Time]>" + countTime +
                                   " AND [IsStocktaking]=False";
            const wxString sum = "SELECT Sum([Quantity]) FROM [TransfersDetailsNoDraftsQuery] WHERE ";
            const double laterIn = VariantToDouble(FirstValue(open, sum + "[ToID]" + later));
            const double laterOut = VariantToDouble(FirstValue(open, sum + "[FromID]" + later));
            open.Execute("INSERT INTO [StockBalance] ([ProductArticul], [PlaceID], [InStock]) VALUES (" + articul +
                         ", " + placeText + ", " + DoubleToText(counted + laterIn - laterOut) + ")");
        }
        products.Close();
        MarkApplied(open, transferId);
    });
}

int RecalcPlaceStockBalance(int placeId, CProgressDlg* progress, double share, int places, bool* failed)
{
    db::Database& database = Database();
    const wxString place = IntToText(placeId);
    if (progress)
        progress->SetText(GetMessageText("transfer/searching"));

    // The place's movements in one pass, product after product, each product's in time order;
    // movements of one moment keep the order of their invoices and lines.
    std::vector<Movement> moves;
    int productCount = 0;
    {
        db::Recordset rows(database);
        rows.Open(db::Recordset::OpenType::Snapshot,
                  "SELECT [ProductArticul], [Quantity], [ToID], [IsStocktaking], [TransferID] FROM "
                  "[TransfersDetailsNoDraftsQuery] WHERE [FromID]=" + place + " OR [ToID]=" + place +
                      " ORDER BY [ProductArticul], [Time], [TransferID], [ID]",
                  db::ReadOnly | db::ForwardOnlyOption);
        for (; !rows.IsEOF(); rows.MoveNext())
        {
            Movement move;
            move.articul = VariantToText(rows.GetFieldValue(0));
            // A line without a product moves nothing.
            if (move.articul.empty())
                continue;
            move.firstOfProduct = moves.empty() || !SameArticul(move.articul, moves.back().articul);
            if (move.firstOfProduct)
                ++productCount;
            move.quantity = LineQuantity(rows, "Quantity");
            move.incoming = VariantToInt(rows.GetFieldValue(2)) == placeId;
            move.count = OleVariantToBool(rows.GetFieldValue(3));
            move.transfer = VariantToInt(rows.GetFieldValue(4));
            moves.push_back(std::move(move));
        }
    }
    if (moves.empty())
        return 0;
    if (progress)
        progress->StepProgress(share * 0.1);

    InsertBatch batch(database);
    int handled = 0;
    // Writes the product's row; every tenth product moves the progress and polls Esc. A row that
    // cannot be written is reported and the rebuild goes on with the next product, so that the
    // others get theirs. False stops the place: the user's cancel (result 1).
    int result = 0;
    const auto finishProduct = [&](const wxString& articul, double balance) {
        if (!ExecSql("INSERT INTO [StockBalance] (ProductArticul, PlaceID, InStock) VALUES ({0}, {1}, {2}) ",
                     SqlTextLiteral(articul), place, DoubleToText(balance)) &&
            failed)
            *failed = true;
        ++handled;
        if (handled % 10 != 0)
            return true;
        if (progress)
        {
            progress->SetText(
                FormatMessageText("transfer/stock-balance-progress", placeId, places, handled, productCount));
            progress->StepProgress(share * 0.9 * 10 / productCount);
        }
        if (!ui::PollEscape())
            return true;
        batch.Commit();
        if (ui::MessageBox(GetMessageText("transfer/ask-cancel"), wxString(), ui::MB_YESNO | ui::MB_ICONQUESTION) ==
            ui::IDYES)
        {
            result = 1;
            return false;
        }
        batch.Begin();
        return true;
    };

    double balance = 0.0;
    // The count whose lines are being read: several lines of a product in one count add up, as
    // when the count is applied.
    int countTransfer = 0;
    size_t first = 0;
    for (size_t i = 0; i < moves.size(); ++i)
    {
        const Movement& move = moves[i];
        if (move.firstOfProduct)
        {
            first = i;
            balance = 0.0;
            countTransfer = 0;
        }
        if (move.count)
        {
            balance = move.transfer == countTransfer ? balance + move.quantity : move.quantity;
            countTransfer = move.transfer;
        }
        else
        {
            countTransfer = 0;
            balance += move.incoming ? move.quantity : -move.quantity;
        }
        const bool lastOfProduct = i + 1 == moves.size() || moves[i + 1].firstOfProduct;
        if (lastOfProduct && !finishProduct(moves[first].articul, balance))
            break;
    }
    batch.Commit();
    return result;
}

bool RecalcAllStockBalances()
{
    if (!HasRight("TransferEdit"))
    {
        ui::MessageBox(GetMessageText("access/not-enough-priv"), wxString(), ui::MB_OK | ui::MB_ICONEXCLAMATION);
        return false;
    }
    // An Esc pressed before the rebuild began does not cancel it.
    ui::PollEscape();
    const bool ownProgress = !GetProgressDlg() || GetProgressDlg()->GetMode() == CProgressDlg::Mode::None;
    BeginProgress();
    CProgressDlg* progress = GetProgressDlg();
    progress->SetCaption(GetMessageText("transfer/recalc-stock-balance"));

    bool cancelled = false;
    bool failed = false;
    // Out of date from the moment the table is emptied until every place is rebuilt, so that a
    // rebuild that never ends (the program killed, the machine off) does not leave a half-empty
    // table marked as current.
    MarkStockBalanceExpired();
    try
    {
        db::Database& database = Database();
        if (!ExecSql("DELETE * FROM [StockBalance]"))
        {
            failed = true;
        }
        else
        {
            std::vector<int> places;
            {
                db::Recordset rows(database);
                rows.Open(db::Recordset::OpenType::Snapshot, "SELECT ID FROM Places WHERE HasBalance=True ORDER BY ID",
                          db::ReadOnly | db::ForwardOnlyOption);
                for (; !rows.IsEOF(); rows.MoveNext())
                    places.push_back(VariantToInt(rows.GetFieldValue(0)));
            }
            const int count = static_cast<int>(places.size());
            const double share = count > 0 ? 1.0 / count : 1.0;
            for (const int place : places)
            {
                cancelled = RecalcPlaceStockBalance(place, progress, share, count, &failed) == 1;
                if (cancelled)
                    break;
            }
        }
    }
    catch (const db::Exception& error)
    {
        ReportDaoException(error, GetMessageText("transfer/errors/calc-error"), error.GetSql(), __FILE__, __LINE__);
        failed = true;
    }
    if (CAppConst* constants = GetAppConstants())
        constants->SetConstant(kExpiredConstant, cancelled || failed ? "True" : "False", true);
    progress->SetText(GetMessageText("transfer/stock-balance-done"));
    progress->SetProgress(1.0);
    if (cancelled)
        ui::MessageBox(GetMessageText("transfer/calc-interrupted"), wxString(), ui::MB_OK | ui::MB_ICONINFORMATION);
    if (ownProgress)
        EndProgress();
    return !cancelled && !failed;
}
