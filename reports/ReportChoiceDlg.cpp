#include "reports/ReportChoiceDlg.h"

#include <wx/checkbox.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/xrc/xmlres.h>

CReportChoiceDlg::CReportChoiceDlg(wxWindow* parent, db::Database& database) : m_model(database)
{
    wxXmlResource::Get()->LoadDialog(this, parent, "CReportChoiceDlg");
    m_tabs = XRCCTRL(*this, "1127", wxNotebook);
    m_reports = XRCCTRL(*this, "1064", wxListBox);
    m_description = XRCCTRL(*this, "1063", wxStaticText);
    m_params = XRCCTRL(*this, "1070", wxListCtrl);
    m_saveBox = XRCCTRL(*this, "1082", wxCheckBox);
    m_params->AppendColumn(wxString(), wxLIST_FORMAT_LEFT, 140);
    m_params->AppendColumn(wxString(), wxLIST_FORMAT_LEFT, 110);
    m_params->AppendColumn(wxString(), wxLIST_FORMAT_LEFT, 300);

    m_tabs->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, &CReportChoiceDlg::OnTabSelChange, this);
    m_reports->Bind(wxEVT_LISTBOX, &CReportChoiceDlg::OnReportSelChange, this);
    m_reports->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent& event) { OnOK(event); });
    Bind(wxEVT_BUTTON, &CReportChoiceDlg::OnOK, this, wxID_OK);
    Fit();
    CentreOnParent();
}

bool CReportChoiceDlg::TransferDataToWindow()
{
    if (!m_loaded)
    {
        m_loaded = true;
        m_model.LoadGroups();
        m_model.LoadReports(-1);
        for (const wxString& name : m_model.GetTabNames())
            m_tabs->AddPage(new wxPanel(m_tabs), name);
        FillReportList();
    }
    m_saveBox->SetValue(m_saveToFile);
    return wxDialog::TransferDataToWindow();
}

bool CReportChoiceDlg::TransferDataFromWindow()
{
    m_saveToFile = m_saveBox->GetValue();
    return wxDialog::TransferDataFromWindow();
}

void CReportChoiceDlg::FillReportList()
{
    m_reports->Clear();
    for (const wxString& name : m_model.GetReportNames())
        m_reports->Append(name);
}

void CReportChoiceDlg::ShowChosenReport()
{
    m_description->SetLabel(m_model.GetDescription());
    m_description->Wrap(m_description->GetClientSize().GetWidth());
    m_params->DeleteAllItems();
    long row = 0;
    for (const wxString& line : m_model.GetParamLines())
    {
        const wxArrayString parts = wxSplit(line, '\t', '\0');
        m_params->InsertItem(row, parts.size() > 0 ? parts[0] : wxString());
        for (size_t column = 1; column < parts.size() && column < 3; ++column)
            m_params->SetItem(row, static_cast<long>(column), parts[column]);
        ++row;
    }
}

void CReportChoiceDlg::OnTabSelChange(wxBookCtrlEvent& event)
{
    m_model.SelectTab(event.GetSelection());
    FillReportList();
    ShowChosenReport();
}

void CReportChoiceDlg::OnReportSelChange(wxCommandEvent&)
{
    m_model.SelectReport(m_reports->GetSelection());
    ShowChosenReport();
}

void CReportChoiceDlg::OnOK(wxCommandEvent&)
{
    // A double click chooses the item under the mouse before it confirms.
    if (m_reports->GetSelection() != wxNOT_FOUND && m_reports->GetSelection() != m_model.GetSelectedIndex())
        m_model.SelectReport(m_reports->GetSelection());
    if (!m_model.CanAccept())
        return;
    if (Validate() && TransferDataFromWindow())
        EndModal(wxID_OK);
}
