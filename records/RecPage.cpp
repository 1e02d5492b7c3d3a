/*
 * Implements the shared behaviour of a page of record fields: reading the document's current row
 * into controls, handing the user's changes to the document's save, and adding line rows directly.
 * The row shown and the change made to it live in m_row, which is attached to the document's
 * edits, so a change of document must attach it again. Reading goes Load, LoadRecord, then the
 * derived page's filling; writing goes through GetWrite, whose callbacks lead to SaveRecord and
 * RecheckInsideWrite. A detail page takes the other path, where OnAddDetail runs the whole add
 * itself, transaction included. Refusals travel as CUserException, database failures as
 * db::Exception.
 */
#include "records/RecPage.h"

#include <wx/app.h>
#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "app/ErrorReport.h"
#include "platform/db/Database.h"
#include "records/RecPageView.h"
#include "records/RecordsetDoc.h"
#include "records/UpdateHints.h"

const char* const CRecPage::kAddButtonName = "IDC_ADD_DETAIL";
const char* const CRecPage::kSaveButtonName = "IDC_SAVE_RECORD";

namespace {

// The document of the view the page's sheet lives in.
CRecordsetDoc* FindViewDocument(wxWindow* window)
{
    // The nearest enclosing view decides, even when it holds no document; the result is then null.
    for (wxWindow* w = window; w; w = w->GetParent())
        if (auto* view = dynamic_cast<CRecPageView*>(w))
            return view->GetDocument();
    return nullptr;
}

} // namespace

CRecPage::CRecPage(wxWindow* parent, CRecordsetDoc* document, const wxString& resourceName)
    : m_document(document)
{
    // The panel is created here, not by the base constructor, so a resource that fails to load
    // still leaves a usable empty panel.
    if (resourceName.empty() || !wxXmlResource::Get()->LoadPanel(this, parent, resourceName))
        Create(parent);
    if (!m_document)
        m_document = FindViewDocument(parent);
    m_row.Attach(m_document ? &m_document->GetEdits() : nullptr);
    // Button clicks rise to the page, so buttons a derived page makes later are served too.
    Bind(wxEVT_BUTTON, &CRecPage::OnButton, this);
    UpdateButtons();
}

void CRecPage::SetDocument(CRecordsetDoc* document)
{
    m_document = document;
    m_row.Attach(m_document ? &m_document->GetEdits() : nullptr);
}

void CRecPage::SetDetailPage(bool detail)
{
    m_detailPage = detail;
    m_row.SetDetail(detail);
    UpdateButtons();
}

// Either button may be absent. One made after the constructor gets its visibility from the next
// SetDetailPage.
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
    m_row.Forget();
    try
    {
        // A row being added needs no current position, so a page can be loaded for a new row while
        // the recordset is still empty.
        if (recordset.GetEditMode() != db::Recordset::EditMode::Add &&
            (recordset.IsBOF() || recordset.IsEOF()))
        {
            EnableControls(false);
            throw CUserException();
        }
        if (m_controlsDisabled)
            EnableControls(true);
    }
    catch (const db::Exception&)
    {
    }
    m_row.Read(recordset);
}

void CRecPage::Load(db::Recordset& recordset)
{
    m_row.BeginRead();
    try
    {
        LoadRecord(recordset);
    }
    catch (...)
    {
        // The reading bracket is closed on failure too; left open, the user's later typing could
        // be taken for part of the loading.
        m_row.EndRead();
        throw;
    }
    m_row.EndRead();
}

bool CRecPage::IsToWrite() const
{
    return m_document && m_document->GetEdits().IsToWrite(m_row);
}

// The callbacks hold this page and its m_row by address, so the page must outlive the write.
CRecordEdits::PageWrite CRecPage::GetWrite()
{
    CRecordEdits::PageWrite write;
    write.page = &m_row;
    write.fill = [this](db::Recordset& row) { SaveRecord(row); };
    write.recheck = [this](db::Recordset& row) { return RecheckInsideWrite(row); };
    return write;
}

void CRecPage::WriteShownRow(db::Recordset& recordset)
{
    CRecordEdits::Write(recordset, {GetWrite()});
}

void CRecPage::SaveRecord(db::Recordset& recordset)
{
    TransferDataFromWindow();
    if (!Validate(recordset))
        throw CUserException();
    try
    {
        // A row being added has no bookmark of its own yet, so an empty one is kept.
        m_row.SetBookmark(recordset.GetEditMode() == db::Recordset::EditMode::Add ? db::Bookmark()
                                                                                 : recordset.GetBookmark());
    }
    catch (const db::Exception&)
    {
        m_row.SetBookmark(db::Bookmark());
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
        // The same row read again (after a Requery) is still the row the page shows.
        if (!m_row.ShowsCurrentRow(*recordset))
            Load(*recordset);
    }
    catch (const CUserException&)
    {
    }
    catch (const db::Exception& error)
    {
        ReportDaoException(error, wxString(), wxString(), __FILE__, __LINE__);
    }
}

