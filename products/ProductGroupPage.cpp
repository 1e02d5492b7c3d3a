/*
 * Edits one product group on a sheet page, where the ID 0 stands for a group still to be created.
 * OnInitDialog fills the parent list and loads the stored row; OnKillActive gathers the controls
 * and inserts or updates, returning false when nothing was saved. The parent to preselect travels
 * in m_parentId, which comes from the caller for a new group and from the loaded row for an
 * existing one.
 */
#include "products/ProductGroupPage.h"

#include <wx/checkbox.h>
#include <wx/textctrl.h>

#include "app/AppDatabase.h"
#include "app/DaoComboBox.h"
#include "app/ErrorReport.h"
#include "app/MessageText.h"
#include "platform/db/Database.h"
#include "platform/ui/MessageBox.h"
#include "products/ProductGroups.h"

CProductGroupPage::CProductGroupPage(int groupId) : CSheetPage("IDD_PRODUCT_GROUP"), m_groupId(groupId) {}

CDaoComboBox* CProductGroupPage::ParentList() const
{
    return dynamic_cast<CDaoComboBox*>(FindWindow("1100"));
}

// Finds the control by its window name, which is a number as text. Callers use the result without
// a null test, so each name passed must belong to a check box of the page.
wxCheckBox* CProductGroupPage::Check(const char* name) const
{
    return dynamic_cast<wxCheckBox*>(FindWindow(name));
}

// Ticking one box clears the other, so a group is never limited to both kinds, though both boxes
// may be clear. SetValue sends no event, so the two handlers do not set each other off.
void CProductGroupPage::OnFlag(const char* clicked, const char* other)
{
    if (Check(clicked)->GetValue())
        Check(other)->SetValue(false);
}

void CProductGroupPage::OnInitDialog()
{
    Check("1102")->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnFlag("1102", "1101"); });
    Check("1101")->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnFlag("1101", "1102"); });
    CDaoComboBox* parents = ParentList();
    parents->Init(GetAppDatabase(), true);
    if (m_groupId != 0)
    {
        // The group is left out of its own parent list; longer loops are caught on saving by
        // IsGroupParentAllowed.
        parents->Fill(wxString::Format("SELECT [ID], [Name] FROM [ProductGroups] WHERE [ID]<>%d", m_groupId), true);
        ProductGroupRow row;
        try
        {
            if (LoadProductGroup(m_groupId, row))
            {
                dynamic_cast<wxTextCtrl*>(FindWindow("1055"))->ChangeValue(row.name);
                Check("1102")->SetValue(row.productsOnly);
                Check("1101")->SetValue(row.servicesOnly);
                m_parentId = row.parentId;
            }
        }
        catch (const db::Exception& error)
        {
            ReportDaoException(error, GetMessageText("products/errors/cannot-read-group"), error.GetSql(), __FILE__,
                               __LINE__);
        }
    }
    else
        parents->Fill("SELECT [ID], [Name] FROM [ProductGroups]", true);
    // A parent of -1, or a 0 that the list does not hold, falls back to the first entry. Any other
    // ID missing from the list leaves nothing selected, which OnKillActive reads as -1.
    if (m_parentId == -1 || !parents->SelectByKey(m_parentId))
        parents->SetSelection(m_parentId == 0 || m_parentId == -1 ? 0 : wxNOT_FOUND);
}

bool CProductGroupPage::OnKillActive()
{
    CDaoComboBox* parents = ParentList();
    ProductGroupRow row;
    row.name = dynamic_cast<wxTextCtrl*>(FindWindow("1055"))->GetValue();
    row.productsOnly = Check("1102")->GetValue();
    row.servicesOnly = Check("1101")->GetValue();
    row.parentId = parents->GetCurrentIndex() < 0 ? -1 : parents->GetSelectedKey();
    try
    {
        if (m_groupId == 0)
        {
            // Keeping the new ID makes a further call update this row instead of inserting a
            // second one.
            m_groupId = InsertProductGroup(row);
            return true;
        }
        if (!IsGroupParentAllowed(m_groupId, row.parentId))
        {
            ui::MessageBox(GetMessageText("products/circular-group-parent"), wxString(),
                           ui::MB_OK | ui::MB_ICONEXCLAMATION);
            return false;
        }
        UpdateProductGroup(m_groupId, row);
        return true;
    }
    catch (const db::Exception& error)
    {
        ReportDaoException(error, error.GetMessage(), error.GetSql(), __FILE__, __LINE__);
        return false;
    }
}

bool RunProductGroupSheet(wxWindow* parent, const wxString& caption, bool newGroup, int& groupId)
{
    auto* page = new CProductGroupPage(newGroup ? 0 : groupId);
    // For a new group groupId comes in as the parent's ID and goes out as the ID of the group
    // created. When the sheet is not completed it stays as it was.
    if (newGroup)
        page->SetParentID(groupId);
    CPageSheet sheet(parent, caption);
    if (!sheet.AddPage(page, wxString::FromUTF8("Группа")))
        return false;
    if (!sheet.Run())
        return false;
    groupId = page->GetGroupID();
    return true;
}
