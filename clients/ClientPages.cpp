/*
 * Shows the current row of a document's recordset on four pages and writes the edited controls
 * back. A page's constructor hooks its controls so that an edit marks it modified, LoadRecord
 * passes through LoadBase before it copies columns into the controls, and SaveRecord calls the
 * base before it copies them back. Tables that pair a control with a column drive these steps. The
 * buttons of the main page do not wait for that cycle: photos and advertisement sources are
 * changed at once, except that the photo name of a client being added goes into the new row's
 * field.
 */
#include "clients/ClientPages.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/textctrl.h>

#include "app/AppConst.h"
#include "app/AppDatabase.h"
#include "app/Conversions.h"
#include "app/DaoComboBox.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "app/MessageText.h"
#include "clients/ClientPhoto.h"
#include "clients/ClientsDoc.h"
#include "platform/ui/FileChoice.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ModalRun.h"
#include "platform/ui/Xrc.h"
#include "records/AutoChoiceDlg.h"
#include "records/EnterDialog.h"
#include "records/MBitmap.h"
#include "records/RecordsetDoc.h"

namespace {

// The text edits of the main page and the columns they show.
const std::pair<const char*, const char*> kMainTexts[] = {
    {"1014", "LastName"}, {"1012", "FirstName"}, {"1046", "Patronymic"}, {"1016", "Address"},
    {"1018", "Phones"},   {"1089", "Code"},      {"1316", "ScanCode"},   {"1317", "Mobile"},
    {"1318", "EMail"},
};

const std::pair<const char*, const char*> kJurTexts[] = {
    {"1017", "JurName"}, {"1186", "JurAddress"}, {"1185", "INN"}, {"1184", "Rekvizit"}};

const std::pair<const char*, const char*> kAdminFlags[] = {
    {"1155", "IsCasual"}, {"1154", "IsInner"}, {"1156", "IsSystem"}, {"1157", "UseInnerPrice"}};

// Display modes of the picture control: natural size, or fitted keeping the proportions.
const int kNaturalSize = 2;
const int kFitted = 6;

// The cast gives null when the name is missing or belongs to another kind of control, and the
// callers use the result unchecked, so each name in the tables must exist in the page's layout as
// a text edit.
wxTextCtrl* TextOf(const wxWindow* page, const char* name)
{
    return dynamic_cast<wxTextCtrl*>(page->FindWindow(name));
}

wxCheckBox* CheckOf(const wxWindow* page, const char* name)
{
    return dynamic_cast<wxCheckBox*>(page->FindWindow(name));
}

// The base load; on no current row the page's texts are emptied and the refusal goes on.
template <typename Clear>
void LoadBase(CRecPage& page, db::Recordset& recordset, Clear clear)
{
    try
    {
        // The qualified name picks the base version; a virtual call would land in the derived
        // LoadRecord that is calling this helper.
        page.CRecPage::LoadRecord(recordset);
    }
    catch (const CUserException&)
    {
        // Clearing comes first because the rethrow also leaves the derived LoadRecord, whose
        // copying of columns must not run without a row.
        clear();
        throw;
    }
}

} // namespace

// Main page

CClientMainPage::CClientMainPage(wxWindow* parent, CRecordsetDoc* document)
    : CRecPage(parent, document, "IDD_CLIENT_MAIN")
{
    for (const auto& [control, field] : kMainTexts)
        WatchChanges(Text(control));
    m_gender = dynamic_cast<wxComboBox*>(FindWindow("1047"));
    WatchChanges(m_gender);
    // Skip passes the event on, so that other handlers of the box still see the choice.
    m_gender->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent& event) {
        SetModified(true);
        event.Skip();
    });
    m_birthday.Attach(this, "1035");
    m_birthday.OnChange([this] { SetModified(true); });

    m_advertisement = dynamic_cast<CDaoComboBox*>(FindWindow("1048"));
    m_advertisement->Init(GetAppDatabase(), true);
    m_advertisement->Fill("SELECT [ID], [Name] FROM [Advertisements]", true);
    m_advertisement->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent& event) {
        SetModified(true);
        event.Skip();
    });

    wxWindow* frame = FindWindow("1216");
    m_photoFrame = frame->GetRect();
    m_picture = new CMBitmap();
    m_picture->CreateFromStatic(frame);

    FindWindow("1213")->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnChoosePhoto(); });
    FindWindow("1325")->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnDeletePhoto(); });
    FindWindow("1180")->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnAddAdvertisement(); });
    FindWindow("1181")->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnDeleteAdvertisement(); });
}

wxTextCtrl* CClientMainPage::Text(const char* name) const
{
    return TextOf(this, name);
}

