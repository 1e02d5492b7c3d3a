/*
 * Runs the page on which one line of a service card is entered or edited. Control events read the
 * widgets into a CReservLine, let it recalculate or decide, and write the result back, while
 * m_loading keeps the page's own updates from counting as user edits. Adding and saving first go
 * through PrepareLine, which settles the certificate operation, the stock and the parent line, and
 * then through SaveRecord, which refuses by throwing CUserException. After a successful write the
 * card brings its special lines up to date, its views are notified and its certificate lines are
 * counted.
 */
#include "service/ReservDetailPage.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/statbmp.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "app/AppDatabase.h"
#include "app/Conversions.h"
#include "app/DaoComboBox.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "app/MessageText.h"
#include "clients/CertificateDialog.h"
#include "clients/CertificateSelect.h"
#include "platform/ui/Bitmaps.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ModalRun.h"
#include "products/StockBalanceText.h"
#include "records/AutoChoiceDlg.h"
#include "records/DialogLogic.h"
#include "records/RecSpinButton.h"
#include "records/RecordsetDoc.h"
#include "records/UpdateHints.h"
#include "service/ReservCard.h"

namespace {

// Gives the line its ways of asking the user, so that the line needs no window of its own. The
// page pointer is only stored here, which lets the constructor call this from its initializer
// list.
ReservLineDialogs MakeDialogs(wxWindow* page)
{
    ReservLineDialogs dialogs;
    dialogs.editCertificate = RunCertificateDialog;
    dialogs.selectCertificate = RunCertificateSelect;
    dialogs.choose = [page](const wxString& name, const wxString& sql, const wxString& title, wxString& key) {
        CAutoChoiceDlg dialog(name, sql, page);
        dialog.SetTitle(title);
        // OK without a selected key counts as a cancel: the caller's key stays as it was and the
        // answer is false.
        if (ui::RunModal(dialog) != wxID_OK || dialog.GetSelectedKey().empty())
            return false;
        key = dialog.GetSelectedKey();
        return true;
    };
    return dialogs;
}

// The icon of a line's kind.
wxBitmap KindIcon(ReservLineControls::Icon icon)
{
    using Icon = ReservLineControls::Icon;
    switch (icon)
    {
    case Icon::goods: return ui::LoadIconResource(182);
    case Icon::service: return ui::LoadIconResource(181);
    case Icon::material: return ui::LoadIconResource(233);
    case Icon::certificate: return ui::LoadIconResource(247);
    case Icon::correction: return ui::LoadIconResource(248);
    case Icon::none: break;
    }
    return wxBitmap();
}

wxString FormatFloat(float value)
{
    return FormatDialogNumber(value, 6);
}

} // namespace

// The detail flag must be set before OnInitDialog, which chooses between the Add and Save buttons
// by it.
CReservDetailPage::CReservDetailPage(wxWindow* parent, IReservCard& card, bool detailPage)
    : CRecPage(parent, &card.GetLinesDocument(), "IDD_RESERV_DETAIL"), m_line(card, MakeDialogs(this)),
      m_title(GetMessageText(detailPage ? "reserv/new-sale" : "reserv/edit-sale"))
{
    SetDetailPage(detailPage);
    // This runs inside the constructor, so the virtual transfer and refresh calls made from it
    // reach this class's own versions, not those of a class derived from it.
    OnInitDialog();
}

CReservDetailPage::~CReservDetailPage() = default;

