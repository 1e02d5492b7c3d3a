#include "stock/TransferDoc.h"

#include <algorithm>
#include <cstdlib>

#include "app/AppConst.h"
#include "app/AppDatabase.h"
#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "app/MessageText.h"
#include "app/ProgressDlg.h"
#include "app/Users.h"
#include "platform/db/Database.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Progress.h"
#include "records/UpdateHints.h"
#include "reports/ReportDialogs.h"
#include "reports/ReportEngine.h"
#include "stock/CurrencyRates.h"
#include "stock/StockBalance.h"

namespace {

// The header form reloads the header and its totals, the line list its rows.
constexpr long kHintFilled = 0x4100;

CTransferDoc::PeriodAsker& Asker()
{
    static CTransferDoc::PeriodAsker asker;
    return asker;
}

CTransferDoc::PageMaker& Pages()
{
    static CTransferDoc::PageMaker maker;
    return maker;
}

CTransferDoc::BarcodeTaker& Barcodes()
{
    static CTransferDoc::BarcodeTaker taker;
    return taker;
}

CTransferDoc::BusyShower& Busy()
{
    static CTransferDoc::BusyShower shower;
    return shower;
}

std::function<void()>& EditFinishedNotice()
{
    static std::function<void()> notice;
    return notice;
}

db::Database& AppDatabase()
{
    db::Database* database = GetAppDatabase();
    if (!database)
        throw db::Exception(0, "No database is open.");
    return *database;
}

// The leading whole number of a list text ("-1 — все группы"); -1 when there is none.
int LeadingInt(const wxString& text)
{
    const wxString trimmed = wxString(text).Trim(false);
    const std::string utf8 = trimmed.utf8_string();
    char* end = nullptr;
    const long value = std::strtol(utf8.c_str(), &end, 10);
    return end == utf8.c_str() ? -1 : static_cast<int>(value);
}

// The place a [Constants] row names; 0 when it is missing or not a number.
int ConstantPlace(const char* name)
{
    return SelectInt(AppDatabase(), MakeSql("SELECT [Value] FROM [Constants] WHERE [Name]={0}", SqlTextLiteral(name)));
}

} // namespace

void CTransferDoc::SetPeriodAsker(PeriodAsker asker)
{
    Asker() = std::move(asker);
}

void CTransferDoc::SetPageMaker(PageMaker maker, BarcodeTaker barcode)
{
    Pages() = std::move(maker);
    Barcodes() = std::move(barcode);
}

void CTransferDoc::SetBusyShower(BusyShower shower)
{
    Busy() = std::move(shower);
}

void CTransferDoc::SetEditFinishedNotice(std::function<void()> notice)
{
    EditFinishedNotice() = std::move(notice);
}

CTransferDoc::CTransferDoc() = default;

CTransferDoc::~CTransferDoc() = default;

std::unique_ptr<db::Recordset> CTransferDoc::CreateRecordset()
{
    auto recordset = std::make_unique<db::Recordset>(AppDatabase());
    recordset->Open(db::Recordset::OpenType::Dynaset, "SELECT * FROM [TransfersDetailsQuery]");
    return recordset;
}

std::unique_ptr<db::Recordset> CTransferDoc::CreateMasterRecordset()
{
    auto recordset = std::make_unique<db::Recordset>(AppDatabase());
    recordset->Open(db::Recordset::OpenType::Dynaset, "SELECT * FROM [Transfers]");
    return recordset;
}

wxString CTransferDoc::GetDetailFilter()
{
    return wxString::Format("TransferID=%d", GetHeaderId());
}

void CTransferDoc::InitNewRecord(db::Recordset& recordset)
{
    CMasterRecDoc::InitNewRecord(recordset);
    SetFieldInt(recordset, "TransferID", GetHeaderId());
}

void CTransferDoc::AddPages(wxBookCtrlBase* sheet)
{
    CMasterRecDoc::AddPages(sheet);
    if (!Pages())
        return;
    Pages()(sheet, *this, false);
    bool editing = false;
    try
    {
        editing = GetRecordset()->GetEditMode() != db::Recordset::EditMode::None;
    }
    catch (const db::Exception&)
    {
    }
    if (!editing)
        Pages()(sheet, *this, true);
}