void CClientMainPage::ShowPhoto(const wxString& storedName)
{
    // With no picture held, a name of up to 3 characters, the empty one included, changes nothing
    // and ends here. A picture that is held gets past this test whatever the name, so an empty
    // name clears it.
    if (!m_photo.IsOk() && storedName.length() <= 3)
        return;
    // The control was given the address of m_photo, so it is detached before the bitmap behind
    // that address is replaced.
    m_picture->SetBitmap(nullptr);
    m_photo = wxBitmap();
    if (!storedName.empty())
    {
        const wxString path = GetClientPhotoPath(ui::GetProgramFolder(), storedName);
        if (!path.empty())
            m_photo = CMBitmap::LoadPicture(path, GetBackgroundColour());
        if (m_photo.IsOk())
        {
            const wxSize frame = m_picture->GetSize();
            // A photo that just fills the frame still fits. In a frame of 200 by 300, a photo of
            // 200 by 150 keeps its natural size, while one of 400 by 150 is too wide and is scaled
            // down.
            const bool fits = m_photo.GetWidth() <= frame.GetWidth() && m_photo.GetHeight() <= frame.GetHeight();
            m_picture->SetDisplayMode(fits ? kNaturalSize : kFitted);
            m_picture->SetBitmap(&m_photo);
        }
    }
    m_picture->Refresh();
}

void CClientMainPage::LoadRecord(db::Recordset& recordset)
{
    LoadBase(*this, recordset, [this] {
        for (const auto& [control, field] : kMainTexts)
            Text(control)->ChangeValue(wxString());
        Text("1015")->ChangeValue(wxString());
        m_gender->ChangeValue(wxString());
        // An id of 0 makes both photo buttons return without doing anything until a row is loaded
        // again.
        m_clientId = 0;
        ShowPhoto(wxString());
    });
    m_clientId = GetFieldInt(recordset, "ID");
    ShowPhoto(GetFieldString(recordset, "Photo"));
    // ChangeValue sends no text event, so filling the edits from the row is not taken for the
    // user's typing.
    for (const auto& [control, field] : kMainTexts)
        Text(control)->ChangeValue(GetFieldString(recordset, field));
    Text("1015")->ChangeValue(IntToText(m_clientId));
    m_birthday.Show(GetFieldDate(recordset, "Birthday"));
    m_gender->ChangeValue(GetFieldString(recordset, "Gender"));
    // Null is shown as key 0, and SaveRecord takes a key of 0 or below for no source, so an absent
    // source survives a load and a save unchanged.
    if (IsFieldNull(recordset, "AdvertisementID"))
        m_advertisement->SelectByKey(0);
    else
        m_advertisement->SelectFromField(recordset, "AdvertisementID");
}

bool CClientMainPage::Validate(db::Recordset&)
{
    // One name of the three is enough: a client with only a patronymic passes, and the refusal
    // comes when last name, first name and patronymic are all empty.
    if (Text("1014")->GetValue().empty() && Text("1012")->GetValue().empty() && Text("1046")->GetValue().empty())
    {
        ui::MessageBox(GetMessageText("emp/missing-name"), wxString(), ui::MB_OK | ui::MB_ICONSTOP);
        FocusDlgItem("1014", true);
        return false;
    }
    return true;
}

void CClientMainPage::SaveRecord(db::Recordset& recordset)
{
    CRecPage::SaveRecord(recordset);
    for (const auto& [control, field] : kMainTexts)
        SetFieldStringIfChanged(recordset, field, Text(control)->GetValue(), true);
    // A date that does not read as valid is stored as Null.
    const ole::DateTime birthday = m_birthday.Read();
    SetFieldDateOrNull(recordset, "Birthday", birthday, !birthday.IsValid());
    SetFieldStringIfChanged(recordset, "Gender", m_gender->GetValue(), true);
    const int source = m_advertisement->GetSelectedKey();
    // A chosen source is stored by its key. With none chosen, the field is set to Null only if it
    // holds something, so a row that never had a source is not touched.
    if (source > 0)
        SetFieldInt(recordset, "AdvertisementID", source);
    else if (!IsFieldNull(recordset, "AdvertisementID"))
        SetFieldNull(recordset, "AdvertisementID");
}

void CClientMainPage::OnScannedCode(const wxString& code)
{
    const CAppConst* constants = GetAppConstants();
    // Scans reach the page whatever was scanned; without the constants, or when the code does not
    // match the client prefix, the scan is ignored and the page stays as it is.
    if (!constants || !IsClientScanCode(code, constants->GetConstant("%client_prefix%")))
        return;
    Text("1316")->ChangeValue(code);
    // Set by hand because ChangeValue above sends no event that could mark the page.
    SetModified(true);
}

