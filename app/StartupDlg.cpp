#include "app/StartupDlg.h"

#include <wx/button.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/xrc/xmlres.h>

#include "app/AppDatabase.h"
#include "app/MessageText.h"
#include "app/StartupChoice.h"
#include "platform/db/Database.h"

CStartupDlg::CStartupDlg(wxWindow* parent, const wxString& folder, const wxString& databasePath)
    : m_folder(folder.empty() ? wxGetCwd() : folder)
{
    m_loaded = wxXmlResource::Get()->LoadDialog(this, parent, "CStartupDlg");
    if (!m_loaded)
        return;
    wxString openPath = databasePath;
    if (openPath.empty() && GetAppDatabase())
        openPath = GetAppDatabase()->GetPath();

    XRCCTRL(*this, "1246", wxRadioButton)->SetValue(true);
    m_files = XRCCTRL(*this, "1249", wxListBox);
    m_files->Clear();
    m_files->Append(GetMessageText("commom/another-place"));
    for (const wxString& name : ListStartupImportFiles(m_folder, openPath))
        m_files->Append(name);
    // A choice whose operation this build lacks could only fail and keep the dialog open.
    const StartupChoiceServices& services = GetStartupChoiceServices();
    const bool canImport = static_cast<bool>(services.importDatabase);
    XRCCTRL(*this, "1248", wxRadioButton)->Enable(static_cast<bool>(services.deleteDemoData));
    XRCCTRL(*this, "1250", wxRadioButton)->Enable(canImport);
    m_files->Enable(canImport);
    if (canImport && m_files->GetCount() > 1)
    {
        XRCCTRL(*this, "1250", wxRadioButton)->SetValue(true);
        m_files->SetSelection(1);
    }
    m_files->Bind(wxEVT_SET_FOCUS, &CStartupDlg::OnFilesFocus, this);
    Bind(wxEVT_BUTTON, &CStartupDlg::OnOK, this, wxID_OK);
    GetSizer()->SetSizeHints(this);
    CentreOnScreen();
}

bool CStartupDlg::IsChecked(int id) const
{
    auto* radio = dynamic_cast<wxRadioButton*>(FindWindow(id));
    return radio && radio->GetValue();
}

void CStartupDlg::OnFilesFocus(wxFocusEvent& event)
{
    XRCCTRL(*this, "1250", wxRadioButton)->SetValue(true);
    event.Skip();
}

void CStartupDlg::OnOK(wxCommandEvent&)
{
    StartupChoice choice = StartupChoice::None;
    if (IsChecked(IDC_KEEP_DEMO))
        choice = StartupChoice::KeepDemoData;
    else if (IsChecked(IDC_DELETE_DEMO))
        choice = StartupChoice::DeleteDemoData;
    else if (IsChecked(IDC_IMPORT))
        choice = StartupChoice::ImportDatabase;

    // The first entry ("another place") leaves the choice of the file to the import.
    wxString path;
    const int selected = m_files->GetSelection();
    if (choice == StartupChoice::ImportDatabase && selected > 0)
        path = wxFileName(m_folder, m_files->GetString(selected)).GetFullPath();

    if (ApplyStartupChoice(choice, path))
        EndModal(wxID_OK);
}