bool CTransferDoc::HeaderExists(int id)
{
    return id > 0 && SelectExists(AppDatabase(), wxString::Format("SELECT [ID] FROM [Transfers] WHERE [ID]=%d", id));
}

bool CTransferDoc::OnOpenDocument(const wxString& criteria)
{
    m_takeOffFailed = false;
    if (!CMasterRecDoc::OnOpenDocument(criteria))
        return false;
    if (!m_takeOffFailed)
        return true;
    // The balances still hold the invoice: editing it now would leave its movement in balances
    // marked current. The form does not open; the user was told why.
    try
    {
        db::Recordset* master = GetMasterRecordset();
        if (master->GetEditMode() != db::Recordset::EditMode::None)
            master->CancelUpdate();
    }
    catch (const db::Exception&)
    {
    }
    return false;
}

void CTransferDoc::OnOpenMaster(long)
{
    // The read-only form leaves the balances alone.
    if (IsReadOnly())
        return;
    // Until the invoice is off the balances, however that ends.
    const std::shared_ptr<void> busy = Busy() ? Busy()() : nullptr;
    try
    {
        const int id = GetFieldInt(*GetMasterRecordset(), "ID", true);
        // While the form is open the balances lack this invoice, and say so.
        std::vector<StockPair> pairs;
        if (!TakeOffTransfer(id, pairs))
        {
            m_takeOffFailed = true;
            return;
        }
        m_openPairs = std::move(pairs);
        m_pendingId = id;
    }
    catch (const CUserException&)
    {
        m_takeOffFailed = true;
    }
    catch (const db::Exception& error)
    {
        m_takeOffFailed = true;
        ReportDaoException(error, GetMessageText("transfer/save-error"), error.GetSql(), __FILE__, __LINE__);
    }
}

void CTransferDoc::ApplyPending()
{
    if (m_pendingDone || m_pendingId <= 0 || IsReadOnly())
        return;
    m_pendingDone = true;
    // The rows the invoice moved when it was opened and those it moves now are replayed from every
    // invoice as stored: a deleted invoice is simply gone from them, and a rebuild that counted the
    // invoice while the form was open is not counted twice.
    ApplyTransfer(m_pendingId, m_openPairs);
}

void CTransferDoc::OnEditFinished()
{
    ApplyPending();
    if (EditFinishedNotice())
        EditFinishedNotice()();
}

void CTransferDoc::OnCloseDocument()
{
    // Whatever way the form ends (closed by the program, the window forced shut), the balances
    // get the invoice back, and a header never written takes its lines along: left behind under
    // the reserved number they would belong to the next invoice that gets it.
    ApplyPending();
    if (!m_closing)
    {
        m_closing = true;
        if (IsNewMaster())
            CancelAddMaster();
    }
    CMasterRecDoc::OnCloseDocument();
}