void CReservDetailPage::OnInitDialog()
{
    // While this is set, MarkModified and OnArticulKillFocus return at once, so filling the
    // controls cannot mark the card as edited.
    m_loading = true;
    // The controls are looked up by resource names that are numbers written as text. The rest of
    // the page uses these pointers without a null check, so each name must exist in the dialog
    // resource with the matching control type.
    m_articul = XRCCTRL(*this, "1054", wxTextCtrl);
    m_certificateCard = XRCCTRL(*this, "1027", wxButton);
    m_materialCheck = XRCCTRL(*this, "1270", wxCheckBox);
    m_stock = XRCCTRL(*this, "1302", wxTextCtrl);
    m_quantity = XRCCTRL(*this, "1025", wxTextCtrl);
    m_quantitySpin = XRCCTRL(*this, "1026", wxSpinButton);
    m_unit = XRCCTRL(*this, "1203", CDaoComboBox);
    m_discountCheck = XRCCTRL(*this, "1179", wxCheckBox);
    m_discountPercent = XRCCTRL(*this, "1032", wxTextCtrl);
    m_name = XRCCTRL(*this, "1133", wxTextCtrl);
    m_icon = XRCCTRL(*this, "1173", wxStaticBitmap);
    m_payCheck = XRCCTRL(*this, "1182", wxCheckBox);
    m_includeCheck = XRCCTRL(*this, "1181", wxCheckBox);
    m_abonementCheck = XRCCTRL(*this, "1180", wxCheckBox);
    m_certificateNumber = XRCCTRL(*this, "1028", wxTextCtrl);
    m_chooseCertificate = XRCCTRL(*this, "1029", wxButton);
    m_group = XRCCTRL(*this, "1134", wxTextCtrl);
    m_total = XRCCTRL(*this, "1130", wxTextCtrl);
    m_price = XRCCTRL(*this, "1057", wxTextCtrl);
    m_add = XRCCTRL(*this, "1011", wxButton);
    m_save = XRCCTRL(*this, "1024", wxButton);

    // The articul spin steps through the products that can be sold on a line.
    m_articulSpin = new CRecSpinButton(m_articul->GetParent(), XRCID("1079"));
    m_articul->GetContainingSizer()->Insert(1, m_articulSpin, 0, wxALIGN_CENTER_VERTICAL);
    m_articulSpin->SetBuddy(m_articul);
    CRecSpinCtrl& spin = m_articulSpin->GetLogic();
    // The column order matters: the BindField calls below address columns by zero-based position,
    // so 3 is Price and 5 is MeasureUnit. TypeID and InnerPrice are read by name in
    // OnRecSpinChanged.
    spin.Open(GetAppDatabase(), "SELECT [Articul], [Name], [GroupName], [Price], [IsService], [MeasureUnit], "
                                "[TypeID], [InnerPrice] FROM [ProductsQuery] WHERE  TypeID<>30 AND IsObsolete=FALSE");
    // The choice query repeats the spin's conditions on TypeID and IsObsolete. Change them
    // together, or the list could offer a product the spin cannot stand on.
    spin.SetFindOptions("[Articul]={0}", "[Articul] LIKE {1}",
                        "SELECT * FROM [ProductsQuery] WHERE [IsObsolete]=False AND [TypeID]<>30 AND [Articul] LIKE {1}",
                        "ProductChoice", GetMessageText("common/errors/invalid-product-service-article"), false);
    spin.BindField(1, m_name->GetId(), wxString());
    spin.BindField(2, m_group->GetId(), wxString());
    spin.BindField(3, m_price->GetId(), "0");
    spin.BindField(5, m_unit->GetId(), wxString());
    spin.AddListener(this);

    m_unit->Init(GetAppDatabase(), false);
    m_unit->Fill("SELECT [Code], [Code] FROM [Units] ORDER BY [ID]");

    // Inside a new-record sheet the sheet's OK writes the line.
    const db::Recordset* lines = GetRecordset();
    // With no recordset the page counts as standing outside a sheet. Outside a sheet exactly one
    // of the two buttons is shown; inside one both are hidden.
    const bool inSheet = lines && lines->GetEditMode() != db::Recordset::EditMode::None;
    m_add->Show(IsDetailPage() && !inSheet);
    m_save->Show(!IsDetailPage() && !inSheet);
    // The same limits as the clamp in the step lambda below; keep the two equal.
    m_quantitySpin->SetRange(0, 10000);

    // TransferDataToWindow fills these fields with ChangeValue, which sends no wxEVT_TEXT, so its
    // updates do not arrive here as typing.
    for (wxTextCtrl* edit : {m_articul, m_price, m_quantity, m_discountPercent})
        edit->Bind(wxEVT_TEXT, [this](wxCommandEvent& event) {
            MarkModified();
            event.Skip();
        });
    m_unit->Bind(wxEVT_TEXT, [this](wxCommandEvent& event) {
        MarkModified();
        event.Skip();
    });
    // The action is queued with CallAfter because it may show a message or move the focus, which
    // must not happen while the focus change is still being handled.
    const auto onLeave = [this](wxWindow* control, std::function<void()> action) {
        control->Bind(wxEVT_KILL_FOCUS, [this, action](wxFocusEvent& event) {
            event.Skip();
            // The focus the number message itself takes away asks nothing again.
            if (!m_complaining)
                CallAfter(action);
        });
    };
    onLeave(m_articul, [this] { OnArticulKillFocus(); });
    onLeave(m_quantity, [this] { Recalculate(true); });
    onLeave(m_price, [this] { Recalculate(true); });
    onLeave(m_unit, [this] { Recalculate(false); });
    onLeave(m_discountPercent, [this] {
        if (!TransferDataFromWindow())
            return;
        // The check box follows the percentage typed: 5 turns the discount on, while 0 or an empty
        // field, which reads as 0, turns it off.
        m_line.m_discount = m_line.m_discountPercent > 0;
        m_line.RecalcLineTotal(true);
        MarkModified();
        TransferDataToWindow();
    });
    m_discountCheck->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { Recalculate(true); });
    m_abonementCheck->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { Recalculate(false); });
    m_materialCheck->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnMaterialClick(); });
    // A step of the line between reading the controls and writing them back.
    const auto around = [this](wxWindow* control, const wxEventTypeTag<wxCommandEvent>& type,
                              void (CReservLine::*action)()) {
        control->Bind(type, [this, action](wxCommandEvent&) {
            if (!TransferDataFromWindow())
                return;
            (m_line.*action)();
            TransferDataToWindow();
        });
    };
    around(m_includeCheck, wxEVT_CHECKBOX, &CReservLine::OnIncludeInCertificate);
    around(m_payCheck, wxEVT_CHECKBOX, &CReservLine::OnPayByCertificate);
    around(m_certificateCard, wxEVT_BUTTON, &CReservLine::EditLineCertificateClicked);
    around(m_chooseCertificate, wxEVT_BUTTON, &CReservLine::OnChooseCertificate);
    m_add->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnAddLine(); });
    m_save->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSaveLine(); });
    // Steps from the quantity in the text field, not from the spin button's own position, so
    // fractions survive: 2.5 steps up to 3.5. The result is held between 0 and 10000, so 0.5 steps
    // down to 0 and 9999.5 steps up to 10000.
    const auto step = [this](int delta) {
        if (!TransferDataFromWindow())
            return;
        m_line.m_quantity = std::min(10000.0f, std::max(0.0f, m_line.m_quantity + float(delta)));
        m_line.RecalcLineTotal(true);
        MarkModified();
        TransferDataToWindow();
    };
    m_quantitySpin->Bind(wxEVT_SPIN_UP, [step](wxSpinEvent&) { step(1); });
    m_quantitySpin->Bind(wxEVT_SPIN_DOWN, [step](wxSpinEvent&) { step(-1); });

    m_discountCheck->SetToolTip(
        wxString::FromUTF8("Данный клиент имеет право на скидку. Установите флажок чтобы использовать скидку."));
    m_loading = false;
    // The controls show a blank line (one piece) before the refresh reads them back.
    TransferDataToWindow();
    OnDetailRefresh();
    UpdateLineControls();
    Layout();
}

