#include "stock/StockBalance.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/AppConst.h"
#include "app/AppDatabase.h"
#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/DocumentLocks.h"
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

// The first field of the first row; Empty when there is none. A failure passes to the caller.
ole::Variant FirstValue(db::Database& database, const wxString& sql)
{
    db::Recordset row(database);
    row.Open(db::Recordset::OpenType::Snapshot, sql, db::ReadOnly | db::ForwardOnlyOption);
    return row.IsEOF() ? ole::Variant() : row.GetFieldValue(0);
}

void MarkApplied(db::Database& database, int transferId)
{
    database.Execute("UPDATE [Transfers] SET [Transfers].[Applied]=True WHERE [Transfers].[ID]=" +
                     IntToText(transferId));
}

// Written with the caller's transaction when one is open; a failure throws. The program's copy
// follows once the transaction has ended (SyncStockBalanceExpired).
void WriteExpired(db::Database& database, bool expired)
{
    const wxString name = SqlTextLiteral(kExpiredConstant);
    const wxString value = expired ? "'True'" : "'False'";
    if (SelectExists(database, "SELECT [Name] FROM [Constants] WHERE [Name]=" + name))
        database.Execute("UPDATE [Constants] SET [Value]=" + value + " WHERE [Name]=" + name);
    else
        database.Execute("INSERT INTO [Constants] ([Name], [Value]) VALUES (" + name + ", " + value + ")");
}

// Outside any transaction, after a failure: the balances may be anything.
void TryWriteExpired()
{
    try
    {
        WriteExpired(Database(), true);
    }
    catch (const db::Exception&)
    {
    }
}

bool SameArticul(const wxString& a, const wxString& b)
{
    if (a == b)
        return true;
    const std::string left = a.utf8_string();
    const std::string right = b.utf8_string();
    return db::jet::CompareText(left.data(), left.size(), right.data(), right.size()) == 0;
}

struct ProductBalance
{
    wxString articul;
    double balance = 0.0;
};

// One line of an invoice as it moves the stock of a place.
struct Movement
{
    uint32_t product; // the product's position among the place's products in the order of articuls
    bool timeKnown;
    double time;
    int64_t transfer;
    int64_t id;
    double quantity;
    bool from;
    bool to;
    bool stocktaking;
};

// The order of the movements: by product, then by time (an invoice without a time first), invoice
// and line, as "ORDER BY [ProductArticul], [Time], [TransferID], [ID]" gives them.
bool Earlier(const Movement& a, const Movement& b)
{
    if (a.product != b.product)
        return a.product < b.product;
    if (a.timeKnown != b.timeKnown)
        return !a.timeKnown;
    if (a.timeKnown && a.time != b.time)
        return a.time < b.time;
    if (a.transfer != b.transfer)
        return a.transfer < b.transfer;
    return a.id < b.id;
}

