#pragma once
// The files the program writes for the moment (report pages, chart data) and deletes at exit.
// The application object owns the one list in use.

#include <vector>

#include <wx/string.h>

class CTempFileList
{
public:
    // Registers the file by its full path; a path registered before (compared exactly, case
    // included) is listed once. A full path longer than the old path buffer is refused with a
    // message box and the answer false.
    bool Add(const wxString& path);

    const std::vector<wxString>& GetFiles() const { return m_files; }

    // Deletes every listed file (one that cannot be deleted is skipped) and empties the list;
    // more than ten files are deleted under the progress indicator.
    void DeleteAll();

private:
    std::vector<wxString> m_files;
};

// The list of the application (null before it made one); the application owns it.
CTempFileList* GetAppTempFiles();
void SetAppTempFiles(CTempFileList* list);

// Registers the file in the application's list.
bool AddTempFile(const wxString& path);