// Text typed on the new-line page is no change of the card until the line is added, so only the
// edit page outside loading marks anything.
void CReservDetailPage::MarkModified()
{
    if (IsDetailPage() || m_loading)
        return;
    NoteChanged();
    m_line.GetCard().SetModifiedFlag(true);
}

bool CReservDetailPage::TransferDataToWindow()
{
    // The previous value is restored at the end instead of false, so a call made during LoadRecord
    // or OnRecSpinChanged does not end their loading state early.
    const bool loading = m_loading;
    m_loading = true;
    m_articul->ChangeValue(m_line.m_articul);
    m_total->ChangeValue(m_line.m_total);
    m_name->ChangeValue(m_line.m_name);
    m_price->ChangeValue(FormatFloat(m_line.m_price));
    m_group->ChangeValue(m_line.m_group);
    m_discountCheck->SetValue(m_line.m_discount);
    m_discountPercent->ChangeValue(FormatFloat(m_line.m_discountPercent));
    // A unit that is not in the list is written as plain text; otherwise the next
    // TransferDataFromWindow would read another unit back into the line.
    if (!m_unit->SetStringSelection(m_line.m_unit))
        m_unit->ChangeValue(m_line.m_unit);
    m_quantity->ChangeValue(FormatFloat(m_line.m_quantity));
    m_abonementCheck->SetValue(m_line.m_byAbonement);
    m_materialCheck->SetValue(m_line.m_material);
    m_includeCheck->SetValue(m_line.m_includeInCertificate);
    m_payCheck->SetValue(m_line.m_payByCertificate);
    m_certificateNumber->ChangeValue(m_line.m_certificateNumber);
    // A certificate's price stays as the line's kind leaves it; otherwise subscription and
    // material decide.
    if (m_articul->IsEnabled())
        m_price->Enable(m_line.GetControls().priceEnabled);
    m_loading = loading;
    return true;
}

