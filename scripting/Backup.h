#pragma once
// Copies of the open database: the backup folder, the safety copy that a maintenance operation
// makes before it changes data, the pieces of the automatic backup and its rotation (the manual
// and the automatic backup themselves are members of CScripter), and the copy of a folder's
// files. Every copy is the database layer's consistent copy of the open database, read in steps
// while other workstations go on saving; never the file copied as it lies on the disk.

#include <cstdint>
#include <functional>
#include <vector>

#include <wx/string.h>

#include "platform/ole/DateTime.h"

namespace db {
class Database;
enum class ExistingCopy;
}

// The prefixes of the safety copies, one per operation that makes one.
extern const char* const kCopyBeforeImport;        // "ПередПереносомДанных_"
extern const char* const kCopyBeforeDemoRemoval;   // "ПередУдалениемДемоДанных_"
extern const char* const kCopyBeforeCompaction;    // "ПередСжатиемБД_"
extern const char* const kCopyBeforeArchive;       // "ПередАрхивациейДанных_"
extern const char* const kCopyBeforeDemoShift;     // "ПередАктуализациейДемоДанных_"

// The base of the backups' names: the program's default database file name (string 104,
// "salon_2_8_0.mdb") up to its last ".", whatever file is open.
wxString GetBackupBaseName();

// Where the setting "%backup_path%" points for a database in databaseFolder, without looking at
// the disk: a setting that begins with "/" stands as it is; any other lies under the database
// folder, with "\" read as "/" (settings written on the older system) and doubled separators
// collapsed. Empty for an empty setting.
wxString ResolveBackupFolder(const wxString& databaseFolder, const wxString& setting);

// The backup folder, created (one level) when missing. A setting that is empty or names a folder
// that cannot be made gives the folder "backup" beside the database file, and "backup" is
// written back to the setting. Empty while no database is open.
wxString GetBackupFolder();

// Copies the open database into the backup folder as prefix + the local time as
// "%Y_%m_%d_%H%M%S" + ".mdb" ("COPY_" for an empty prefix); a complete copy already of that name
// (another made in the same second) stays, and this one takes the name with "_2", "_3", ….
// Shows nothing: false, with the reason in error, when no copy was made.
// written, when given, learns the path of the copy.
bool MakeSafetyCopy(const wxString& prefix, wxString* error = nullptr, wxString* written = nullptr);
// The same for an operation that must not run without its copy: a failure is shown to the user
// (the operation is cancelled, and why), and the caller stops.
bool EnsureSafetyCopy(const wxString& prefix, wxString* written = nullptr);

// Copies the open database to the path, replacing a file there (the manual backup, whose user
// chose to replace it); false with the reason in error.
bool CopyOpenDatabase(const wxString& path, wxString* error = nullptr);
// Copies the database given (a connection of a thread of its own, say), on the thread that uses
// that connection, to the path; a file there is replaced or kept as `existing` says, and written
// gives the path of the copy. False, with the reason in error, for none. The partial copies that
// killed backups left in the path's folder go first; the copies other workstations are writing
// there stay.
bool CopyDatabase(db::Database* database, const wxString& path, db::ExistingCopy existing,
                  wxString* written = nullptr, wxString* error = nullptr);

// Whether the automatic backup is due at now: the last backup's date and time read by its digits
// (fewer than 12 give 30 December 1899, so a backup is due), plus the period in whole hours (not
// a number counts as 0), is not later than now. Compared to the second.
bool IsAutoBackupDue(const wxString& lastBackup, const wxString& periodHours, const ole::DateTime& now);

// The name of an automatic backup: base + "_" + "%Y_%m_%d_%H%M%S" + ".mdb".
wxString MakeAutoBackupName(const wxString& base, const ole::DateTime& moment);
// Whether the file name is exactly of that form, or of it with "_" and a number before ".mdb"
// (a backup of another workstation in the same second); the rotation touches no other file.
bool IsAutoBackupName(const wxString& fileName, const wxString& base);

// A file of the backup folder as the rotation sees it.
struct BackupFileInfo
{
    wxString name;
    int64_t created = 0; // nanoseconds since the epoch
    bool valid = false;  // false when the time could not be read
};

