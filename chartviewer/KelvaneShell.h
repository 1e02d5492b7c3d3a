// Start-up of the viewer without the application object, so that a test can run it.
#pragma once

#include <wx/docview.h>

class CMainFrame;

// The document manager of the viewer: one document at a time, four recent files.
class CKelvaneDocManager : public wxDocManager
{
public:
    static constexpr int kRecentFiles = 4;

    CKelvaneDocManager();
    wxFileHistory* OnCreateFileHistory() override;
};

// Registers the one document template with the manager.
wxDocTemplate* RegisterKelvaneTemplate(wxDocManager& manager);

// Makes the frame and makes it the application's top window; nullptr when it cannot be made.
CMainFrame* CreateKelvaneFrame(wxDocManager& manager);

// Opens path as the document, or makes an empty document when path is empty. False when
// the file cannot be read; the reason has then been logged as an error.
bool OpenKelvaneDocument(wxDocManager& manager, const wxString& path);