bool CTransferDoc::SaveMaster()
{
    const int id = GetHeaderId();
    if (m_stocktaking &&
        QueryExists("SELECT * FROM (SELECT Count(*) AS RecCount, ProductArticul FROM TransfersDetails WHERE "
                    "TransferID={0} GROUP BY ProductArticul) WHERE RecCount>1 ",
                    IntToText(id)))
    {
        ui::MessageBox(wxString::FromUTF8("В накладной ввода остатков дважды внесен один и тот же товар."), wxString(),
                       ui::MB_OK | ui::MB_ICONEXCLAMATION);
        return false;
    }
    if (IsReadOnly())
        return CMasterRecDoc::SaveMaster();
    const bool wasNew = IsNewMaster();
    db::Recordset* master = nullptr;
    try
    {
        master = GetMasterRecordset();
        if (master->GetEditMode() == db::Recordset::EditMode::None)
            return false;
    }
    catch (const db::Exception& error)
    {
        ReportDaoError(error, "master-rec-doc/errors/in-save-master-record-0", wxString(), __FILE__, __LINE__);
        return false;
    }
    // The questions and the form's refusals come before the transaction, so that no workstation
    // waits on them; inside it the form only writes again what it already accepted.
    if (!ConfirmEndEdit())
        return false;
    UpdateViews(nullptr, hint::kSaveMaster);
    UpdateViews(nullptr, hint::kSaveMasterAgain);
    if (!GetFieldBool(*master, "IsStocktaking", true))
    {
        const int from = GetFieldInt(*master, "FromID", true);
        if (from > 0 && from == GetFieldInt(*master, "ToID", true))
        {
            // A transfer to the same place moves nothing.
            ui::MessageBox(GetMessageText("transfer/src-dest-should-differ"), wxString(), ui::MB_OK | ui::MB_ICONEXCLAMATION);
            return false;
        }
    }

    const bool stamp = m_markSales && wasNew;
    // A commit that fails undoes the header's write; the form then holds the header again as it
    // was entered, to be saved once the file is free.
    const EnteredMasterRow entered = KeepEnteredMasterRow(*master);
    // What fails inside the transaction is told after it.
    CHeldErrorReports held;
    std::unique_ptr<db::Transaction> together;
    if (!BeginTogether(together))
        return false;
    bool linesHeld = true;
    bool stampedAll = true;
    try
    {
        // Lines that went while the invoice was composed (another workstation cleared its mark and
        // took them for those of a deleted header) must not leave the header stored without them,
        // whether or not the form has read its lines since.
        linesHeld = !wasNew || AreHeldLinesStored();
        if (linesHeld && stamp)
            stampedAll = MarkSalesTransferred();
    }
    catch (const db::Exception& error)
    {
        together.reset();
        ReportDaoException(error, error.GetMessage(), error.GetSql(), __FILE__, __LINE__);
        return false;
    }
    if (!linesHeld)
    {
        together.reset();
        ReportError("master-rec-doc/lines-gone", __FILE__, __LINE__, GetTitle());
        return false;
    }
    if (!stampedAll)
    {
        together.reset();
        ui::MessageBox(GetMessageText("transfer/sales-taken-meanwhile"), wxString(), ui::MB_OK | ui::MB_ICONEXCLAMATION);
        return false;
    }
    if (!CMasterRecDoc::SaveMaster())
        return false;
    // A new invoice goes onto the balances with its header; the rows it moves now and those it
    // moves when the form ends (its lines may still change, or it may be deleted) are replayed
    // again then.
    std::vector<StockPair> moved;
    try
    {
        if (wasNew)
        {
            ApplyTransfer(id);
            moved = GetTransferStockPairs(AppDatabase(), id);
        }
        // Printed, the form goes on editing the written invoice: until it ends the balances say
        // they may be out of date.
        if (wasNew && m_keepEditing)
            MarkStockBalanceExpired();
        together->Commit();
    }
    catch (const db::Exception& error)
    {
        together.reset();
        PutBackEnteredMasterRow(*master, entered);
        SyncStockBalanceExpired();
        ReportDaoException(error, error.GetMessage(), error.GetSql(), __FILE__, __LINE__);
        return false;
    }
    if (wasNew)
    {
        m_pendingId = id;
        m_openPairs = std::move(moved);
        HoldLines({}, true);
    }
    SyncStockBalanceExpired();
    if (stamp)
        m_takenSales.clear();
    return true;
}

bool CTransferDoc::MarkSalesTransferred()
{
    const int id = GetHeaderId();
    if (id <= 0 || m_takenSales.empty())
        return true;
    db::Database& database = AppDatabase();
    // The lines the fill put on the invoice, a few hundred at a time. A line another invoice took
    // meanwhile (or that was deleted) is not stamped, and then the invoice must not be saved: its
    // lines would write those goods off a second time. Nor is a line that no longer counts as sold
    // (SalesOfStoredCards): the fill's own condition, looked at again in the write.
    const size_t chunk = 500;
    long stamped = 0;
    for (size_t start = 0; start < m_takenSales.size(); start += chunk)
    {
        wxString list;
        for (size_t i = start; i < m_takenSales.size() && i < start + chunk; ++i)
        {
            if (!list.empty())
                list += ",";
            list += IntToText(m_takenSales[i]);
        }
        database.Execute(wxString::Format("UPDATE [Sales] SET [TransferID]=%d WHERE [ID] IN (%s) AND "
                                          "[TransferID] Is Null AND EXISTS (SELECT * FROM [SalesOfStoredCards] AS "
                                          "st WHERE st.[ID]=[Sales].[ID])",
                                          id, list));
        stamped += database.GetRecordsAffected();
    }
    return stamped == static_cast<long>(m_takenSales.size());
}