// An empty field or one of blanks only reads as 0. Text that is no number shows the message,
// returns the focus to the field and answers false, leaving value untouched.
bool CReservDetailPage::ReadNumber(wxTextCtrl* edit, float& value)
{
    double number = 0;
    const wxString text = edit->GetValue().Strip(wxString::both);
    if (text.empty())
    {
        value = 0;
        return true;
    }
    if (ParseDialogNumber(text, number))
    {
        value = float(number);
        return true;
    }
    // Stays set until the focus is back in the field: both the message and the focus move can
    // trigger kill-focus handlers, which would otherwise queue another read and another message.
    m_complaining = true;
    ui::MessageBox(GetMessageText("common/enter-number"), wxString(), ui::MB_OK | ui::MB_ICONEXCLAMATION);
    FocusDlgItem(edit, true);
    m_complaining = false;
    return false;
}

// All three numbers are read before the line is touched, so a refusal leaves the line exactly as
// it was. Reading stops at the first bad number, so the user sees one message. The total and the
// certificate number are not read back, because the page only displays what the line holds for
// them.
bool CReservDetailPage::TransferDataFromWindow()
{
    float price = 0;
    float quantity = 0;
    float percent = 0;
    if (!ReadNumber(m_price, price) || !ReadNumber(m_quantity, quantity) || !ReadNumber(m_discountPercent, percent))
        return false;
    m_line.m_articul = m_articul->GetValue().Strip(wxString::both);
    m_line.m_name = m_name->GetValue();
    m_line.m_group = m_group->GetValue();
    m_line.m_price = price;
    m_line.m_quantity = quantity;
    m_line.m_discountPercent = percent;
    m_line.m_discount = m_discountCheck->GetValue();
    m_line.m_unit = m_unit->GetValue();
    m_line.m_byAbonement = m_abonementCheck->GetValue();
    m_line.m_material = m_materialCheck->GetValue();
    m_line.m_includeInCertificate = m_includeCheck->GetValue();
    m_line.m_payByCertificate = m_payCheck->GetValue();
    return true;
}

void CReservDetailPage::Recalculate(bool silent)
{
    if (!TransferDataFromWindow())
        return;
    m_line.RecalcLineTotal(silent);
    MarkModified();
    TransferDataToWindow();
}

void CReservDetailPage::FocusArticul()
{
    FocusDlgItem(m_articul, true);
}

