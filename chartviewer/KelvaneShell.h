// Start-up of the viewer without the application object, so that a test can run it.
#pragma once

#include <wx/docview.h>
#include <wx/log.h>

class CMainFrame;

// The document manager of the viewer: one document at a time, four recent files.
class CKelvaneDocManager : public wxDocManager
{
public:
    static constexpr int kRecentFiles = 4;

    CKelvaneDocManager();
    wxFileHistory* OnCreateFileHistory() override;
    // A new document is "Безымянный", as the viewer has always called it.
    wxString MakeNewDocumentName() override;
};

// The viewer's messages: a box titled with the program's title alone (the toolkit's own box adds
// an English word to it), the messages of one moment together.
class CKelvaneLog : public wxLogGui
{
private:
    void DoShowSingleLogMessage(const wxString& message, const wxString& title, int style) override;
    void DoShowMultipleLogMessages(const wxArrayString& messages, const wxArrayInt& severities,
                                   const wxArrayLong& times, const wxString& title, int style) override;
};

// Registers the one document template with the manager.
wxDocTemplate* RegisterKelvaneTemplate(wxDocManager& manager);

// Makes the frame and makes it the application's top window; nullptr when it cannot be made.
CMainFrame* CreateKelvaneFrame(wxDocManager& manager);

// Opens path as the document, or makes an empty document when path is empty. False when
// the file cannot be read; the reason has then been logged as an error.
bool OpenKelvaneDocument(wxDocManager& manager, const wxString& path);
