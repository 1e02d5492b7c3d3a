/*
 * Shows one salary rule in a sheet and saves it from OnKillActive. The page keeps three things in
 * step: the rule's members, the controls, and m_taken, the flags of the chosen algorithm. A change
 * of algorithm or group use goes from the controls to the members and back through
 * TransferDataToWindow, which enables just the fields the algorithm takes. OnKillActive reads the
 * controls a last time, validates and saves, and returns false when one of these steps fails. The
 * rule must be set to new or edit before the sheet runs.
 */
#include "staff/SalaryRulePage.h"

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "app/AppDatabase.h"
#include "app/Conversions.h"
#include "app/DaoComboBox.h"
#include "app/ErrorReport.h"
#include "app/MessageText.h"
#include "platform/ui/MessageBox.h"
#include "records/ProductGroupChoice.h"
#include "records/ProductGroupList.h"
#include "records/RecListView.h"
#include "records/RecordsetDoc.h"

namespace {

const int kEmbeddedListRows = 20;

bool RunRuleSheet(wxWindow* parent, const char* captionKey, CSalaryRulePage* page)
{
    if (!page->GetRule().CheckStillThere())
    {
        // No sheet has taken the page yet, so it is deleted here.
        delete page;
        return false;
    }
    CPageSheet sheet(parent, GetMessageText(captionKey));
    return sheet.AddPage(page, CSalaryRulePage::GetCaption()) && sheet.Run();
}

} // namespace

bool RunNewSalaryRuleSheet(wxWindow* parent, int qualificationId)
{
    auto* page = new CSalaryRulePage();
    page->SetNewRule(qualificationId);
    return RunRuleSheet(parent, "dlg/create-salary-rule", page);
}

bool RunEditSalaryRuleSheet(wxWindow* parent, int ruleId)
{
    auto* page = new CSalaryRulePage();
    page->SetEditRule(ruleId);
    return RunRuleSheet(parent, "dlg/edit-salary-rule", page);
}

CSalaryRulePage::CSalaryRulePage() : CSheetPage("IDD_SALARY_RULE") {}

// The list exists only once OnInitDialog has run; a page deleted by RunRuleSheet has none. Members
// are destroyed before the base class removes the child windows, so without this step the list
// would outlive the document it points to.
CSalaryRulePage::~CSalaryRulePage()
{
    // The list listens to the document: it goes first.
    if (m_intervalList)
        m_intervalList->SetDocument(nullptr);
}

wxString CSalaryRulePage::GetCaption()
{
    return wxString::FromUTF8("Правило вычисления зарплаты");
}

void CSalaryRulePage::OnInitDialog()
{
    m_algorithm = dynamic_cast<CDaoComboBox*>(FindWindow("1190"));
    m_formula = dynamic_cast<wxStaticText*>(FindWindow("1191"));
    m_percent = dynamic_cast<wxTextCtrl*>(FindWindow("1194"));
    m_amount = dynamic_cast<wxTextCtrl*>(FindWindow("1195"));
    m_place = dynamic_cast<CDaoComboBox*>(FindWindow("1193"));
    // Controls 1237, 1238 and 1239 stand for group uses 0, 1 and 2, so the index of a button is
    // the value the rule stores.
    for (int i = 0; i < 3; ++i)
        m_groupUse[i] = dynamic_cast<wxRadioButton*>(FindWindow(wxString::Format("%d", 1237 + i)));
    m_groups = dynamic_cast<wxListBox*>(FindWindow("1240"));
    m_intervalSet = dynamic_cast<CDaoComboBox*>(FindWindow("1305"));

    db::Database* database = GetAppDatabase();
    for (CDaoComboBox* combo : {m_algorithm, m_place, m_intervalSet})
        combo->Init(database, true);
    m_algorithm->Fill("SELECT ID, [Name] & ' [' & CStr(ID) & ']' FROM [SalaryAlgorithms] WHERE IsRule=True "
                      "ORDER BY GroupID, ID");
    FillGroupsList();
    m_place->Fill("SELECT ID, [Name] FROM [Places] WHERE [IsTo]=True");
    // The choices are the set numbers found in the interval rows themselves, so a set without rows
    // is not offered.
    m_intervalSet->Fill("SELECT DISTINCT RuleID FROM SalaryRulesIntervals");
    m_rule.Load();

    // The document is opened over the intervals of all sets, and ShowIntervalSet narrows it to one
    // by a filter. PercentStr turns the stored fraction into text with one decimal, 0.125 into
    // 12.5.
    m_intervals = std::make_unique<CRecordsetDoc>();
    m_intervalList = new CAutoRecListView(this, nullptr);
    m_intervalList->SetInDialog(true);
    m_intervalList->SetCacheRadius(kEmbeddedListRows);
    wxXmlResource::Get()->AttachUnknownControl("1291", m_intervalList, this);
    m_intervalList->SetDocument(m_intervals.get());
    m_intervalList->SetLayoutKey("SalaryRulesIntervalsForm");
    // The set's rows in the order of their bounds, which the list keeps.
    if (m_intervals->OpenSql("SELECT sri.*, Format(sri.Value*100, '0.0') AS PercentStr, '' AS Dummy "
                             "FROM SalaryRulesIntervals sri ORDER BY sri.[From]"))
        m_intervalList->OnInitialUpdate();
    // The list only shows the set; its keys do nothing to the rows.
    m_intervalList->Bind(wxEVT_KEY_DOWN, [](wxKeyEvent& event) {
        if (event.GetKeyCode() != WXK_INSERT && event.GetKeyCode() != WXK_DELETE)
            event.Skip();
    });

    // The controls must show the loaded rule before OnAlgorithmChange runs below, since that reads
    // the algorithm and the group use back from them. m_taken is still empty here, so the
    // parameter fields stay disabled until then.
    TransferDataToWindow();
    FillGroupsList();

    m_algorithm->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnAlgorithmChange(); });
    m_intervalSet->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnIntervalSetChange(); });
    for (wxRadioButton* radio : m_groupUse)
        radio->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { OnGroupUseClicked(); });
    FindWindow("1241")->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnAddGroups(); });
    FindWindow("1242")->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnRemoveGroup(); });

    OnAlgorithmChange();
}

