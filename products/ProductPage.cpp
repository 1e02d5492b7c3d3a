/*
 * Moves a product between its row and the card's controls. The constructor fills the lists and
 * wires the change events, LoadRecord shows a row, Validate checks what was typed and SaveRecord
 * writes it back. LoadRecord also keeps the articul, unit and duration as stored; the later steps
 * compare the controls with them to tell a changed value from one left alone, so a row has to be
 * loaded before it is validated or saved. The controls are found by their dialog numbers, and the
 * two tables at the top pair the plain edits with their columns.
 */
#include "products/ProductPage.h"

#include <wx/checkbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "app/AppConst.h"
#include "app/AppDatabase.h"
#include "app/Conversions.h"
#include "app/DaoComboBox.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "app/MessageText.h"
#include "app/Users.h"
#include "platform/ui/MessageBox.h"
#include "products/MeasureUnitDialogs.h"
#include "products/NumberEdit.h"
#include "products/ProductCard.h"

namespace {

// The single-precision number edits and their columns.
const std::pair<const char*, const char*> kNumberFields[] = {
    {"1057", "Price"},        {"1062", "Norma"},    {"1312", "MinimalRest"},   {"1314", "PackingWeight"},
    {"1315", "ToSalary"},     {"1058", "InnerPrice"}, {"1059", "InnerToSalary"},
};
// The text edits and their columns.
const std::pair<const char*, const char*> kTextFields[] = {
    {"1054", "Articul"}, {"1055", "Name"}, {"1313", "SupplierCode"}, {"1316", "ScanCode"},
};

// Seven significant digits are about what a single-precision column holds. A stored 0.1 widens to
// 0.10000000149 as a double and still shows as 0.1.
wxString NumberText(double value)
{
    return FormatNumberText("%.7g", value);
}

} // namespace

CProductPage::CProductPage(wxWindow* parent, CRecordsetDoc* document) : CRecPage(parent, document, "IDD_PRODUCT")
{
    db::Database* database = GetAppDatabase();
    m_types = Combo("1096");
    m_groups = Combo("1095");
    m_units = Combo("1171");
    m_currencies = Combo("1175");
    m_durations = Combo("1169");
    m_obsolete = dynamic_cast<wxCheckBox*>(FindWindow("1323"));
    // The lists are initialised even without a database; they are then just not filled.
    m_types->Init(database, true);
    m_groups->Init(database, true);
    m_units->Init(database, false);
    m_currencies->Init(database, true);
    m_durations->Init(database, false);
    if (database)
    {
        m_types->Fill("SELECT [ID], [Name] FROM [ProductTypes] ORDER BY [ID]");
        m_units->Fill("SELECT [Code] FROM [Units] ORDER BY [ID]");
        m_groups->Fill("SELECT [ID], [Name] FROM [ProductGroupsQuery]");
        // Every currency row has the same key 1, so the key tells nothing. A currency is matched
        // by its text in LoadRecord, and SaveRecord stores the text.
        m_currencies->Fill("SELECT 1,[Currency] FROM [CurrencyQuery]");
        // The key is the duration as text, such as 01:30. The backslash makes the colon a literal
        // character instead of the regional time separator, so the key does not vary with the
        // system's settings. FormatDurationKey has to give the same form for LoadRecord to find a
        // row.
        m_durations->Fill("SELECT Format([Duration], 'hh\\:mm'), [Name] FROM [Durations]", true);
    }
    m_showNorma = HasRight("ProductsNorma");
    // Without the right the norm's label, edit and currency are only hidden. LoadRecord still
    // fills them, and Validate and SaveRecord still read them.
    if (!m_showNorma)
    {
        for (const char* name : {"1136", "1062", "1175"})
            FindWindow(name)->Hide();
    }
    Text("1232")->Hide();
    for (const auto& [control, field] : kNumberFields)
        WatchChanges(Text(control));
    for (const auto& [control, field] : kTextFields)
        WatchChanges(Text(control));
    for (const char* name : {"1232", "1317"})
        WatchChanges(Text(name));
    // A pick from the list and typed text arrive as different events, and both count as a change.
    // Skip passes the event on to other handlers. The type list is bound apart because a new type
    // also changes the layout.
    for (CDaoComboBox* combo : {m_groups, m_units, m_currencies, m_durations})
    {
        combo->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent& event) {
            SetModified(true);
            event.Skip();
        });
        combo->Bind(wxEVT_TEXT, [this](wxCommandEvent& event) {
            SetModified(true);
            event.Skip();
        });
    }
    m_types->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent& event) {
        OnTypeChanged();
        event.Skip();
    });
    m_obsolete->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { SetModified(true); });
    FindWindow("1228")->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnAddUnit(); });
    FindWindow("1229")->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnDeleteUnit(); });
}