// Replays the movements of one place, product after product. A count replaces what came before
// at its own place (several lines of a product in one count add up); other lines add or take
// away. A line that leaves and enters the same place moves nothing, and a line without a product
// is no movement. The movements come from the lines of the invoices that are not drafts, by
// product (articuls that differ only in case are one product, named as its first movement names
// it) and then by time; movements of one moment keep the order of their invoices and lines.
// `narrower` is more of the condition. The lines are read as they come and put in that order here:
// the engine would sort them comparing articuls by the collation, row against row.
std::vector<ProductBalance> ReplayPlace(db::Database& database, int placeId, const wxString& narrower)
{
    const wxString place = IntToText(placeId);
    db::Recordset rows(database);
    rows.Open(db::Recordset::OpenType::Snapshot,
              "SELECT [ProductArticul], [Quantity], [FromID], [ToID], [IsStocktaking], [TransferID], [Time], [ID] FROM "
              "[TransfersDetailsNoDraftsQuery] WHERE ([FromID]=" + place + " OR [ToID]=" + place + ")" + narrower,
              db::ReadOnly | db::ForwardOnlyOption);
    struct Product
    {
        std::string sortKey;
        wxString articul;
        size_t first; // the movement that names it
    };
    std::vector<Product> products;
    std::unordered_map<std::string, uint32_t> byKey;
    std::vector<Movement> movements;
    std::string key;
    for (; !rows.IsEOF(); rows.MoveNext())
    {
        const ole::Variant articul = rows.GetFieldValue(0);
        const std::string text =
            articul.GetType() == ole::VarType::Text ? articul.GetTextUtf8() : VariantToText(articul).utf8_string();
        if (text.empty())
            continue;
        key.clear();
        db::jet::AppendSortKey(key, text.data(), text.size());
        const auto found = byKey.emplace(key, static_cast<uint32_t>(products.size()));
        if (found.second)
            products.push_back({key, wxString::FromUTF8(text), movements.size()});
        const ole::Variant time = rows.GetFieldValue(6);
        Movement movement;
        movement.product = found.first->second;
        movement.timeKnown = time.GetType() == ole::VarType::Date;
        movement.time = movement.timeKnown ? time.GetDate().GetValue() : 0.0;
        movement.transfer = VariantToInt(rows.GetFieldValue(5));
        movement.id = VariantToInt(rows.GetFieldValue(7));
        // A quantity as the balances count it: the line's double narrowed to single precision.
        movement.quantity = static_cast<float>(VariantToDouble(rows.GetFieldValue(1)));
        movement.from = VariantToInt(rows.GetFieldValue(2)) == placeId;
        movement.to = VariantToInt(rows.GetFieldValue(3)) == placeId;
        movement.stocktaking = OleVariantToBool(rows.GetFieldValue(4));
        Product& product = products[movement.product];
        if (!found.second && Earlier(movement, movements[product.first]))
        {
            product.first = movements.size();
            product.articul = wxString::FromUTF8(text);
        }
        movements.push_back(movement);
    }
    rows.Close();

    // The products in the order of their articuls; the movements of each in theirs, product by
    // product (a few dozen each, sorted where they lie).
    std::vector<uint32_t> order(products.size());
    for (uint32_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](uint32_t a, uint32_t b) { return products[a].sortKey < products[b].sortKey; });
    std::vector<uint32_t> rank(products.size());
    for (uint32_t i = 0; i < order.size(); ++i)
        rank[order[i]] = i;
    std::vector<size_t> ends(products.size() + 1, 0);
    for (Movement& movement : movements)
    {
        movement.product = rank[movement.product];
        ++ends[movement.product + 1];
    }
    for (size_t i = 1; i < ends.size(); ++i)
        ends[i] += ends[i - 1];
    {
        std::vector<size_t> next(ends.begin(), ends.end() - 1);
        std::vector<Movement> placed(movements.size());
        for (const Movement& movement : movements)
            placed[next[movement.product]++] = movement;
        movements = std::move(placed);
    }
    for (size_t i = 0; i + 1 < ends.size(); ++i)
        std::sort(movements.begin() + static_cast<std::ptrdiff_t>(ends[i]),
                  movements.begin() + static_cast<std::ptrdiff_t>(ends[i + 1]), Earlier);

    std::vector<ProductBalance> balances;
    balances.reserve(products.size());
    for (const uint32_t product : order)
        balances.push_back({products[product].articul, 0.0});
    int countTransfer = 0;
    uint32_t current = std::numeric_limits<uint32_t>::max();
    for (const Movement& movement : movements)
    {
        if (movement.product != current)
        {
            current = movement.product;
            countTransfer = 0;
        }
        double& balance = balances[current].balance;
        const int transfer = static_cast<int>(movement.transfer);
        if (movement.stocktaking)
        {
            if (!movement.to)
                continue;
            balance = transfer == countTransfer ? balance + movement.quantity : movement.quantity;
            countTransfer = transfer;
            continue;
        }
        countTransfer = 0;
        if (movement.from != movement.to)
            balance += movement.to ? movement.quantity : -movement.quantity;
    }
    return balances;
}

bool KeepsBalance(db::Database& database, int place)
{
    return place > 0 && OleVariantToBool(FirstValue(database, "SELECT [HasBalance] FROM [Places] WHERE [ID]=" + IntToText(place)));
}

