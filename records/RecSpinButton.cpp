#include "records/RecSpinButton.h"

#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/textctrl.h>

#include "platform/ui/ModalRun.h"
#include "records/AutoChoiceDlg.h"

namespace {

CRecSpinButton::Chooser& TheChooser()
{
    static CRecSpinButton::Chooser chooser;
    return chooser;
}

} // namespace

wxWindow* CRecSpinButton::FindBoundControl(int controlId) const
{
    // A button laid out by a resource file sits in a container of its own, so the shown columns
    // are looked for from the nearest enclosing window that holds them, up to the dialog or page's
    // top-level window.
    for (wxWindow* ancestor = GetParent(); ancestor; ancestor = ancestor->GetParent())
    {
        if (wxWindow* control = ancestor->FindWindow(controlId))
            return control;
        if (ancestor->IsTopLevel())
            break;
    }
    return nullptr;
}

CRecSpinButton::CRecSpinButton()
{
    m_logic.SetFace(this);
}

CRecSpinButton::CRecSpinButton(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                               const wxSize& size, long style)
    : wxSpinButton(parent, id, pos, size, style)
{
    m_logic.SetFace(this);
    Wire();
}

CRecSpinButton::~CRecSpinButton()
{
    SetBuddy(nullptr);
}

void CRecSpinButton::SetChooser(Chooser chooser)
{
    TheChooser() = std::move(chooser);
}

void CRecSpinButton::Wire()
{
    // The arrows only say which way; the rows are the query's, so the button keeps no range.
    SetRange(-1000000, 1000000);
    SetValue(0);
    Bind(wxEVT_SPIN_UP, &CRecSpinButton::OnSpin, this);
    Bind(wxEVT_SPIN_DOWN, &CRecSpinButton::OnSpin, this);
}

void CRecSpinButton::SetBuddy(wxWindow* buddy)
{
    if (m_buddy)
    {
        m_buddy->Unbind(wxEVT_KILL_FOCUS, &CRecSpinButton::OnBuddyLeft, this);
        m_buddy->Unbind(wxEVT_TEXT_ENTER, &CRecSpinButton::OnBuddyEnter, this);
        m_buddy->Unbind(wxEVT_TEXT, &CRecSpinButton::OnBuddyText, this);
    }
    m_buddy = buddy;
    if (m_buddy)
    {
        m_buddy->Bind(wxEVT_KILL_FOCUS, &CRecSpinButton::OnBuddyLeft, this);
        m_buddy->Bind(wxEVT_TEXT_ENTER, &CRecSpinButton::OnBuddyEnter, this);
        m_buddy->Bind(wxEVT_TEXT, &CRecSpinButton::OnBuddyText, this);
    }
}

void CRecSpinButton::OnSpin(wxSpinEvent& event)
{
    // Up is the previous row, as the arrows of the old control stepped.
    // The button's own value is left where the toolkit put it: setting it back while the toolkit
    // still handles the click makes it report a second step the other way, back to the first row.
    m_logic.SetStepDelta(event.GetEventType() == wxEVT_SPIN_UP ? -1 : 1);
    m_logic.StepByLastDelta();
}

void CRecSpinButton::OnBuddyLeft(wxFocusEvent& event)
{
    event.Skip();
    m_logic.FindByCode();
}

void CRecSpinButton::OnBuddyEnter(wxCommandEvent& event)
{
    m_logic.FindByCode();
}

void CRecSpinButton::OnBuddyText(wxCommandEvent& event)
{
    event.Skip();
    if (!m_settingBuddy)
        m_logic.SetTyped(true);
}

wxString CRecSpinButton::GetBuddyText()
{
    if (auto* text = dynamic_cast<wxTextEntry*>(m_buddy.get()))
        return text->GetValue();
    return m_buddy ? m_buddy->GetLabel() : wxString();
}

void CRecSpinButton::SetBuddyText(const wxString& value)
{
    m_settingBuddy = true;
    if (auto* text = dynamic_cast<wxTextEntry*>(m_buddy.get()))
        text->ChangeValue(value);
    else if (m_buddy)
        m_buddy->SetLabel(value);
    m_settingBuddy = false;
}

void CRecSpinButton::FocusBuddySelectAll()
{
    if (!m_buddy)
        return;
    m_buddy->SetFocus();
    if (auto* text = dynamic_cast<wxTextEntry*>(m_buddy.get()))
    {
        text->SelectAll();
        text->SetInsertionPointEnd();
        text->SelectAll();
    }
}

void CRecSpinButton::ShowBoundControl(int controlId, const wxString& value, long rowId, bool byId)
{
    wxWindow* control = FindBoundControl(controlId);
    if (!control)
        return;
    if (auto* dao = dynamic_cast<CDaoComboBox*>(control))
    {
        if (byId)
            dao->SelectKnownItem(static_cast<int>(rowId), value);
        else
            dao->SetStringSelection(value);
    }
    else if (auto* combo = dynamic_cast<wxComboBox*>(control))
        combo->SetStringSelection(value);
    else if (auto* choice = dynamic_cast<wxChoice*>(control))
        choice->SetStringSelection(value);
    else if (auto* text = dynamic_cast<wxTextEntry*>(control))
        text->ChangeValue(value);
    else
        control->SetLabel(value);
}

void CRecSpinButton::ClearBoundControl(int controlId, const wxString& clearedText)
{
    wxWindow* control = FindBoundControl(controlId);
    if (!control)
        return;
    auto clearCombo = [](auto* combo) {
        combo->SetSelection(wxNOT_FOUND);
        // An editable combo keeps its text through a lost selection; the text named the row.
        if (!combo->HasFlag(wxCB_READONLY))
            combo->ChangeValue(wxString());
    };
    if (auto* dao = dynamic_cast<CDaoComboBox*>(control))
        clearCombo(dao);
    else if (auto* combo = dynamic_cast<wxComboBox*>(control))
        clearCombo(combo);
    else if (auto* choice = dynamic_cast<wxChoice*>(control))
        choice->SetSelection(wxNOT_FOUND);
    else if (auto* text = dynamic_cast<wxTextEntry*>(control))
        text->ChangeValue(clearedText);
    else
        control->SetLabel(clearedText);
}

bool CRecSpinButton::ChooseFromQuery(const wxString& dialogName, const wxString& sql, wxString& key)
{
    wxWindowRef focused(wxWindow::FindFocus());
    bool chosen = false;
    if (TheChooser())
    {
        chosen = TheChooser()(GetParent(), dialogName, sql, key);
    }
    else
    {
        // The common choice dialog, laid out under the dialog name, on the query of the matches.
        CAutoChoiceDlg dialog(dialogName, sql, GetParent());
        chosen = ui::RunModal(dialog) == wxID_OK && !dialog.GetSelectedKey().empty();
        if (chosen)
            key = dialog.GetSelectedKey();
    }
    if (focused)
        focused->SetFocus();
    return chosen;
}

void CRecSpinButton::GoToAndShow(const wxString& criterion, wxWindow* keep)
{
    m_logic.GoToAndShow(criterion, keep ? keep->GetId() : -1);
}

void CRecSpinButton::ClearBoundControls()
{
    m_logic.ClearBoundControls();
}