// Without an articul the field is cleared, so the balance of the product shown before does not
// linger.
void CReservDetailPage::ShowStockBalance()
{
    if (m_line.m_articul.empty())
    {
        m_stock->Clear();
        return;
    }
    FormatStockBalance(m_line.m_articul, m_line.GetStockPlace(), m_stock, m_line.GetCard().GetStockBalanceFormat());
}

void CReservDetailPage::UpdateLineControls()
{
    // The states are taken from the line, so changed controls must be read into it before this
    // method is called.
    const ReservLineControls c = m_line.GetControls();
    // Everything is enabled first and the exceptions are applied afterwards. In the other order
    // this call would undo them, and fields disabled for an earlier onlyArticul state would have
    // nothing to enable them again.
    EnableControls(true);
    m_abonementCheck->Show(c.subscriptionShown);
    m_certificateCard->Show(c.certificateCardShown);
    m_materialCheck->Show(c.materialShown);
    m_materialCheck->Enable(c.materialEnabled);
    m_stock->Show(c.stockShown);
    m_quantity->Enable(c.quantityEnabled);
    m_quantitySpin->Enable(c.quantityEnabled);
    m_price->Enable(c.priceEnabled);
    for (wxWindow* control : {static_cast<wxWindow*>(m_certificateNumber), static_cast<wxWindow*>(m_payCheck),
                              static_cast<wxWindow*>(m_chooseCertificate)})
        control->Show(c.paymentShown);
    m_payCheck->Enable(c.paymentEnabled);
    m_chooseCertificate->Enable(c.paymentEnabled);
    m_includeCheck->Show(c.includeShown);
    m_includeCheck->Enable(c.includeEnabled);
    m_icon->SetBitmap(KindIcon(c.icon));
    if (c.onlyArticul)
    {
        for (wxWindow* child : GetChildren())
            if (child != m_articul && child != m_articulSpin)
                child->Enable(false);
        m_line.GetCard().GetLinesDocument().ClearModifiedUnlessEdited();
    }
    Layout();
}

// Runs after the focus has left the articul, and directly from OnScannedCode when a scan brings a
// new articul.
void CReservDetailPage::OnArticulKillFocus()
{
    if (m_loading)
        return;
    CRecSpinCtrl& spin = m_articulSpin->GetLogic();
    spin.FindByCode();
    // An articul erased leaves no product: the page drops the kind, sum and certificate of the one
    // it showed, as choosing a product sets them.
    if (m_articul->GetValue().Strip(wxString::both).empty() && (m_line.m_productType != 0 || !m_line.m_total.empty()))
        OnRecSpinChanged(&spin);
    ShowStockBalance();
}

// Takes over the product the spin stands on. The order counts: the line learns the product's type
// first, then the controls follow from it, and the discount is worked out before the total that
// uses it.
void CReservDetailPage::OnRecSpinChanged(CRecSpinCtrl* control)
{
    m_loading = true;
    // The spin's bound columns (name, group, price, unit) land in the controls, so they are read
    // into the line before it reacts to the product.
    TransferDataFromWindow();
    int typeId = 0;
    float innerPrice = 0;
    db::Recordset* products = control->GetRecordset();
    const bool hasProduct = control->HasCurrentRow() && products;
    if (hasProduct)
    {
        typeId = GetFieldInt(*products, "TypeID");
        innerPrice = GetFieldFloat(*products, "InnerPrice");
    }
    // With no current product both the type and the inner price are passed as 0, which is how an
    // erased articul clears the line.
    m_line.OnProductChosen(hasProduct, typeId, innerPrice);
    UpdateLineControls();
    m_line.ComputeLineDiscount();
    ShowStockBalance();
    m_line.RecalcLineTotal(true);
    TransferDataToWindow();
    // Choosing the product is part of loading; what the user typed marked the card already.
    MarkModified();
    // Cleared unconditionally, even when a caller had set it; LoadRecord therefore sets it again
    // after moving the spin.
    m_loading = false;
}

void CReservDetailPage::OnMaterialClick()
{
    // The material flag has to be in the line first, because the control states, the stock place
    // and the total are all taken from the line.
    if (!TransferDataFromWindow())
        return;
    UpdateLineControls();
    ShowStockBalance();
    m_line.RecalcLineTotal(false);
    MarkModified();
    TransferDataToWindow();
}