// Writes each pair's row as the replay of its movements, leaving out one invoice (0: none).
void RecalcPairs(db::Database& database, const std::vector<StockPair>& pairs, int leaveOut)
{
    std::vector<StockPair> done;
    for (const StockPair& pair : pairs)
    {
        bool seen = false;
        for (const StockPair& other : done)
            seen = seen || (other.place == pair.place && SameArticul(other.articul, pair.articul));
        if (seen || !KeepsBalance(database, pair.place))
            continue;
        done.push_back(pair);
        const wxString articul = SqlTextLiteral(pair.articul);
        wxString narrower = " AND [ProductArticul]=" + articul;
        if (leaveOut > 0)
            narrower += " AND [TransferID]<>" + IntToText(leaveOut);
        const std::vector<ProductBalance> replayed = ReplayPlace(database, pair.place, narrower);
        database.Execute("DELETE FROM [StockBalance] WHERE [PlaceID]=" + IntToText(pair.place) +
                         " AND [ProductArticul]=" + articul);
        // A product the place never saw has no row, as after a rebuild.
        if (!replayed.empty())
            database.Execute("INSERT INTO [StockBalance] ([ProductArticul], [PlaceID], [InStock]) VALUES (" + articul +
                             ", " + IntToText(pair.place) + ", " + DoubleToText(replayed.front().balance) + ")");
    }
}

// Runs one change of the balances in one transaction; a failure is reported once, undone, and
// leaves the balances marked out of date when the file lets that be written.
template <typename Change>
bool ChangeInTransaction(const wxString& failureKey, Change change)
{
    bool done = false;
    try
    {
        db::Database& database = Database();
        db::Transaction transaction(database);
        change(database);
        transaction.Commit();
        done = true;
    }
    catch (const db::Exception& error)
    {
        ReportDaoError(error, failureKey, error.GetSql(), __FILE__, __LINE__);
    }
    if (!done)
        TryWriteExpired();
    SyncStockBalanceExpired();
    return done;
}

// Whether some workstation edits an invoice whose lines the rebuild counted: an existing invoice
// is open (the document type's lock), or a new one was written and is still open (its mark).
bool InvoiceOpenForEditing(db::Database& database)
{
    const wxString lock = CDocumentLocks::GetLockName("transfer");
    const wxString mark = CDocumentLocks::GetNewDocumentMark(lock, 0);
    const wxString prefix = mark.Left(mark.length() - 1);
    // A mark names its invoice by number: the invoice is looked up by it, not every invoice's mark
    // made to be compared.
    return SelectExists(database, MakeSql("SELECT l.[ID] FROM [Locks] AS l WHERE l.[LockObject]={0} OR EXISTS "
                                          "(SELECT * FROM [Transfers] AS t WHERE t.[ID]=Val(Mid(l.[LockObject], {1})) "
                                          "AND {2} & t.[ID]=l.[LockObject])",
                                          SqlTextLiteral(lock), IntToText(static_cast<int>(prefix.length()) + 1),
                                          SqlTextLiteral(prefix)));
}

} // namespace

void MarkStockBalanceExpired()
{
    WriteExpired(Database(), true);
    if (Database().GetTransactionDepth() == 0)
        SyncStockBalanceExpired();
}

void SyncStockBalanceExpired()
{
    CAppConst* constants = GetAppConstants();
    db::Database* database = GetAppDatabase();
    if (!constants || !database)
        return;
    try
    {
        const ole::Variant value = FirstValue(*database, MakeSql("SELECT [Value] FROM [Constants] WHERE [Name]={0}",
                                                                 SqlTextLiteral(kExpiredConstant)));
        if (!value.IsEmpty())
            constants->SetConstant(kExpiredConstant, VariantToText(value), false);
    }
    catch (const db::Exception&)
    {
        // Unreadable now: the copy stays "True" rather than claim the balances are current.
        constants->SetConstant(kExpiredConstant, "True", false);
    }
}

std::vector<StockPair> GetTransferStockPairs(db::Database& database, int transferId)
{
    std::vector<StockPair> pairs;
    std::vector<int> places;
    {
        db::Recordset header(database);
        header.Open(db::Recordset::OpenType::Snapshot,
                    "SELECT [FromID], [ToID] FROM [Transfers] WHERE [ID]=" + IntToText(transferId), db::ReadOnly);
        if (header.IsEOF())
            return pairs;
        for (int i = 0; i < 2; ++i)
        {
            const ole::Variant place = header.GetFieldValue(i);
            if (!place.IsNull() && !place.IsEmpty())
                places.push_back(VariantToInt(place));
        }
    }
    places.erase(std::remove_if(places.begin(), places.end(), [&](int place) { return !KeepsBalance(database, place); }),
                 places.end());
    db::Recordset products(database);
    products.Open(db::Recordset::OpenType::Snapshot,
                  "SELECT DISTINCT [ProductArticul] FROM [TransfersDetails] WHERE [TransferID]=" + IntToText(transferId),
                  db::ReadOnly | db::ForwardOnlyOption);
    for (; !products.IsEOF(); products.MoveNext())
    {
        const wxString articul = VariantToText(products.GetFieldValue(0));
        if (articul.empty())
            continue;
        for (const int place : places)
            pairs.push_back({place, articul});
    }
    return pairs;
}

