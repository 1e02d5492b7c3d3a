#include "records/RecPage.h"

#include <wx/app.h>
#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "app/ErrorReport.h"
#include "records/RecPageView.h"
#include "records/RecordsetDoc.h"
#include "records/UpdateHints.h"

const char* const CRecPage::kAddButtonName = "IDC_ADD_DETAIL";
const char* const CRecPage::kSaveButtonName = "IDC_SAVE_RECORD";

namespace {

// The document of the view the page's sheet lives in.
CRecordsetDoc* FindViewDocument(wxWindow* window)
{
    for (wxWindow* w = window; w; w = w->GetParent())
        if (auto* view = dynamic_cast<CRecPageView*>(w))
            return view->GetDocument();
    return nullptr;
}

} // namespace

CRecPage::CRecPage(wxWindow* parent, CRecordsetDoc* document, const wxString& resourceName)
    : m_document(document)
{
    if (resourceName.empty() || !wxXmlResource::Get()->LoadPanel(this, parent, resourceName))
        Create(parent);
    if (!m_document)
        m_document = FindViewDocument(parent);
    // Button clicks rise to the page, so buttons a derived page makes later are served too.
    Bind(wxEVT_BUTTON, &CRecPage::OnButton, this);
    UpdateButtons();
}

void CRecPage::SetDetailPage(bool detail)
{
    m_detailPage = detail;
    UpdateButtons();
}

void CRecPage::UpdateButtons()
{
    if (auto* add = FindWindow(kAddButtonName))
        add->Show(m_detailPage);
    if (auto* save = FindWindow(kSaveButtonName))
        save->Show(!m_detailPage);
}

db::Recordset* CRecPage::GetRecordset()
{
    return m_document ? m_document->GetRecordset() : nullptr;
}

void CRecPage::LoadRecord(db::Recordset& recordset)
{
    m_changed = false;
    try
    {
        if (recordset.GetEditMode() != db::Recordset::EditMode::Add &&
            (recordset.IsBOF() || recordset.IsEOF()))
        {
            m_bookmark = db::Bookmark();
            m_rowKey = 0;
            m_rowImage = db::RowImage();
            EnableControls(false);
            throw CUserException();
        }
        if (m_controlsDisabled)
            EnableControls(true);
    }
    catch (const db::Exception&)
    {
    }
    RememberRow(recordset);
}

void CRecPage::RememberRow(db::Recordset& recordset)
{
    m_bookmark = db::Bookmark();
    m_rowKey = 0;
    m_rowImage = db::RowImage();
    try
    {
        if (recordset.GetEditMode() == db::Recordset::EditMode::Add || recordset.IsBOF() || recordset.IsEOF())
            return;
        m_bookmark = recordset.GetBookmark();
        m_rowKey = GetRowKey(recordset);
        m_rowImage = recordset.GetRowImage();
    }
    catch (const db::Exception&)
    {
        m_bookmark = db::Bookmark();
        m_rowKey = 0;
        m_rowImage = db::RowImage();
    }
}

bool CRecPage::GoToShownRow(db::Recordset& recordset)
{
    if (recordset.IsBOF() && recordset.IsEOF())
        return false;
    if (m_rowKey <= 0)
        return !recordset.IsBOF() && !recordset.IsEOF();
    if (GetRowKey(recordset) == m_rowKey)
        return true;
    return recordset.FindFirst(wxString::Format("[ID]=%ld", m_rowKey));
}

void CRecPage::WriteShownRow(db::Recordset& recordset)
{
    if (!GoToShownRow(recordset))
        throw db::Exception(db::kErrorRecordDeleted, "The record was deleted by another user.");
    // Without a key the row read and the row written need not be the same one: nothing to
    // compare with.
    if (m_rowKey > 0 && !m_rowImage.IsEmpty())
        recordset.Edit(m_rowImage);
    else
        recordset.Edit();
    SaveRecord(recordset);
    {
        // What fails inside is told once the transaction has ended.
        CHeldErrorReports held;
        std::unique_ptr<db::Transaction> together;
        if (!CRecordsetDoc::BeginTogether(together))
            throw CUserException();
        const wxString refusal = RecheckInsideWrite(recordset);
        if (!refusal.empty())
        {
            together.reset();
            if (m_document)
                m_document->RefuseAfterwards(refusal);
            throw CUserException();
        }
        recordset.Update();
        if (together)
            together->Commit();
    }
    RememberRow(recordset);
    m_changed = false;
}

bool CRecPage::IsChanged() const
{
    return m_changed && m_document && m_document->IsModified() && m_changedSerial == m_document->GetEditSerial();
}

void CRecPage::SaveRecord(db::Recordset& recordset)
{
    TransferDataFromWindow();
    if (!Validate(recordset))
        throw CUserException();
    try
    {
        m_bookmark = recordset.GetEditMode() == db::Recordset::EditMode::Add ? db::Bookmark()
                                                                             : recordset.GetBookmark();
    }
    catch (const db::Exception&)
    {
        m_bookmark = db::Bookmark();
    }
}

