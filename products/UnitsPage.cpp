/*
 * Runs the list of a product's conversion rules and the sheet that edits one of them. CUnitsPage
 * follows the product record through LoadRecord, which sets m_productId; the list filter, the unit
 * combo and the test conversion all depend on that ID. Adding or editing prepares a CUnitRatePage
 * and hands it to RunRuleSheet, and the page stores its rule itself when it is left. After each
 * change the list and the combo are both refreshed, because a rule also decides which units can be
 * reached. The two pages reuse window names for different controls: "1202" is a combo box on one
 * and the convert button on the other.
 */
#include "products/UnitsPage.h"

#include <wx/combobox.h>
#include <wx/textctrl.h>

#include "app/AppDatabase.h"
#include "app/Conversions.h"
#include "app/DaoComboBox.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "app/MessageText.h"
#include "platform/db/Database.h"
#include "platform/ui/MessageBox.h"
#include "products/MeasureUnitDialogs.h"
#include "products/NumberEdit.h"
#include "products/Units.h"
#include "records/RecListView.h"
#include "records/UpdateHints.h"

namespace {

const char* const kUnitsSql = "SELECT [Code] FROM [Units] ORDER BY [ID]";

bool HasRow(db::Recordset* recordset)
{
    return recordset && !recordset->IsBOF() && !recordset->IsEOF();
}

} // namespace

CUnitRatePage::CUnitRatePage() : CSheetPage("IDD_UNIT_RATE") {}

void CUnitRatePage::SetProductID(int productId)
{
    // Resetting the whole rule puts its ID back to 0, which is what makes IsNew true.
    m_rule = UnitRuleInput();
    m_rule.productId = productId;
}

void CUnitRatePage::SetRuleID(int ruleId)
{
    m_rule = UnitRuleInput();
    // The product ID stays 0 until OnInitDialog loads the rule, so the page needs only the rule's
    // ID.
    m_rule.ruleId = ruleId;
}

CDaoComboBox* CUnitRatePage::Combo(const char* name) const
{
    return dynamic_cast<CDaoComboBox*>(FindWindow(name));
}

void CUnitRatePage::OnInitDialog()
{
    CDaoComboBox* source = Combo("1203");
    CDaoComboBox* dest = Combo("1202");
    for (CDaoComboBox* combo : {source, dest})
    {
        // The lists have to be filled before the rule's units are selected in them further down.
        combo->Init(GetAppDatabase(), false);
        combo->Fill(kUnitsSql);
    }
    // Both combos are handed over because they show the same table of units.
    FindWindow("1228")->Bind(wxEVT_BUTTON, [this, source, dest](wxCommandEvent&) {
        RunAddMeasureUnit(this, {source, dest});
    });
    FindWindow("1229")->Bind(wxEVT_BUTTON, [this, source, dest](wxCommandEvent&) {
        RunDeleteMeasureUnit(this, dest, {source, dest});
    });
    // A new rule skips this and shows zero rates and no units, which OnKillActive refuses until
    // they are filled in.
    if (!IsNew())
        LoadUnitRule(m_rule.ruleId, m_rule);
    auto* sourceRate = dynamic_cast<wxTextCtrl*>(FindWindow("1199"));
    auto* destRate = dynamic_cast<wxTextCtrl*>(FindWindow("1197"));
    sourceRate->ChangeValue(DoubleToText(m_rule.sourceRate));
    destRate->ChangeValue(DoubleToText(m_rule.destRate));
    source->ChangeValue(m_rule.sourceUnit);
    source->SelectByTextKey(m_rule.sourceUnit);
    dest->SelectByTextKey(m_rule.destUnit);
}