std::vector<long> CTransferDoc::ReadStoredLineIds(int id)
{
    std::vector<long> ids;
    db::Recordset lines(AppDatabase());
    lines.Open(db::Recordset::OpenType::Snapshot,
               MakeSql("SELECT [ID] FROM [TransfersDetails] WHERE [TransferID]={0}", IntToText(id)),
               db::ReadOnly | db::ForwardOnlyOption);
    for (; !lines.IsEOF(); lines.MoveNext())
        ids.push_back(VariantToInt(lines.GetFieldValue(0)));
    return ids;
}

std::vector<int> CTransferDoc::GetOwnCommandIds() const
{
    return {ID_TRANSFER_PRINT, ID_TRANSFER_SEND_MAIL};
}

bool CTransferDoc::OnCommand(int id)
{
    if (id == ID_TRANSFER_PRINT)
    {
        try
        {
            Print();
        }
        catch (const CUserException&)
        {
        }
        return true;
    }
    if (id == ID_TRANSFER_SEND_MAIL)
        return true;
    return CMasterRecDoc::OnCommand(id);
}

bool CTransferDoc::IsCommandEnabled(int id, bool& handled)
{
    if (id == ID_TRANSFER_PRINT)
    {
        handled = true;
        return true;
    }
    if (id == ID_TRANSFER_SEND_MAIL)
    {
        handled = true;
        return false;
    }
    return CMasterRecDoc::IsCommandEnabled(id, handled);
}

void CTransferDoc::Print()
{
    m_keepEditing = true;
    const bool saved = SaveMaster();
    m_keepEditing = false;
    if (!saved)
        return;
    const int id = GetHeaderId();
    if (const auto& run = GetReportEngineHooks().runReportCommand)
        run(wxString::Format("Report(print_transfer_choice,%d)", id));
    try
    {
        db::Recordset* master = GetMasterRecordset();
        if (master->GetEditMode() == db::Recordset::EditMode::None && !master->IsBOF() && !master->IsEOF())
            master->Edit();
    }
    catch (const db::Exception& error)
    {
        ReportDaoException(error, error.GetMessage(), error.GetSql(), __FILE__, __LINE__);
    }
}

bool CTransferDoc::OnScannerEvent(const wxString& code)
{
    if (GetCurrentSheet() && Barcodes())
        Barcodes()(GetCurrentSheet(), code);
    return false;
}

wxString CTransferDoc::GetTotalsText()
{
    wxString totals;
    try
    {
        db::Recordset sums(AppDatabase());
        sums.Open(db::Recordset::OpenType::Snapshot,
                  wxString::Format("SELECT Format(Sum(tr_det.[Price] * tr_det.[Quantity]) * 100, '0\\.00')&' '&tr_det.[Currency] "
                                   "AS [TotalSum] FROM TransfersDetails tr_det WHERE TransferID=%d GROUP BY tr_det.[Currency]",
                                   GetHeaderId()),
                  db::ReadOnly);
        for (; !sums.IsEOF(); sums.MoveNext())
        {
            if (!totals.empty())
                totals += " + ";
            totals += GetFieldString(sums, "TotalSum");
        }
    }
    catch (const db::Exception& error)
    {
        ReportDaoException(error, error.GetMessage(), error.GetSql(), __FILE__, __LINE__);
    }
    return totals;
}

// Fills from the balances

bool CTransferDoc::AskFillParameters(int reportId, std::vector<wxString>& values)
{
    CReportEngine engine(AppDatabase());
    if (!engine.PrepareParameters(reportId))
        return false;
    values.clear();
    for (int i = 0; i < engine.GetParamCount(); ++i)
        values.push_back(engine.GetParam(i).GetDisplayText());
    return true;
}

