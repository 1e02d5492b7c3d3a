/*
 * Runs the products journal: the list of products, the search in it, new and deleted products, the
 * group commands and the reports. The document and the group tree share m_currentGroup; a method
 * here changes it first and then tells the views with a hint, so that they read the new value.
 * Editor pages, the group sheet and price formation are reached through hooks set from outside,
 * and a command whose hook is empty does nothing. Reports are started by composing a command text
 * for the report engine. Menu commands come in through OnCommand, which also catches their
 * database errors.
 */
#include "products/ProductsDoc.h"

#include <wx/bookctrl.h>

#include "app/AppConst.h"
#include "app/AppDatabase.h"
#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "app/MessageText.h"
#include "platform/db/Database.h"
#include "platform/ui/MessageBox.h"
#include "records/UpdateHints.h"
#include "reports/ReportDialogs.h"
#include "reports/ReportParamInfo.h"

namespace {

// One set of hooks for the whole program, created at first use, so it exists even for a caller
// that runs during static initialisation.
ProductsWindowHooks& Hooks()
{
    static ProductsWindowHooks hooks;
    return hooks;
}

// Cyrillic literals are decoded as UTF-8 explicitly; a plain conversion to wxString would go by
// the current locale.
wxString U(const char* utf8)
{
    return wxString::FromUTF8(utf8);
}

const size_t kArticulLength = 20;

void Refuse(const wxString& text)
{
    ui::MessageBox(text, wxString(), ui::MB_OK | ui::MB_ICONEXCLAMATION);
}

bool HasCurrentRow(db::Recordset& recordset)
{
    // An empty recordset is at both ends at once, and past either end there is no row whose fields
    // could be read.
    return !recordset.IsBOF() && !recordset.IsEOF();
}

// The program's report commands and assistant events, as the report engine reaches them.
void RecordAssistantEvent(const char* eventId)
{
    const ReportEngineHooks& hooks = GetReportEngineHooks();
    if (hooks.assistantEvent)
        hooks.assistantEvent("command", eventId, {});
}

void RunReportCommand(const wxString& command)
{
    // Without an engine hook the command is dropped silently.
    const ReportEngineHooks& hooks = GetReportEngineHooks();
    if (hooks.runReportCommand)
        hooks.runReportCommand(command);
}

} // namespace

void SetProductsWindowHooks(ProductsWindowHooks hooks)
{
    // Replaces the whole set: a hook left empty here also disables its command in
    // IsCommandEnabled.
    Hooks() = std::move(hooks);
}

const ProductsWindowHooks& GetProductsWindowHooks()
{
    return Hooks();
}

wxString MakePriceListCommand(const wxString& selectedProducts)
{
    return "ReportAskParameters(price_list," + selectedProducts + ")";
}

wxString MakeStocktakingListCommand(int groupId, int placeId, const ole::DateTime& day)
{
    // The place is the last number before the date. Group 7 and place 2 give stocktaking_list,7,
    // then the two fixed texts, then 2 and the day as an SQL literal.
    return "ReportAskParameters(stocktaking_list," + IntToText(groupId) + U(",\"Средняя цена\",\"RUR\",") +
           IntToText(placeId) + "," + SqlDateLiteral(day) + " )";
}

wxString MakeStockBalanceCommand(const wxString& articul)
{
    // One argument whatever the articul holds: a comma or a parenthesis stays inside the quotes.
    return "Report(stock_balance_articul," + QuoteParamText(articul) + ")";
}

wxString MakePriceTagsCommand(const wxString& selectedProducts)
{
    return "Report(prices_table," + selectedProducts + ")";
}

CProductsDoc::CProductsDoc() = default;