wxTextCtrl* CProductPage::Text(const char* name) const
{
    // Null when the dialog has no control of that name or one of another class. The callers use
    // the result directly, so each name passed has to exist in the dialog as a text control.
    return dynamic_cast<wxTextCtrl*>(FindWindow(name));
}

CDaoComboBox* CProductPage::Combo(const char* name) const
{
    return dynamic_cast<CDaoComboBox*>(FindWindow(name));
}

int CProductPage::GetTypeID() const
{
    return m_types->GetCurrentIndex() < 0 ? -1 : m_types->GetSelectedKey();
}

void CProductPage::ShowTypeLayout()
{
    const bool service = IsServiceType(GetTypeID());
    wxStaticText* label = dynamic_cast<wxStaticText*>(FindWindow("1136"));
    label->SetLabel(GetMessageText(service ? "products/norm" : "products/purchasing-price"));
    // A duration applies to services, the minimal rest and the supplier code to goods. The fields
    // that do not apply are disabled, not cleared, so their values come back when the type is
    // switched back.
    m_durations->Enable(service);
    Text("1312")->Enable(!service);
    Text("1313")->Enable(!service);
    // The label's text has just changed its width, so the controls are placed again.
    Layout();
}

void CProductPage::OnTypeChanged()
{
    SetModified(true);
    ShowTypeLayout();
}

void CProductPage::ClearFields()
{
    for (const auto& [control, field] : kNumberFields)
        Text(control)->ChangeValue(wxString());
    for (const auto& [control, field] : kTextFields)
        Text(control)->ChangeValue(wxString());
    Text("1232")->ChangeValue(wxString());
    Text("1317")->ChangeValue(wxString());
    for (CDaoComboBox* combo : {m_types, m_groups, m_units, m_currencies, m_durations})
    {
        combo->SetSelection(wxNOT_FOUND);
        combo->ChangeValue(wxString());
    }
    m_obsolete->SetValue(false);
}