bool ApplyTransfer(int transferId, const std::vector<StockPair>& alsoPairs)
{
    return ChangeInTransaction("transfer/save-error", [&](db::Database& open) {
        std::vector<StockPair> pairs = GetTransferStockPairs(open, transferId);
        pairs.insert(pairs.end(), alsoPairs.begin(), alsoPairs.end());
        RecalcPairs(open, pairs, 0);
        MarkApplied(open, transferId);
    });
}

bool TakeOffTransfer(int transferId, std::vector<StockPair>& pairs)
{
    std::vector<StockPair> read;
    const bool done = ChangeInTransaction("transfer/errors/take-off-failed", [&](db::Database& open) {
        WriteExpired(open, true);
        read = GetTransferStockPairs(open, transferId);
        RecalcPairs(open, read, transferId);
        MarkApplied(open, transferId);
    });
    if (done)
        pairs = std::move(read);
    return done;
}

int RecalcPlaceStockBalance(int placeId, CProgressDlg* progress, double share, int places)
{
    db::Database& database = Database();
    const wxString place = IntToText(placeId);
    if (progress)
        progress->SetText(GetMessageText("transfer/searching"));
    const std::vector<ProductBalance> products = ReplayPlace(database, placeId, wxString());
    if (products.empty())
        return 0;
    const int productCount = static_cast<int>(products.size());
    if (progress)
        progress->StepProgress(share * 0.1);
    const wxString progressText = GetMessageText("transfer/stock-balance-progress");
    // Every tenth product moves the progress and polls Esc.
    for (int handled = 1; handled <= productCount; ++handled)
    {
        const ProductBalance& product = products[handled - 1];
        database.Execute("INSERT INTO [StockBalance] ([ProductArticul], [PlaceID], [InStock]) VALUES (" +
                         SqlTextLiteral(product.articul) + ", " + place + ", " + DoubleToText(product.balance) + ")");
        if (handled % 10 != 0)
            continue;
        if (progress)
        {
            progress->SetText(FormatChecked(
                progressText, {FormatArg(placeId), FormatArg(places), FormatArg(handled), FormatArg(productCount)}));
            progress->StepProgress(share * 0.9 * 10 / productCount);
        }
        if (ui::PollEscape())
            return 1;
    }
    return 0;
}

StockRebuild RebuildStockBalancesInTransaction(CProgressDlg* progress)
{
    db::Database& database = Database();
    database.Execute("DELETE * FROM [StockBalance]");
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
        if (RecalcPlaceStockBalance(place, progress, share, count) == 1)
            return StockRebuild::EscapePressed;
    }
    WriteExpired(database, InvoiceOpenForEditing(database));
    return StockRebuild::Done;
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
    bool done = false;
    while (!done && !cancelled)
    {
        StockRebuild outcome = StockRebuild::Done;
        try
        {
            db::Database& database = Database();
            // Waits while another workstation writes (or rebuilds); all of it or nothing.
            db::Transaction transaction(database);
            outcome = RebuildStockBalancesInTransaction(progress);
            if (outcome == StockRebuild::Done)
            {
                transaction.Commit();
                done = true;
            }
        }
        catch (const db::Exception& error)
        {
            ReportDaoException(error, GetMessageText("transfer/errors/calc-error"), error.GetSql(), __FILE__, __LINE__);
            break;
        }
        SyncStockBalanceExpired();
        // Rolled back before asking: no workstation waits on the question.
        if (outcome == StockRebuild::EscapePressed)
        {
            cancelled = ui::MessageBox(GetMessageText("transfer/ask-cancel"), wxString(),
                                       ui::MB_YESNO | ui::MB_ICONQUESTION) == ui::IDYES;
            if (!cancelled)
                progress->SetProgress(0.0);
        }
    }
    if (!done)
    {
        TryWriteExpired();
        SyncStockBalanceExpired();
    }
    progress->SetText(GetMessageText("transfer/stock-balance-done"));
    progress->SetProgress(1.0);
    if (cancelled)
        ui::MessageBox(GetMessageText("transfer/calc-interrupted"), wxString(), ui::MB_OK | ui::MB_ICONINFORMATION);
    if (ownProgress)
        EndProgress();
    return done;
}