void CReservDetailPage::OnSetActive()
{
    UpdateLineControls();
    // Showing a page is no edit; a line the user changed on the edit page and has not saved stays
    // the card's unsaved edit whichever page is shown.
    m_line.GetCard().GetLinesDocument().ClearModifiedUnlessEdited();
    CRecPage::OnSetActive();
}

// Works out the discount and the total again without MarkModified, since a refresh is no edit by
// the user.
void CReservDetailPage::OnDetailRefresh()
{
    if (!TransferDataFromWindow())
        return;
    m_line.ComputeLineDiscount();
    m_line.RecalcLineTotal(true);
    TransferDataToWindow();
}

// Blanks the line and the page. It ends in UpdateLineControls, which enables controls, so a caller
// that wants the page disabled must do that afterwards.
void CReservDetailPage::ResetDetail()
{
    TransferDataFromWindow();
    m_line.Reset();
    TransferDataToWindow();
    m_stock->Clear();
    FocusArticul();
    UpdateLineControls();
}

// Shows a stored line in one of two ways: a line taken by an invoice or the discount-sum line
// leaves the page blank, disabled and flagged read-only; an ordinary line is shown from its
// product and then from its own stored fields.
void CReservDetailPage::LoadRecord(db::Recordset& recordset)
{
    m_loading = true;
    CRecPage::LoadRecord(recordset);
    m_readOnlyLine = false;
    m_line.m_lineId = GetFieldInt(recordset, "ID");
    if (!IsFieldNull(recordset, "TransferID"))
    {
        // The line belongs to an invoice now: nothing of it, nor of the line shown before, is
        // offered for editing.
        ui::MessageBox(TransferredLineMessage(GetFieldInt(recordset, "TransferID")), wxString(),
                       ui::MB_OK | ui::MB_ICONEXCLAMATION);
        m_readOnlyLine = true;
        ResetDetail();
        // Has to follow ResetDetail, which enables the controls again. The early return leaves
        // m_loading set, so the disabled page marks no edits.
        EnableControls(false);
        return;
    }
    // The articul and the type go into the line ahead of the other fields, because
    // IsDiscountSumLine is asked about this row and not the one shown before.
    m_line.m_articul = GetFieldString(recordset, "ProductArticul");
    m_line.m_productType = GetFieldInt(recordset, "ProductTypeID");
    if (m_line.IsDiscountSumLine())
    {
        m_readOnlyLine = true;
        ResetDetail();
        EnableControls(false);
        return;
    }
    // The articul must be in its control before the spin moves, because OnRecSpinChanged reads the
    // line back from the controls.
    TransferDataToWindow();
    if (!m_articulSpin->GetLogic().GoTo(CRecSpinCtrl::MakeCriteria("[Articul]={0}", m_line.m_articul), true))
    {
        // A product no longer sold is not among the spin's: the line still shows its own name and
        // group, never the previous line's.
        const wxString articul = SqlTextLiteral(m_line.m_articul);
        m_line.m_name = QueryString("SELECT [Name] FROM [ProductsQuery] WHERE [Articul]={0}", articul);
        m_line.m_group = QueryString("SELECT [GroupName] FROM [ProductsQuery] WHERE [Articul]={0}", articul);
    }
    // Moving the spin may have run OnRecSpinChanged, which ends with the loading state cleared.
    m_loading = true;
    // Loaded after the product lookup, so the values stored with the line, such as a price agreed
    // at the sale, stand over the product's current ones.
    m_line.LoadFields(recordset);
    TransferDataToWindow();
    UpdateLineControls();
    ShowStockBalance();
    m_loading = false;
}