void CProductPage::LoadRecord(db::Recordset& recordset)
{
    try
    {
        CRecPage::LoadRecord(recordset);
    }
    catch (const CUserException&)
    {
        // The controls still hold the previous product when the base class gives up. They are
        // emptied so that its values are not taken for this row's, and the exception goes on to
        // the caller.
        ClearFields();
        throw;
    }
    for (const auto& [control, field] : kTextFields)
        Text(control)->ChangeValue(GetFieldString(recordset, field));
    m_storedArticul = GetFieldString(recordset, "Articul");
    for (const auto& [control, field] : kNumberFields)
        Text(control)->ChangeValue(NumberText(GetFieldFloat(recordset, field)));
    Text("1232")->ChangeValue(IntToText(GetFieldInt(recordset, "LifeTime")));
    Text("1317")->ChangeValue(IntToText(GetFieldInt(recordset, "Department")));
    m_obsolete->SetValue(GetFieldBool(recordset, "IsObsolete"));
    wxString currency = GetFieldString(recordset, "NormaCurrency");
    if (currency.empty())
    {
        const CAppConst* constants = GetAppConstants();
        currency = constants ? constants->GetConstant("%product_default_currency%") : wxString();
    }
    // The text is set first so that a currency missing from the list is still visible. Only a
    // match in the list gives an index, and Validate passes a currency without one as not known.
    m_currencies->SetSelection(wxNOT_FOUND);
    m_currencies->ChangeValue(currency);
    const int currencyIndex = m_currencies->FindString(currency, true);
    if (currencyIndex != wxNOT_FOUND)
        m_currencies->SetSelection(currencyIndex);
    // The subscription's term stands in for the duration list, as the stored row says.
    m_subscription = GetFieldBool(recordset, "IsAbonement");
    Text("1232")->Show(m_subscription);
    m_durations->Show(!m_subscription);
    FindWindow("1230")->Show(!m_subscription);
    // A unit or duration the lists do not offer is shown as stored, and kept unless it is changed.
    m_storedUnit = GetFieldString(recordset, "MeasureUnit");
    if (!m_units->SelectByTextKey(m_storedUnit))
    {
        m_units->SetSelection(wxNOT_FOUND);
        m_units->ChangeValue(m_storedUnit);
    }
    // A Null type and a key the list lacks end alike, with nothing selected, and GetTypeID then
    // returns -1.
    if (IsFieldNull(recordset, "TypeID") || !m_types->SelectByKey(GetFieldInt(recordset, "TypeID")))
        m_types->SetSelection(wxNOT_FOUND);
    // Groups can be added, renamed or deleted after the constructor filled this list, so it is
    // refilled before the key is looked up.
    m_groups->Refill();
    if (IsFieldNull(recordset, "GroupID") || !m_groups->SelectByKey(GetFieldInt(recordset, "GroupID")))
        m_groups->SetSelection(wxNOT_FOUND);
    m_storedDuration = FormatDurationKey(GetFieldDate(recordset, "Duration"));
    if (!m_durations->SelectByTextKey(m_storedDuration))
    {
        m_durations->SetSelection(wxNOT_FOUND);
        m_durations->ChangeValue(m_storedDuration);
    }
    // Comes after the type has been selected, since the layout is derived from that selection.
    ShowTypeLayout();
}

bool CProductPage::Validate(db::Recordset& recordset)
{
    // Stops at the first edit that cannot be read as a number. The values are dropped here;
    // SaveRecord parses the edits again.
    for (const auto& [control, field] : kNumberFields)
    {
        double value = 0;
        if (!ReadNumberEdit(Text(control), value))
            return false;
    }
    for (const char* name : {"1232", "1317"})
    {
        double value = 0;
        if (!ReadNumberEdit(Text(name), value))
            return false;
    }
    ProductCardInput input;
    input.articul = Text("1054")->GetValue();
    input.name = Text("1055")->GetValue();
    input.typeId = GetTypeID();
    input.groupId = m_groups->GetCurrentIndex() < 0 ? -1 : m_groups->GetSelectedKey();
    input.normaCurrencyKnown = m_currencies->GetCurrentIndex() >= 0;
    input.durationKey = GetDurationKey();
    // The edit mode and the stored articul let the check tell a new product or a changed articul
    // from a product that keeps its own.
    input.adding = recordset.GetEditMode() == db::Recordset::EditMode::Add;
    input.storedArticul = m_storedArticul;
    const ProductCardRefusal refusal = CheckProductCard(input);
    if (!refusal)
        return true;
    ui::MessageBox(refusal.text, wxString(), ui::MB_OK | ui::MB_ICONERROR);
    // The refusal names the field at fault, and the focus goes there once the message is closed.
    switch (refusal.focus)
    {
    case ProductCardField::Articul: FocusDlgItem("1054", true); break;
    case ProductCardField::Name: FocusDlgItem("1055", true); break;
    case ProductCardField::Group: FocusDlgItem(m_groups); break;
    case ProductCardField::NormaCurrency: FocusDlgItem(m_currencies); break;
    case ProductCardField::Duration: FocusDlgItem(m_durations); break;
    case ProductCardField::None: break;
    }
    return false;
}

