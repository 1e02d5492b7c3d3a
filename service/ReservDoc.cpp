#include "service/ReservDoc.h"

#include <algorithm>
#include <map>

#include "app/AppConst.h"
#include "app/AppDatabase.h"
#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "app/MessageText.h"
#include "app/Users.h"
#include "clients/ClientCards.h"
#include "clients/LoyaltySql.h"
#include "platform/db/Database.h"
#include "platform/ui/MessageBox.h"
#include "records/UpdateHints.h"
#include "reports/ReportDialogs.h"
#include "service/ReservHeader.h"
#include "service/ReservLine.h"
#include "service/ReservTotals.h"
#include "service/SaleCardDelete.h"

namespace {

ReservDocServices& Services()
{
    static ReservDocServices services;
    return services;
}

wxString U(const char* utf8)
{
    return wxString::FromUTF8(utf8);
}

wxString Constant(const char* name)
{
    const CAppConst* constants = GetAppConstants();
    return constants ? constants->GetConstant(name) : wxString();
}

bool IsTrue(const wxString& value)
{
    return value.IsSameAs("True", false);
}

// The pay method that takes the payment from the client card's deposit.
constexpr int kPayFromDeposit = 3;
// The category of the line query that the ordinary numbering leaves alone.
constexpr int kUnnumberedCategory = 4;

// The special lines numbered after the ordinary ones, in their order on the card. The salary
// correction is not among them: it keeps its number.
const char* const kNumberedSpecialLines[] = {
    "common/bonus-articul",
    "common/discount-articul",
    "common/correction-material-articul",
    "common/correction-expense-articul",
    "common/correction-certificate-articul",
    "common/discount-sum-articul",
};

void RunReportCommand(const wxString& command)
{
    if (const auto& run = GetReportEngineHooks().runReportCommand)
        run(command);
}

} // namespace

void CReservDoc::SetServices(ReservDocServices services)
{
    Services() = std::move(services);
}

const ReservDocServices& CReservDoc::GetServices()
{
    return Services();
}

CReservDoc::CReservDoc()
{
    m_discountingPrograms = TextToInt(Constant("%discounting_programs%"));
    m_discountingType = TextToInt(Constant("%discounting_type%"));
    m_stockBalanceFormat = TextToInt(Constant("%sales_stockbalance_format%"));
    m_useCertificates = IsTrue(Constant("%use_certificates%"));
}

CReservDoc::~CReservDoc() = default;

wxString CReservDoc::GetObjectName() const
{
    return m_useCertificates ? "ReservCert" : "Reserv";
}

int CReservDoc::GetHeaderId()
{
    if (m_headerId <= 0)
        m_headerId = CMasterRecDoc::GetHeaderId();
    return m_headerId;
}

wxString CReservDoc::GetDetailFilter()
{
    return wxString::Format("Number=%d", GetHeaderId());
}

bool CReservDoc::OnNewDocument()
{
    if (!CMasterRecDoc::OnNewDocument())
        return false;
    const ole::DateTime now = ole::DateTime::Now();
    try
    {
        db::Recordset* master = GetMasterRecordset();
        master->SetFieldValue("Time", ole::Variant(now));
        master->SetFieldValue("PayMethodID", ole::Variant(int32_t(1)));
    }
    catch (const db::Exception& error)
    {
        ReportDaoError(error, "reserv/errors/record-init-error", wxString(), __FILE__, __LINE__);
        return false;
    }
    GetHeaderId();
    m_openedTime = now;
    m_cardTime = now;
    m_payMethodId = 1;
    m_clientId = 0;
    m_newCard = true;
    UpdateTitle();
    return true;
}

bool CReservDoc::OnOpenDocument(const wxString& criteria)
{
    if (!CMasterRecDoc::OnOpenDocument(criteria))
        return false;
    GetHeaderId();
    CountIssuedCertificates();
    m_newCard = false;
    // The card as it was opened; the header form sets the same again when it loads the header.
    try
    {
        db::Recordset* master = GetMasterRecordset();
        const ole::DateTime time = GetFieldDate(*master, "Time");
        const int clientId = GetFieldInt(*master, "ClientID");
        m_openedTime = time;
        m_openedClientId = clientId;
        m_cardTime = time;
        m_payMethodId = GetFieldInt(*master, "PayMethodID");
        m_innerSale = GetFieldInt(*master, "SaleType") == 2;
        m_chequePrinted = GetFieldBool(*master, "ChequePrinted");
        SetClient(clientId);
    }
    catch (const db::Exception& error)
    {
        ReportDaoError(error, "reserv/errors/record-init-error", wxString(), __FILE__, __LINE__);
        return false;
    }
    UpdateTitle();
    return true;
}