bool CTransferDoc::FillStocktakingFromStock(int place)
{
    std::vector<wxString> values;
    if (!AskFillParameters(10000, values))
        return false;
    values.resize(3);
    if (values[1].empty())
    {
        ui::MessageBox(wxString::FromUTF8("Не указан тип цен!"), wxString(), ui::MB_OK | ui::MB_ICONSTOP);
        return false;
    }
    if (values[2].empty())
    {
        ui::MessageBox(wxString::FromUTF8("Не указана валюта!"), wxString(), ui::MB_OK | ui::MB_ICONSTOP);
        return false;
    }
    return FillStocktakingWith(place, LeadingInt(values[0]), values[1], values[2]);
}

bool CTransferDoc::FillOrderBelowMinimalRest(int place)
{
    std::vector<wxString> values;
    if (!AskFillParameters(10001, values))
        return false;
    values.resize(2);
    if (values[1].empty())
    {
        ui::MessageBox(wxString::FromUTF8("Не указана валюта!"), wxString(), ui::MB_OK | ui::MB_ICONSTOP);
        return false;
    }
    return FillOrderWith(place, LeadingInt(values[0]), values[1]);
}

bool CTransferDoc::FillStocktakingWith(int place, int group, const wxString& priceType, const wxString& currency)
{
    const bool purchase = priceType == wxString::FromUTF8("Закупочная цена");
    const wxString price = purchase ? "[Norma], [NormaCurrency]" : "[Price], [PriceCurrency]";
    const wxString sql = MakeSql("INSERT INTO [TransfersDetails] ([TransferID], [ProductArticul], [Quantity], [Price], "
                                 "[Currency]) SELECT {0}, [ProductArticul], [InStock], " +
                                     price +
                                     " FROM StockBalance sb LEFT JOIN Products prd ON prd.Articul=sb.ProductArticul "
                                     "WHERE sb.PlaceID={1} AND iif({2}=-1,TRUE,prd.GroupID={2}) AND prd.TypeID=10",
                                 IntToText(GetHeaderId()), IntToText(place), IntToText(group));
    return ReplaceLinesFromStock(place, sql, currency, true);
}

bool CTransferDoc::FillOrderWith(int place, int group, const wxString& currency)
{
    const wxString sql =
        MakeSql("INSERT INTO [TransfersDetails] ([TransferID], [ProductArticul], [Quantity], [Price], [Currency]) "
                "SELECT {0}, [ProductArticul], iif(IsNull(prd.MinimalRest),0,prd.MinimalRest)-[InStock], [Norma], "
                "[NormaCurrency] FROM StockBalance sb LEFT JOIN Products prd ON prd.Articul=sb.ProductArticul WHERE "
                "sb.PlaceID={1} AND iif({2}=-1,TRUE,prd.GroupID={2}) AND prd.TypeID=10 AND "
                "iif(IsNull(prd.MinimalRest),InStock<0,InStock<prd.MinimalRest)",
                IntToText(GetHeaderId()), IntToText(place), IntToText(group));
    return ReplaceLinesFromStock(place, sql, currency, false);
}

