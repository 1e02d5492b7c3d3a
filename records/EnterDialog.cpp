#include "records/EnterDialog.h"

#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

CEnterDialog::CEnterDialog(const wxString& caption, const wxString& prompt, const wxString& value,
                           wxWindow* parent, bool password)
    : m_value(value), m_prompt(prompt)
{
    wxXmlResource::Get()->LoadDialog(this, parent, "IDD_ENTER_DIALOG");
    SetTitle(caption);
    m_valueEdit = XRCCTRL(*this, "IDC_VALUE", wxTextCtrl);
    m_promptEdit = XRCCTRL(*this, "IDC_PROMPT", wxTextCtrl);
    if (password)
    {
        // The password style is fixed when a text control is made: the edit is made again so.
        auto* masked = new wxTextCtrl(m_valueEdit->GetParent(), m_valueEdit->GetId(), wxString(),
                                      wxDefaultPosition, m_valueEdit->GetSize(), wxTE_PASSWORD);
        masked->SetName(m_valueEdit->GetName());
        m_valueEdit->GetContainingSizer()->Replace(m_valueEdit, masked);
        m_valueEdit->Destroy();
        m_valueEdit = masked;
    }
    m_promptEdit->SetBackgroundColour(GetBackgroundColour());
    Fit();
    CentreOnParent();
}

bool CEnterDialog::TransferDataToWindow()
{
    m_promptEdit->ChangeValue(m_prompt);
    m_valueEdit->ChangeValue(m_value);
    m_valueEdit->SetFocus();
    m_valueEdit->SelectAll();
    return wxDialog::TransferDataToWindow();
}

bool CEnterDialog::TransferDataFromWindow()
{
    m_value = m_valueEdit->GetValue();
    m_prompt = m_promptEdit->GetValue();
    return wxDialog::TransferDataFromWindow();
}