void CSalaryRulePage::FillGroupsList()
{
    if (!m_groups)
        return;
    // The list and m_rule.groups are filled side by side and must keep the same order, as
    // OnRemoveGroup uses a list position as an index. The groups are read in full before the first
    // is appended, so a failed read leaves both empty.
    m_groups->Freeze();
    m_groups->Clear();
    m_rule.groups.clear();
    try
    {
        if (!m_rule.IsNewRule())
        {
            for (const auto& [group, name] : ReadSalaryRuleGroups(m_rule.GetRuleId()))
            {
                m_groups->Append(name);
                m_rule.groups.push_back(group);
            }
        }
    }
    catch (const db::Exception& error)
    {
        ReportDaoError(error, "qualifications/errors/in-fill-groups-combo", wxString(), "SalaryRulePage", __LINE__);
    }
    m_groups->Thaw();
}

bool CSalaryRulePage::TransferDataToWindow()
{
    if (m_rule.algorithm >= 0)
        m_algorithm->SelectByKey(m_rule.algorithm);
    m_formula->SetLabel(m_taken.formula);
    m_percent->ChangeValue(FormatRuleNumber(m_rule.percent));
    m_amount->ChangeValue(FormatRuleNumber(m_rule.amount));
    if (m_rule.placeId >= 0)
        m_place->SelectByKey(m_rule.placeId);
    // A stored use outside 0 to 2 would index past the buttons, so it shows as all groups.
    const int use = m_rule.groupUse >= kAllGroups && m_rule.groupUse <= kAllButChosenGroups ? m_rule.groupUse : 0;
    m_groupUse[use]->SetValue(true);

    m_percent->Enable(m_taken.isPercent);
    m_amount->Enable(m_taken.isAmount);
    m_place->Enable(m_taken.isPlace);
    for (wxRadioButton* radio : m_groupUse)
        radio->Enable(m_taken.isGroup);
    const bool chosenGroups = m_taken.isGroup && m_rule.groupUse > kAllGroups;
    m_groups->Enable(chosenGroups);
    FindWindow("1241")->Enable(chosenGroups);
    FindWindow("1242")->Enable(chosenGroups);
    m_intervalSet->Enable(m_taken.isIntervals);
    m_intervalList->Enable(m_taken.isIntervals);
    return true;
}

bool CSalaryRulePage::ReadNumber(wxTextCtrl* edit, double& value)
{
    // A field the algorithm does not take is not read.
    if (!edit->IsEnabled())
        return true;
    if (ParseNumberText(edit->GetValue(), value))
        return true;
    ui::MessageBox(GetMessageText("common/enter-number"), wxString(), ui::MB_OK | ui::MB_ICONEXCLAMATION);
    edit->SetFocus();
    edit->SelectAll();
    return false;
}

bool CSalaryRulePage::TransferDataFromWindow()
{
    if (!ReadNumber(m_percent, m_rule.percent) || !ReadNumber(m_amount, m_rule.amount))
        return false;
    m_rule.algorithm = m_algorithm->GetSelectedKey();
    m_rule.placeId = m_place->GetSelectedKey();
    for (int i = 0; i < 3; ++i)
        if (m_groupUse[i]->GetValue())
            m_rule.groupUse = i;
    m_rule.intervalSet = m_intervalSet->GetSelectedKey();
    return true;
}