std::unique_ptr<db::Recordset> CProductsDoc::CreateRecordset()
{
    db::Database* database = GetAppDatabase();
    if (!database)
        throw db::Exception(0, "No database is open.");
    auto recordset = std::make_unique<db::Recordset>(*database);
    // Nothing until the group tree chooses what to list.
    recordset->SetFilter("False");
    recordset->SetSort(GetOpenSort());
    // Filter and sort take effect when the recordset is opened or requeried, so they are set
    // before this call; otherwise it would read all products.
    recordset->Open(db::Recordset::OpenType::Dynaset, "SELECT * FROM [ProductsQuery]");
    return recordset;
}

void CProductsDoc::AddPages(wxBookCtrlBase* sheet)
{
    CRecordsetDoc::AddPages(sheet);
    // The hook's pages follow those of the base class. The flag tells it whether a row is being
    // added or edited at this moment.
    if (Hooks().addPages)
        Hooks().addPages(*this, sheet, GetRecordset()->GetEditMode() != db::Recordset::EditMode::None);
}

void CProductsDoc::InitNewRecord(db::Recordset& recordset)
{
    CRecordsetDoc::InitNewRecord(recordset);
    // Outside a group the new product gets just the default unit; the group and a proposed articul
    // need a current group.
    const bool inGroup = IsGroup(m_currentGroup);
    if (inGroup)
        recordset.SetFieldValue("GroupID", ole::Variant(static_cast<int32_t>(m_currentGroup)));
    recordset.SetFieldValue("MeasureUnit", ole::Variant(GetMessageText("common/unit")));
    if (!inGroup)
        return;
    // The next number after the group's greatest articul in text order (A9 stands after A10).
    const wxString last = QueryString("SELECT TOP 1 Articul FROM Products  WHERE GroupID={0} ORDER BY Articul DESC",
                                      IntToText(m_currentGroup));
    // The proposal is cut to kArticulLength characters from the left, so a long articul loses its
    // end.
    recordset.SetFieldValue("Articul", ole::Variant(IncrementCodeNumber(last).Left(kArticulLength)));
}

wxString CProductsDoc::GetRecordName()
{
    db::Recordset* recordset = GetRecordset();
    return HasCurrentRow(*recordset) ? GetFieldString(*recordset, "Name") : wxString();
}

bool CProductsDoc::FindRecord(const wxString& criteria)
{
    // The journal opens with an empty list (the tree sets the filter), and a form that opens it
    // on a product passes the product's criterion: the search looks through all products even
    // then. When nothing matches, the list the tree had set is put back.
    db::Recordset* recordset = GetRecordset();
    // Another product becoming current is a move like any other: the one being edited is asked
    // about first.
    if (criteria.empty() || HasPendingRow() || !ConfirmEndEdit())
        return false;
    // Taken before the filter is cleared, because it is the only record of what the tree had
    // listed.
    const wxString previousFilter = recordset->GetFilter();
    recordset->SetFilter(wxString());
    recordset->Requery();
    bool found = recordset->FindFirst(criteria);
    if (!found)
    {
        recordset->SetFilter(previousFilter);
        recordset->Requery();
    }
    else
    {
        // Set before the hint, which makes the tree select this group.
        m_currentGroup = GetFieldInt(*recordset, "GroupID");
        // The tree selects the group and lists it; the product is found again in that list.
        UpdateViews(nullptr, products_hint::kGroupChanged);
        // The tree's new listing has moved the current row, so the search is repeated. The result
        // is false if the product is not in that list.
        found = recordset->FindFirst(criteria);
    }
    // Sent after a failed search too, since the requery has moved the current row in that case as
    // well.
    UpdateViews(nullptr, hint::kRecordMoved);
    return found;
}

void CProductsDoc::RefreshJournal()
{
    // The question about the product being edited comes first: Cancel keeps the edit, and the
    // search below would re-read the list under it; after a save the product is found by the
    // articul it was saved with.
    if (!ConfirmEndEdit())
        return;
    db::Recordset* recordset = GetRecordset();
    // Stays empty when no product is current; the refresh then restores no position.
    wxString criterion;
    if (HasCurrentRow(*recordset))
        criterion = "[Articul]=" + SqlTextLiteral(GetFieldString(*recordset, "Articul"));
    OnRefreshJournal();
    if (!criterion.empty())
        FindRecord(criterion);
}

