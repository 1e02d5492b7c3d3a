/*
 * Edits one product line of an invoice, either a new one or one read from a recordset. The product
 * spin walks a catalogue query, fills the bound fields and calls back, upon which the page may
 * price the line by average cost, show the source place's stock and work out the total. Loading
 * puts stored values over what the catalogue supplied; saving checks the entry and converts its
 * quantity before writing the fields. A flag raised during programmatic changes keeps handlers
 * from taking them for the user's edits. If a control is missing, the articul pointer is set to
 * null, and the entry points test it before doing anything.
 */
#include "stock/TransferDetailPage.h"

#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "app/AppDatabase.h"
#include "app/Conversions.h"
#include "app/DaoComboBox.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "app/MessageText.h"
#include "platform/ui/MessageBox.h"
#include "products/StockBalanceText.h"
#include "products/Units.h"
#include "records/RecSpinButton.h"
#include "stock/TransferDoc.h"
#include "stock/TransferLines.h"

namespace {

// The largest quantity a line takes: the top of the quantity's spin.
constexpr int kLargestQuantity = 100000;

// The product list of the spin for a price kind: the third column is the price of that kind as
// text with a point and two decimals.
wxString ProductsSql(int priceKind, bool initial)
{
    // Starts with AND because each query below already has a WHERE condition. Only the first list
    // is narrowed this way; lists opened later also step through obsolete products and those of
    // type 30.
    const wxString filter = initial ? " AND TypeID<>30 AND IsObsolete=FALSE" : "";
    switch (priceKind)
    {
    case 1:
        // The price is scaled to hundredths and the point is a literal character of the format, so
        // the text does not depend on the system's decimal separator: 12.5 becomes 1250 and shows
        // as "12.50", 0.05 becomes 5 and shows as "0.05".
        return "SELECT [Articul], [Name], [GroupName], Format(Price*100, '0\\.00'), [PriceCurrency], [MeasureUnit] "
               "FROM [ProductsQuery] WHERE [IsService]=false" +
               filter;
    // Reads no price from the catalogue: the column is a constant "0.00", kept so that the six
    // columns stay where OpenProducts binds them.
    case 2:
        return "SELECT [Articul], [Name], [GroupName], Format(0, '0\\.00'), [PriceCurrency], [MeasureUnit] FROM "
               "[ProductsQuery] WHERE [IsService]=false" +
               filter;
    // Also taken when the choice has no selection (-1), so the page always gets a valid query.
    default:
        return "SELECT [Articul], [Name], [GroupName], Format(Norma*100, '0\\.00'), [NormaCurrency], [MeasureUnit] "
               "FROM [ProductsQuery] WHERE [IsService]=false" +
               filter;
    }
}

int ProductId(const wxString& articul)
{
    // Without a database or an articul the answer is 0; callers accept only an id above 0 as an
    // existing product.
    db::Database* database = GetAppDatabase();
    if (!database || articul.empty())
        return 0;
    return SelectInt(*database, "SELECT ID FROM Products WHERE Articul=" + SqlTextLiteral(articul));
}

} // namespace

