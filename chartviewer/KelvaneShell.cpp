#include "chartviewer/KelvaneShell.h"

#include "chartviewer/KelvaneDoc.h"
#include "chartviewer/KelvaneView.h"
#include "chartviewer/MainFrame.h"

#include <wx/app.h>
#include <wx/filehistory.h>
#include <wx/msgdlg.h>

CKelvaneDocManager::CKelvaneDocManager() : wxDocManager(0, false)
{
    // Initialised here rather than by the base, so that the file history is ours.
    Initialize();
    SetMaxDocsOpen(1);
}

wxFileHistory* CKelvaneDocManager::OnCreateFileHistory()
{
    return new wxFileHistory(kRecentFiles);
}

wxString CKelvaneDocManager::MakeNewDocumentName()
{
    return wxString::FromUTF8("Безымянный");
}

void CKelvaneLog::DoShowSingleLogMessage(const wxString& message, const wxString&, int style)
{
    wxMessageBox(message, wxTheApp->GetAppDisplayName(), wxOK | style);
}

void CKelvaneLog::DoShowMultipleLogMessages(const wxArrayString& messages, const wxArrayInt&,
                                            const wxArrayLong&, const wxString&, int style)
{
    wxString text;
    for (const wxString& message : messages)
        text += (text.empty() ? "" : "\n\n") + message;
    wxMessageBox(text, wxTheApp->GetAppDisplayName(), wxOK | style);
}

wxDocTemplate* RegisterKelvaneTemplate(wxDocManager& manager)
{
    // Chart data files have no extension of their own: any file may be opened.
    return new wxDocTemplate(&manager, wxS("Kelvane"), wxS("*"), wxEmptyString, wxEmptyString,
                             wxS("Kelvane.Document"), wxS("Kelvane.View"), CLASSINFO(CKelvaneDoc),
                             CLASSINFO(CKelvaneView));
}

CMainFrame* CreateKelvaneFrame(wxDocManager& manager)
{
    auto* frame = new CMainFrame;
    if (!frame->Create(&manager, wxTheApp->GetAppDisplayName()))
    {
        frame->Destroy();
        return nullptr;
    }
    wxTheApp->SetTopWindow(frame);
    return frame;
}

bool OpenKelvaneDocument(wxDocManager& manager, const wxString& path)
{
    if (path.empty())
        return manager.CreateNewDocument() != nullptr;
    return manager.CreateDocument(path, wxDOC_SILENT) != nullptr;
}