wxString CProductsDoc::FindProductReferences(const wxString& articul)
{
    // The table and column lists pair up by position and must keep equal length. SetEntries is
    // searched by EntryArticul: a product used as material in another set cannot be deleted, while
    // the entries of its own set do not hold it and are removed in OnDeleteRecord.
    return FindRecordReferences({"Sales", "TransfersDetails", "SetEntries", "ArcSales", "ArcTransfersDetails"},
                                {"ProductArticul", "ProductArticul", "EntryArticul", "ProductArticul", "ProductArticul"},
                                "products/cannot-delete/begin", 0, articul);
}

bool CProductsDoc::ConfirmDelete()
{
    db::Recordset* recordset = GetRecordset();
    if (!HasCurrentRow(*recordset))
        return false;
    // Looked up before the base class asks for confirmation, so the user is not asked about a
    // deletion that would then be refused.
    const wxString references = FindProductReferences(GetFieldString(*recordset, "Articul"));
    if (!references.empty())
    {
        Refuse(references);
        return false;
    }
    return CRecordsetDoc::ConfirmDelete();
}

bool CProductsDoc::CanDeleteRecord(db::Recordset& recordset)
{
    // Rows deleted together from the list are checked one by one as well.
    const wxString references = FindProductReferences(GetFieldString(recordset, "Articul"));
    if (references.empty())
        return true;
    Refuse(references);
    return false;
}

bool CProductsDoc::OnDeleteRecord(db::Recordset& recordset)
{
    // Set entries hang on the product by its articul, unit rates and tags by its ID, so both are
    // read. The statements are chained with &&: the first failure skips the rest and returns
    // false.
    const wxString articul = GetFieldString(recordset, "Articul");
    const wxString id = IntToText(GetFieldInt(recordset, "ID"));
    // The framework deletes the row in the same transaction; a failure here undoes all of it.
    return ExecSql("DELETE * FROM SetEntries WHERE ProductArticul={0}", SqlTextLiteral(articul)) &&
           ExecSql("DELETE * FROM UnitsRates WHERE ProductID={0}", id) &&
           ExecSql("DELETE * FROM TagsAssign WHERE ObjectID={0} AND TableName = 'Products' ", id);
}

void CProductsDoc::OnAltNewRecord()
{
    GetRecordset();
    if (ConfirmEndEdit())
        NewRecord();
}

bool CProductsDoc::OnScannerEvent(const wxString& code)
{
    wxBookCtrlBase* sheet = GetCurrentSheet();
    if (sheet)
    {
        // Casts across from the page to the scan interface. A page that implements it, such as the
        // product card, takes the code; with another page in front or no sheet open the code is
        // dropped.
        if (auto* card = dynamic_cast<CProductCardScanTarget*>(sheet->GetCurrentPage()))
            card->OnScannedCode(code);
    }
    // The main frame arms the scanner again.
    return false;
}

void CProductsDoc::OnGroupNew()
{
    if (!Hooks().runGroupSheet)
        return;
    // Goes in as the proposed parent and comes back as the new group's ID. The copy keeps
    // m_currentGroup as it was when the sheet is cancelled.
    int group = m_currentGroup;
    if (!Hooks().runGroupSheet(*this, GetMessageText("dlg/create-product-group"), true, group))
        return;
    // The refill comes first so that the tree already contains the new group when the second hint
    // has it selected.
    UpdateViews(nullptr, products_hint::kTreeRefill);
    m_currentGroup = group;
    UpdateViews(nullptr, products_hint::kGroupChanged);
}