bool CUnitRatePage::OnKillActive()
{
    // Works on a copy that keeps the product and rule IDs, so m_rule stays as it was if the input
    // is refused or the write fails.
    UnitRuleInput rule = m_rule;
    // Returning false keeps the page active; the second number is not read when the first one
    // fails.
    if (!ReadNumberEdit(dynamic_cast<wxTextCtrl*>(FindWindow("1199")), rule.sourceRate) ||
        !ReadNumberEdit(dynamic_cast<wxTextCtrl*>(FindWindow("1197")), rule.destRate))
        return false;
    rule.sourceUnit = Combo("1203")->GetValue();
    rule.destUnit = Combo("1202")->GetValue();
    const UnitRuleCheck check = CheckUnitRule(rule);
    if (check.fault != UnitRuleFault::None)
    {
        // These two faults concern the pair of units, not one field, so they get a message without
        // an icon and leave the focus where it is.
        const bool named = check.fault == UnitRuleFault::NeitherReachable || check.fault == UnitRuleFault::BothReachable;
        ui::MessageBox(check.text, wxString(), named ? ui::MB_OK : ui::MB_OK | ui::MB_ICONEXCLAMATION);
        const char* focus = nullptr;
        switch (check.fault)
        {
        case UnitRuleFault::ZeroSourceRate: focus = "1199"; break;
        case UnitRuleFault::ZeroDestRate: focus = "1197"; break;
        case UnitRuleFault::MissingSourceUnit: focus = "1203"; break;
        case UnitRuleFault::MissingDestUnit: focus = "1202"; break;
        default: break;
        }
        if (focus)
            FindWindow(focus)->SetFocus();
        return false;
    }
    // A rule that could not be written keeps the sheet open with the input.
    if (!StoreUnitRule(rule))
        return false;
    m_rule = rule;
    return true;
}

// The page owns a second record document for the rules, apart from the product document passed to
// the base class.
CUnitsPage::CUnitsPage(wxWindow* parent, CRecordsetDoc* document)
    : CRecPage(parent, document, "IDD_UNITS"), m_rules(std::make_unique<CRecordsetDoc>())
{
    // The list gets the same three handlers as the buttons below, so both ways run the same code.
    m_list = MakeEmbeddedList(
        this, "1078", *m_rules, "UnitsForProduct",
        "SELECT ID, ProductID, SourceRate,SourceUnit,'=' AS [Equals],DestRate,DestUnit FROM UnitsRates",
        {[this] { OnAddRule(); }, [this] { OnEditRule(); }, [this] { OnDeleteRule(); }});
    m_unit = dynamic_cast<wxComboBox*>(FindWindow("1203"));
    FindWindow("1200")->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnAddRule(); });
    FindWindow("1204")->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnEditRule(); });
    FindWindow("1201")->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnDeleteRule(); });
    FindWindow("1202")->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnConvert(); });
}

CUnitsPage::~CUnitsPage()
{
    // Members are destroyed before the base class part of the page, so the list is detached here
    // and does not keep pointing at m_rules once it is gone.
    if (m_list)
        m_list->SetDocument(nullptr);
}

void CUnitsPage::LoadRecord(db::Recordset& recordset)
{
    try
    {
        CRecPage::LoadRecord(recordset);
        m_productId = GetFieldInt(recordset, "ID");
    }
    catch (const CUserException&)
    {
        // With no readable product, -1 replaces the previous ID, so the rules and units of the
        // last product do not linger. The exception then goes on to the caller.
        m_productId = -1;
        RequeryRules();
        m_unit->Clear();
        throw;
    }
    // The ID must be set first, since both calls read m_productId.
    RequeryRules();
    FillUnitCombo();
}

void CUnitsPage::RequeryRules()
{
    // Without an open recordset there is nothing to filter.
    db::Recordset* rules = m_rules->GetRecordset();
    if (!rules || !rules->IsOpen())
        return;
    try
    {
        m_rules->SetFilter(wxString::Format("[ProductID]=%d", m_productId));
    }
    catch (const db::Exception& error)
    {
        ReportDaoException(error, error.GetMessage(), error.GetSql(), __FILE__, __LINE__);
    }
}