CTransferDetailPage::CTransferDetailPage(wxWindow* parent, CTransferDoc* document, bool adding)
    : CRecPage(parent, document, "IDD_TRANSFER_LINE"), m_adding(adding)
{
    // Controls are looked up by their numeric names in the dialog resource. A cast gives null both
    // for a missing control and for one of another type, so the check below catches either.
    SetDetailPage(adding);
    m_stock = dynamic_cast<wxTextCtrl*>(FindWindow("1302"));
    m_unit = dynamic_cast<CDaoComboBox*>(FindWindow("1203"));
    m_priceKind = dynamic_cast<wxChoice*>(FindWindow("1233"));
    m_quantitySpin = dynamic_cast<wxSpinButton*>(FindWindow("1026"));
    m_currency = dynamic_cast<CDaoComboBox*>(FindWindow("1084"));
    m_articul = dynamic_cast<wxTextCtrl*>(FindWindow("1054"));
    m_price = dynamic_cast<wxTextCtrl*>(FindWindow("1057"));
    m_name = dynamic_cast<wxTextCtrl*>(FindWindow("1133"));
    m_group = dynamic_cast<wxTextCtrl*>(FindWindow("1134"));
    m_quantity = dynamic_cast<wxTextCtrl*>(FindWindow("1025"));
    m_total = dynamic_cast<wxTextCtrl*>(FindWindow("1130"));
    if (!m_stock || !m_unit || !m_priceKind || !m_quantitySpin || !m_currency || !m_articul || !m_price || !m_name ||
        !m_group || !m_quantity || !m_total)
    {
        ReportError("The invoice line page lacks controls.", __FILE__, __LINE__);
        // Marks the page as unusable. The other methods test this pointer first, so they never
        // reach controls, or the product spin, that were not set up.
        m_articul = nullptr;
        return;
    }

    // The spin steps through the catalogue beside the articul.
    m_productSpin = new CRecSpinButton(m_articul->GetParent(), XRCID("1079"));
    if (wxSizer* row = m_articul->GetContainingSizer())
        row->Add(m_productSpin, 0, wxALIGN_CENTER_VERTICAL);
    m_productSpin->SetBuddy(m_articul);
    CRecSpinCtrl& spin = m_productSpin->GetLogic();
    // The lookup query repeats the limits of the first list: goods only, no type 30, nothing
    // obsolete.
    spin.SetFindOptions("[Articul]={0}", "[Articul] LIKE {1}",
                        "SELECT * FROM ProductsQuery WHERE ([IsService]=false) AND ([Articul] LIKE {1}) AND TypeID<>30 "
                        "AND IsObsolete=FALSE",
                        "ProductChoice", GetMessageText("common/errors/invalid-product-article"), false);
    // The list is opened before the page starts to listen, so opening it cannot call
    // OnRecSpinChanged while currency, unit and quantity are still without their start values.
    OpenProducts(0, true);
    spin.AddListener(this);

    // Inside a sheet opened on a line being edited or added, the sheet's own buttons write it.
    bool lineInEdit = false;
    // If asking for the recordset's state throws, the line counts as not being edited and the page
    // keeps its own buttons.
    try
    {
        const db::Recordset* lines = GetRecordset();
        lineInEdit = lines && lines->IsOpen() && lines->GetEditMode() != db::Recordset::EditMode::None;
    }
    catch (const db::Exception&)
    {
    }
    if (lineInEdit)
        for (const char* name : {kAddButtonName, kSaveButtonName})
            if (wxWindow* button = FindWindow(name))
                button->Hide();

    m_quantitySpin->SetRange(1, kLargestQuantity);
    // ChangeValue sends no text event, so the total and the modified mark have to be brought up to
    // date here by hand.
    m_quantitySpin->Bind(wxEVT_SPIN, [this](wxSpinEvent& event) {
        m_quantity->ChangeValue(IntToText(event.GetPosition()));
        RecomputeTotal(true);
        MarkModified();
    });
    db::Database* database = GetAppDatabase();
    m_currency->Init(database, false);
    m_currency->Fill("SELECT 1, [Currency] FROM [CurrencyQuery]");
    m_priceKind->SetSelection(0);
    m_unit->Init(database, false);
    m_unit->Fill("SELECT [Code], [Code] FROM [Units] ORDER BY [ID]");
    m_unit->SetValue(GetMessageText("common/unit"));
    m_quantity->ChangeValue("1");
    m_price->ChangeValue("0.00");

    for (wxWindow* edit : {static_cast<wxWindow*>(m_articul), static_cast<wxWindow*>(m_price),
                           static_cast<wxWindow*>(m_quantity), static_cast<wxWindow*>(m_currency)})
        edit->Bind(wxEVT_TEXT, [this](wxCommandEvent& event) {
            MarkModified();
            event.Skip();
        });
    m_currency->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent& event) {
        MarkModified();
        event.Skip();
    });
    m_priceKind->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnPriceKindChanged(); });
    // After the spin found the typed articul (it hears the same event).
    m_articul->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
        CallAfter([this] { OnArticulLeft(); });
        event.Skip();
    });
    for (wxWindow* edit : {static_cast<wxWindow*>(m_unit), static_cast<wxWindow*>(m_quantity)})
        edit->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
            // Deferred until the focus change is over, because this conversion is not silent and a
            // message shown in the middle of it would disturb the focus again.
            CallAfter([this] {
                RecomputeTotal(false);
                MarkModified();
            });
            event.Skip();
        });
    // Must be false when construction ends: while it is set, MarkModified, OnArticulLeft and
    // OnRecSpinChanged do nothing.
    m_loading = false;
}

CTransferDetailPage::~CTransferDetailPage() = default;

// Null when the page's document is of another kind; callers test for it and then treat the line as
// having no source place.
CTransferDoc* CTransferDetailPage::Transfer() const
{
    return dynamic_cast<CTransferDoc*>(GetDocument());
}