bool CTransferDoc::ReplaceLinesFromStock(int place, const wxString& insertSql, const wxString& currency, bool stocktaking)
{
    const int id = GetHeaderId();
    if (id <= 0)
        return false;
    if (!HasRight("TransferEdit"))
    {
        ui::MessageBox(GetMessageText("access/not-enough-priv"), wxString(), ui::MB_OK | ui::MB_ICONEXCLAMATION);
        return false;
    }
    // The lines, the rebuild they start from and their prices are one change. Whatever has to be
    // said (Esc during the rebuild, a missing rate, a failure) is said after the rollback, so that
    // no workstation waits on a question.
    enum class Outcome
    {
        Filled,
        EscapePressed,
        MissingRate,
        Failed,
    };
    ui::PollEscape();
    const bool ownProgress = !GetProgressDlg() || GetProgressDlg()->GetMode() == CProgressDlg::Mode::None;
    BeginProgress();
    CProgressDlg* progress = GetProgressDlg();
    progress->SetCaption(GetMessageText("transfer/recalc-stock-balance"));
    const auto endProgress = [&] {
        if (ownProgress)
            EndProgress();
    };
    for (;;)
    {
        Outcome outcome = Outcome::Failed;
        wxString message;
        std::unique_ptr<db::Exception> failure;
        {
            std::unique_ptr<db::Transaction> together;
            if (!BeginTogether(together))
            {
                endProgress();
                return false;
            }
            try
            {
                db::Database& database = AppDatabase();
                // The invoice's own lines go first, so that the rebuild does not count them.
                database.Execute(MakeSql("DELETE * FROM [TransfersDetails] WHERE TransferID={0}", IntToText(id)));
                if (RebuildStockBalancesInTransaction(progress) == StockRebuild::EscapePressed)
                {
                    outcome = Outcome::EscapePressed;
                }
                else
                {
                    database.Execute(insertSql);
                    outcome = ConvertLinePrices(id, currency, message) ? Outcome::Filled : Outcome::MissingRate;
                }
                if (outcome == Outcome::Filled)
                {
                    // The fill's lines replace the invoice's, the form's own included.
                    const std::vector<long> filled = ReadStoredLineIds(id);
                    together->Commit();
                    HoldLines(filled, true);
                }
            }
            catch (const db::Exception& error)
            {
                failure = std::make_unique<db::Exception>(error);
            }
        }
        SyncStockBalanceExpired();
        if (failure)
        {
            endProgress();
            ReportDaoException(*failure, GetMessageText("transfer/fill-error"), failure->GetSql(), __FILE__, __LINE__);
            return false;
        }
        if (outcome == Outcome::MissingRate)
        {
            endProgress();
            ui::MessageBox(message, wxString(), ui::MB_OK | ui::MB_ICONEXCLAMATION);
            return false;
        }
        if (outcome == Outcome::EscapePressed)
        {
            if (ui::MessageBox(GetMessageText("transfer/ask-cancel"), wxString(), ui::MB_YESNO | ui::MB_ICONQUESTION) !=
                ui::IDYES)
            {
                progress->SetProgress(0.0);
                continue;
            }
            endProgress();
            ui::MessageBox(GetMessageText("transfer/calc-interrupted"), wxString(), ui::MB_OK | ui::MB_ICONINFORMATION);
            return false;
        }
        break;
    }
    progress->SetText(GetMessageText("transfer/stock-balance-done"));
    progress->SetProgress(1.0);
    endProgress();

    try
    {
        db::Recordset* master = GetMasterRecordset();
        SetFieldInt(*master, "ToID", place);
        if (stocktaking)
        {
            SetFieldBool(*master, "IsStocktaking", true);
            SetFieldNull(*master, "FromID");
            m_stocktaking = true;
        }
        else
        {
            SetFieldBool(*master, "IsDraft", true);
        }
        GetRecordset()->Requery();
    }
    catch (const CUserException&)
    {
    }
    catch (const db::Exception& error)
    {
        ReportDaoException(error, GetMessageText("transfer/fill-error"), error.GetSql(), __FILE__, __LINE__);
    }
    UpdateViews(nullptr, kHintFilled);
    return true;
}

bool CTransferDoc::ConvertLinePrices(int id, const wxString& currency, wxString& message)
{
    db::Database& database = AppDatabase();
    struct Priced
    {
        int line;
        double price;
    };
    std::vector<Priced> prices;
    {
        CCurrencyRates rates;
        const ole::DateTime today = ole::DateTime::Now();
        db::Recordset lines(database);
        lines.Open(db::Recordset::OpenType::Snapshot,
                   wxString::Format("SELECT [ID], [Price], [Currency] FROM [TransfersDetails] WHERE [TransferID]=%d", id),
                   db::ReadOnly);
        for (; !lines.IsEOF(); lines.MoveNext())
        {
            const wxString from = GetFieldString(lines, "Currency", true);
            bool failed = false;
            const double converted =
                rates.Convert(GetFieldDouble(lines, "Price", true), today, from, currency, &failed, &message);
            if (failed)
            {
                if (message.empty())
                    message = FormatMessageText("re/null-currency-rate", from);
                return false;
            }
            prices.push_back({GetFieldInt(lines, "ID", true), converted});
        }
    }
    for (const Priced& priced : prices)
        database.Execute(MakeSql("UPDATE [TransfersDetails] SET [Price]={0}, [Currency]={1} WHERE [ID]={2}",
                                 DoubleToText(priced.price), SqlTextLiteral(currency), IntToText(priced.line)));
    return true;
}

