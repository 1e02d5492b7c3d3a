/*
 * Keeps one service card in memory as a list of sale lines and moves it between the window and the
 * [Sales] table. Opening checks the user's rights first, then reserves a number for a new card or
 * reads the stored lines. Edits change only m_sales until StoreSales writes them in one
 * transaction and reads them back, so that the lines carry their row IDs. A line with a nonzero
 * TransferID is on a transfer invoice: its removal is refused in memory, and storing checks the
 * database rows again.
 */
#include "service/ServiceDoc.h"

#include <algorithm>
#include <map>

#include "app/AppConst.h"
#include "app/AppDatabase.h"
#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "app/MessageText.h"
#include "app/Users.h"
#include "platform/db/Database.h"
#include "platform/ui/MessageBox.h"
#include "service/ReservHeader.h"
#include "service/ReservLine.h"
#include "service/SalesJournal.h"
#include "staff/EmployeesSet.h"

namespace {

wxString U(const char* utf8)
{
    return wxString::FromUTF8(utf8);
}

// A line a transfer invoice took that the card would change or lose.
struct TakenLineTouched
{
    // The invoice to name in the message. Thrown from StoreLines, it leaves the store before
    // Commit is reached.
    int transferId;
};

// A line the database refused; its failure was reported where it was stored.
struct RefusedLine
{
};

// Max gives one row even for an empty table, with Null in it, so that case goes through the
// conversion and not through the IsEOF branch.
int HighestNumber(db::Database& database, const wxString& table)
{
    db::Recordset recordset(database);
    recordset.Open(db::Recordset::OpenType::Snapshot, "SELECT Max([Number]) FROM [" + table + "]",
                   db::ReadOnly | db::ForwardOnlyOption);
    return recordset.IsEOF() ? 0 : OleVariantToInt(recordset.GetFieldValue(0));
}

} // namespace

// Adds an empty row to take the next counter value, then removes it, since only the number is
// wanted. If the counter gives 120 while the highest stored card is 150, row 151 is inserted
// explicitly to push the counter up, 120 and 151 are both deleted, and 151 is returned. This
// relies on a counter that does not fall back when its rows go.
int ReserveServiceCardNumber(db::Database& database)
{
    // BEGIN IMMEDIATE: two workstations reserving at once take their turns.
    db::Transaction transaction(database);
    const int counter = AddNewRow(database, "SalesMaster", {});
    int highest = HighestNumber(database, "Sales");
    if (database.TableExists("ArcSales"))
        highest = std::max(highest, HighestNumber(database, "ArcSales"));
    int number = counter;
    // Equality counts too: a card already bears that number.
    if (highest >= counter)
    {
        // Older cards numbered before the counter knew of them: the counter moves above them.
        number = highest + 1;
        database.Execute(wxString::Format("INSERT INTO [SalesMaster] ([ID]) VALUES (%d)", number));
    }
    database.Execute(wxString::Format("DELETE FROM [SalesMaster] WHERE [ID]=%d OR [ID]=%d", counter, number));
    transaction.Commit();
    return number;
}

// Counts the living documents, whether or not a card was loaded into them.
int CServiceDoc::s_openCount = 0;

wxIMPLEMENT_DYNAMIC_CLASS(CServiceDoc, wxDocument);

CServiceDoc::CServiceDoc() : m_database(GetAppDatabase())
{
    ++s_openCount;
}

CServiceDoc::~CServiceDoc()
{
    --s_openCount;
}

namespace {

// The number of the stored card the path opens; 0 for a new card.
int StoredCardNumber(const wxString& path)
{
    // The parsed number is turned back into a path and compared, so only the exact form counts.
    // "Number=015" parses to 15 but is not the path of card 15, so it opens a new card; a value
    // too large for int fails the same comparison.
    long number = 0;
    wxString rest;
    if (path.StartsWith("Number=", &rest) && rest.ToLong(&number) && number > 0 &&
        path == ServiceCardPath(static_cast<int>(number)))
        return static_cast<int>(number);
    return 0;
}

// A new card needs only the "Service" right, a stored one "ServiceEdit" as well.
bool MayOpenServiceCard(bool stored)
{
    if (!HasRight("Service"))
    {
        ui::MessageBox(U("Недостаточно прав для выполнения операции."), wxString(), ui::MB_OK | ui::MB_ICONEXCLAMATION);
        return false;
    }
    if (stored && !HasRight("ServiceEdit"))
    {
        ui::MessageBox(GetMessageText("access/not-enough-priv"), wxString(), ui::MB_OK | ui::MB_ICONEXCLAMATION);
        return false;
    }
    return true;
}

} // namespace