void CSalaryRulePage::ShowIntervalSet(int set)
{
    try
    {
        m_intervals->SetFilter(wxString::Format("[RuleID]=%d", set));
    }
    catch (const db::Exception& error)
    {
        ReportDaoException(error, error.GetMessage(), error.GetSql(), __FILE__, __LINE__);
    }
}

void CSalaryRulePage::KeepTypedNumbers()
{
    // Written back with the enabled states, the edits keep what was typed; a number typed badly
    // gives way to the one before.
    double percent = 0;
    double amount = 0;
    if (ParseNumberText(m_percent->GetValue(), percent))
        m_rule.percent = percent;
    if (ParseNumberText(m_amount->GetValue(), amount))
        m_rule.amount = amount;
}

void CSalaryRulePage::OnAlgorithmChange()
{
    m_rule.algorithm = m_algorithm->GetSelectedKey();
    m_rule.groupUse = m_groupUse[1]->GetValue() ? 1 : m_groupUse[2]->GetValue() ? 2 : 0;
    m_taken = ReadSalaryAlgorithm(m_rule.algorithm);
    // Each change of algorithm goes back to the set stored with the rule. 0 stands for none, and
    // when the combo has no such key the selection is cleared, so that Validate can see that a set
    // is missing.
    int set = 0;
    if (m_taken.isIntervals && !m_rule.IsNewRule())
        set = m_rule.GetStoredIntervalSet();
    if (!m_intervalSet->SelectByKey(set))
        m_intervalSet->SetSelection(wxNOT_FOUND);
    m_rule.intervalSet = m_intervalSet->GetSelectedKey();
    if (m_intervals->GetRecordset() && m_intervals->GetRecordset()->IsOpen())
        ShowIntervalSet(set);
    // Must come before TransferDataToWindow, which would otherwise overwrite the typed text with
    // the old member: with 10 in the rule, a typed 12.5 would jump back to 10.
    KeepTypedNumbers();
    TransferDataToWindow();
}

void CSalaryRulePage::OnIntervalSetChange()
{
    m_rule.intervalSet = m_intervalSet->GetSelectedKey();
    if (m_intervals->GetRecordset() && m_intervals->GetRecordset()->IsOpen())
        ShowIntervalSet(m_rule.intervalSet);
}

void CSalaryRulePage::OnGroupUseClicked()
{
    // Switching to all groups only disables the list; the chosen groups stay in the rule and come
    // back with the other uses, but Save writes no rows for them meanwhile.
    for (int i = 0; i < 3; ++i)
        if (m_groupUse[i]->GetValue())
            m_rule.groupUse = i;
    KeepTypedNumbers();
    TransferDataToWindow();
}

void CSalaryRulePage::OnAddGroups()
{
    const size_t before = m_rule.groups.size();
    m_rule.groups = AddGroups(m_rule.groups, ChooseProductGroups(this));
    // With 3 groups before and 5 after, only positions 3 and 4 are appended to the list. This
    // needs AddGroups to leave the old groups in front and put new ones at the end.
    for (size_t i = before; i < m_rule.groups.size(); ++i)
        m_groups->Append(GetProductGroupName(m_rule.groups[i]));
}

void CSalaryRulePage::OnRemoveGroup()
{
    // A negative result means nothing was removed; otherwise the same position goes from the
    // rule's groups.
    const int removed = RemoveSelectedGroup(*m_groups);
    if (removed >= 0)
        m_rule.groups.erase(m_rule.groups.begin() + removed);
}

bool CSalaryRulePage::OnKillActive()
{
    if (!TransferDataFromWindow())
        return false;
    // Read again so that the check and the save go by the algorithm's current flags, even if they
    // changed since it was chosen.
    m_taken = ReadSalaryAlgorithm(m_rule.algorithm);
    switch (m_rule.Validate(m_taken))
    {
    case CSalaryRule::Check::MissingAlgorithm:
        ui::MessageBox(GetMessageText("qualifications/missing-alg"), wxString(), ui::MB_OK | ui::MB_ICONEXCLAMATION);
        m_algorithm->SetFocus();
        return false;
    case CSalaryRule::Check::MissingIntervalSet:
        ui::MessageBox(wxString::FromUTF8("Для выбранной формулы необходимо указать набор интервалов"), wxString(),
                       ui::MB_OK | ui::MB_ICONEXCLAMATION);
        m_intervalSet->SetFocus();
        return false;
    case CSalaryRule::Check::Ok:
        break;
    }
    return m_rule.Save(m_taken);
}