// Automatic invoices

bool CTransferDoc::AskPeriod()
{
    bool allTime = true;
    ole::DateTime from = ole::DateTime::Now();
    ole::DateTime to = from;
    if (!Asker() || !Asker()(allTime, from, to))
        return false;
    m_allTime = allTime;
    if (!allTime)
    {
        m_periodStart = ole::DateTime(from.GetYear(), from.GetMonth(), from.GetDay());
        m_periodEnd = ole::DateTime(to.GetYear(), to.GetMonth(), to.GetDay()) + 1.0;
    }
    return true;
}

void CTransferDoc::CreateTransferFromSales()
{
    CreateAutomatic(0);
}

void CTransferDoc::CreateTransferFromSetEntries()
{
    CreateAutomatic(1);
}

bool CTransferDoc::MayCreateAutomatic(int kind)
{
    if (HasRight(kind == 0 ? "TransferNewProductsSold" : "TransferNewSetEntriesSold"))
        return true;
    ui::MessageBox(GetMessageText("access/not-enough-priv"), wxString(), ui::MB_OK | ui::MB_ICONEXCLAMATION);
    return false;
}

void CTransferDoc::CreateAutomatic(int kind)
{
    if (!MayCreateAutomatic(kind))
    {
        CloseWindow();
        return;
    }
    // Cancel abandons the invoice: nothing was asked for.
    if (!AskPeriod())
    {
        CloseWindow();
        return;
    }
    // A fill that took no sale at all leaves an invoice of nothing: it is said so (by the fill)
    // and not kept for a save that would store it empty.
    if (FillAutomatic(kind) && m_takenSales.empty())
        CloseWindow();
}

bool CTransferDoc::FillFromSales(bool allTime, const ole::DateTime& from, const ole::DateTime& to)
{
    m_allTime = allTime;
    m_periodStart = from;
    m_periodEnd = to;
    return FillAutomatic(0);
}

bool CTransferDoc::FillFromSetEntries(bool allTime, const ole::DateTime& from, const ole::DateTime& to)
{
    m_allTime = allTime;
    m_periodStart = from;
    m_periodEnd = to;
    return FillAutomatic(1);
}

