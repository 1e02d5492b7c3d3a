/*
 * Shows a discount rule in a sheet page and saves it from OnKillActive. Opening loads the rule,
 * then fills the controls and the group list. The percent and group use are copied back into the
 * rule, whereas the list box itself holds the chosen groups, as IDs in its item data, until they
 * are collected for Save. Adding or removing a group thus changes only the window until then.
 */
#include "clients/DiscountRulePage.h"

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "app/MessageText.h"
#include "platform/ui/MessageBox.h"
#include "records/DialogLogic.h"
#include "records/ProductGroupChoice.h"
#include "records/ProductGroupList.h"

CDiscountRulePage::CDiscountRulePage() : CSheetPage("IDD_DISCOUNT_RULE") {}

void CDiscountRulePage::OnInitDialog()
{
    m_percent = XRCCTRL(*this, "1194", wxTextCtrl);
    // The index in m_groupUse is the group use plus one: -1 is button 0, and 0, 1 and 2 are
    // buttons 1 to 3. The loops that start at 1 pass over the none button.
    m_groupUse[0] = XRCCTRL(*this, "IDC_GROUP_USE_NONE", wxRadioButton);
    m_groupUse[1] = XRCCTRL(*this, "1237", wxRadioButton);
    m_groupUse[2] = XRCCTRL(*this, "1238", wxRadioButton);
    m_groupUse[3] = XRCCTRL(*this, "1239", wxRadioButton);
    m_groups = XRCCTRL(*this, "1240", wxListBox);
    XRCCTRL(*this, "1241", wxButton)->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnAddGroups(); });
    XRCCTRL(*this, "1242", wxButton)->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnRemoveGroup(); });
    // A click on a group use takes it; the list stays usable whatever is chosen.
    for (int i = 1; i < 4; ++i)
        m_groupUse[i]->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { ReadGroupUse(); });

    m_rule.Load();
    TransferDataToWindow();
    FillGroupsList();
}

bool CDiscountRulePage::TransferDataToWindow()
{
    m_percent->ChangeValue(FormatDialogNumber(m_rule.m_percent, 7));
    const int use = m_rule.m_groupUse;
    // A value outside 0 to 2, say 5, selects the none button, and the next transfer back makes it
    // -1.
    m_groupUse[use >= kGroupUseAll && use <= kGroupUseAllButListed ? use + 1 : 0]->SetValue(true);
    return true;
}

bool CDiscountRulePage::TransferDataFromWindow()
{
    double percent = 0;
    if (!ParseDialogNumber(m_percent->GetValue(), percent))
    {
        ui::MessageBox(GetMessageText("common/enter-number"), wxString(), ui::MB_OK | ui::MB_ICONEXCLAMATION);
        m_percent->SetFocus();
        m_percent->SelectAll();
        return false;
    }
    m_rule.m_percent = static_cast<float>(percent);
    ReadGroupUse();
    return true;
}

void CDiscountRulePage::ReadGroupUse()
{
    m_rule.m_groupUse = kGroupUseNone;
    for (int i = 1; i < 4; ++i)
        if (m_groupUse[i]->GetValue())
            m_rule.m_groupUse = i - 1;
}

void CDiscountRulePage::FillGroupsList()
{
    m_groups->Freeze();
    m_groups->Clear();
    for (const auto& [id, name] : m_rule.ReadGroups())
        AddGroupItem(id, name);
    m_groups->Thaw();
}

void CDiscountRulePage::AddGroupItem(int id, const wxString& name)
{
    const int item = m_groups->Append(name);
    // The ID itself is stored in the pointer, not an address, so nothing is allocated or freed;
    // ListedGroupIds casts it back the same way.
    m_groups->SetClientData(item, reinterpret_cast<void*>(static_cast<intptr_t>(id)));
}

std::vector<int> CDiscountRulePage::ListedGroupIds() const
{
    std::vector<int> ids;
    for (unsigned i = 0; i < m_groups->GetCount(); ++i)
        ids.push_back(static_cast<int>(reinterpret_cast<intptr_t>(m_groups->GetClientData(i))));
    return ids;
}

void CDiscountRulePage::OnAddGroups()
{
    const std::vector<int> listed = ListedGroupIds();
    const std::vector<int> groups = AddGroups(listed, ChooseProductGroups(this));
    // Relies on AddGroups keeping the listed IDs in front: with two listed and three returned,
    // only index 2 is added to the box.
    for (size_t i = listed.size(); i < groups.size(); ++i)
        AddGroupItem(groups[i], GetProductGroupName(groups[i]));
}

void CDiscountRulePage::OnRemoveGroup()
{
    RemoveSelectedGroup(*m_groups);
}

bool CDiscountRulePage::OnKillActive()
{
    if (!TransferDataFromWindow())
        return false;
    return m_rule.Save(ListedGroupIds());
}

// The id is the programme's for a new rule and the rule's own for an edit. It is set before the
// sheet runs, since OnInitDialog loads the rule by it.
bool RunDiscountRuleSheet(bool isNew, int id)
{
    CPageSheet sheet(GetSheetParent(), wxString::FromUTF8(isNew ? "Новое правило программы скидок"
                                                               : "Изменение правила программы скидок"));
    auto* page = new CDiscountRulePage;
    if (isNew)
        page->SetNewRecord(id);
    else
        page->SetEditRecord(id);
    return sheet.AddPage(page, wxString::FromUTF8("Правило скидки")) && sheet.Run();
}
