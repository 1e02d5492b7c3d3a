#pragma once
// The service card ("Карточка обслуживания/предварительной записи"): one client visit, a header
// row in [SalesMaster] and its lines in [Sales] (Number = the header's ID). The document opens a
// new card or an existing one (under the "reserv" lock the form opener takes), checks the card
// before its header is written, copies the header into the lines when it saves, prints the
// cheque, keeps the lines numbered, and keeps [Certificates] consistent with the lines when lines
// or the whole card go. No window here: questions go through ui::MessageBox, and what only the
// program can do (the line pages, the cash register, the report windows) is reached through
// services the program installs.
//
// The header form and the line page share the card's working state through this document: the
// client as now edited with its discount and prices, the pay method, the sale type, the cheque
// flags and the card's times. The form keeps them in step with its controls; the document never
// reads the form.

#include <functional>
#include <memory>

#include "clients/ClientCards.h"
#include "platform/ole/DateTime.h"
#include "records/MasterRecDoc.h"
#include "service/ReservCard.h"

class wxBookCtrlBase;
class CReservDoc;

// The card's own commands beyond the framework's (32775 deletes a line, 32881 the card).
enum ReservCommand : int
{
    ID_RESERV_PRINT_VERSION = 32870,
};

// Update hints the card sends its views beyond the framework's.
namespace reserv_hint {
constexpr long kHeaderChanged = 0x600;  // the document changed the header: the form reloads it
constexpr long kTotalsChanged = 0x4000; // lines or totals may have changed: the form recalculates
} // namespace reserv_hint

// What the program gives every card.
struct ReservDocServices
{
    // Adds a line page to the card's page book: the new-line page, or the page that edits the
    // current line.
    std::function<void(wxBookCtrlBase* sheet, CReservDoc& card, bool editPage)> makePage;
    // The card's cheque on the connected cash register; true only when it printed.
    std::function<bool(db::Recordset& lines, int payMethodId)> printReceipt;
    // A code the scanner read, to the sheet's active line page.
    std::function<void(wxBookCtrlBase* sheet, const wxString& code)> handScannedCode;
    // The open window of the report "plan_sales" (the first found) reruns when next shown.
    std::function<void()> refreshPlanSales;
    // The wait cursor, shown while the token lives (a save copies the header into every line and
    // may print the cheque).
    std::function<std::shared_ptr<void>()> showBusy;
};

// What the header form tells the card about its controls, and does for its save.
struct ReservHeaderWatch
{
    // The header as the controls show it has just been stored.
    std::function<void()> wasStored;
    // Writes the card's special lines (discount, bonuses, certificate payment, sale-type correction)
    // from the form's values, inside the save that writes the header; throws db::Exception, or
    // CUserException after a failure already reported (the save is undone either way).
    std::function<void()> writeSpecialLines;
    // The master the form shows ([Employees].ID, -1 when none).
    std::function<int()> master;
};

class CReservDoc : public CMasterRecDoc, public IReservCard
{
public:
    static void SetServices(ReservDocServices services);
    static const ReservDocServices& GetServices();

    CReservDoc();
    ~CReservDoc() override;

    // Record framework
    wxString GetObjectName() const override;
    bool OnNewDocument() override;
    bool OnOpenDocument(const wxString& criteria) override;
    void AddPages(wxBookCtrlBase* sheet) override;
    void InitNewRecord(db::Recordset& recordset) override;
    wxString GetTitleText() override;
    bool CanDeleteRecord(db::Recordset& recordset) override;
    bool OnDeleteRecord(db::Recordset& recordset) override;
    void DeleteRecord() override;
    // The lines selected in the list, each under the same guards; the rest numbered again.
    int DeleteRows(const std::vector<long>& absolutePositions, CRecordsetDocListener* sender = nullptr) override;
    wxString GetTypeName() const override { return "reserv"; }
    void OnEditFinished() override;
    void OnDetailsDeleted() override;
    bool IsNewMaster() override { return m_newCard; }
    void CancelAddMaster() override;
    bool ValidateMaster(db::Recordset& master) override;
    wxString GetDetailFilter() override;
    bool SaveMaster() override;
    void DeleteDocument() override;
    void OnCloseDocument() override;
    bool OnCommand(int id) override;
    bool IsCommandEnabled(int id, bool& handled) override;
    std::vector<int> GetOwnCommandIds() const override;
    // The line page in front takes a scanned code; the event always goes on (the header form
    // and the main frame hear it too).
    bool OnScannerEvent(const wxString& code) override;

    // The line page and the form (IReservCard)
    int GetClientID() const override { return m_clientId; }
    double GetClientDiscount() const override { return m_clientDiscount; }
    int GetDiscountingPrograms() const override { return m_discountingPrograms; }
    int GetDiscountingType() const override { return m_discountingType; }
    ole::DateTime GetCardDate() const override { return m_cardTime; }
    bool GetUseInnerPrice() const override { return m_useInnerPrice; }
    bool IsEmployeeSale() const override { return m_innerSale; }
    int GetStockBalanceFormat() const override { return m_stockBalanceFormat; }
    bool UseCertificates() const override { return m_useCertificates; }
    int GetCardNumber() const override { return m_headerId; }
    int GetCertificateLinesCount() const override { return m_issuedCertificates; }
    void CountCertificateLines() override { CountIssuedCertificates(); }
    int GetClientCardID() override;
    // The line page's call after it added or saved a line: the lines are numbered again.
    void UpdateSpecialLines() override { RenumberLines(); }
    CRecordsetDoc& GetLinesDocument() override { return *this; }
    void RequeryLines() override;
    void SetModifiedFlag(bool modified = true) override { CMasterRecDoc::SetModifiedFlag(modified); }