wxString CTransferDetailPage::GetCaption() const
{
    return GetMessageText(m_adding ? "transfer/new-element" : "transfer/edit-element");
}

void CTransferDetailPage::OpenProducts(int priceKind, bool initial)
{
    CRecSpinCtrl& spin = m_productSpin->GetLogic();
    spin.Open(GetAppDatabase(), ProductsSql(priceKind, initial));
    // Columns count from 0 in the SELECT of ProductsSql: 1 is the name, 3 the price, 5 the unit.
    // Column 0, the articul, belongs to the spin's buddy. A change of column order in any of the
    // three queries must be followed here.
    spin.BindField(1, m_name->GetId(), wxString());
    spin.BindField(2, m_group->GetId(), wxString());
    spin.BindField(3, m_price->GetId(), "0.00");
    spin.BindField(4, m_currency->GetId(), wxString());
    spin.BindField(5, m_unit->GetId(), wxString());
}

void CTransferDetailPage::MarkModified()
{
    // A line being added is not marked by edits, and neither are values the page sets itself while
    // loading.
    if (!m_adding && !m_loading)
        SetModified(true);
}

float CTransferDetailPage::ReadQuantity() const
{
    return m_quantity ? TextToFloat(m_quantity->GetValue()) : 0.0f;
}

void CTransferDetailPage::OnPriceKindChanged()
{
    if (!m_articul)
        return;
    // Another kind of price steps through every goods product, also those no longer sold.
    OpenProducts(m_priceKind->GetSelection(), false);
    // The reopened list has lost its place, so the shown product is looked up again to bring in
    // its price of the new kind. With no articul only the list changes.
    const wxString articul = m_articul->GetValue();
    if (!articul.empty())
        m_productSpin->GetLogic().GoTo(CRecSpinCtrl::MakeCriteria("[Articul]={0}", articul), true);
}

// Completes a product that was typed or scanned: stock of the source place, the product's own
// unit, then the total. It runs deferred after the focus leaves the articul, and directly from
// OnBarcode.
void CTransferDetailPage::OnArticulLeft()
{
    if (!m_articul || m_loading)
        return;
    const wxString articul = m_articul->GetValue();
    ShowStock();
    if (!articul.empty())
    {
        const wxString unit = QueryString("SELECT MeasureUnit FROM Products WHERE Articul={0}", SqlTextLiteral(articul));
        // Replaces whatever unit was chosen before; if the query gives nothing, the current unit
        // stays.
        if (!unit.empty())
            m_unit->SetValue(unit);
    }
    RecomputeTotal(true);
}

// The price applies to one unit of the product, not to the unit entered. With 2 boxes of 12 pieces
// at 5.00 a piece, ConvertUnits gives 24 and the total reads 120.00. The converted quantity is
// zeroed first, so an unknown product or a failed conversion leaves 0 and an empty total, not the
// previous figures.
void CTransferDetailPage::RecomputeTotal(bool silent)
{
    if (!m_articul)
        return;
    const wxString articul = m_articul->GetValue();
    m_convertedQuantity = 0;
    bool ok = false;
    if (!articul.empty())
    {
        const int product = ProductId(articul);
        m_productUnit.clear();
        m_convertedQuantity = product > 0 ? static_cast<float>(ConvertUnits(product, ReadQuantity(), m_unit->GetValue(),
                                                                            m_productUnit, &ok, silent))
                                          : 0.0f;
        ok = ok && product > 0;
    }
    if (ok)
        m_total->ChangeValue(wxString::Format("%0.2f %s", TextToFloat(m_price->GetValue()) * m_convertedQuantity,
                                              m_currency->GetValue()));
    else
        m_total->ChangeValue(wxString());
}

void CTransferDetailPage::ShowStock()
{
    const wxString articul = m_articul->GetValue();
    CTransferDoc* transfer = Transfer();
    // Stock is shown only for a source place with an id above 0; otherwise the field is cleared so
    // that no other product's balance remains.
    if (!articul.empty() && transfer && transfer->GetSourcePlace() > 0)
        FormatStockBalance(articul, transfer->GetSourcePlace(), m_stock, 0);
    else
        m_stock->Clear();
}