// Writes the line into the recordset or refuses by throwing CUserException. A read-only line
// returns normally with nothing written, so callers that need to know look at m_lineWritten.
void CReservDetailPage::SaveRecord(db::Recordset& recordset)
{
    m_lineWritten = false;
    if (m_readOnlyLine)
        return;
    if (!TransferDataFromWindow())
        throw CUserException();
    if (m_line.m_articul.empty())
    {
        ui::MessageBox(GetMessageText("common/should-enter-existing-product"), wxString(),
                       ui::MB_OK | ui::MB_ICONEXCLAMATION);
        FocusArticul();
        throw CUserException();
    }
    CRecPage::SaveRecord(recordset);
    // The line's own check comes before SaveFields, so a refused line puts none of its fields into
    // the recordset.
    if (!m_line.CheckSave())
        throw CUserException();
    m_line.SaveFields(recordset);
    m_line.OfferPriceChange();
    // Reached only when no step above refused or threw; OnAddLine relies on this.
    m_lineWritten = true;
}

bool CReservDetailPage::PrepareWrite()
{
    // The card's save stores an edited line only after the checks of the line's own save: its
    // certificate operation, the stock and its parent line. A refused line stays unsaved with what
    // was entered, and the card stays modified.
    if (m_readOnlyLine)
        return true;
    return PrepareLine(false);
}

// An empty text means no objection. A refusal is returned instead of shown, because a message box
// here would hold the transaction open while it waits for the user.
wxString CReservDetailPage::RecheckInsideWrite(db::Recordset&)
{
    // The line's stock, checked when it was added or saved, once more where another
    // workstation's sale of the same items is seen.
    if (m_readOnlyLine)
        return wxString();
    return m_line.RecheckStockInsideWrite();
}

bool CReservDetailPage::PrepareLine(bool forgetRefused)
{
    if (!TransferDataFromWindow())
        return false;
    const bool prepared = m_line.PrepareCertificateOperation();
    // Written back before the result is looked at, so the page shows whatever the certificate step
    // left in the line, even when it was refused.
    TransferDataToWindow();
    if (!prepared)
    {
        // A certificate or deposit the user did not issue: back to the articul.
        if (m_line.m_productType == kIssueCertificateOperation || m_line.m_productType == kIssueDepositOperation)
        {
            FocusArticul();
            if (forgetRefused)
                ForgetRefusedLine();
        }
        return false;
    }
    if (!m_line.CheckStock())
    {
        FocusArticul();
        if (forgetRefused)
            ForgetRefusedLine();
        return false;
    }
    // The parent line is looked for last, once the certificate and the stock have passed, and its
    // result decides the whole preparation. A failure here neither moves the focus nor forgets the
    // line.
    return m_line.FindParentLine();
}

void CReservDetailPage::ForgetRefusedLine()
{
    // The refused line is no edit of the card. On the new-line page an unsaved change of the edit
    // page stays the card's edit, as it was before the line was started; on the edit page the
    // refused line is not the one the card's save writes.
    if (IsDetailPage())
        m_line.GetCard().GetLinesDocument().ClearModifiedUnlessEdited();
    else
        m_line.GetCard().SetModifiedFlag(false);
}

void CReservDetailPage::OnAddLine()
{
    if (!PrepareLine())
        return;
    // The certificate and the kind are kept in locals because adding the line may reset the page,
    // and m_line with it, before they are used below.
    const int certificateId = m_line.m_certificateId;
    const bool issue = IsDetailPage() && m_line.m_productType == kIssueCertificateOperation;
    m_lineWritten = false;
    // Success of OnAddDetail alone is not enough, since SaveRecord can return normally without
    // writing; the flag confirms that the line's fields went in.
    if (!OnAddDetail() || !m_lineWritten)
        return;
    IReservCard& card = m_line.GetCard();
    // The certificate's contents are created before the lines are requeried, so the list picks
    // them up in the same pass. The views are told only after the special lines are up to date.
    if (issue)
        m_line.CreateCertificateContents(certificateId);
    card.RequeryLines();
    card.UpdateSpecialLines();
    card.GetLinesDocument().UpdateViews(nullptr, hint::kLinesChanged);
    card.CountCertificateLines();
}

void CReservDetailPage::AddDetailFromCommand()
{
    // A command need not take the focus from the field being typed in as a click on the button
    // does, so the field is left explicitly first.
    LeaveFocusedField();
    OnAddLine();
}