    // The card's working state, which the form reads and writes.
    // The current client: its inner-price flag is read with it.
    void SetClient(int clientId);
    void SetClientDiscount(double discount) { m_clientDiscount = discount; }
    // The card's time and client when the form was set up (it sets them once): the card as it
    // stands then is the card as opened.
    void SetOpenedState(const ole::DateTime& time, int clientId);
    // The header form, while it is there (an empty watch when it goes).
    void WatchHeaderForm(ReservHeaderWatch watch) { m_headerWatch = std::move(watch); }
    // What the list of lines shows in a cell without a value: a line not yet stored names the
    // master the header shows, whom the card's save gives it.
    wxString GetLineNullCellText(const wxString& fieldName) const;
    const ole::DateTime& GetOpenedTime() const { return m_openedTime; }
    int GetOpenedClientID() const { return m_openedClientId; }
    // The card's time as now edited (the form sets it on load, on save and on every date change).
    void SetCardTime(const ole::DateTime& time) { m_cardTime = time; }
    bool GetPrintOnSave() const { return m_printOnSave; }
    void SetPrintOnSave(bool print) { m_printOnSave = print; }
    int GetPayMethodID() const { return m_payMethodId; }
    void SetPayMethodID(int payMethodId) { m_payMethodId = payMethodId; }
    void SetEmployeeSale(bool innerSale) { m_innerSale = innerSale; }
    // Mirror of [SalesMaster].ChequePrinted: the form loads and stores it with the header.
    bool IsChequePrinted() const { return m_chequePrinted; }
    void SetChequePrinted(bool printed) { m_chequePrinted = printed; }

    // The header's ID, kept once known (a new card's stays while it is open); 0 without a header.
    int GetHeaderId();
    // A new card whose header row has been written (it stays a new card until it is closed).
    bool IsHeaderStored() const { return m_headerStored; }

    // Operations
    // The issued-certificate count: the card's lines that sell a gift certificate.
    void CountIssuedCertificates();
    // Prints the cheque: nothing for a card without lines; on the cash register when one is in
    // use (after a question when the settings ask for one), else the page "print_cheque". The
    // cheque-printed flag, which is also written into the card's header row at once.
    bool PrintCheque();
    bool PrintChequeOnRegister();
    // The lines numbered again: top-level lines in their order, each followed by its own lines
    // depth first, the special lines last; a line whose parent is gone becomes top-level.
    void RenumberLines();
    // The master and the time of a card booked from the masters' schedule; the form reloads.
    void SetEmployeeAndTime(int employeeId, const wxString& compactTime);
    void SetEmployeeAndTime(int employeeId, const ole::DateTime& time);
    // The header form's recalculation of a card whose master's work is paid: the header being
    // edited is written (never printing a cheque: only the user's own save does) and put into
    // editing again, so that the salary report sees the card. False when it was not written.
    bool SaveForRecalculation();
    // Command 32870: saved (without the cheque), then "print_reserv_choice" for a legal entity.
    void OnPrintVersion();

protected:
    // Written with the header, in its transaction: the certificate clean-up and the client card in
    // force before it; the special lines and the copy of the header into every line after it.
    void BeforeMasterWrite(db::Recordset& master) override;
    void AfterMasterWrite(db::Recordset& master) override;

private:
    // The client card in force for the client on the day; 0 when there is none.
    static int ClientCardInForce(int clientId, const ole::DateTime& day);
    // The one for the header's client on the header's day (the card time when it has none).
    int ClientCardOfHeader(db::Recordset& master);
    // The header saved; printCheque says whether the cheque step runs.
    bool SaveCard(bool printCheque);
    // The header back into editing after a save that keeps the card open.
    void EditHeaderAgain();
    // The lines read again, the current one staying current.
    void RequeryLinesKeepingCurrent();
    // Client card recalculation after an edit or a deletion of all lines.
    void RecalcClientCards();
    // The card chains a change of this card recalculates: the opened client's from the time it
    // was opened with, the current client's from the card's time (the earlier of the two when the
    // client stayed), and the one of the client the header was last stored with (a new card's
    // save for the form's computation too) from its time.
    ClientCardRecalcs ClientCardsToRecalc() const;
    // The card's lines as the table holds them, every column; empty when they cannot be read.
    wxString ReadStoredLines();

    // Read once, when the card is made.
    int m_discountingPrograms = 0;
    int m_discountingType = 0;
    int m_stockBalanceFormat = 0;
    bool m_useCertificates = false;

    ole::DateTime m_openedTime;
    int m_openedClientId = 0;
    ole::DateTime m_cardTime;
    bool m_newCard = false;
    int m_clientId = 0;
    bool m_printOnSave = false;
    int m_payMethodId = 0;
    double m_clientDiscount = 0;
    bool m_useInnerPrice = false;
    bool m_innerSale = false;
    int m_issuedCertificates = 0;
    bool m_chequePrinted = false;

    int m_headerId = 0;
    // The new card's header row has been written (a save); dropping the card removes it again.
    bool m_headerStored = false;
    // The user's own save has stored the new card (not only a save for the form's computation).
    bool m_storedByUser = false;
    // The new card was dropped (closed without saving or deleted): nothing of it is left.
    bool m_dropped = false;
    // The save running now has written the special lines.
    bool m_linesWrittenBySave = false;
    // The save running now is the recalculation's, for the salary report: it stores the card as
    // it stands, whatever it comes to.
    bool m_savingForRecalculation = false;
    // The lines as they stood when a save or a deletion recalculated the client cards in its own
    // transaction: while they stay so, the end of the edit has nothing to recalculate.
    wxString m_recalculatedLines;
    // The recalculation of the save running now, its questions asked before its transaction.
    ClientCardRecalcs m_saveRecalcs;
    ReservHeaderWatch m_headerWatch;
};
