#pragma once
// The stock transfer invoice ("Накладная перемещения товаров"): a header in [Transfers] and its
// lines in [TransfersDetails], edited in the invoice form ("Transfer") or shown read-only
// ("Transfer_ro"). Besides the master-detail framework's save, cancel and delete, the document
// keeps the stock balances true, fills its lines from the balances (a stocktaking, an order of
// what is below the minimal rest) or from the sales not yet on an invoice, prints itself and takes
// scanned barcodes into its line page. No window here: the questions go through ui::MessageBox,
// and what only windows can do (the period dialog, the report parameter sheet, the line page) is
// reached through hooks and virtual functions.
//
// The balances: the read-only form never touches them. The editable form takes an existing
// invoice off the balances when it opens it (when that fails the form does not open) and replays
// its rows, with the invoice as it then stands, when the form ends (saved, not saved or deleted);
// a new invoice is applied in the transaction that writes its header, and replayed again when the
// form ends. A draft moves nothing. While an invoice is open the balances may lack it, which
// "%stock_balance_expired%" says.

#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "platform/ole/DateTime.h"
#include "records/MasterRecDoc.h"
#include "stock/StockBalance.h"

class wxBookCtrlBase;

// The invoice's own commands.
enum TransferCommand : int
{
    ID_TRANSFER_PRINT = 32870,
    ID_TRANSFER_SEND_MAIL = 32904,
};

// The price kinds of the line page, in the order of its sorted list.
enum class TransferPriceKind : int
{
    Purchase = 0, // "Закупочная": the catalogue's Norma in NormaCurrency
    Selling = 1,  // "Отпускная": Price in PriceCurrency
    Average = 2,  // "Средняя": the average cost of the earlier movements at the source
};

class CTransferDoc : public CMasterRecDoc
{
public:
    // The period of an automatic invoice: false when the user cancelled.
    using PeriodAsker = std::function<bool(bool& allTime, ole::DateTime& from, ole::DateTime& to)>;
    // Adds the line pages to the form's page book (the window library installs it).
    using PageMaker = std::function<void(wxBookCtrlBase* sheet, CTransferDoc& document, bool editPage)>;
    // A scanned code for the line page that is shown.
    using BarcodeTaker = std::function<void(wxBookCtrlBase* sheet, const wxString& code)>;
    // The wait cursor, shown while the token lives (an invoice being opened is taken off the
    // balances); none is shown while nothing is installed (no display).
    using BusyShower = std::function<std::shared_ptr<void>()>;
    static void SetPeriodAsker(PeriodAsker asker);
    static void SetPageMaker(PageMaker maker, BarcodeTaker barcode);
    static void SetBusyShower(BusyShower shower);
    // Told when an edit of an invoice ended (saved, deleted or given up): the pages that list
    // invoices show them anew.
    static void SetEditFinishedNotice(std::function<void()> notice);

    CTransferDoc();
    ~CTransferDoc() override;

    // Kept in step with the header form.
    int GetSourcePlace() const { return m_sourcePlace; }
    void SetSourcePlace(int place) { m_sourcePlace = place; }
    const ole::DateTime& GetInvoiceDate() const { return m_invoiceDate; }
    void SetInvoiceDate(const ole::DateTime& date) { m_invoiceDate = date; }
    bool IsStocktaking() const { return m_stocktaking; }
    void SetStocktaking(bool stocktaking) { m_stocktaking = stocktaking; }
    bool IsMarkSales() const { return m_markSales; }
    int GetAutoKind() const { return m_autoKind; }

    wxString GetTypeName() const override { return "transfer"; }
    wxString GetDetailFilter() override;
    void InitNewRecord(db::Recordset& recordset) override;
    void AddPages(wxBookCtrlBase* sheet) override;
    bool OnOpenDocument(const wxString& criteria) override;
    void OnOpenMaster(long masterId) override;
    void OnEditFinished() override;
    bool SaveMaster() override;
    void OnCloseDocument() override;
    bool OnCommand(int id) override;
    bool IsCommandEnabled(int id, bool& handled) override;
    std::vector<int> GetOwnCommandIds() const override;
    bool OnScannerEvent(const wxString& code) override;

