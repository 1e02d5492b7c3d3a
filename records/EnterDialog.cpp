#include "records/EnterDialog.h"

#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/textwrapper.h>
#include <wx/xrc/xmlres.h>

namespace {

class LineCounter : public wxTextWrapper
{
public:
    int Count(wxWindow* window, const wxString& text, int width)
    {
        m_lines = 1;
        Wrap(window, text, width);
        return m_lines;
    }

protected:
    void OnOutputLine(const wxString&) override {}
    void OnNewLine() override { ++m_lines; }

private:
    int m_lines = 1;
};

// The prompt stands as tall as its lines, wrapped at the edit's width, so that the value's field
// follows it closely however short or long it is.
void FitPromptHeight(wxTextCtrl& prompt, const wxString& text)
{
    const int width = prompt.GetSize().GetWidth();
    const int lines = LineCounter().Count(&prompt, text, width - prompt.FromDIP(8));
    const int height = lines * prompt.GetCharHeight() + prompt.FromDIP(4);
    prompt.SetMinSize(wxSize(width, height));
    prompt.SetSize(wxSize(width, height));
}

} // namespace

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
    FitPromptHeight(*m_promptEdit, m_prompt);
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