void CTransferDetailPage::OnRecSpinChanged(CRecSpinCtrl*)
{
    if (!m_articul)
        return;
    // A stored line being loaded keeps its own price, currency and unit.
    if (m_loading)
        return;
    // Keeps the assignments below from marking the line as modified, and stops an OnArticulLeft
    // that arrives while a message box is open from working on a half-updated line.
    m_loading = true;
    const wxString articul = m_articul->GetValue();
    if (m_priceKind->GetSelection() == static_cast<int>(TransferPriceKind::Average) && !articul.empty())
    {
        CTransferDoc* transfer = Transfer();
        double average = 0;
        // No document gives -1, which takes the same path as an invoice without a source place: a
        // message, and the average stays 0, so the price becomes "0.00".
        const int source = transfer ? transfer->GetSourcePlace() : -1;
        if (source <= 0)
        {
            ui::MessageBox(wxString::FromUTF8("Не указан склад - источник. Вычисление себестоимости невозможно."),
                           wxString(), ui::MB_OK);
        }
        else
        {
            wxString message;
            if (!ComputeAverageCost(articul, source, transfer->GetInvoiceDate(), average, &message))
                ui::MessageBox(message, wxString(), ui::MB_OK | ui::MB_ICONEXCLAMATION);
        }
        m_price->ChangeValue(wxString::Format("%.2f", average));
        // Overrides the currency that the spin took from the catalogue, since the average replaced
        // the price it belonged to.
        m_currency->SetValue("RUR");
    }
    ShowStock();
    RecomputeTotal(true);
    m_loading = false;
}

void CTransferDetailPage::LoadRecord(db::Recordset& recordset)
{
    if (!m_articul)
        return;
    m_loading = true;
    try
    {
        CRecPage::LoadRecord(recordset);
    }
    catch (...)
    {
        // The flag must be lowered before the exception goes on, or the page would ignore every
        // later edit.
        m_loading = false;
        throw;
    }
    const wxString articul = GetFieldString(recordset, "ProductArticul");
    const wxString unit = GetFieldString(recordset, "PosUnit");
    // The entered form is used only if both its unit and its quantity were stored. A line with
    // unit box, UnitQuantity 2 and Quantity 24 shows as 2 boxes; with UnitQuantity null it shows
    // as 24 in the product's own unit.
    const bool enteredInUnit = !unit.empty() && !IsFieldNull(recordset, "UnitQuantity");
    const double quantity = enteredInUnit ? GetFieldDouble(recordset, "UnitQuantity") : GetFieldDouble(recordset, "Quantity");
    m_articul->ChangeValue(articul);
    // Has to come before the stored values are set, because moving the spin fills the bound name,
    // price, currency and unit from the catalogue.
    m_productSpin->GetLogic().GoTo(CRecSpinCtrl::MakeCriteria("[Articul]={0}", articul), true);
    // The stored line as it was written, not the catalogue's values of today.
    m_name->ChangeValue(GetFieldString(recordset, "ProductName"));
    m_price->ChangeValue(wxString::Format("%.2f", GetFieldDouble(recordset, "Price")));
    m_currency->SetValue(GetFieldString(recordset, "Currency"));
    if (enteredInUnit)
        m_unit->SetValue(unit);
    else
    {
        const wxString own = GetFieldString(recordset, "MeasureUnit");
        m_unit->SetValue(own.empty() ? GetMessageText("common/unit") : own);
    }
    m_quantity->ChangeValue(DoubleToText(quantity));
    ShowStock();
    RecomputeTotal(true);
    m_loading = false;
}