void CClientMainPage::Reload()
{
    db::Recordset* recordset = GetRecordset();
    if (!recordset)
        return;
    try
    {
        // The refusal on a missing row can be dropped here, since LoadBase has already emptied the
        // page before passing it on.
        LoadRecord(*recordset);
    }
    catch (const CUserException&)
    {
    }
}

namespace {

// The Photo of the client on the page: a client being added has no row yet, so its Photo is
// the new row's field and is stored with the row; otherwise it is written at once.
struct PhotoAccess
{
    ClientPhotoWriter write = WriteClientPhotoName;
    ClientPhotoReader read = ReadClientPhotoName;
};

PhotoAccess GetPhotoAccess(db::Recordset* recordset)
{
    PhotoAccess access;
    if (!recordset || recordset->GetEditMode() != db::Recordset::EditMode::Add)
        return access;
    // The id is ignored because the row being added is the one the recordset is editing. The
    // lambdas keep a bare pointer to the recordset, so the access must not outlive it; the button
    // handlers hold it only for one call.
    access.write = [recordset](int, const wxString& name) {
        SetFieldStringIfChanged(*recordset, "Photo", name, true);
        return true;
    };
    access.read = [recordset](int) { return GetFieldString(*recordset, "Photo"); };
    return access;
}

} // namespace

void CClientMainPage::OnChoosePhoto()
{
    if (m_clientId <= 0)
        return;
    const PhotoAccess photo = GetPhotoAccess(GetRecordset());
    ui::FileChoice choice;
    choice.filter = GetMessageText("file-templates/img");
    // Cancel gives no path, so nothing is stored, but the steps below still run.
    if (const std::optional<wxString> path = ui::ChooseFile(choice))
        StoreClientPhoto(ui::GetProgramFolder(), m_clientId, *path, photo.write, photo.read);
    // The picture and the stored name shown again, also after Cancel.
    const wxString stored = photo.read(m_clientId);
    m_photo = wxBitmap();
    ShowPhoto(stored.empty() ? wxString(" ") : stored);
}

void CClientMainPage::OnDeletePhoto()
{
    const PhotoAccess photo = GetPhotoAccess(GetRecordset());
    // The order matters: the stored name is read only for a real id, and with no photo stored the
    // user is not asked.
    if (m_clientId <= 0 || photo.read(m_clientId).empty())
        return;
    if (ui::MessageBox(wxString::FromUTF8("Удалить фотографию клиента?"), wxString(),
                       ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES)
        return;
    RemoveClientPhoto(ui::GetProgramFolder(), m_clientId, photo.write, photo.read);
    ShowPhoto(wxString());
}

void CClientMainPage::OnAddAdvertisement()
{
    CEnterDialog dialog(GetMessageText("dlg/advertisement-new"), GetMessageText("dlg/advertisement-new-prompt"),
                        wxString(), this);
    if (ui::RunModal(dialog) != wxID_OK)
        return;
    const wxString name = dialog.GetValue();
    // A name already in the table is not added a second time; the user is told and the box is left
    // without a selection.
    if (QueryExists("SELECT ID FROM Advertisements WHERE Name={0}", SqlTextLiteral(name)))
    {
        ui::MessageBox(GetMessageText("common/name-already-exists"), wxString(), ui::MB_OK | ui::MB_ICONEXCLAMATION);
        m_advertisement->SetSelection(wxNOT_FOUND);
    }
    else
    {
        try
        {
            // The source is inserted at once, apart from the client's row, and stays even if the
            // client is never saved. Only the link to it waits for SaveRecord.
            const int id = AddNewRow(*GetAppDatabase(), "Advertisements", {{"Name", ole::Variant(name)}});
            // The new row is not in the list until it is refilled, so the selection by its key has
            // to come after.
            m_advertisement->Refill();
            m_advertisement->SelectByKey(id);
        }
        catch (const db::Exception& error)
        {
            ReportDaoError(error, "common/insert-error", wxString(), __FILE__, __LINE__);
        }
    }
    SetModified(true);
}

void CClientMainPage::OnDeleteAdvertisement()
{
    // Remembered before the dialog, because the list is refilled after the deletion and the
    // selection has to be put back by key.
    const int before = m_advertisement->GetSelectedKey();
    CAutoChoiceDlg dialog("AdvertisementChoice", wxString(), this);
    dialog.SetTitle(GetMessageText("dlg/choose-advertisement-delete"));
    // Keys -1 and 0 mean that no source is selected, so the dialog then opens without a row to
    // look for.
    if (before != -1 && before != 0)
        dialog.SetFindCriteria(wxString::Format("ID=%d", before));
    if (ui::RunModal(dialog) != wxID_OK || dialog.GetSelectedKey().empty())
        return;
    long chosen = 0;
    dialog.GetSelectedKey().ToLong(&chosen);
    // A source that a stored client still refers to is kept, so the deletion leaves no
    // AdvertisementID pointing at a missing row.
    if (QueryExists("SELECT [ID] FROM [Clients] WHERE [AdvertisementID]={0}", IntToText(int(chosen))))
    {
        ui::MessageBox(GetMessageText("clients/cannot-delete-advertisement-linked"), wxString(),
                       ui::MB_OK | ui::MB_ICONEXCLAMATION);
        return;
    }
    ExecSql("DELETE FROM Advertisements WHERE ID={0}", IntToText(int(chosen)));
    m_advertisement->Refill();
    // With 5 selected and 7 deleted, 5 is selected again; with 5 selected and 5 deleted, the box
    // falls back to key 0, no source.
    if (before > 0 && before != chosen)
        m_advertisement->SelectByKey(before);
    else
        m_advertisement->SelectByKey(0);
}

// Legal entity page

CClientJurPage::CClientJurPage(wxWindow* parent, CRecordsetDoc* document)
    : CRecPage(parent, document, "IDD_CLIENT_JUR")
{
    for (const auto& [control, field] : kJurTexts)
        WatchChanges(TextOf(this, control));
    CheckOf(this, "1183")->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& event) {
        SetModified(true);
        event.Skip();
    });
}