void CReservDoc::SetOpenedState(const ole::DateTime& time, int clientId)
{
    m_openedTime = time;
    m_openedClientId = clientId;
}

wxString CReservDoc::ReadStoredLines()
{
    wxString rows;
    try
    {
        db::Recordset lines(RequireAppDatabase());
        lines.Open(db::Recordset::OpenType::ForwardOnly,
                   wxString::Format("SELECT * FROM [Sales] WHERE [Number]=%d ORDER BY [ID]", GetHeaderId()),
                   db::ReadOnly);
        const int fields = lines.GetFieldCount();
        for (; !lines.IsEOF(); lines.MoveNext())
        {
            for (int field = 0; field < fields; ++field)
                rows << VariantToText(lines.GetFieldValue(field), "<null>") << '\t';
            rows << '\n';
        }
    }
    catch (const db::Exception&)
    {
        // Unreadable lines count as changed: the client cards are recalculated.
        return wxString();
    }
    return rows.empty() ? wxString("<none>") : rows;
}

void CReservDoc::AddPages(wxBookCtrlBase* sheet)
{
    CMasterRecDoc::AddPages(sheet);
    if (!Services().makePage)
        return;
    Services().makePage(sheet, *this, false);
    bool editing = false;
    try
    {
        editing = GetRecordset()->GetEditMode() != db::Recordset::EditMode::None;
    }
    catch (const db::Exception&)
    {
    }
    if (!editing)
        Services().makePage(sheet, *this, true);
}

void CReservDoc::InitNewRecord(db::Recordset& recordset)
{
    CMasterRecDoc::InitNewRecord(recordset);
    SetFieldInt(recordset, "Number", GetHeaderId());
}

wxString CReservDoc::GetTitleText()
{
    const wxString title = CMasterRecDoc::GetTitleText();
    if (m_headerId <= 0)
        return title;
    return wxString::Format("%s %d ", GetMessageText("common/number"), m_headerId) + title;
}

void CReservDoc::SetClient(int clientId)
{
    m_clientId = clientId;
    m_useInnerPrice = QueryBool("SELECT UseInnerPrice FROM Clients WHERE ID={0}", IntToText(clientId));
}

int CReservDoc::ClientCardInForce(int clientId, const ole::DateTime& day)
{
    return QueryInt("SELECT ID FROM ClientCards WHERE ClientID={0} AND CreateDate<={1} AND (IsClosed=FALSE OR "
                    "CloseDate>={1})",
                    IntToText(clientId), SqlDateLiteral(day));
}

int CReservDoc::ClientCardOfHeader(db::Recordset& master)
{
    const int clientId = GetFieldInt(master, "ClientID");
    if (clientId <= 0)
        return 0;
    ole::DateTime day = GetFieldDate(master, "Time");
    if (!day.IsValid())
        day = m_cardTime;
    return ClientCardInForce(clientId, day);
}

int CReservDoc::GetClientCardID()
{
    return ClientCardInForce(m_clientId, m_cardTime);
}

void CReservDoc::RequeryLines()
{
    RequeryKeepingRow();
}

void CReservDoc::RequeryLinesKeepingCurrent()
{
    try
    {
        db::Recordset* lines = GetRecordset();
        const bool onRow = lines->GetEditMode() == db::Recordset::EditMode::None && !lines->IsBOF() &&
                           !lines->IsEOF();
        const int current = onRow ? GetFieldInt(*lines, "ID") : 0;
        lines->Requery();
        if (current > 0)
            lines->FindFirst(wxString::Format("ID=%d", current));
    }
    catch (const db::Exception&)
    {
    }
}

void CReservDoc::CountIssuedCertificates()
{
    m_issuedCertificates = QueryInt("SELECT Count(*) FROM Sales WHERE Number={0} AND CertificateOperation={1}",
                                    IntToText(GetHeaderId()), IntToText(kIssueCertificateOperation));
}

