#include "scripting/Backup.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>

#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

#include "app/AppConst.h"
#include "app/AppDatabase.h"
#include "app/Conversions.h"
#include "app/MessageText.h"
#include "app/ProgressDlg.h"
#include "app/Users.h"
#include "platform/db/Database.h"
#include "platform/db/LeftoverCopies.h"
#include "platform/ole/Clock.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/StringTable.h"
#include "scripting/Scripter.h"

const char* const kCopyBeforeImport = "ПередПереносомДанных_";
const char* const kCopyBeforeDemoRemoval = "ПередУдалениемДемоДанных_";
const char* const kCopyBeforeCompaction = "ПередСжатиемБД_";
const char* const kCopyBeforeArchive = "ПередАрхивациейДанных_";
const char* const kCopyBeforeDemoShift = "ПередАктуализациейДемоДанных_";

namespace {

const unsigned kDefaultDatabaseName = 104;
const char* const kCopyTimePattern = "%Y_%m_%d_%H%M%S";
const char* const kDefaultFolder = "backup";

BackupPathDialog g_pathDialog;

wxString DatabaseFolder()
{
    db::Database* database = GetAppDatabase();
    return database ? wxFileName(database->GetPath()).GetPath() : wxString();
}

bool MakeFolder(const wxString& folder)
{
    // A folder that cannot be made is answered here, not by a log window of the toolkit.
    wxLogNull quiet;
    return wxDirExists(folder) || wxMkdir(folder);
}

int64_t Seconds(const ole::DateTime& moment)
{
    return std::llround(moment.GetValue() * 86400.0);
}

} // namespace

wxString GetBackupBaseName()
{
    const wxString name = ui::LoadString(kDefaultDatabaseName);
    const int dot = name.Find('.', true);
    return dot == wxNOT_FOUND ? wxString() : name.Left(size_t(dot));
}

wxString ResolveBackupFolder(const wxString& databaseFolder, const wxString& setting)
{
    if (setting.empty())
        return wxString();
    wxString folder = setting;
    folder.Replace("\\", "/");
    if (!setting.StartsWith("/"))
        folder = databaseFolder + "/" + folder;
    while (folder.Replace("//", "/"))
        ;
    if (folder.length() > 1 && folder.EndsWith("/"))
        folder.RemoveLast();
    return folder;
}

wxString GetBackupFolder()
{
    const wxString databaseFolder = DatabaseFolder();
    if (databaseFolder.empty())
        return wxString();
    CAppConst* constants = GetAppConstants();
    const wxString setting = constants ? constants->GetConstant("%backup_path%") : wxString();
    const wxString folder = ResolveBackupFolder(databaseFolder, setting);
    if (!folder.empty() && MakeFolder(folder))
        return folder;
    const wxString fallback = databaseFolder + "/" + kDefaultFolder;
    MakeFolder(fallback);
    if (constants && setting != kDefaultFolder)
        constants->SetConstant("%backup_path%", kDefaultFolder, true);
    return fallback;
}

bool CopyDatabase(db::Database* database, const wxString& path, db::ExistingCopy existing, wxString* written,
                  wxString* error)
{
    try
    {
        if (!database)
            throw db::Exception(db::kErrorClosed, "No database is open.");
        // What backups killed while they wrote left in the folder (and what earlier releases'
        // named "<copy>.partial"); a copy another workstation is writing there now stays.
        const wxString folder = wxFileName(path).GetPath();
        db::RemoveLeftoverCopies(folder, "*.mdb.??????.partial");
        db::RemoveLeftoverCopies(folder, "*.mdb.partial");
        const wxString copy = database->BackupTo(path, existing);
        if (written)
            *written = copy;
        return true;
    }
    catch (const db::Exception& failure)
    {
        if (error)
            *error = failure.GetMessage();
        return false;
    }
}

bool CopyOpenDatabase(const wxString& path, wxString* error)
{
    return CopyDatabase(GetAppDatabase(), path, db::ExistingCopy::kReplace, nullptr, error);
}

bool MakeSafetyCopy(const wxString& prefix, wxString* error, wxString* written)
{
    const wxString folder = GetBackupFolder();
    if (folder.empty())
    {
        if (error)
            *error = "No database is open.";
        return false;
    }
    const wxString name = (prefix.empty() ? wxString("COPY_") : prefix) +
                          ole::Clock::Now().Format(kCopyTimePattern) + ".mdb";
    return CopyDatabase(GetAppDatabase(), folder + "/" + name, db::ExistingCopy::kKeep, written, error);
}

