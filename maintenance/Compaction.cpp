#include "maintenance/Compaction.h"

#include <memory>

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

#include "app/MessageText.h"
#include "app/ProgressDlg.h"
#include "app/Users.h"
#include "platform/db/Database.h"
#include "platform/ui/MessageBox.h"
#include "scripting/Backup.h"

namespace {

// The texts of the command, read while the message store is open.
struct CompactionTexts
{
    wxString done = GetMessageText("common/compact-isdone") + "\n" + GetMessageText("common/advice-to-restart");
    wxString failed = GetMessageText("common/error-in-compact");
    wxString renameFailed = GetMessageText("common/rename-error");
    wxString inUse = GetMessageText("common/compact-db-in-use");
    wxString reopenFailed = GetMessageText("common/compact-reopen-failed");
};

// Puts the compacted copy in the file's place through the parked name. On any failure the files
// are put back as they were (the original under its name, no copy left) and the answer is false.
bool SwapFiles(CCompactionSite& site, const wxString& path, const wxString& compacted)
{
    const wxString parked = path + ".tmp";
    if (!site.RenameFile(path, parked))
    {
        site.RemoveFile(compacted);
        return false;
    }
    if (!site.RenameFile(compacted, path))
    {
        site.RenameFile(parked, path);
        site.RemoveFile(compacted);
        return false;
    }
    if (!site.RemoveFile(parked))
    {
        site.RenameFile(path, compacted);
        site.RenameFile(parked, path);
        site.RemoveFile(compacted);
        return false;
    }
    return true;
}

} // namespace

bool CCompactionSite::RenameFile(const wxString& from, const wxString& to)
{
    wxLogNull quiet;
    return wxRenameFile(from, to, false);
}

bool CCompactionSite::RemoveFile(const wxString& path)
{
    wxLogNull quiet;
    return wxRemoveFile(path);
}

wxString FindCompactedName(const wxString& databasePath)
{
    const wxFileName file(databasePath);
    const wxString extension = file.HasExt() ? "." + file.GetExt() : wxString();
    for (int number = 1;; ++number)
    {
        const wxString name =
            wxFileName(file.GetPath(), wxString::Format("%s-%d%s", file.GetName(), number, extension)).GetFullPath();
        if (!wxFileName::Exists(name))
            return name;
    }
}

void CompactDatabase(CCompactionSite& site, const wxString& databasePath, const wxString& password)
{
    // It takes the file from every workstation for a while: the administrator's decision.
    if (!IsCurrentUserAdmin())
    {
        ui::MessageBox(GetMessageText("access/not-enough-priv"), wxString(), ui::MB_OK | ui::MB_ICONEXCLAMATION);
        return;
    }
    if (!EnsureSafetyCopy(wxString::FromUTF8(kCopyBeforeCompaction)))
        return;
    if (site.HasOpenDocuments())
    {
        ui::MessageBox(GetMessageText("common/some-childw-open"), wxString(), ui::MB_OK);
        return;
    }
    const CompactionTexts texts;
    const wxString compacted = FindCompactedName(databasePath);

    site.CloseDatabase();
    wxString outcome;
    {
        // Held through the swap, so that no connection opens the file meanwhile.
        std::unique_ptr<db::ExclusiveUse> alone;
        try
        {
            alone = std::make_unique<db::ExclusiveUse>(databasePath);
        }
        catch (const db::Exception& error)
        {
            outcome = error.GetCode() == db::kErrorInUse ? texts.inUse : error.GetMessage() + "\n\n" + texts.failed;
        }
        if (alone)
        {
            bool made = false;
            ShowWaitDialog();
            try
            {
                db::Database::Compact(databasePath, compacted, password);
                made = true;
            }
            catch (const db::Exception& error)
            {
                HideWaitDialog();
                ui::MessageBox(error.GetMessage(), wxString(), ui::MB_OK);
                outcome = texts.failed;
            }
            HideWaitDialog();
            if (made)
                outcome = SwapFiles(site, databasePath, compacted) ? texts.done : texts.renameFailed;
        }
    }
    if (!site.ReopenDatabase())
    {
        ui::MessageBox(texts.reopenFailed, wxString(), ui::MB_OK | ui::MB_ICONSTOP);
        site.EndProgram();
        return;
    }
    ui::MessageBox(outcome, wxString(), ui::MB_OK);
}