// Saves the shown line from the edit page's own button. A refusal or an ordinary database error
// leaves the typed values on the page; a write conflict drops them and shows the stored line
// instead.
void CReservDetailPage::OnSaveLine()
{
    db::Recordset* recordset = GetRecordset();
    if (!recordset || recordset->IsBOF() || recordset->IsEOF())
        return;
    // The line the page shows, wherever the list stands.
    if (GoToShownRow(*recordset) && GetFieldInt(*recordset, "TransferID") != 0)
    {
        ui::MessageBox(TransferredLineMessage(GetFieldInt(*recordset, "TransferID")), wxString(),
                       ui::MB_OK | ui::MB_ICONEXCLAMATION);
        return;
    }
    if (m_readOnlyLine || !PrepareLine())
        return;
    try
    {
        WriteShownRow(*recordset);
    }
    catch (const CUserException&)
    {
        // The write may have stopped with the row still being edited. The edit is cancelled so the
        // recordset can be moved and edited again.
        if (recordset->GetEditMode() != db::Recordset::EditMode::None)
            recordset->CancelUpdate();
        // A check repeated inside the write refused the line: told now that its transaction is over.
        GetDocument()->TellLateRefusal();
        return;
    }
    catch (const db::Exception& error)
    {
        if (recordset->GetEditMode() != db::Recordset::EditMode::None)
            recordset->CancelUpdate();
        // Anything but a conflict ends here: a row deleted elsewhere gets its own message, and
        // other errors go to the general report.
        if (error.GetCode() != db::kErrorWriteConflict)
        {
            if (!TellIfRecordDeletedElsewhere(error))
                ReportDaoError(error, "rec-page/cannot-save-record", wxString(), __FILE__, __LINE__);
            return;
        }
        // Another workstation changed what this line changes: nothing of it is written, and the
        // page and the list show the line as stored.
        TellRecordChangedElsewhere();
        if (GoToShownRow(*recordset))
            ReadCurrentRowAgain(*recordset);
        DropChange();
        m_line.GetCard().GetLinesDocument().UpdateViews(nullptr, hint::kEditCancelled);
        return;
    }
    // Unlike OnAddLine, no requery is needed, because the saved line was already in the list.
    IReservCard& card = m_line.GetCard();
    card.UpdateSpecialLines();
    card.GetLinesDocument().UpdateViews(nullptr, hint::kLineSaved);
    card.CountCertificateLines();
}

// Routes a scanned code: a focused field that takes codes itself comes first, otherwise the line
// decides what the code means and the page follows its answer.
void CReservDetailPage::OnScannedCode(const wxString& code)
{
    wxWindow* focus = wxWindow::FindFocus();
    if (focus && focus->GetName() == "1349")
    {
        // SetValue, unlike ChangeValue, sends a text event, so the field reacts as if the code had
        // been typed. A focused control of this name that is no text field drops the code.
        if (auto* edit = dynamic_cast<wxTextCtrl*>(focus))
            edit->SetValue(code);
        return;
    }
    // A disabled articul means the page accepts no product, so the scan is ignored; the same goes
    // when a number on the page cannot be read.
    if (!m_articul->IsEnabled() || !TransferDataFromWindow())
        return;
    switch (m_line.OnScannedCode(code))
    {
    case CReservLine::ScanResult::none:
        break;
    case CReservLine::ScanResult::certificate:
        TransferDataToWindow();
        break;
    case CReservLine::ScanResult::newArticul:
        // The new articul must be in its control first, because the lookup that follows works from
        // the control's text.
        TransferDataToWindow();
        OnArticulKillFocus();
        break;
    case CReservLine::ScanResult::moreQuantity:
        // Recalculate begins by reading the controls, so the raised quantity has to be written
        // there first; otherwise the old figure would overwrite it. If the line went from 1 to 2,
        // the field must say 2 before it is read.
        TransferDataToWindow();
        Recalculate(true);
        break;
    }
}