void CProductPage::SaveRecord(db::Recordset& recordset)
{
    CRecPage::SaveRecord(recordset);
    // The parse result is not looked at because Validate has already turned away text that is not
    // a number.
    auto number = [this](const char* name) {
        double value = 0;
        ParseNumberText(Text(name)->GetValue(), value);
        return value;
    };
    SetFieldStringIfChanged(recordset, "Articul", Text("1054")->GetValue(), true);
    SetFieldStringIfChanged(recordset, "Name", Text("1055")->GetValue(), true);
    SetFieldFloat(recordset, "Price", float(number("1057")));
    // The card offers no currency for the price, so each save writes RUR. The chosen currency goes
    // to both NormaCurrency and Currency below.
    SetFieldStringIfChanged(recordset, "PriceCurrency", "RUR", true);
    const int typeId = GetTypeID();
    WriteProductTypeFlags(recordset, typeId);
    SetFieldBool(recordset, "IsObsolete", m_obsolete->GetValue());
    SetFieldFloat(recordset, "MinimalRest", float(number("1312")));
    SetFieldStringIfChanged(recordset, "SupplierCode", Text("1313")->GetValue(), true);
    SetFieldFloat(recordset, "Norma", float(number("1062")));
    SetFieldStringIfChanged(recordset, "NormaCurrency", m_currencies->GetValue(), true);
    SetFieldStringIfChanged(recordset, "Currency", m_currencies->GetValue(), true);
    // Three outcomes: a unit picked from the list is written, a stored unit the list lacks leaves
    // the column untouched while its text is unchanged, and anything else becomes Null. With "box"
    // stored but not listed, "box" stays, while typing "bx" gives Null.
    const bool unitKept = !m_storedUnit.empty() && m_units->GetValue() == m_storedUnit;
    if (m_units->GetCurrentIndex() >= 0)
        SetFieldStringIfChanged(recordset, "MeasureUnit", m_units->GetSelectedTextKey(), true);
    else if (!unitKept)
        SetFieldNull(recordset, "MeasureUnit");
    SetFieldInt(recordset, "TypeID", typeId);
    const ole::DateTime time = ParseDurationKey(GetDurationKey());
    // A key that yields no valid time, as when no duration is chosen, is stored as Null.
    SetFieldDateOrNull(recordset, "Duration", time, !time.IsValid());
    if (m_groups->GetCurrentIndex() < 0)
        SetFieldNull(recordset, "GroupID");
    else
        SetFieldInt(recordset, "GroupID", m_groups->GetSelectedKey());
    // Other types leave the stored LifeTime as it is. The conversion to int cuts a fraction off:
    // 2.9 is stored as 2.
    if (IsSubscriptionType(typeId))
        SetFieldInt(recordset, "LifeTime", int(number("1232")));
    SetFieldFloat(recordset, "PackingWeight", float(number("1314")));
    SetFieldFloat(recordset, "ToSalary", float(number("1315")));
    SetFieldFloat(recordset, "InnerPrice", float(number("1058")));
    SetFieldFloat(recordset, "InnerToSalary", float(number("1059")));
    SetFieldStringIfChanged(recordset, "ScanCode", Text("1316")->GetValue(), true);
    SetFieldInt(recordset, "Department", int(number("1317")));
}

wxString CProductPage::RecheckInsideWrite(db::Recordset& recordset)
{
    // Only what concerns the articul is filled in. The other inputs keep their defaults, so the
    // check called here must not depend on them.
    ProductCardInput input;
    input.articul = Text("1054")->GetValue();
    input.adding = recordset.GetEditMode() == db::Recordset::EditMode::Add;
    input.storedArticul = m_storedArticul;
    return ArticulInUseRefusal(input);
}

wxString CProductPage::GetDurationKey() const
{
    if (m_durations->GetCurrentIndex() >= 0)
        return m_durations->GetSelectedTextKey();
    // Typed text counts only while it equals the stored duration. With 01:15 stored but not
    // listed, an untouched card gives 01:15, and typing 01:20 gives an empty key.
    return m_durations->GetValue() == m_storedDuration ? m_storedDuration : wxString();
}

void CProductPage::OnScannedCode(const wxString& code)
{
    // ChangeValue sends no text event, so the change has to be marked by hand.
    Text("1316")->ChangeValue(code);
    SetModified(true);
}

void CProductPage::OnAddUnit()
{
    const wxString before = m_units->GetValue();
    RunAddMeasureUnit(this, {m_units});
    // Leaving the dialog with the unit as it was does not mark the product as changed.
    if (m_units->GetValue() != before)
        SetModified(true);
}

void CProductPage::OnDeleteUnit()
{
    RunDeleteMeasureUnit(this, m_units, {m_units});
}