// The right is checked before the base class creates the view, so a refused user sees no window.
bool CServiceDoc::OnCreate(const wxString& path, long flags)
{
    if (!MayOpenServiceCard(StoredCardNumber(path) > 0))
        return false;
    return wxDocument::OnCreate(path, flags);
}

bool CServiceDoc::OnNewDocument()
{
    if (!MayOpenServiceCard(false))
        return false;
    // The library's steps name the document through its manager; a document made on its own
    // (a test's) has none.
    if (GetDocumentManager() && !wxDocument::OnNewDocument())
        return false;
    RemoveAllSales();
    // Only a new card takes a number: a window that opens a stored card, or is refused, uses none.
    m_number = GetNewNumber();
    UpdateAllViews();
    return true;
}

bool CServiceDoc::OnOpenDocument(const wxString& path)
{
    // "Number=<card>" opens that stored card; anything else a new one.
    const int number = StoredCardNumber(path);
    if (!MayOpenServiceCard(number > 0))
        return false;
    if (number > 0)
    {
        LoadForEdit(number);
        return true;
    }
    RemoveAllSales();
    m_number = GetNewNumber();
    UpdateAllViews();
    return true;
}

// The path is ignored: the lines go to the database, and the library's file writing is bypassed.
bool CServiceDoc::OnSaveDocument(const wxString&)
{
    return StoreSales();
}

// Puts the card's own question in place of the library's; true lets the closing go on.
bool CServiceDoc::OnSaveModified()
{
    return CanCloseFrame();
}

void CServiceDoc::OpenServiceCardForEdit(int number, int)
{
    if (!HasRight("ServiceEdit"))
    {
        ui::MessageBox(GetMessageText("access/not-enough-priv"), wxString(), ui::MB_OK | ui::MB_ICONEXCLAMATION);
        // The flag is cleared first so that closing the views asks nothing about saving. The
        // document can be deleted together with its last view, so nothing of it may be touched
        // after DeleteAllViews.
        Modify(false);
        DeleteAllViews();
        return;
    }
    LoadForEdit(number);
}

void CServiceDoc::LoadForEdit(int number)
{
    m_editMode = true;
    m_number = number;
    ReadServiceFromDB(number);
    // Has to follow the reading, which marks the document modified for each line it adds.
    Modify(false);
    UpdateAllViews();
}

void CServiceDoc::AddSale(const CSale& sale)
{
    m_sales.push_back(sale);
    Modify(true);
    UpdateAllViews();
}

// Removes the line from memory only. Its row goes at the next store, when StoreLines finds no line
// with that ID.
bool CServiceDoc::RemoveSale(size_t index)
{
    if (index >= m_sales.size())
        return false;
    if (m_sales[index].m_TransferID != 0)
    {
        ui::MessageBox(TransferredLineMessage(m_sales[index].m_TransferID), wxString(), ui::MB_OK | ui::MB_ICONSTOP);
        return false;
    }
    m_sales.erase(m_sales.begin() + static_cast<std::ptrdiff_t>(index));
    Modify(true);
    UpdateAllViews();
    return true;
}

// Clears the modified flag too, so that a new card left empty closes without a question.
void CServiceDoc::RemoveAllSales()
{
    m_sales.clear();
    Modify(false);
}

// Rounds once, after summing, so that binary remainders such as 0.1 + 0.2 = 0.30000000000000004 do
// not reach the caller.
double CServiceDoc::GetTotal() const
{
    double total = 0;
    for (const CSale& sale : m_sales)
        total += sale.m_Income;
    return RoundToKopecks(total);
}

// Returns 0 when no number could be taken; StoreSales then tries again within its own transaction.
int CServiceDoc::GetNewNumber()
{
    if (!m_database)
        return 0;
    try
    {
        return ReserveServiceCardNumber(*m_database);
    }
    catch (const db::Exception& error)
    {
        ReportDaoException(error, wxString(), wxString(), __FILE__, __LINE__);
        return 0;
    }
}

// A value of -1 means not looked up yet. The answer is kept for the life of the document, and the
// caller gets 0 instead of a negative value.
int CServiceDoc::GetInnerClientID()
{
    if (m_innerClientID == -1 && m_database)
        m_innerClientID = SelectInt(*m_database, "SELECT [ID] FROM [Clients] WHERE [IsInner]=True");
    return std::max(m_innerClientID, 0);
}