bool CTransferDoc::FillAutomatic(int kind)
{
    const wxString id = IntToText(GetHeaderId());
    const wxString start = SqlDateTimeLiteral(m_periodStart);
    const wxString end = SqlDateTimeLiteral(m_periodEnd);
    bool filled = false;
    bool noLines = false;
    std::vector<int> taken;
    try
    {
        db::Database& database = AppDatabase();
        std::unique_ptr<db::Transaction> together;
        if (!BeginTogether(together))
            return false;
        // The sales lines read and the lines written see the same rows.
        const auto collect = [&](const wxString& sql) {
            db::Recordset rows(database);
            rows.Open(db::Recordset::OpenType::Snapshot, sql, db::ReadOnly | db::ForwardOnlyOption);
            for (; !rows.IsEOF(); rows.MoveNext())
                taken.push_back(VariantToInt(rows.GetFieldValue(0)));
        };
        // Only what was sold: the lines of stored cards, never those of a card still being composed
        // (SalesOfStoredCards).
        if (kind == 0)
        {
            const wxString period = m_allTime ? wxString() : "sal.Time>={1} AND sal.Time<{2} AND ";
            const wxString where = " FROM SalesOfStoredCards sal LEFT JOIN Products prd ON prd.Articul=sal.ProductArticul "
                                   "WHERE " +
                                   period +
                                   "prd.[IsService]=False AND IsNull(sal.[TransferID]) AND TypeID=10 AND IsMaterial=False";
            collect(MakeSql("SELECT sal.[ID]" + where, id, start, end));
            database.Execute(MakeSql("INSERT INTO [TransfersDetails] ([TransferID], [ProductArticul], [Quantity], [Price], "
                                     "[Currency]) SELECT {0}, [ProductArticul], Sum([Quantity]), [SinglePrice], "
                                     "[PriceCurrency]" +
                                         where + " GROUP BY [ProductArticul], [SinglePrice], [PriceCurrency]",
                                     id, start, end));
        }
        else
        {
            const wxString setPeriod = m_allTime ? wxString() : " WHERE sal.Time>={1} AND sal.Time<{2}";
            const wxString materialPeriod = m_allTime ? wxString() : " WHERE Time>={1} AND Time<{2}";
            // Every service line of the period is taken, with or without a set: a service that had
            // none when it was sold must not give its materials later, when a set was added.
            collect(MakeSql("SELECT sal.[ID] FROM SalesOfStoredCards sal INNER JOIN Products prd ON "
                            "prd.Articul=sal.ProductArticul WHERE prd.[IsService]=True AND sal.[TransferID] Is Null" +
                                wxString(m_allTime ? "" : " AND sal.Time>={1} AND sal.Time<{2}"),
                            id, start, end));
            collect(MakeSql("SELECT [SaleID] FROM NewMaterialsSold" + materialPeriod, id, start, end));
            database.Execute(MakeSql("INSERT INTO [TransfersDetails] ([TransferID], [ProductArticul], [Quantity], [Price], "
                                     "[Currency]) SELECT {0}, [EntryArticul], [TotalQuantity], [Norma], [NormaCurrency] "
                                     "FROM NewSetEntriesSold sal LEFT JOIN Products prd ON prd.Articul=sal.EntryArticul" +
                                         setPeriod,
                                     id, start, end));
            database.Execute(MakeSql("INSERT INTO [TransfersDetails] ([TransferID], [ProductArticul], [Quantity], [Price], "
                                     "[Currency]) SELECT {0}, [ProductArticul], [TotalQuantity], [Income], \"RUR\" FROM "
                                     "NewMaterialsSold" +
                                         materialPeriod,
                                     id, start, end));
        }
        const std::vector<long> lines = ReadStoredLineIds(GetHeaderId());
        together->Commit();
        filled = true;
        noLines = lines.empty();
        HoldLines(lines, false);

        db::Recordset* master = GetMasterRecordset();
        SetFieldInt(*master, "TypeID", kind == 0 ? 120 : 130);
        GetRecordset()->Requery();
        const int from = ConstantPlace(kind == 0 ? "%products_sales_from_id%" : "%set_entries_sales_from_id%");
        if (from != 0)
            SetFieldInt(*master, "FromID", from);
        const int to = ConstantPlace(kind == 0 ? "%products_sales_to_id%" : "%set_entries_sales_to_id%");
        if (to != 0)
            SetFieldInt(*master, "ToID", to);
    }
    catch (const CUserException&)
    {
    }
    catch (const db::Exception& error)
    {
        ReportDaoException(error, GetMessageText(kind == 0 ? "transfer/errors/fill-error" : "transfer/fill-error"),
                           error.GetSql(), __FILE__, __LINE__);
    }
    if (filled)
    {
        std::sort(taken.begin(), taken.end());
        taken.erase(std::unique(taken.begin(), taken.end()), taken.end());
        m_takenSales = std::move(taken);
        m_markSales = true;
        m_autoKind = kind;
    }
    SetBaseTitle(GetBaseTitle() + GetMessageText(kind == 0 ? "transfer/sales-summary" : "transfer/services-summary"));
    UpdateViews(nullptr, kHintFilled);
    if (noLines)
        ui::MessageBox(GetMessageText("transfer/nothing-to-fill"), wxString(), ui::MB_OK | ui::MB_ICONINFORMATION);
    return filled;
}