bool CRecPage::OnAddDetail()
{
    if (!m_document || !m_document->ConfirmEndEdit())
        return false;
    // Updating the views may destroy the focused window; the weak reference then turns null and
    // the focus is left alone.
    wxWeakRef<wxWindow> focus(wxWindow::FindFocus());
    db::Recordset* recordset = GetRecordset();
    if (!recordset)
        return false;
    m_document->GetEdits().ForgetRefusal();
    try
    {
        recordset->AddNew();
        // The document's initial values go in before the page's fields, so what the user entered
        // wins where both set a field.
        m_document->InitNewRecord(*recordset);
        SaveRecord(*recordset);
        {
            // The checks of the line that another workstation's writes may have made false since
            // the page made them are repeated in the line's own write; what fails inside, and the
            // refusal, are told once the transaction has ended.
            CHeldErrorReports held;
            // Declared after the held reports and so destroyed before them: on every way out the
            // transaction ends first, and only then are the messages released.
            std::unique_ptr<db::Transaction> together;
            if (!BeginWriteTogether(together))
                throw CUserException();
            const wxString refusal = RecheckInsideWrite(*recordset);
            if (!refusal.empty())
            {
                // Ends the transaction uncommitted before the refusal is handed to the document.
                together.reset();
                m_document->RefuseAfterwards(refusal);
                throw CUserException();
            }
            recordset->Update();
            // No transaction may have been opened even though the start succeeded; the update then
            // stands by itself.
            if (together)
                together->Commit();
        }
        try
        {
            recordset->SetBookmark(recordset->GetLastModifiedBookmark());
        }
        catch (const db::Exception&)
        {
            // Both ends at once mean an empty recordset, where MoveFirst would fail.
            if (!(recordset->IsBOF() && recordset->IsEOF()))
                recordset->MoveFirst();
        }
        m_document->OnRowAdded();
        m_document->UpdateViews(nullptr, hint::kDetailAdded);
        if (focus)
            focus->SetFocus();
        ResetDetail();
        m_document->RunDeferredRequery();
        return true;
    }
    catch (const CUserException&)
    {
        // The refusal may come before or after AddNew took effect, so the edit is cancelled only
        // if one is open.
        if (recordset->GetEditMode() != db::Recordset::EditMode::None)
            recordset->CancelUpdate();
        m_document->TellLateRefusal();
        m_document->UpdateViews(nullptr, hint::kDetailAdded);
    }
    catch (const db::Exception& error)
    {
        ReportDaoError(error, "rec-page/cannot-save-record", wxString(), __FILE__, __LINE__);
        if (recordset->GetEditMode() != db::Recordset::EditMode::None)
            recordset->CancelUpdate();
    }
    return false;
}

void CRecPage::AddDetailFromCommand()
{
    LeaveFocusedField();
    OnAddDetail();
}

void CRecPage::LeaveFocusedField()
{
    wxWindow* focus = wxWindow::FindFocus();
    // Climbs from the focused window to find out whether it lies inside this page; focus
    // elsewhere, or none, sends nothing. The focus itself does not move: the field just receives
    // the event.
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

// True marks both the page and the document. False clears the document's flag alone, and the
// change noted in m_row stays.
void CRecPage::SetModified(bool modified)
{
    if (modified)
        NoteChanged();
    if (m_document)
        m_document->SetModifiedFlag(modified);
}

void CRecPage::NoteChanged()
{
    m_row.NoteChange();
}

void CRecPage::FocusDlgItem(wxWindow* control, bool selectAll)
{
    if (!control)
        return;
    // A control on a page that is not shown is reached by showing its page first.
    if (auto* book = dynamic_cast<wxBookCtrlBase*>(GetParent()))
    {
        const int index = book->FindPage(this);
        // Changing the selection fires the book's page event, which can reload this page through
        // OnSetActive; the focus is therefore set afterwards.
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

// Enabling reaches every direct child, including ones a derived page had disabled for its own
// reasons; its LoadRecord has to disable those again after calling the base.
void CRecPage::EnableControls(bool enable)
{
    for (wxWindow* child : GetChildren())
        child->Enable(enable);
    m_controlsDisabled = !enable;
}

void CRecPage::WatchChanges(wxWindow* control)
{
    // Setting a text control's value from code fires this event as well, which is why Load
    // brackets the filling of the controls.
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

// Saves through the document, so other changed pages are written along with this one. The document
// is tested when the delayed call runs, not at the click.
void CRecPage::OnSaveButton()
{
    // After the button's own processing, as a posted command would run.
    CallAfter([this] {
        if (m_document)
            m_document->SaveRecord();
    });
}