void CUnitsPage::FillUnitCombo()
{
    // Cleared before the check, so the combo is empty when there is no product.
    m_unit->Clear();
    if (m_productId < 0)
        return;
    std::vector<wxString> units;
    GetProductUnits(m_productId, units);
    for (const wxString& unit : units)
        m_unit->Append(unit);
}

int CUnitsPage::GetChosenRule() const
{
    return GetChosenRowId(*m_list, *m_rules);
}

bool CUnitsPage::RunRuleSheet(CUnitRatePage* page)
{
    CPageSheet sheet(this, GetMessageText("dlg/create-unit-rate"));
    // False covers both a page that could not be added and a sheet that was not confirmed; nothing
    // is refreshed then.
    if (!sheet.AddPage(page, wxString::FromUTF8("Правило")) || !sheet.Run())
        return false;
    RequeryRules();
    m_rules->UpdateViews(nullptr, 0x20200);
    // A new rule can make another unit convertible, and an edited one can rename or cut off a
    // unit.
    FillUnitCombo();
    return true;
}

void CUnitsPage::OnAddRule()
{
    db::Recordset* product = GetRecordset();
    if (!HasRow(product) || m_productId < 0)
        return;
    // Rules grow from the own unit. Without one, CheckUnitRule would find neither unit of a first
    // rule reachable and refuse it, so the user is told before the sheet opens.
    if (GetFieldString(*product, "MeasureUnit").empty())
    {
        ui::MessageBox(GetMessageText("dlg/no-measure-unit"), wxString(), ui::MB_OK);
        return;
    }
    auto* page = new CUnitRatePage();
    page->SetProductID(m_productId);
    RunRuleSheet(page);
}

void CUnitsPage::OnEditRule()
{
    // The ID is taken from the list before the sheet opens; 0 means no row is chosen.
    const int rule = GetChosenRule();
    if (rule == 0)
    {
        ui::MessageBox(GetMessageText("common/select-item"), wxString(), ui::MB_OK | ui::MB_ICONINFORMATION);
        return;
    }
    auto* page = new CUnitRatePage();
    page->SetRuleID(rule);
    RunRuleSheet(page);
}

void CUnitsPage::OnDeleteRule()
{
    const int rule = GetChosenRule();
    if (rule == 0)
    {
        ui::MessageBox(GetMessageText("common/select-item"), wxString(), ui::MB_OK | ui::MB_ICONINFORMATION);
        return;
    }
    // Any answer but yes leaves the rule in place.
    if (ui::MessageBox(GetMessageText("rec-doc/confirm-delete-record"), wxString(),
                       ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES)
        return;
    AppExecuteSql(wxString::Format("DELETE FROM UnitsRates WHERE ID=%d", rule));
    RequeryRules();
    m_rules->UpdateViews(nullptr, 0x20200);
    // Units that were reachable only through the deleted rule drop out of the combo.
    FillUnitCombo();
}

void CUnitsPage::OnConvert()
{
    const wxString unit = m_unit->GetValue();
    if (unit.empty() || m_productId < 0)
        return;
    double quantity = 0;
    if (!ReadNumberEdit(dynamic_cast<wxTextCtrl*>(FindWindow("1205")), quantity))
        return;
    // Passed empty on purpose: ConvertUnits fills in the product's own unit, which the message
    // then names.
    wxString own;
    bool ok = false;
    // Not silent, so a failed conversion has already been explained and needs no message here.
    const double result = ConvertUnits(m_productId, float(quantity), unit, own, &ok, false);
    // The quantity is shown after narrowing to float, as that is the value that was converted.
    if (ok)
        ui::MessageBox(FormatMessageText("products/unit-convertor-result", double(float(quantity)), unit, result, own),
                       wxString(), ui::MB_OK | ui::MB_ICONINFORMATION);
}