void CRecPage::OnSetActive()
{
    if (m_detailPage || !m_document)
        return;
    try
    {
        db::Recordset* recordset = GetRecordset();
        if (!recordset)
            return;
        const bool empty = recordset->IsBOF() || recordset->IsEOF();
        bool reload = empty;
        if (!empty)
        {
            try
            {
                // The same row read again (after a Requery) is still the row the page shows.
                reload = m_rowKey > 0 ? GetRowKey(*recordset) != m_rowKey : !(recordset->GetBookmark() == m_bookmark);
            }
            catch (const db::Exception& error)
            {
                ReportDaoException(error, wxString(), wxString(), __FILE__, __LINE__);
                return;
            }
        }
        if (reload)
            LoadRecord(*recordset);
    }
    catch (const CUserException&)
    {
    }
    catch (const db::Exception& error)
    {
        ReportDaoException(error, wxString(), wxString(), __FILE__, __LINE__);
    }
}

void CRecPage::OnAddDetail()
{
    if (!m_document || !m_document->ConfirmEndEdit())
        return;
    wxWeakRef<wxWindow> focus(wxWindow::FindFocus());
    db::Recordset* recordset = GetRecordset();
    if (!recordset)
        return;
    try
    {
        recordset->AddNew();
        m_document->InitNewRecord(*recordset);
        SaveRecord(*recordset);
        recordset->Update();
        try
        {
            recordset->SetBookmark(recordset->GetLastModifiedBookmark());
        }
        catch (const db::Exception&)
        {
            if (!(recordset->IsBOF() && recordset->IsEOF()))
                recordset->MoveFirst();
        }
        m_document->UpdateViews(nullptr, hint::kDetailAdded);
        if (focus)
            focus->SetFocus();
        ResetDetail();
        m_document->RunDeferredRequery();
    }
    catch (const CUserException&)
    {
        if (recordset->GetEditMode() != db::Recordset::EditMode::None)
            recordset->CancelUpdate();
        m_document->UpdateViews(nullptr, hint::kDetailAdded);
    }
    catch (const db::Exception& error)
    {
        ReportDaoError(error, "rec-page/cannot-save-record", wxString(), __FILE__, __LINE__);
        if (recordset->GetEditMode() != db::Recordset::EditMode::None)
            recordset->CancelUpdate();
    }
}

void CRecPage::AddDetailFromCommand()
{
    LeaveFocusedField();
    OnAddDetail();
}

void CRecPage::LeaveFocusedField()
{
    wxWindow* focus = wxWindow::FindFocus();
    for (wxWindow* window = focus; window; window = window->GetParent())
    {
        if (window != this)
            continue;
        wxFocusEvent left(wxEVT_KILL_FOCUS, focus->GetId());
        left.SetEventObject(focus);
        focus->GetEventHandler()->ProcessEvent(left);
        // What the field's handlers left for later runs now, as it would before a click.
        if (wxTheApp)
            wxTheApp->ProcessPendingEvents();
        return;
    }
}

void CRecPage::SetModified(bool modified)
{
    if (modified)
        NoteChanged();
    if (m_document)
        m_document->SetModifiedFlag(modified);
}

void CRecPage::NoteChanged()
{
    m_changed = true;
    m_changedSerial = m_document ? m_document->GetEditSerial() : 0;
}

void CRecPage::FocusDlgItem(wxWindow* control, bool selectAll)
{
    if (!control)
        return;
    // A control on a page that is not shown is reached by showing its page first.
    if (auto* book = dynamic_cast<wxBookCtrlBase*>(GetParent()))
    {
        const int index = book->FindPage(this);
        if (index != wxNOT_FOUND && book->GetSelection() != index)
            book->SetSelection(size_t(index));
    }
    control->SetFocus();
    if (selectAll)
        if (auto* text = dynamic_cast<wxTextCtrl*>(control))
            text->SelectAll();
}

void CRecPage::FocusDlgItem(const wxString& controlName, bool selectAll)
{
    FocusDlgItem(FindWindow(controlName), selectAll);
}

void CRecPage::EnableControls(bool enable)
{
    for (wxWindow* child : GetChildren())
        child->Enable(enable);
    m_controlsDisabled = !enable;
}

void CRecPage::WatchChanges(wxWindow* control)
{
    control->Bind(wxEVT_TEXT, [this](wxCommandEvent& event) {
        SetModified(true);
        event.Skip();
    });
}

void CRecPage::OnButton(wxCommandEvent& event)
{
    auto* button = dynamic_cast<wxWindow*>(event.GetEventObject());
    const wxString name = button ? button->GetName() : wxString();
    if (name == kSaveButtonName)
        OnSaveButton();
    else if (name == kAddButtonName)
        OnAddDetail();
    else
        event.Skip();
}

void CRecPage::OnSaveButton()
{
    // After the button's own processing, as a posted command would run.
    CallAfter([this] {
        if (m_document)
            m_document->SaveRecord();
    });
}
