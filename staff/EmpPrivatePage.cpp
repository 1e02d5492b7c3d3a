/*
 * Moves an employee's personal data between the record and the controls of the card page. The
 * table kTextFields pairs each editable text control with its column and drives change watching,
 * loading, clearing and saving alike; the gender list and the birthday are handled separately.
 * Validate insists on at least one of the three names.
 */
#include "staff/EmpPrivatePage.h"

#include <wx/choice.h>
#include <wx/textctrl.h>

#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "app/MessageText.h"
#include "platform/ui/MessageBox.h"

namespace {

// The text edits and the columns they show.
const std::pair<const char*, const char*> kTextFields[] = {
    {"1014", "LastName"}, {"1012", "FirstName"}, {"1046", "Patronymic"}, {"1016", "Address"},
    {"1018", "Phones"},   {"1112", "Passport"},  {"1089", "Code"},
};

// "мужской" and "женский", the items of the resource.
const unsigned kGenderItems = 2;

} // namespace

CEmpPrivatePage::CEmpPrivatePage(wxWindow* parent, CRecordsetDoc* document)
    : CRecPage(parent, document, "IDD_EMP_PRIVATE")
{
    // The key's edit, 1015, is not in the table, so it is filled on loading but neither watched
    // for changes nor saved.
    for (const auto& [control, field] : kTextFields)
        WatchChanges(Text(control));
    m_gender = dynamic_cast<wxChoice*>(FindWindow("1047"));
    m_gender->Bind(wxEVT_CHOICE, [this](wxCommandEvent& event) {
        SetModified(true);
        event.Skip();
    });
    m_birthday.Attach(this, "1035");
    m_birthday.OnChange([this] { SetModified(true); });
}

wxTextCtrl* CEmpPrivatePage::Text(const char* name) const
{
    return dynamic_cast<wxTextCtrl*>(FindWindow(name));
}

void CEmpPrivatePage::LoadRecord(db::Recordset& recordset)
{
    try
    {
        CRecPage::LoadRecord(recordset);
    }
    catch (const CUserException&)
    {
        // No employee: the disabled page shows nothing of the one before.
        for (const auto& [control, field] : kTextFields)
            Text(control)->ChangeValue(wxString());
        Text("1015")->ChangeValue(wxString());
        m_gender->SetSelection(wxNOT_FOUND);
        // Thrown on after the clearing, so the caller still learns that there is no record.
        throw;
    }
    Text("1015")->ChangeValue(IntToText(GetFieldInt(recordset, "ID")));
    // ChangeValue sends no text event, so filling the edits does not pass for typing by the user.
    for (const auto& [control, field] : kTextFields)
        Text(control)->ChangeValue(GetFieldString(recordset, field));
    // A gender written otherwise (by an import) is offered as it stands, so that saving keeps it.
    while (m_gender->GetCount() > kGenderItems)
        m_gender->Delete(kGenderItems);
    // The search respects case: a stored "Мужской" does not match "мужской" and is appended as a
    // third item. The loop above removes such an item when the next record is loaded.
    const wxString gender = GetFieldString(recordset, "Gender");
    if (!gender.empty() && m_gender->FindString(gender, true) == wxNOT_FOUND)
        m_gender->Append(gender);
    // An empty gender selects nothing, and SaveRecord then reads an empty string back.
    m_gender->SetSelection(gender.empty() ? wxNOT_FOUND : m_gender->FindString(gender, true));
    m_birthday.Show(GetFieldDate(recordset, "Birthday"));
}

bool CEmpPrivatePage::Validate(db::Recordset&)
{
    // One name is enough; only when all three edits are empty is the user told and taken to the
    // last name.
    if (Text("1014")->GetValue().empty() && Text("1012")->GetValue().empty() && Text("1046")->GetValue().empty())
    {
        ui::MessageBox(GetMessageText("emp/missing-name"), wxString(), ui::MB_OK | ui::MB_ICONSTOP);
        FocusDlgItem("1014", true);
        return false;
    }
    return true;
}

void CEmpPrivatePage::SaveRecord(db::Recordset& recordset)
{
    CRecPage::SaveRecord(recordset);
    for (const auto& [control, field] : kTextFields)
        SetFieldStringIfChanged(recordset, field, Text(control)->GetValue(), true);
    const ole::DateTime birthday = m_birthday.Read();
    // A birthday that is not valid, as when none is given, is stored as Null.
    SetFieldDateOrNull(recordset, "Birthday", birthday, !birthday.IsValid());
    SetFieldStringIfChanged(recordset, "Gender", m_gender->GetStringSelection(), true);
}