    // Saves, runs "Report(print_transfer_choice,ID)" and goes on editing the invoice.
    void Print();

    // Lines from the balances of the place (the destination): every goods product with a row
    // there, its quantity the balance (a stocktaking), or the shortfall below the minimal rest at
    // purchase prices (an order, a draft). The parameters are asked on reports 10000 and 10001;
    // true when the lines were replaced. A missing currency rate, a cancelled or failed rebuild
    // leave the lines as they were.
    bool FillStocktakingFromStock(int place);
    bool FillOrderBelowMinimalRest(int place);
    // The same with the parameters given (group -1: all groups).
    bool FillStocktakingWith(int place, int group, const wxString& priceType, const wxString& currency);
    bool FillOrderWith(int place, int group, const wxString& currency);

    // The new invoice's lines from the goods sold (kind 0) or the materials used (kind 1) that no
    // invoice took yet, of a period or of all time; the sales lines taken are stamped with the
    // invoice's number when it is first saved. A fill that finds no line says so; one that took no
    // sale either closes the invoice.
    void CreateTransferFromSales();
    void CreateTransferFromSetEntries();
    // Whether the user may make the automatic invoice of that kind (0: from the goods sold, 1:
    // from the materials used); false after telling the user. Asked before the form opens.
    static bool MayCreateAutomatic(int kind);
    // The same with the period given, for callers that asked it themselves.
    bool FillFromSales(bool allTime, const ole::DateTime& from, const ole::DateTime& to);
    bool FillFromSetEntries(bool allTime, const ole::DateTime& from, const ole::DateTime& to);
    // Stamps the sales lines the fill took with the header's ID, inside the save's transaction;
    // false when some of them were no longer free (another invoice took them, or they are gone).
    bool MarkSalesTransferred();
    const std::vector<int>& GetTakenSales() const { return m_takenSales; }

    // The totals of the invoice per currency ("1250.00 RUR + 30.00 USD").
    wxString GetTotalsText();

protected:
    std::unique_ptr<db::Recordset> CreateRecordset() override;
    std::unique_ptr<db::Recordset> CreateMasterRecordset() override;
    // The three parameter texts of the report; false when cancelled or failed.
    virtual bool AskFillParameters(int reportId, std::vector<wxString>& values);

private:
    bool ReplaceLinesFromStock(int place, const wxString& insertSql, const wxString& currency, bool stocktaking);
    // The prices of the invoice's lines in the currency by this month's rates, inside the fill's
    // transaction; false at the first missing rate, with what to tell the user.
    bool ConvertLinePrices(int id, const wxString& currency, wxString& message);
    bool AskPeriod();
    void CreateAutomatic(int kind);
    bool FillAutomatic(int kind);
    // Puts the invoice's effect back on the balances when the form ends (once).
    void ApplyPending();
    bool HeaderExists(int id);
    std::vector<long> ReadStoredLineIds(int id);

    int m_sourcePlace = -1;
    ole::DateTime m_invoiceDate;
    bool m_stocktaking = false;
    int m_autoKind = 0;
    bool m_markSales = false;
    ole::DateTime m_periodEnd;
    ole::DateTime m_periodStart;
    bool m_allTime = false;

    std::vector<int> m_takenSales;
    // The balances lack this invoice until the form ends (0: nothing pending).
    int m_pendingId = 0;
    // The rows the invoice moved when the form opened it: replayed again when it ends.
    std::vector<StockPair> m_openPairs;
    bool m_takeOffFailed = false;
    bool m_keepEditing = false;  // the save is Print's: the form stays open
    bool m_pendingDone = false;
    bool m_closing = false;
};