// Every check below comes before the first field is set here, so a refused line leaves these
// fields as they were. A refusal is a CUserException, thrown after the focus has gone to the
// control at fault.
void CTransferDetailPage::SaveRecord(db::Recordset& recordset)
{
    if (!m_articul)
        throw CUserException();
    CRecPage::SaveRecord(recordset);
    const wxString articul = m_articul->GetValue().Strip(wxString::both);
    if (articul.empty() || ProductId(articul) <= 0)
    {
        ui::MessageBox(GetMessageText("common/should-enter-existing-product"), wxString(),
                       ui::MB_OK | ui::MB_ICONEXCLAMATION);
        FocusDlgItem(m_articul, true);
        throw CUserException();
    }
    const wxString currency = m_currency->GetValue().Strip(wxString::both);
    if (currency.empty())
    {
        ui::MessageBox(GetMessageText("transfer/currency-not-specified"), wxString(), ui::MB_OK | ui::MB_ICONEXCLAMATION);
        FocusDlgItem(m_currency);
        throw CUserException();
    }
    // What the quantity's spin offers, typed past it or not: nothing, a quantity moved back or one
    // beyond the range is no line of an invoice; a fraction the product's units allow is one.
    const float entered = ReadQuantity();
    // Written as a negation so that a value that is not a number is refused too. The limit applies
    // to the number as typed, before conversion: 0.5 and 100000 pass, 0 and 100001 do not.
    if (!(entered > 0) || entered > kLargestQuantity)
    {
        ui::MessageBox(FormatMessageText("transfer/quantity-out-of-range", kLargestQuantity), wxString(),
                       ui::MB_OK | ui::MB_ICONEXCLAMATION);
        FocusDlgItem(m_quantity, true);
        throw CUserException();
    }
    // A quantity that cannot be converted into the product's unit would move nothing.
    const wxString unit = m_unit->GetValue();
    wxString productUnit;
    bool converted = false;
    // Converted afresh instead of using the figure behind the total, which is renewed only after a
    // deferred focus event and may lag behind the text. The page adds no message of its own on
    // failure, as the call is made not silent.
    const float quantity = static_cast<float>(ConvertUnits(ProductId(articul), ReadQuantity(), unit, productUnit,
                                                           &converted, false));
    if (!converted)
    {
        FocusDlgItem(m_quantity, true);
        throw CUserException();
    }
    const float price = TextToFloat(m_price->GetValue());
    CTransferDoc* transfer = Transfer();
    // Reached only after all checks have passed, so the catalogue is not offered values from a
    // refused line.
    OfferCatalogueWriteBack(articul, m_name->GetValue(), static_cast<TransferPriceKind>(m_priceKind->GetSelection()),
                            transfer && transfer->IsStocktaking(), price, currency);

    // Both forms of the quantity are stored: 2 boxes of 12 give Quantity 24 with the product's
    // unit, and UnitQuantity 2 with PosUnit box. LoadRecord needs the second pair to show the line
    // as it was entered.
    SetFieldStringIfChanged(recordset, "ProductArticul", articul, false);
    recordset.SetFieldValue("Price", ole::Variant(static_cast<double>(price)));
    SetFieldStringIfChanged(recordset, "Currency", currency, false);
    SetFieldStringIfChanged(recordset, "PosUnit", unit, true);
    recordset.SetFieldValue("Quantity", ole::Variant(static_cast<double>(quantity)));
    SetFieldStringIfChanged(recordset, "ProductUnit", productUnit, true);
    recordset.SetFieldValue("UnitQuantity", ole::Variant(static_cast<double>(ReadQuantity())));
    if (m_adding)
        m_unit->SetValue(GetMessageText("common/unit"));
}

// Empties the page for the next line. The chosen price kind is left alone, so the following line
// is priced the same way.
void CTransferDetailPage::ResetDetail()
{
    if (!m_articul)
        return;
    m_loading = true;
    m_articul->ChangeValue(wxString());
    m_name->ChangeValue(wxString());
    m_group->ChangeValue(wxString());
    m_currency->SetValue(wxString());
    m_total->ChangeValue(wxString());
    m_price->ChangeValue("0.00");
    m_quantity->ChangeValue("1");
    m_unit->SetValue(GetMessageText("common/unit"));
    m_stock->Clear();
    m_loading = false;
    // The cursor returns to the articul, ready for the next product.
    m_articul->SetFocus();
}

void CTransferDetailPage::OnBarcode(const wxString& code)
{
    // A scan is ignored while the articul cannot be edited.
    if (!m_articul || !m_articul->IsEnabled())
        return;
    // If several products share a code, one of them is taken.
    const wxString articul = QueryString("SELECT TOP 1 Articul FROM Products WHERE ScanCode={0}", SqlTextLiteral(code));
    if (articul.empty())
    {
        ui::MessageBox(wxString::Format(wxString::FromUTF8("Товар со штрихкодом: %s не найден"), code), wxString(),
                       ui::MB_OK);
        return;
    }
    // Scanning the product already shown counts one more of it in the unit entered: three scans on
    // an empty new line give 3. The upper limit is not tested here but in SaveRecord.
    if (articul == m_articul->GetValue())
    {
        m_quantity->ChangeValue(DoubleToText(ReadQuantity() + 1));
        RecomputeTotal(false);
        MarkModified();
        return;
    }
    // Another product takes over the line while the quantity stays. Setting the text this way
    // raises no event and no focus is lost, so the lookup, the follow-up of OnArticulLeft and the
    // modified mark are all called explicitly.
    m_articul->ChangeValue(articul);
    m_productSpin->GetLogic().GoTo(CRecSpinCtrl::MakeCriteria("[Articul]={0}", articul), true);
    OnArticulLeft();
    MarkModified();
}
