#include "maintenance/Compaction.h"

#include <cstdio>
#include <memory>

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

#include "app/MessageText.h"
#include "app/ProgressDlg.h"
#include "app/Users.h"
#include "platform/db/Database.h"
#include "platform/db/LeftoverCopies.h"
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

// The copies a compaction of the file writes beside it, before each is renamed to its name.
wxString CompactingPattern(const wxString& databasePath)
{
    const wxFileName file(databasePath);
    const wxString extension = file.HasExt() ? "." + file.GetExt() : wxString();
    return file.GetName() + "-*" + extension + ".compacting";
}

} // namespace

bool CCompactionSite::RenameFile(const wxString& from, const wxString& to)
{
    // rename(2) puts the file under the name in one step, replacing what was there: the name never
    // stands empty, however the process ends.
    return std::rename(from.fn_str(), to.fn_str()) == 0;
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
    // The file itself, wherever the program's name for it leads: renamed over a link, the copy
    // would take the link's place and leave the other workstations on the file as it was.
    const wxString file = db::ResolvePath(databasePath);
    const wxString compacted = FindCompactedName(file);

    site.CloseDatabase();
    wxString outcome;
    {
        // Held through the swap, so that no connection opens the file meanwhile.
        std::unique_ptr<db::ExclusiveUse> alone;
        try
        {
            alone = std::make_unique<db::ExclusiveUse>(file);
        }
        catch (const db::Exception& error)
        {
            outcome = error.GetCode() == db::kErrorInUse ? texts.inUse : error.GetMessage() + "\n\n" + texts.failed;
        }
        if (alone)
        {
            // What runs that were killed while they wrote their copy left beside the file.
            db::RemoveLeftoverCopies(wxFileName(file).GetPath(), CompactingPattern(file));
            bool made = false;
            ShowWaitDialog();
            try
            {
                db::Database::Compact(file, compacted, password);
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
            {
                outcome = texts.done;
                if (!site.RenameFile(compacted, file))
                {
                    site.RemoveFile(compacted);
                    outcome = texts.renameFailed;
                }
            }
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
