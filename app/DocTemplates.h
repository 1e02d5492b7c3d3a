#pragma once
// The form opener's templates answered by the wx document manager: templates in the order they
// were registered, each known by its document name (the type name of the form opener).

#include <functional>

#include <wx/docview.h>

#include "app/FormOpener.h"

class wxConfigBase;

class CDocManagerTemplates : public CFormTemplates
{
public:
    // Seeking a record is the record documents' business, above this library.
    using RecordFinder = std::function<bool(wxDocument* document, const wxString& criterion)>;

    explicit CDocManagerTemplates(wxDocManager& manager, RecordFinder findRecord = {});

    int FindTemplate(const wxString& typeName) override;
    wxDocument* OpenNew(int templateIndex, const wxString& filter) override;
    wxDocument* OpenOrActivate(int templateIndex) override;
    bool FindRecord(wxDocument* document, const wxString& criterion) override;
    wxDocument* OpenServiceCard(int cardNumber) override;

private:
    wxDocTemplate* GetTemplate(int index) const;

    wxDocManager& m_manager;
    RecordFinder m_findRecord;
};

// The program's document manager, with the recent-file list of the File menu: the last four report
// pages the user opened from files. An entry opens through the opener (in a report window); one
// whose file is gone is named to the user and leaves the list.
class CVelmoraDocManager : public wxDocManager
{
public:
    using FileOpener = std::function<void(const wxString& path)>;

    static constexpr int kRecentFiles = 4;

    void SetRecentFileOpener(FileOpener opener) { m_openRecent = std::move(opener); }
    // The list as the profile keeps it, and back (without the files that are gone).
    void LoadRecentFiles(wxConfigBase& config);
    void SaveRecentFiles(wxConfigBase& config);

    wxFileHistory* OnCreateFileHistory() override;

private:
    void OnRecentFile(wxCommandEvent& event);

    FileOpener m_openRecent;

    wxDECLARE_EVENT_TABLE();
};