// Gives the lines present now the same header values; lines added later need another call. The
// person is an employee for an internal sale, whose client is then the inner client, and a client
// otherwise. The modified flag is left alone.
void CServiceDoc::SetCommonFields(int number, const ole::DateTime& time, int person, bool internal)
{
    m_internalSale = internal;
    for (CSale& sale : m_sales)
    {
        sale.m_Number = number;
        sale.m_Time = time;
        sale.m_HasClientEmployee = internal;
        if (internal)
        {
            sale.m_ClientID = GetInnerClientID();
            sale.m_ClientEmployeeID = person;
        }
        else
            sale.m_ClientID = person;
    }
}

// Replaces the lines in memory with the card's rows. Each line sets the modified flag, so both
// callers clear it afterwards. After a database failure the lines read up to then stay.
void CServiceDoc::ReadServiceFromDB(int number)
{
    m_sales.clear();
    m_sales.reserve(10);
    if (!m_database)
        return;
    try
    {
        CSalesSet sales(*m_database);
        sales.OpenByNumber(number, db::Recordset::OpenType::Snapshot, db::ReadOnly | db::ForwardOnlyOption);
        CEmployeesSet employees(*m_database);
        employees.Open(db::Recordset::OpenType::Snapshot);
        db::Recordset products(*m_database);
        products.Open(db::Recordset::OpenType::Snapshot, "SELECT [Articul], [Name] FROM [Products]", db::ReadOnly);
        for (; !sales.IsEOF(); sales.MoveNext())
        {
            CSale sale = sales.ReadSale();
            const int employeeId = VariantToInt(sales.GetFieldValue("EmployeeID"));
            // An unknown employee or articul does not drop the line: it keeps its code and shows a
            // placeholder as the name.
            const wxString employeeName = employees.FindFirst(wxString::Format("ID=%d", employeeId))
                                              ? employees.GetFullName()
                                              : U("<ошибочный код работника>");
            const wxString productName = products.FindFirst("[Articul]=" + SqlTextLiteral(sale.m_ProductArticul))
                                             ? VariantToText(products.GetFieldValue("Name"))
                                             : U("<ошибочный артикул>");
            sale.SetProduct(sale.m_ProductArticul, productName);
            sale.SetEmployee(employeeId, employeeName);
            m_sales.push_back(sale);
            Modify(true);
        }
        // The first line speaks for the card, as SetCommonFields gives its lines the same kind.
        if (!m_sales.empty())
            m_internalSale = m_sales.front().m_HasClientEmployee;
    }
    catch (const db::Exception& error)
    {
        ReportDaoException(error, "CServiceDoc::ReadServiceFromDB(long nNumber)", wxString(), __FILE__, __LINE__);
    }
}

// Brings the card's rows in line with m_sales, inside the transaction of StoreSales. With rows 1,
// 2 and 3 stored and lines with IDs 1, 3 and 0 in memory, row 2 is deleted, rows 1 and 3 are
// updated and the line with ID 0 is added. A row on an invoice must be kept and unchanged,
// otherwise the store ends with TakenLineTouched.
void CServiceDoc::StoreLines(db::Database& database)
{
    // The lines count for the day the service card's rule gives, as the card's own lines do.
    const CAppConst* constants = GetAppConstants();
    const wxString endOfDay = constants ? constants->GetConstant("%midnight_time%") : wxString();
    // Works on a copy, so the lines in memory keep their own accounting date if the store fails.
    const auto dated = [&](const CSale& sale) {
        CSale line = sale;
        line.m_AccountingDate =
            sale.m_Time.IsNull() ? ole::DateTime::Null() : AccountingDateOf(sale.m_Time, endOfDay);
        return line;
    };
    // The pointers lead into m_sales, so that vector must not change while this map is in use.
    std::map<int, const CSale*> kept;
    for (const CSale& sale : m_sales)
    {
        if (sale.m_ID != 0)
            kept[sale.m_ID] = &sale;
    }
    std::vector<int> stillThere;
    // A card stored once holds rows even before it was opened for editing.
    if (m_editMode || !kept.empty())
    {
        CSalesSet old(database);
        old.OpenByNumber(m_number, db::Recordset::OpenType::Dynaset, 0);
        for (; !old.IsEOF(); old.MoveNext())
        {
            const int id = VariantToInt(old.GetFieldValue("ID"));
            const int transferId = VariantToInt(old.GetFieldValue("TransferID"));
            const auto line = kept.find(id);
            if (line == kept.end())
            {
                if (transferId != 0)
                    throw TakenLineTouched{transferId};
                old.Delete();
                continue;
            }
            stillThere.push_back(id);
            if (transferId != 0)
            {
                // The invoice wrote the line off as it stands: it stays untouched.
                if (!old.HoldsSale(*line->second))
                    throw TakenLineTouched{transferId};
                continue;
            }
            old.UpdateSale(dated(*line->second));
        }
    }
    CSalesSet added(database);
    // The condition matches no row: the recordset serves only for adding.
    added.Open(db::Recordset::OpenType::Dynaset, "SELECT * FROM [Sales] WHERE False", db::AppendOnly);
    for (const CSale& sale : m_sales)
    {
        // A line whose row has gone meanwhile is written anew.
        if (sale.m_ID != 0 && std::find(stillThere.begin(), stillThere.end(), sale.m_ID) != stillThere.end())
            continue;
        CSale fresh = dated(sale);
        // The card's number replaces the line's own, because a new card may have received it only
        // in this transaction.
        fresh.m_Number = m_number;
        if (!added.StoreSale(fresh))
            throw RefusedLine{};
    }
}

