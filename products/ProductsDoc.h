#pragma once
// The catalogue of goods and services: a record document over the saved query [ProductsQuery],
// one row per goods item, service, kind of booked service, subscription, certificate, deposit or
// correction line. Beyond the record framework it keeps the product group the user works in,
// numbers a new product's articul within that group, refuses to delete a product that sales,
// invoices or sets still use and deletes a product with its own set, unit rules and tags, deletes
// groups, starts the catalogue's four reports for the chosen group or the selected products, and
// hands a scanned barcode to the product card.
//
// Its window (group tree, product list, product card and the other editor pages, the group sheet
// and the price formation) belongs to the products window, which fills ProductsWindowHooks; the
// commands that need those stay disabled while they are missing.

#include <functional>
#include <memory>
#include <vector>

#include <wx/string.h>

#include "platform/ole/DateTime.h"
#include "records/RecordsetDoc.h"

class CProductsDoc;

// The commands of the catalogue (the products toolbar).
enum ProductsCommand : int
{
    ID_PRODUCT_GROUP_NEW = 32811,
    ID_PRODUCT_GROUP_EDIT = 32813,
    ID_PRODUCT_GROUP_DELETE = 32821,
    ID_PRODUCTS_PRICE_LIST = 32843,
    ID_PRODUCTS_STOCKTAKING_LIST = 32851,
    ID_PRODUCTS_STOCK_BALANCE = 32855,
    ID_PRODUCTS_PRICE_FORMATION = 32858,
    ID_PRODUCTS_PRICE_TAGS = 32899,
};

// Hints the catalogue sends its views beyond the framework's.
namespace products_hint {
constexpr long kGroupChanged = 0x80;        // the tree selects the current group
constexpr long kTreeRefill = 0x40;          // the journal was re-read: the tree refills
constexpr long kTreeRefillAndSelect = 0xC0; // both
constexpr long kRecordReload = 0x2E;        // the current record is read again (price formation)
} // namespace products_hint

// The product card page hands scanned codes over through this (the card is the products
// window's); other pages of the editor do not take them.
class CProductCardScanTarget
{
public:
    virtual ~CProductCardScanTarget() = default;
    virtual void OnScannedCode(const wxString& code) = 0;
};

struct ProductsWindowHooks
{
    // The editor's pages into the sheet: the product card, and, unless cardOnly (the row is being
    // added or edited), the set, unit rules and tags pages.
    std::function<void(CProductsDoc& doc, wxBookCtrlBase* sheet, bool cardOnly)> addPages;
    // The group sheet under the caption: a new group under groupId, or groupId itself. True on OK,
    // with groupId the group's ID.
    std::function<bool(CProductsDoc& doc, const wxString& caption, bool newGroup, int& groupId)> runGroupSheet;
    // Price formation for the selected products.
    std::function<void(CProductsDoc& doc)> priceFormation;
};
void SetProductsWindowHooks(ProductsWindowHooks hooks);
const ProductsWindowHooks& GetProductsWindowHooks();

class CProductsDoc : public CRecordsetDoc
{
public:
    CProductsDoc();

    // The [ProductGroups].ID the user works in; 0 and -1 both mean none.
    int GetCurrentGroup() const { return m_currentGroup; }
    void SetCurrentGroup(int groupId) { m_currentGroup = groupId; }
    static bool IsGroup(int groupId) { return groupId != 0 && groupId != -1; }

    void AddPages(wxBookCtrlBase* sheet) override;
    void InitNewRecord(db::Recordset& recordset) override;
    wxString GetRecordName() override;
    // Clears the filter, finds the row, makes its group current (the tree then filters to it) and
    // finds it again; hint 0x36 in any case.
    bool FindRecord(const wxString& criteria) override;
    // The refusal while other rows use the product, else the framework's question.
    bool ConfirmDelete() override;
    bool CanDeleteRecord(db::Recordset& recordset) override;
    bool OnDeleteRecord(db::Recordset& recordset) override;
    void OnAltNewRecord() override;
    bool OnScannerEvent(const wxString& code) override;
    bool OnCommand(int id) override;
    bool IsCommandEnabled(int id, bool& handled) override;
    std::vector<int> GetOwnCommandIds() const override;

    // The journal re-read with the same product current.
    void RefreshJournal();
    void OnGroupNew();
    void OnGroupEdit();
    void OnGroupDelete();
    void OnPriceList();
    void OnStocktakingList();
    void OnStockBalance();
    void OnPriceTags();
    void OnPriceFormation();

    // The selected products' IDs joined by "/" (12/15/40).
    wxString GetSelectedProducts();

protected:
    // A dynaset on "SELECT * FROM [ProductsQuery]" filtered to nothing: the tree sets the filter.
    std::unique_ptr<db::Recordset> CreateRecordset() override;

private:
    // The refusal text while sales, invoices or sets use the articul; empty when nothing does.
    wxString FindProductReferences(const wxString& articul);

    int m_currentGroup = -1;
};

// The report commands of the catalogue, as the document sends them.
wxString MakePriceListCommand(const wxString& selectedProducts);
wxString MakeStocktakingListCommand(int groupId, int placeId, const ole::DateTime& day);
wxString MakeStockBalanceCommand(const wxString& articul);
wxString MakePriceTagsCommand(const wxString& selectedProducts);