bool CReservDoc::ValidateMaster(db::Recordset& master)
{
    const int id = GetFieldInt(master, "ID");
    const int payMethod = GetFieldInt(master, "PayMethodID");
    const wxString card = IntToText(id);

    // Bonuses spent beyond the balance of the client card in force. An employee who buys has no
    // client card: whatever client the card held before, nothing covers the bonuses of an inner
    // sale, and the user is asked about all of them.
    const wxString bonus = SqlTextLiteral(GetMessageText("common/bonus-articul"));
    if (QueryExists("SELECT * FROM Sales WHERE ProductArticul={0} AND Number={1}", bonus, card))
    {
        const double spent = QueryDouble("SELECT Sum(Quantity) FROM Sales WHERE ProductArticul={0} AND Number={1}",
                                         bonus, card);
        const int bonusCard = IsInnerSaleRecord(master) ? 0 : GetClientCardID();
        // Weighed against the client card's balance without this card, as the rows give it now:
        // what an earlier save stored of the card (the form's save for a computation too), its
        // bonuses spent and what its amount earned, counts neither twice nor in advance, and what
        // the client's other cards spent meanwhile counts.
        const double balance =
            bonusCard > 0 ? ReadBonusesLeavingOut(LoyaltySql(RequireAppDatabase()), bonusCard, id) : 0;
        if (spent > balance &&
            ui::MessageBox(FormatMessageText("reserv/not-enough-bonus", double(float(spent - balance))), wxString(),
                           ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES)
            return false;
    }

    // Payment from the deposit of the client card in force on the card's day: a closed card's
    // deposit is not the client's to spend any more.
    if (payMethod == kPayFromDeposit)
    {
        const int clientCard = ClientCardOfHeader(master);
        if (clientCard == 0)
        {
            ui::MessageBox(GetMessageText("reserv/no-client-card"), wxString(), ui::MB_OK | ui::MB_ICONEXCLAMATION);
            return false;
        }
        const float total = float(QueryDouble("SELECT Sum(Income) FROM Sales WHERE Number={0}", card));
        const float deposit = float(QueryDouble("SELECT Debit FROM ClientCards WHERE ID={0}", IntToText(clientCard)));
        if (deposit < total &&
            ui::MessageBox(FormatMessageText("reserv/total-income-greater-than-debit", double(deposit - total)),
                           wxString(), ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES)
            return false;
    }
    // The client cards the save recalculates are asked about before its transaction opens.
    m_saveRecalcs = ClientCardsToRecalc();
    m_saveRecalcs.Ask();
    return true;
}

void CReservDoc::BeforeMasterWrite(db::Recordset& master)
{
    db::Database& database = RequireAppDatabase();
    const wxString card = IntToText(GetFieldInt(master, "ID"));
    // Certificates of this card whose issuing line has gone since the last save; a deposit that
    // another card tops up stays.
    database.Execute(MakeSql("DELETE * FROM Certificates WHERE SalesNumber={0} AND TypeID={1} AND ID NOT IN (SELECT "
                             "CertificateID FROM Sales WHERE Number={0} AND CertificateOperation={1})",
                             card, IntToText(kIssueCertificateOperation)));
    database.Execute(MakeSql("DELETE * FROM Certificates AS ct WHERE SalesNumber={0} AND TypeID={1} AND NOT "
                             "EXISTS(SELECT * FROM Sales WHERE CertificateOperation={1} AND Number<>{0} AND "
                             "CertificateID=ct.ID) AND ct.ID NOT IN(SELECT CertificateID FROM Sales WHERE Number={0} "
                             "AND CertificateOperation={1})",
                             card, IntToText(kIssueDepositOperation)));

    // The client card in force on the card's day, which the lines take with the header: the one
    // whose deposit pays the card. A client without one leaves it empty.
    const int clientCard = ClientCardOfHeader(master);
    if (clientCard > 0)
        master.SetFieldValue("ClientCardID", ole::Variant(int32_t(clientCard)));
    else
        master.SetFieldValueNull("ClientCardID");
}

void CReservDoc::AfterMasterWrite(db::Recordset&)
{
    db::Database& database = RequireAppDatabase();
    // The header goes into every line; the salary reports compute the card's salary again.
    const wxString copy = MakeSql("UPDATE [Sales] s, [SalesMaster] sm SET " + HeaderOfLinesAssignments() +
                                      ", sm.[SalarySum]=Null WHERE sm.ID=s.Number AND s.Number={0} ",
                                  IntToText(GetHeaderId()));
    database.Execute(copy);
    if (m_headerWatch.writeSpecialLines)
    {
        // The special lines follow the card as stored (the master's salary is computed from its
        // lines), and a line they add takes the header too.
        m_linesWrittenBySave = true;
        try
        {
            m_headerWatch.writeSpecialLines();
        }
        catch (const ReservSaveRefusal& refusal)
        {
            if (!m_savingForRecalculation)
            {
                RefuseAfterwards(refusal.text);
                throw CUserException();
            }
        }
        database.Execute(copy);
    }
    // A card that comes to less than nothing is no sale, whoever saves it: it stays open to be
    // corrected, and the day's revenue never sees it.
    const double total = RoundToKopecks(
        VariantToDouble(SelectFirstValue(database, MakeSql("SELECT Sum(Income) FROM Sales WHERE Number={0}",
                                                           IntToText(GetHeaderId())))));
    if (total < 0 && !m_savingForRecalculation)
    {
        RefuseAfterwards(FormatMessageText("reserv/total-below-zero", wxString::Format("%0.2f", total)));
        throw CUserException();
    }
    // The client cards' balances follow the card as stored, in the same change.
    m_saveRecalcs.RunInside(database);
    if (!m_newCard)
        return;
    // A header written for the form's computation is no save of the user's: the card is still
    // being composed (its form's mark says so while it is open), and a row beside the mark says
    // that the user has not saved it, so that a start after its workstation ended removes it. The
    // user's first save sells the card's goods: the stock is checked again where another
    // workstation's sale of the same items is seen.
    MarkComputedHeader(database, GetHeaderId(), m_savingForRecalculation && !m_storedByUser);
    if (!m_savingForRecalculation && !m_storedByUser)
    {
        const wxString refusal = FindStockSoldMeanwhile(GetHeaderId());
        if (!refusal.empty())
        {
            RefuseAfterwards(refusal);
            throw CUserException();
        }
    }
}

void CReservDoc::EditHeaderAgain()
{
    try
    {
        db::Recordset* master = GetMasterRecordset();
        if (master->GetEditMode() != db::Recordset::EditMode::None || master->IsBOF() || master->IsEOF())
            return;
        master->Edit();
        if (m_chequePrinted)
            master->SetFieldValue("ChequePrinted", ole::Variant(true));
    }
    catch (const db::Exception& error)
    {
        ReportDaoException(error, error.GetMessage(), error.GetSql(), __FILE__, __LINE__);
    }
}

bool CReservDoc::SaveMaster()
{
    return SaveCard(true);
}

bool CReservDoc::OnScannerEvent(const wxString& code)
{
    if (GetCurrentSheet() && Services().handScannedCode)
        Services().handScannedCode(GetCurrentSheet(), code);
    return false;
}

bool CReservDoc::SaveForRecalculation()
{
    db::Recordset* master = GetMasterRecordset();
    if (!master || master->GetEditMode() == db::Recordset::EditMode::None)
        return true;
    // The card as it stands is written for the salary report, whose figure the recalculation then
    // turns into the correction: what that card comes to is for the user's own save to weigh.
    m_savingForRecalculation = true;
    bool saved = false;
    try
    {
        saved = SaveCard(false);
    }
    catch (const CUserException&)
    {
        // The form said what is missing; the card stays as it is being edited.
    }
    m_savingForRecalculation = false;
    if (!saved)
        return false;
    EditHeaderAgain();
    return true;
}

bool CReservDoc::SaveCard(bool printCheque)
{
    m_linesWrittenBySave = false;
    if (!CMasterRecDoc::SaveMaster())
    {
        if (RequireAppDatabase().GetTransactionDepth() == 0)
            TellLateRefusal();
        // The special lines written in the undone save are gone again: the list shows the lines
        // as they are, on the line it showed.
        if (m_linesWrittenBySave)
            RequeryLinesKeepingCurrent();
        return false;
    }
    if (m_newCard)
    {
        m_headerStored = true;
        m_storedByUser = m_storedByUser || !m_savingForRecalculation;
    }
    // Until the end of the save, however it ends.
    const std::shared_ptr<void> busy = Services().showBusy ? Services().showBusy() : nullptr;
    try
    {
        // Header and lines are stored: the end of the edit has nothing to recalculate.
        m_recalculatedLines = ReadStoredLines();
        if (m_headerWatch.wasStored)
            m_headerWatch.wasStored();
        if (printCheque && m_printOnSave && !m_chequePrinted && !PrintCheque() &&
            HasRight("AbortReservSaveWithoutCheque"))
        {
            // Written, but the card stays open until its cheque is printed.
            EditHeaderAgain();
            return false;
        }
    }
    catch (const db::Exception& error)
    {
        ReportDaoError(error, "reserv/errors/card-save-error", wxString(), __FILE__, __LINE__);
        EditHeaderAgain();
        return false;
    }
    return true;
}

bool CReservDoc::PrintChequeOnRegister()
{
    if (!Services().printReceipt)
        return false;
    return Services().printReceipt(*GetRecordset(), m_payMethodId);
}

bool CReservDoc::PrintCheque()
{
    const int id = GetHeaderId();
    try
    {
        db::Database& database = RequireAppDatabase();
        {
            db::Recordset lines(database);
            lines.Open(db::Recordset::OpenType::ForwardOnly,
                       wxString::Format("SELECT ID FROM Sales WHERE Number = %d", id), db::ReadOnly);
            if (lines.IsEOF())
                return true;
        }
        bool printed = false;
        if (IsTrue(Constant("%use_kkm%")))
        {
            if (IsTrue(Constant("%question_before_printcheque%")) &&
                ui::MessageBox(FormatMessageText(U("Пробить чек?"), GetTitle()), wxString(),
                               ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES)
                return m_chequePrinted;
            printed = PrintChequeOnRegister();
        }
        else
        {
            RunReportCommand(wxString::Format("Report(print_cheque,%d)", id));
            printed = true;
        }
        if (!printed)
            return false;
        m_chequePrinted = true;
        // At once, so that a card closed without a further save never reopens as unprinted and
        // invites a second fiscal cheque.
        database.Execute(wxString::Format("UPDATE [SalesMaster] SET [ChequePrinted]=True WHERE [ID]=%d", id));
        db::Recordset* master = GetMasterRecordset();
        if (master->GetEditMode() != db::Recordset::EditMode::None)
            master->SetFieldValue("ChequePrinted", ole::Variant(true));
        return true;
    }
    catch (const db::Exception& error)
    {
        ReportDaoError(error, "reserv/errors/report-print-error", wxString(), __FILE__, __LINE__);
        return false;
    }
}

void CReservDoc::OnPrintVersion()
{
    if (m_clientId <= 0)
    {
        ui::MessageBox(GetMessageText("common/should-specify-client"), wxString(), ui::MB_OK | ui::MB_ICONEXCLAMATION);
        return;
    }
    if (!QueryBool("SELECT IsJur FROM Clients WHERE ID = {0}", IntToText(m_clientId)))
    {
        ui::MessageBox(U("Клиент не является юридическим лицом!"), wxString(), ui::MB_OK | ui::MB_ICONEXCLAMATION);
        return;
    }
    // The printed version shows the card as stored; a card that could not be stored shows none.
    if (!SaveCard(false))
        return;
    RunReportCommand(wxString::Format("Report(print_reserv_choice,%d)", GetHeaderId()));
    EditHeaderAgain();
}

void CReservDoc::SetEmployeeAndTime(int employeeId, const wxString& compactTime)
{
    SetEmployeeAndTime(employeeId, ParseCompactDateTime(compactTime));
}

void CReservDoc::SetEmployeeAndTime(int employeeId, const ole::DateTime& time)
{
    try
    {
        db::Recordset* master = GetMasterRecordset();
        master->SetFieldValue("EmployeeID", ole::Variant(int32_t(employeeId)));
        master->SetFieldValue("Time", ole::Variant(time));
    }
    catch (const db::Exception& error)
    {
        ReportDaoError(error, "reserv/errors/record-init-error", wxString(), __FILE__, __LINE__);
        return;
    }
    m_cardTime = time;
    UpdateViews(nullptr, reserv_hint::kHeaderChanged);
}

wxString CReservDoc::GetLineNullCellText(const wxString& fieldName) const
{
    const int master = fieldName == "EmployeeName" && m_headerWatch.master ? m_headerWatch.master() : -1;
    return master > 0 ? QueryString("SELECT [FullName] FROM [EmployeesQuery] WHERE [ID]={0}", IntToText(master))
                      : wxString();
}

ClientCardRecalcs CReservDoc::ClientCardsToRecalc() const
{
    // The client and the time the header was last stored with (by a save for the form's
    // computation too), which its lines took: the card counts there until this change.
    int storedClient = 0;
    ole::DateTime storedTime = ole::DateTime::Null();
    if (m_headerId > 0)
    {
        const wxString id = IntToText(m_headerId);
        storedClient = QueryInt("SELECT [ClientID] FROM [SalesMaster] WHERE [ID]={0}", id);
        storedTime = VariantToDate(QueryValue("SELECT [Time] FROM [SalesMaster] WHERE [ID]={0}", id));
    }
    ClientCardRecalcs recalcs;
    if (!m_newCard && m_openedClientId != m_clientId)
    {
        recalcs.Add(m_openedClientId, m_openedTime);
        recalcs.Add(m_clientId, m_cardTime);
        recalcs.Add(storedClient, storedTime);
        return recalcs;
    }
    ole::DateTime from = m_cardTime;
    for (const ole::DateTime& earlier : {m_openedTime, storedClient == m_clientId ? storedTime : ole::DateTime::Null()})
        if (earlier.IsValid() && from.IsValid() && earlier < from)
            from = earlier;
    recalcs.Add(m_clientId, from);
    if (storedClient != m_clientId)
        recalcs.Add(storedClient, storedTime);
    return recalcs;
}

void CReservDoc::RecalcClientCards()
{
    // Lines written since the last save (or deletion) change the balances; otherwise that change
    // recalculated them with everything else it wrote.
    if (!m_recalculatedLines.empty() && ReadStoredLines() == m_recalculatedLines)
        return;
    ClientCardsToRecalc().Run();
}

void CReservDoc::OnEditFinished()
{
    UpdateViews(nullptr, reserv_hint::kTotalsChanged);
    RecalcClientCards();
    if (Services().refreshPlanSales)
        Services().refreshPlanSales();
}

void CReservDoc::OnDetailsDeleted()
{
    RecalcClientCards();
}

void CReservDoc::RenumberLines()
{
    db::Recordset* lines = GetRecordset();
    if (!lines->IsOpen() || lines->GetEditMode() != db::Recordset::EditMode::None || (lines->IsBOF() && lines->IsEOF()))
        return;
    // The walk moves the recordset: it comes back to the line the pages show, or this one.
    const long current = GetRowKey(*lines);
    struct Row
    {
        db::Bookmark bookmark;
        int id;
        int parent;
        int category;
        wxString articul;
        int number;
        int newParent;
        int newNumber;
    };
    std::vector<Row> rows;
    std::map<int, size_t> byId;
    for (lines->MoveFirst(); !lines->IsEOF(); lines->MoveNext())
    {
        Row row;
        row.bookmark = lines->GetBookmark();
        row.id = GetFieldInt(*lines, "ID");
        row.parent = GetFieldInt(*lines, "ParentID");
        row.category = TextToInt(GetFieldString(*lines, "ProductType"));
        row.articul = GetFieldString(*lines, "ProductArticul");
        row.number = GetFieldInt(*lines, "LineNumber");
        row.newParent = row.parent;
        row.newNumber = row.number;
        byId[row.id] = rows.size();
        rows.push_back(row);
    }
    // A line not numbered yet (just added) comes after the numbered ones, not before them.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& left, const Row& right) {
        return (left.number == 0 ? 1 : 0) < (right.number == 0 ? 1 : 0);
    });
    byId.clear();
    for (size_t i = 0; i < rows.size(); ++i)
        byId[rows[i].id] = i;
    // A line whose parent is gone becomes a line of its own.
    for (Row& row : rows)
        if (row.parent != 0 && !byId.count(row.parent))
            row.newParent = 0;

    int n = 0;
    std::vector<bool> numbered(rows.size(), false);
    // Each child right after its parent, followed by its own children.
    std::function<void(int)> numberChildren = [&](int parentId) {
        for (size_t i = 0; i < rows.size(); ++i)
        {
            if (numbered[i] || rows[i].newParent != parentId)
                continue;
            numbered[i] = true;
            rows[i].newNumber = ++n;
            numberChildren(rows[i].id);
        }
    };
    for (size_t i = 0; i < rows.size(); ++i)
    {
        if (rows[i].newParent != 0 || rows[i].category == kUnnumberedCategory || numbered[i])
            continue;
        numbered[i] = true;
        rows[i].newNumber = ++n;
        numberChildren(rows[i].id);
    }
    for (const char* key : kNumberedSpecialLines)
    {
        const wxString articul = GetMessageText(key);
        for (Row& row : rows)
        {
            if (row.articul.IsSameAs(articul, false))
            {
                row.newNumber = ++n;
                break;
            }
        }
    }

    for (const Row& row : rows)
    {
        if (row.newNumber == row.number && row.newParent == row.parent)
            continue;
        lines->SetBookmark(row.bookmark);
        lines->Edit();
        if (row.newParent != row.parent)
            lines->SetFieldValue("ParentID", ole::Variant(int32_t(row.newParent)));
        if (row.newNumber != row.number)
            lines->SetFieldValue("LineNumber", ole::Variant(int32_t(row.newNumber)));
        lines->Update();
    }
    RequeryKeepingRow(current);
}

// Deleting one line

bool CReservDoc::CanDeleteRecord(db::Recordset& lines)
{
    const int type = GetFieldInt(lines, "ProductTypeID");
    // The card form keeps its correction lines itself.
    if (type == kSpecialLineType)
        return false;
    if (!IsFieldNull(lines, "TransferID"))
    {
        ui::MessageBox(wxString::Format(U("Данная позиция карточки обслуживания уже проведена по складу (накладная "
                                          "№%d). Удалите накладную чтобы провести данную операцию"),
                                        GetFieldInt(lines, "TransferID")),
                       wxString(), ui::MB_OK);
        return false;
    }
    if (type != kIssueCertificateOperation && type != kIssueDepositOperation)
        return true;
    const wxString certificate = IntToText(GetFieldInt(lines, "CertificateID"));
    if (!QueryExists("SELECT * FROM Sales WHERE CertificateID={0} AND CertificateOperation={1} AND Number<>{2}",
                     certificate, IntToText(kIssueDepositOperation), IntToText(GetFieldInt(lines, "Number"))) &&
        QueryExists("SELECT * FROM Sales WHERE CertificateID={0} AND (CertificateOperation=-10 OR "
                    "CertificateOperation=-70)",
                    certificate))
    {
        ui::MessageBox(U("Были оформлены продажи с участием данного сертификата. Удаление невозможно."), wxString(),
                       ui::MB_OK);
        return false;
    }
    return true;
}

bool CReservDoc::OnDeleteRecord(db::Recordset& lines)
{
    const int type = GetFieldInt(lines, "ProductTypeID", true);
    const int certificateId = GetFieldInt(lines, "CertificateID", true);
    if ((type != kIssueCertificateOperation && type != kIssueDepositOperation) || certificateId <= 0)
        return true;
    db::Database& database = RequireAppDatabase();
    const wxString number = IntToText(GetFieldInt(lines, "Number", true));
    const wxString certificate = IntToText(certificateId);
    // A deposit topped up on another card lives on.
    if (SelectExists(database, MakeSql("SELECT * FROM Sales WHERE CertificateID={0} AND CertificateOperation={1} "
                                       "AND Number<>{2}",
                                       certificate, IntToText(kIssueDepositOperation), number)))
        return true;
    // The card's other lines that referred to it become ordinary top-level lines; the certificate
    // goes with its line, in the line's transaction.
    database.Execute(MakeSql("UPDATE Sales sl SET sl.CertificateOperation=0, sl.CertificateID=0, sl.ParentID=0 "
                             "WHERE sl.Number={0} AND sl.CertificateID={1} AND sl.ID<>{2}",
                             number, certificate, IntToText(GetFieldInt(lines, "ID", true))));
    database.Execute(MakeSql("DELETE * FROM Certificates WHERE ID={0}", certificate));
    return true;
}

void CReservDoc::DeleteRecord()
{
    db::Recordset* lines = GetRecordset();
    if (IsReadOnly() || lines->IsBOF() || lines->IsEOF())
        return;
    // A correction line stays, without a word; a line written off by an invoice says why.
    if (GetFieldInt(*lines, "ProductTypeID") == kSpecialLineType)
        return;
    if (!IsFieldNull(*lines, "TransferID"))
    {
        CanDeleteRecord(*lines);
        return;
    }
    const int type = GetFieldInt(*lines, "ProductTypeID");
    CMasterRecDoc::DeleteRecord();
    if (!WasDeleted())
        return;
    if (type == kIssueCertificateOperation || type == kIssueDepositOperation)
        RequeryKeepingRow();
    RenumberLines();
    CountIssuedCertificates();
    // The list shows the new numbers, the pages the line that took the deleted one's place.
    UpdateViews(nullptr, hint::kRowsRemoved);
}

int CReservDoc::DeleteRows(const std::vector<long>& absolutePositions, CRecordsetDocListener* sender)
{
    const int deleted = CMasterRecDoc::DeleteRows(absolutePositions, sender);
    if (deleted == 0)
        return 0;
    // A certificate line may have freed the lines it included.
    RequeryKeepingRow();
    RenumberLines();
    CountIssuedCertificates();
    UpdateViews(sender, hint::kRowsRemoved);
    return deleted;
}

// Dropping and deleting the card

void CReservDoc::CancelAddMaster()
{
    const int id = GetHeaderId();
    m_dropped = true;
    ClientCardRecalcs recalcs = ClientCardsToRecalc();
    recalcs.Ask();
    try
    {
        db::Database& database = RequireAppDatabase();
        db::Transaction together(database);
        db::Recordset* master = GetMasterRecordset();
        if (master->GetEditMode() != db::Recordset::EditMode::None)
            master->CancelUpdate();
        if (id > 0)
            DropNewSaleCardRows(database, id);
        recalcs.RunInside(database);
        together.Commit();
        m_recalculatedLines = ReadStoredLines();
    }
    catch (const db::Exception& error)
    {
        ReportDaoError(error, "master-rec-doc/errors/in-cancel-add-master-record", wxString(), __FILE__, __LINE__);
        return;
    }
    try
    {
        GetRecordset()->Requery();
    }
    catch (const db::Exception&)
    {
    }
    OnDetailsDeleted();
}

void CReservDoc::DeleteDocument()
{
    if (IsReadOnly())
        return;
    const int id = GetHeaderId();
    if (id <= 0)
        return;
    const wxString transferred = TransferredLinesMessage(id);
    if (!transferred.empty())
    {
        ui::MessageBox(transferred, wxString(), ui::MB_OK);
        return;
    }
    try
    {
        if (IsIssuedCertificateUsed(id))
        {
            ui::MessageBox(UsedCertificateMessage(), wxString(), ui::MB_OK);
            return;
        }
    }
    catch (const db::Exception& error)
    {
        ReportDaoError(error, "master-rec-doc/errors/in-doc-delete", wxString(), __FILE__, __LINE__);
        return;
    }
    // Asked before anything changes: No leaves the card and its certificates as they are.
    if (ui::MessageBox(FormatMessageText("master-rec-doc/confirm-delete-doc", GetTitle()), wxString(),
                       ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2) != ui::IDYES)
        return;

    db::Recordset* master = GetMasterRecordset();
    wxString refusal;
    ClientCardRecalcs recalcs = ClientCardsToRecalc();
    recalcs.Ask();
    try
    {
        db::Database& database = RequireAppDatabase();
        db::Transaction together(database);
        // While the question waited, another workstation may have put a line on an invoice or
        // spent a certificate of the card: the delete looks again before it changes anything.
        refusal = SaleCardDeleteRefusal(database, id);
        if (refusal.empty())
        {
            if (master->GetEditMode() != db::Recordset::EditMode::None)
                master->CancelUpdate();
            DeleteIssuedCertificates(database, id);
            if (m_newCard)
                DropNewSaleCardRows(database, id);
            database.Execute(wxString::Format("DELETE FROM Sales WHERE Number=%d", id));
            database.Execute(wxString::Format("DELETE FROM SalesMaster WHERE ID=%d", id));
            recalcs.RunInside(database);
            together.Commit();
            m_recalculatedLines = ReadStoredLines();
        }
    }
    catch (const db::Exception& error)
    {
        ReportDaoError(error, "master-rec-doc/errors/in-doc-delete", wxString(), __FILE__, __LINE__);
        // The card stays open as it was.
        try
        {
            GetRecordset()->Requery();
            if (master->GetEditMode() == db::Recordset::EditMode::None && !m_headerStored && m_newCard)
                master->AddNew();
            else
                EditHeaderAgain();
        }
        catch (const db::Exception&)
        {
        }
        return;
    }
    if (!refusal.empty())
    {
        // Nothing was changed and the header is still being edited; told once nothing is held.
        ui::MessageBox(refusal, wxString(), ui::MB_OK);
        return;
    }
    m_dropped = true;
    if (Services().refreshPlanSales)
        Services().refreshPlanSales();
    try
    {
        GetRecordset()->Requery();
    }
    catch (const db::Exception&)
    {
    }
    OnDetailsDeleted();
    CloseWindow();
}

void CReservDoc::OnCloseDocument()
{
    // A new card the user never saved takes its lines along, however its window ends, also when
    // its header was written for the form's computation.
    if (m_newCard && !m_storedByUser && !m_dropped)
        CancelAddMaster();
    CMasterRecDoc::OnCloseDocument();
}

std::vector<int> CReservDoc::GetOwnCommandIds() const
{
    return {ID_RESERV_PRINT_VERSION};
}

bool CReservDoc::OnCommand(int id)
{
    if (id != ID_RESERV_PRINT_VERSION)
        return CMasterRecDoc::OnCommand(id);
    try
    {
        OnPrintVersion();
    }
    catch (const CUserException&)
    {
    }
    catch (const db::Exception& error)
    {
        ReportDaoError(error, "reserv/errors/report-print-error", wxString(), __FILE__, __LINE__);
    }
    return true;
}

bool CReservDoc::IsCommandEnabled(int id, bool& handled)
{
    if (id == ID_RESERV_PRINT_VERSION)
    {
        handled = true;
        return !IsReadOnly();
    }
    if (id == ID_RECORD_DELETE)
    {
        handled = true;
        try
        {
            db::Recordset* lines = GetRecordset();
            return !IsReadOnly() && lines->IsOpen() && !lines->IsBOF() && !lines->IsEOF();
        }
        catch (const db::Exception&)
        {
            return false;
        }
    }
    return CMasterRecDoc::IsCommandEnabled(id, handled);
}
