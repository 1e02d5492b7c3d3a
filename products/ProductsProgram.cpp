/*
 * Connects the catalogue document to its window at start-up. RegisterProductsTemplates stores the
 * image source, creates the document template and fills the hooks through which the document later
 * reaches the editor pages, the group sheet and the price formation. The hooks run only when
 * called, so the database and the parent window are looked up at that moment and not during
 * registration.
 */
#include "products/ProductsProgram.h"

#include <wx/bookctrl.h>
#include <wx/tokenzr.h>

#include "app/AppDatabase.h"
#include "app/Conversions.h"
#include "platform/ui/StringTable.h"
#include "products/PriceFormation.h"
#include "products/ProductGroupPage.h"
#include "products/ProductPage.h"
#include "products/ProductsDoc.h"
#include "products/ProductsFrame.h"
#include "products/ProductsTagsPage.h"
#include "products/SetPage.h"
#include "products/UnitsPage.h"
#include "records/RecordDocument.h"
#include "records/UpdateHints.h"
#include "reports/ReportEngine.h"

namespace {

// The document string of the catalogue: its document name and its title.
const unsigned kProductsDocString = 133;

// Price formation with the parameters the user confirms on report 10002's sheet.
void FormPrices(CProductsDoc& doc)
{
    db::Database* database = GetAppDatabase();
    if (!database)
        return;
    // The engine only supplies the parameter sheet here; the prices are formed by
    // RunPriceFormation. A false result from the sheet ends the command before any price is
    // touched.
    CReportEngine engine(*database);
    if (!engine.PrepareParameters(kPriceFormationReport))
        return;
    PriceFormationParams params;
    // The parameters come back from the sheet as text. The price type and the base price are
    // passed on as they are, the other three become whole numbers.
    params.priceType = engine.GetParamValue("PriceType");
    params.basePrice = engine.GetParamValue("BasePrice");
    params.deltaType = TextToInt(engine.GetParamValue("DeltaType"));
    params.deltaValue = TextToInt(engine.GetParamValue("DeltaValue"));
    params.roundType = TextToInt(engine.GetParamValue("RoundType"));
    if (!RunPriceFormation(params, doc.GetSelectedIds()))
        return;
    doc.UpdateViews(nullptr, products_hint::kRecordReload);
    // Every changed row of the list shows its new price, not only the current one.
    doc.UpdateViews(nullptr, hint::kRowsRemoved);
}

} // namespace

void RegisterProductsTemplates(wxDocManager& manager, std::function<wxImageList*()> images,
                               std::function<wxWindow*()> parent)
{
    CProductsView::SetImageSource(std::move(images));
    // Empty parts are kept so that positions stay fixed: a string with an empty first line still
    // has its document name at index 1 and its title at index 2. Without the flag the empty part
    // would vanish and both would shift.
    const wxArrayString names = wxStringTokenize(ui::LoadString(kProductsDocString), "\n", wxTOKEN_RET_EMPTY_ALL);
    const wxString documentName = names.size() > 1 ? names[1] : wxString("Products");
    const wxString title = names.size() > 2 ? names[2] : documentName;
    // The view's type name is derived from the document name, so "Products" gives "ProductsView".
    new CRecordDocTemplate(&manager, title, documentName, documentName + "View", CLASSINFO(CProductsView),
                           [] { return std::make_unique<CProductsDoc>(); });
    ProductsWindowHooks hooks;
    hooks.addPages = [](CProductsDoc& doc, wxBookCtrlBase* sheet, bool cardOnly) {
        sheet->AddPage(new CProductPage(sheet, &doc), wxString::FromUTF8("Товар/услуга"));
        if (cardOnly)
            return;
        sheet->AddPage(new CSetPage(sheet, &doc), wxString::FromUTF8("Набор"));
        sheet->AddPage(new CUnitsPage(sheet, &doc), wxString::FromUTF8("Преобразование единиц"));
        sheet->AddPage(new CProductsTagsPage(sheet, &doc), wxString::FromUTF8("Метки"));
    };
    // The parent function is copied into the hook and called each time a sheet opens. The group ID
    // passes through by reference, which is how the caller receives the ID of a new group.
    hooks.runGroupSheet = [parent](CProductsDoc&, const wxString& caption, bool newGroup, int& groupId) {
        return RunProductGroupSheet(parent(), caption, newGroup, groupId);
    };
    hooks.priceFormation = FormPrices;
    SetProductsWindowHooks(std::move(hooks));
}