bool EnsureSafetyCopy(const wxString& prefix, wxString* written)
{
    wxString error;
    if (MakeSafetyCopy(prefix, &error, written))
        return true;
    ui::MessageBox(FormatMessageText("scripter/backup/safety-copy-failed", error), wxString(),
                   ui::MB_OK | ui::MB_ICONSTOP);
    return false;
}

bool IsAutoBackupDue(const wxString& lastBackup, const wxString& periodHours, const ole::DateTime& now)
{
    const ole::DateTime last = ParseCompactDateTime(lastBackup);
    wxString period = periodHours;
    long hours = 0;
    if (!period.Trim(true).Trim(false).ToLong(&hours))
        hours = 0;
    // A date the digits do not make (month 13, say) counts as no date: the backup is due.
    if (!last.IsValid())
        return true;
    return Seconds(last) + int64_t(hours) * 3600 <= Seconds(now);
}

wxString MakeAutoBackupName(const wxString& base, const ole::DateTime& moment)
{
    return base + "_" + moment.Format(kCopyTimePattern) + ".mdb";
}

bool IsAutoBackupName(const wxString& fileName, const wxString& base)
{
    const wxString prefix = base + "_";
    const wxString pattern = "0000_00_00_000000";
    if (!fileName.StartsWith(prefix) || !fileName.EndsWith(".mdb") ||
        fileName.length() < prefix.length() + pattern.length() + 4)
        return false;
    const auto isDigit = [](wxUniChar c) { return c >= '0' && c <= '9'; };
    const wxString middle = fileName.Mid(prefix.length(), pattern.length());
    for (size_t i = 0; i < pattern.length(); ++i)
    {
        const bool digitWanted = pattern[i] == '0';
        if (digitWanted ? !isDigit(middle[i]) : middle[i] != pattern[i])
            return false;
    }
    // The number a copy of the same second takes: "_2", "_3", …
    const wxString number = fileName.Mid(prefix.length() + pattern.length()).BeforeLast('.');
    if (number.empty())
        return true;
    if (number.length() < 2 || number[0] != '_' || number[1] == '0')
        return false;
    for (size_t i = 1; i < number.length(); ++i)
        if (!isDigit(number[i]))
            return false;
    return true;
}

bool CopyAutoBackup(db::Database* database, AutoBackupPlan& plan)
{
    wxString written;
    if (!CopyDatabase(database, plan.folder + "/" + plan.name, db::ExistingCopy::kKeep, &written))
        return false;
    plan.name = wxFileName(written).GetFullName();
    return true;
}

std::vector<wxString> ChooseBackupsToDelete(std::vector<BackupFileInfo> files, size_t count,
                                            const wxString& keep)
{
    std::stable_sort(files.begin(), files.end(), [](const BackupFileInfo& a, const BackupFileInfo& b) {
        if (a.valid != b.valid)
            return !a.valid;
        if (a.valid && a.created != b.created)
            return a.created < b.created;
        return a.name < b.name;
    });
    std::vector<wxString> doomed;
    size_t left = files.size();
    for (const BackupFileInfo& file : files)
    {
        if (left <= count)
            break;
        if (file.name == keep)
            continue;
        doomed.push_back(file.name);
        --left;
    }
    return doomed;
}

bool GetFileCreationTime(const wxString& path, int64_t& nanoseconds)
{
    struct statx info = {};
    const wxScopedCharBuffer name = path.fn_str();
    if (::statx(AT_FDCWD, name.data(), 0, STATX_BTIME | STATX_MTIME, &info) != 0)
        return false;
    if (!(info.stx_mask & (STATX_BTIME | STATX_MTIME)))
        return false;
    const struct statx_timestamp& time = (info.stx_mask & STATX_BTIME) ? info.stx_btime : info.stx_mtime;
    nanoseconds = int64_t(time.tv_sec) * 1000000000 + time.tv_nsec;
    return true;
}

std::vector<BackupFileInfo> ListAutoBackups(const wxString& folder, const wxString& base)
{
    std::vector<BackupFileInfo> files;
    wxLogNull quiet;
    wxDir dir(folder);
    if (!dir.IsOpened())
        return files;
    wxString name;
    for (bool more = dir.GetFirst(&name, wxString(), wxDIR_FILES | wxDIR_HIDDEN); more; more = dir.GetNext(&name))
    {
        if (!IsAutoBackupName(name, base))
            continue;
        BackupFileInfo file;
        file.name = name;
        file.valid = GetFileCreationTime(folder + "/" + name, file.created);
        files.push_back(file);
    }
    return files;
}