void CProductsDoc::OnGroupEdit()
{
    if (!IsGroup(m_currentGroup))
    {
        Refuse(GetMessageText("products/missing-group-select-edit"));
        return;
    }
    int group = m_currentGroup;
    if (Hooks().runGroupSheet && Hooks().runGroupSheet(*this, GetMessageText("dlg/edit-product-group"), false, group))
        UpdateViews(nullptr, products_hint::kTreeRefillAndSelect);
}

void CProductsDoc::OnGroupDelete()
{
    if (!IsGroup(m_currentGroup))
        return;
    const wxString group = IntToText(m_currentGroup);
    // A group is deleted only when it has neither products nor subgroups. Both are checked before
    // the question, so the user confirms only a deletion that these rules allow.
    if (QueryExists("SELECT [Articul] FROM [Products] WHERE [GroupID]={0}", group))
    {
        Refuse(GetMessageText("products/cannot-delete-not-empty-group"));
        return;
    }
    if (QueryExists("SELECT [ID] FROM [ProductGroups] WHERE [ParentID]={0}", group))
    {
        Refuse(GetMessageText("products/cannot-delete-group-with-children"));
        return;
    }
    const wxString name = QueryString("SELECT [Name] FROM [ProductGroups] WHERE [ID]={0}", group);
    if (ui::MessageBox(FormatMessageText("products/confirm-group-delete", name), wxString(),
                       ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES)
        return;
    // Read while the row still exists; after the deletion the parent, which becomes the current
    // group, could not be looked up.
    const int parent = QueryInt("SELECT ParentID FROM ProductGroups WHERE ID={0}", group);
    // A group the database keeps (reported) stays the current one.
    if (!ExecSql("DELETE FROM [ProductGroups] WHERE [ID]={0}", group))
        return;
    m_currentGroup = parent;
    UpdateViews(nullptr, products_hint::kTreeRefillAndSelect);
}

wxString CProductsDoc::GetSelectedProducts()
{
    wxString list;
    // Joined by slashes because a comma separates the arguments of a report command: 12 and 15
    // become 12/15, one argument.
    for (const int id : GetSelectedIds())
        list += (list.empty() ? "" : "/") + IntToText(id);
    return list;
}


void CProductsDoc::OnPriceList()
{
    // Recorded before the checks, so a command that ends in a refusal is recorded too. The other
    // report commands below do the same.
    RecordAssistantEvent("id_reports_price_list");
    if (GetSelectedIds().empty())
    {
        Refuse(U("Для печати прайс-листа выберите товары и услуги, которые Вы хотите в него включить. Для "
                 "можественного выбора используйте клавиши Ctrl и Shift."));
        return;
    }
    RunReportCommand(MakePriceListCommand(GetSelectedProducts()));
}

void CProductsDoc::OnStocktakingList()
{
    RecordAssistantEvent("id_reports_stocktaking_list");
    // This report covers the whole current group, whatever products are selected in the list.
    if (!IsGroup(m_currentGroup))
    {
        Refuse(GetMessageText("products/missing-group-select-stocktaking"));
        return;
    }
    // A group for services only has no stock to count.
    if (QueryBool("SELECT [ServicesOnly] FROM [ProductGroups] WHERE [ID]={0}", IntToText(m_currentGroup)))
    {
        Refuse(GetMessageText("products/stocktaking-on-services"));
        return;
    }
    // The place of the materials, read as the number it is: a setting cannot add arguments.
    const CAppConst* constants = GetAppConstants();
    const int place = TextToInt(constants ? constants->GetConstant("%set_entries_sales_from_id%") : wxString());
    RunReportCommand(MakeStocktakingListCommand(m_currentGroup, place, ole::DateTime::Today()));
}

void CProductsDoc::OnStockBalance()
{
    RecordAssistantEvent("id_reports_product_stock_balance");
    // Works on the current row, not on the selection, and passes the articul where the price list
    // and the price tags pass IDs.
    db::Recordset* recordset = GetRecordset();
    if (!HasCurrentRow(*recordset))
    {
        Refuse(GetMessageText("products/missing-product-stocktaking"));
        return;
    }
    if (GetFieldBool(*recordset, "IsService"))
    {
        Refuse(GetMessageText("products/service-stocktaking"));
        return;
    }
    RunReportCommand(MakeStockBalanceCommand(GetFieldString(*recordset, "Articul")));
}

void CProductsDoc::OnPriceTags()
{
    RecordAssistantEvent("id_reports_price_table");
    if (GetSelectedIds().empty())
    {
        Refuse(GetMessageText("products/missing-group-select-price-list"));
        return;
    }
    RunReportCommand(MakePriceTagsCommand(GetSelectedProducts()));
}

void CProductsDoc::OnPriceFormation()
{
    if (Hooks().priceFormation)
        Hooks().priceFormation(*this);
}

std::vector<int> CProductsDoc::GetOwnCommandIds() const
{
    // A new command of this window belongs here, in OnCommand and in IsCommandEnabled. The journal
    // refresh is missing from this list although OnCommand handles it, because it is not the
    // products' own command.
    return {ID_PRODUCT_GROUP_NEW,       ID_PRODUCT_GROUP_EDIT,        ID_PRODUCT_GROUP_DELETE,
            ID_PRODUCTS_PRICE_LIST,     ID_PRODUCTS_STOCKTAKING_LIST, ID_PRODUCTS_STOCK_BALANCE,
            ID_PRODUCTS_PRICE_FORMATION, ID_PRODUCTS_PRICE_TAGS};
}

bool CProductsDoc::OnCommand(int id)
{
    try
    {
        // The base class's commands run inside this try as well, so their exceptions end here too.
        switch (id)
        {
        case ID_JOURNAL_REFRESH: RefreshJournal(); break;
        case ID_PRODUCT_GROUP_NEW: OnGroupNew(); break;
        case ID_PRODUCT_GROUP_EDIT: OnGroupEdit(); break;
        case ID_PRODUCT_GROUP_DELETE: OnGroupDelete(); break;
        case ID_PRODUCTS_PRICE_LIST: OnPriceList(); break;
        case ID_PRODUCTS_STOCKTAKING_LIST: OnStocktakingList(); break;
        case ID_PRODUCTS_STOCK_BALANCE: OnStockBalance(); break;
        case ID_PRODUCTS_PRICE_TAGS: OnPriceTags(); break;
        case ID_PRODUCTS_PRICE_FORMATION: OnPriceFormation(); break;
        default: return CRecordsetDoc::OnCommand(id);
        }
    }
    catch (const db::Exception& error)
    {
        ReportDaoException(error, error.GetMessage(), error.GetSql(), __FILE__, __LINE__);
    }
    catch (const CUserException&)
    {
    }
    // Reached after an exception as well: a command that failed still counts as handled.
    return true;
}

bool CProductsDoc::IsCommandEnabled(int id, bool& handled)
{
    // Set for the commands answered here; the default branch hands the flag to the base class,
    // which can change it.
    handled = true;
    switch (id)
    {
    case ID_PRODUCT_GROUP_NEW: return static_cast<bool>(Hooks().runGroupSheet);
    case ID_PRODUCT_GROUP_EDIT: return Hooks().runGroupSheet && IsGroup(m_currentGroup);
    case ID_PRODUCT_GROUP_DELETE: return IsGroup(m_currentGroup);
    case ID_PRODUCTS_PRICE_FORMATION: return static_cast<bool>(Hooks().priceFormation);
    // The report commands stay enabled without a selection or a group; each explains in a message
    // what it lacks.
    case ID_PRODUCTS_PRICE_LIST:
    case ID_PRODUCTS_STOCKTAKING_LIST:
    case ID_PRODUCTS_STOCK_BALANCE:
    case ID_PRODUCTS_PRICE_TAGS: return true;
    default: return CRecordsetDoc::IsCommandEnabled(id, handled);
    }
}