bool CServiceDoc::StoreSales()
{
    // The first line decides the number, so the lines have to carry the right one before storing.
    // An empty card keeps the number it has.
    if (!m_sales.empty())
        m_number = m_sales.front().m_Number;
    if (!m_database)
        return false;
    bool stored = false;
    {
        // A line the database refuses is reported where it is stored; the report waits until the
        // store's transaction is over, so that no box holds the file meanwhile.
        CHeldErrorReports held;
        try
        {
            db::Transaction transaction(*m_database);
            // A new card whose number could not be taken when its window opened takes it now.
            if (!m_editMode && m_number <= 0)
                m_number = ReserveServiceCardNumber(*m_database);
            StoreLines(*m_database);
            transaction.Commit();
            stored = true;
        }
        catch (const RefusedLine&)
        {
        }
        catch (const TakenLineTouched& taken)
        {
            // Leaving the try block has already ended the transaction, so the box does not hold it
            // open while the user reads.
            ui::MessageBox(TransferredLineMessage(taken.transferId), wxString(), ui::MB_OK | ui::MB_ICONSTOP);
        }
        catch (const db::Exception& error)
        {
            ReportDaoException(error, "CServiceDoc::StoreSales() - storing of service content", wxString(), __FILE__,
                               __LINE__);
        }
    }
    if (stored)
    {
        // The rows now hold the lines: a second store updates them instead of adding them again.
        if (m_database)
            ReadServiceFromDB(m_number);
        // Comes after the reading, which sets the flag again.
        Modify(false);
    }
    // An open service journal reads its day again.
    NotifySaleCardsChanged();
    return stored;
}

// True lets the window close. An unmodified card and a new one without lines close without a
// question.
bool CServiceDoc::CanCloseFrame()
{
    if (!IsModified())
        return true;
    if (!m_editMode && m_sales.empty())
        return true;
    wxString text;
    if (!m_editMode)
        text = U("Сохранить созданную карточку обслуживания, прежде чем закрыть форму?\n\n"
                 "Да (Yes) - сохранить карточку обслуживания и закрыть форму\n"
                 "Нет (No) - закрыть форму, не сохраняя карточку обслуживания\n"
                 "Отмена (Cancel) - продолжить редактирование карточки обслуживания");
    else if (!m_sales.empty())
        text = U("Сохранить изменения, внесённые в карточку обслуживания, прежде чем закрыть форму?\n\n"
                 "Да (Yes) - сохранить изменения в карточке обслуживания и закрыть форму\n"
                 "Нет (No) - закрыть форму, не сохраняя изменения в карточке обслуживания\n"
                 "Отмена (Cancel) - продолжить редактирование карточки обслуживания");
    else
        text = U("Вы удалили все продажи из карточки обслуживания. Удалить крточку?\n\n"
                 "Да (Yes) - удалить карточку обслуживания\n"
                 "Нет (No) - оставить карточку обслуживания в том виде, какой она была до редактирования\n"
                 "Отмена (Cancel) - продолжить редактирование карточки обслуживания");
    switch (ui::MessageBox(text, wxString(), ui::MB_YESNOCANCEL | ui::MB_ICONEXCLAMATION))
    {
    case ui::IDYES:
        // With every line of a stored card removed, storing deletes its rows, which is what the
        // third text offers. A failed store returns false, and the window stays open with the
        // lines still in it.
        return OnSaveDocument(wxString());
    case ui::IDNO:
        // Nothing is written. The number reserved for a new card is not given back, so the
        // numbering may have gaps.
        return true;
    default:
        return false;
    }
}