// The files the rotation deletes so that `count` remain, oldest first: the earliest creation
// time goes first (equal times by name, and a file without a readable time counts as older than
// any with one); the file named `keep` (the copy just made) is never among them.
std::vector<wxString> ChooseBackupsToDelete(std::vector<BackupFileInfo> files, size_t count,
                                            const wxString& keep);

// When the file was made: its birth time where the file system keeps one, else the time it was
// last written. False when neither can be read.
bool GetFileCreationTime(const wxString& path, int64_t& nanoseconds);

// The automatic backups in the folder, with their creation times.
std::vector<BackupFileInfo> ListAutoBackups(const wxString& folder, const wxString& base);

// The progress indicator of one automatic backup, shown from its first step to its last: made at
// 20 % with the text of "action/reserving_copy", ended at 100 % by End (or with the object). A
// backup that runs aside shows it in the main window's status bar while the user works there, and
// in the progress window where no main window is up; one the program waits for, in the progress
// window. While another's work shows the indicator, the backup leaves it alone; when that work
// ends it (or the status bar goes with the main window), the next step shows the backup's again.
class AutoBackupProgress
{
public:
    enum class Place
    {
        Window,
        Aside,
    };

    explicit AutoBackupProgress(Place place);
    ~AutoBackupProgress();
    AutoBackupProgress(const AutoBackupProgress&) = delete;
    AutoBackupProgress& operator=(const AutoBackupProgress&) = delete;

    void Step(int percent);
    // Shows the last step again where the indicator has gone meanwhile.
    void Show() { Step(m_percent); }
    void End();
    // Step, for the plan and the finish below.
    std::function<void(int)> Steps();

private:
    bool IsOwn() const;

    Place m_place;
    unsigned m_showing = 0;  // the showing of the indicator this backup began
    int m_percent = 20;
    bool m_ended = false;
};

// The automatic backup in its steps, so that the copy can run on a thread and a connection of
// its own while the program is used (CBackgroundBackup): the plan and the finish read and write
// the settings on the program's thread; the copy between them is CopyDatabase.
struct AutoBackupPlan
{
    bool due = false;    // a backup is due and its folder is there
    wxString folder;     // the backup folder
    wxString name;       // the copy's file name in it; after the copy, the name it has
    ole::DateTime moment; // the time in the name, written as the last backup's date
};
// Whether the automatic backup is due at now (the settings "%backup_last_date%" and
// "%backup_period%"), and where it goes; the folder is made when missing. `progress`, when given,
// is told 40 (per cent) once the question is answered.
AutoBackupPlan PlanAutoBackup(const ole::DateTime& now, const std::function<void(int)>& progress = {});
// Makes the plan's copy from the database given (on the thread that uses it); a complete copy of
// another workstation already under the name stays, and the plan takes the name this copy got.
// False when no copy was made.
bool CopyAutoBackup(db::Database* database, AutoBackupPlan& plan);
// After the plan's copy was made: its time becomes "%backup_last_date%", and the rotation
// deletes the oldest automatic backups of the folder beyond "%backup_count%" (0 or none: 2, and
// the setting says so). A failed copy is not finished, so the next run tries again. `progress`,
// when given, is told 90 (per cent) once the backups are listed.
void FinishAutoBackup(const AutoBackupPlan& plan, const std::function<void(int)>& progress = {});

// Copies the plain files of the source folder (not folders, not hidden files) into the target
// folder (given with or without a trailing separator), replacing files of the same names;
// failures are not reported.
void CopyFolderFiles(const wxString& sourceFolder, const wxString& targetFolder);

// The save dialog of the manual backup: starts in the folder with the suggested file name and a
// filter in the older form ("description|pattern|…||"); true with the chosen path (".mdb" added
// when it has no extension) after the user confirmed. The program installs the system's dialog.
using BackupPathDialog = std::function<bool(const wxString& folder, const wxString& suggestedName,
                                            const wxString& filter, wxString& path)>;
void SetBackupPathDialog(BackupPathDialog dialog);