void CopyFolderFiles(const wxString& sourceFolder, const wxString& targetFolder)
{
    wxString target = targetFolder;
    if (!target.EndsWith("/"))
        target += "/";
    wxLogNull quiet;
    wxDir dir(sourceFolder);
    if (!dir.IsOpened())
        return;
    wxString name;
    // Hidden files and folders are left out, as the system files were.
    for (bool more = dir.GetFirst(&name, wxString(), wxDIR_FILES); more; more = dir.GetNext(&name))
        wxCopyFile(sourceFolder + "/" + name, target + name, true);
}

void SetBackupPathDialog(BackupPathDialog dialog)
{
    g_pathDialog = std::move(dialog);
}

void CScripter::BackupDatabase()
{
    if (!HasRight("ScriptsBackup"))
    {
        ui::MessageBox(GetMessageText("access/not-enough-priv"), wxString(), ui::MB_OK | ui::MB_ICONEXCLAMATION);
        return;
    }
    if (ui::MessageBox(GetMessageText("scripter/backup/alert"), wxString(),
                       ui::MB_YESNO | ui::MB_ICONEXCLAMATION) != ui::IDYES)
        return;
    const wxString suggested = GetBackupBaseName() + "_" + ole::Clock::Now().Format("%Y_%m_%d") + ".mdb";
    wxString path;
    if (!g_pathDialog || !g_pathDialog(GetBackupFolder(), suggested, GetMessageText("file-templates/mdb"), path) ||
        path.empty())
        return;
    wxString error;
    if (!CopyOpenDatabase(path, &error))
        ui::MessageBox(FormatMessageText("scripter/backup/failed", path, error), wxString(),
                       ui::MB_OK | ui::MB_ICONSTOP);
}

AutoBackupPlan PlanAutoBackup(const ole::DateTime& now, const std::function<void(int)>& progress)
{
    AutoBackupPlan plan;
    CAppConst* constants = GetAppConstants();
    const bool due = constants && IsAutoBackupDue(constants->GetConstant("%backup_last_date%"),
                                                  constants->GetConstant("%backup_period%"), now);
    if (progress)
        progress(40);
    if (!due)
        return plan;
    plan.folder = GetBackupFolder();
    plan.due = !plan.folder.empty();
    plan.moment = now;
    plan.name = MakeAutoBackupName(GetBackupBaseName(), now);
    return plan;
}

void FinishAutoBackup(const AutoBackupPlan& plan, const std::function<void(int)>& progress)
{
    CAppConst* constants = GetAppConstants();
    if (!constants)
        return;
    constants->SetConstant("%backup_last_date%", plan.moment.Format("%Y-%m-%d %H:%M:%S"), true);
    long count = 0;
    if (!constants->GetConstant("%backup_count%").ToLong(&count) || count < 1)
    {
        count = 2;
        constants->SetConstant("%backup_count%", "2", true);
    }
    const std::vector<BackupFileInfo> files = ListAutoBackups(plan.folder, GetBackupBaseName());
    if (progress)
        progress(90);
    wxLogNull quiet;
    for (const wxString& doomed : ChooseBackupsToDelete(files, size_t(count), plan.name))
        wxRemoveFile(plan.folder + "/" + doomed);
}

AutoBackupProgress::AutoBackupProgress(Place place) : m_place(place)
{
    Step(20);
}

AutoBackupProgress::~AutoBackupProgress()
{
    End();
}

bool AutoBackupProgress::IsOwn() const
{
    const CProgressDlg* progress = GetProgressDlg();
    return m_showing != 0 && progress && progress->GetShowing() == m_showing;
}

void AutoBackupProgress::Step(int percent)
{
    if (m_ended)
        return;
    m_percent = percent;
    if (!IsOwn())
    {
        if (GetProgressDlg())
            return;
        if (m_place == Place::Aside)
            BeginProgressAside();
        else
            BeginProgress();
        CProgressDlg* progress = GetProgressDlg();
        if (!progress)
            return;
        m_showing = progress->GetShowing();
        progress->SetText(GetMessageText("action/reserving_copy"));
    }
    GetProgressDlg()->SetProgress(percent / 100.0);
}

void AutoBackupProgress::End()
{
    if (m_ended)
        return;
    Step(100);
    m_ended = true;
    if (IsOwn())
        EndProgress();
}

std::function<void(int)> AutoBackupProgress::Steps()
{
    return [this](int percent) { Step(percent); };
}

void CScripter::RunAutoBackup()
{
    AutoBackupProgress progress(AutoBackupProgress::Place::Window);
    AutoBackupPlan plan = PlanAutoBackup(ole::Clock::Now(), progress.Steps());
    progress.Step(60);
    // A failed copy leaves the date as it was, so the next run tries again.
    const bool copied = plan.due && CopyAutoBackup(GetAppDatabase(), plan);
    progress.Step(80);
    if (copied)
        FinishAutoBackup(plan, progress.Steps());
    progress.End();
}