void CClientJurPage::LoadRecord(db::Recordset& recordset)
{
    LoadBase(*this, recordset, [this] {
        for (const auto& [control, field] : kJurTexts)
            TextOf(this, control)->ChangeValue(wxString());
        CheckOf(this, "1183")->SetValue(false);
    });
    // SetValue on a check box sends no event, so loading the flag does not run the handler that
    // marks the page modified.
    CheckOf(this, "1183")->SetValue(GetFieldBool(recordset, "IsJur"));
    for (const auto& [control, field] : kJurTexts)
        TextOf(this, control)->ChangeValue(GetFieldString(recordset, field));
}

void CClientJurPage::SaveRecord(db::Recordset& recordset)
{
    CRecPage::SaveRecord(recordset);
    // The flag is written on each save, while the texts below go through the helper that writes
    // changed values.
    SetFieldBool(recordset, "IsJur", CheckOf(this, "1183")->GetValue());
    for (const auto& [control, field] : kJurTexts)
        SetFieldStringIfChanged(recordset, field, TextOf(this, control)->GetValue(), true);
}

// Flags page

CClientAdminPage::CClientAdminPage(wxWindow* parent, CRecordsetDoc* document)
    : CRecPage(parent, document, "IDD_CLIENT_ADMIN")
{
    // One handler serves all the flags: it only marks the page, and SaveRecord reads the state of
    // each box later.
    for (const auto& [control, field] : kAdminFlags)
        CheckOf(this, control)->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& event) {
            SetModified(true);
            event.Skip();
        });
}

void CClientAdminPage::LoadRecord(db::Recordset& recordset)
{
    LoadBase(*this, recordset, [this] {
        for (const auto& [control, field] : kAdminFlags)
            CheckOf(this, control)->SetValue(false);
    });
    // A flag is added by one entry in kAdminFlags and a check box of that name; hooking, clearing,
    // loading and saving all follow the table.
    for (const auto& [control, field] : kAdminFlags)
        CheckOf(this, control)->SetValue(GetFieldBool(recordset, field));
}

void CClientAdminPage::SaveRecord(db::Recordset& recordset)
{
    CRecPage::SaveRecord(recordset);
    for (const auto& [control, field] : kAdminFlags)
        SetFieldBool(recordset, field, CheckOf(this, control)->GetValue());
}

// Comments page

CCommentsPage::CCommentsPage(wxWindow* parent, CRecordsetDoc* document, const wxString& column)
    : CRecPage(parent, document, "IDD_COMMENTS"), m_column(column)
{
    // The page has a single edit, and the column it shows is the one given to the constructor, so
    // the same page can serve different comment columns.
    WatchChanges(TextOf(this, "1103"));
}

void CCommentsPage::LoadRecord(db::Recordset& recordset)
{
    LoadBase(*this, recordset, [this] { TextOf(this, "1103")->ChangeValue(wxString()); });
    TextOf(this, "1103")->ChangeValue(GetFieldString(recordset, m_column));
}

void CCommentsPage::SaveRecord(db::Recordset& recordset)
{
    CRecPage::SaveRecord(recordset);
    // The column has to be the one LoadRecord read, or the text of one comment would overwrite
    // another; both take it from m_column.
    SetFieldStringIfChanged(recordset, m_column, TextOf(this, "1103")->GetValue(), true);
}
