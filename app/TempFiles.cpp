/*
 * Collects full paths for deletion together later, and reaches one such list through a global
 * pointer that does not own it. AddTempFile forwards to that list and answers false while none is
 * set, so the pointer must be cleared or replaced before its list is destroyed.
 */
#include "app/TempFiles.h"

#include <algorithm>

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

#include "app/MessageText.h"
#include "app/TextUtils.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Progress.h"

namespace {

// The old full-path buffer held 520 characters with its terminating zero.
constexpr size_t kMaxFullPath = 519;
constexpr unsigned kPathTooLongString = 34485;
constexpr size_t kFilesWithoutProgress = 10;

CTempFileList* g_appTempFiles = nullptr;

} // namespace

bool CTempFileList::Add(const wxString& path)
{
    // Made absolute at once, so that a later change of the working directory cannot point the
    // deletion at another file.
    wxFileName name(path);
    name.MakeAbsolute();
    const wxString fullPath = name.GetFullPath();
    if (fullPath.length() > kMaxFullPath)
    {
        ui::MessageBox(FormatResourceString(kPathTooLongString, path), wxString(), ui::MB_OK);
        return false;
    }
    if (std::find(m_files.begin(), m_files.end(), fullPath) == m_files.end())
        m_files.push_back(fullPath);
    return true;
}

void CTempFileList::DeleteAll()
{
    const size_t count = m_files.size();
    // Ten files go without progress, eleven show it.
    const bool showProgress = count > kFilesWithoutProgress;
    if (showProgress)
        ui::BeginProgress(GetMessageText("action/delete-temp-files"));
    {
        // A file the user already deleted or still holds open is no failure worth a message.
        wxLogNull quiet;
        for (size_t i = 0; i < count; ++i)
        {
            if (wxFileExists(m_files[i]))
                wxRemoveFile(m_files[i]);
            // Whole percent by index: of 20 files, i = 5 reports 25 and the last one 95.
            if (showProgress)
                ui::SetProgress(static_cast<int>(i * 100 / count));
        }
    }
    ui::EndProgress();
    m_files.clear();
}

CTempFileList* GetAppTempFiles()
{
    return g_appTempFiles;
}

void SetAppTempFiles(CTempFileList* list)
{
    g_appTempFiles = list;
}

bool AddTempFile(const wxString& path)
{
    return g_appTempFiles && g_appTempFiles->Add(path);
}
