#include "platform/db/LeftoverCopies.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <random>
#include <set>

#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

#include "platform/db/Exception.h"

namespace db {

namespace {

// The bytes of a database file that the engine locks while a connection reads or writes it (its
// pending, reserved and shared bytes, at one gigabyte into the file, whatever the file's size).
constexpr off_t kLockBytesStart = 0x40000000;
constexpr off_t kLockBytesLength = 512;
// The byte a copy being written is locked on, just past the engine's bytes: the engine never
// locks it, so the mark and the engine's locks never stand in each other's way.
constexpr off_t kCopyMarkByte = kLockBytesStart + kLockBytesLength;

const char kJournalSuffix[] = "-journal";

// A copy is made under its name and marked a moment later: a file this young and unmarked may be
// one in that moment, and is left to a later sweep.
constexpr time_t kYoungestLeftoverSeconds = 10;

bool JustMade(const wxString& path)
{
    struct stat status;
    return ::stat(path.fn_str(), &status) == 0 && status.st_mtime + kYoungestLeftoverSeconds > ::time(nullptr);
}

} // namespace

bool IsFileInUse(const wxString& path)
{
    const int descriptor = ::open(path.fn_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    struct flock probe = {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = kLockBytesStart;
    probe.l_len = kCopyMarkByte + 1 - kLockBytesStart;
    // An open file description's probe sees every other lock of the range, this process's own
    // connections included. A probe that cannot be made counts as a file in use: it stays.
    const bool probed = ::fcntl(descriptor, F_OFD_GETLK, &probe) == 0;
    ::close(descriptor);
    return !probed || probe.l_type != F_UNLCK;
}

namespace {

int MakeMarkedFile(const wxString& path)
{
    const int descriptor = ::open(path.fn_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (descriptor < 0)
        return descriptor;
    // A lock of the open file description: no other descriptor of the file, the engine's
    // included, drops it when it is closed. A file system without such locks gives none, and its
    // probes cannot be made either, which keeps every copy.
    struct flock mark = {};
    mark.l_type = F_WRLCK;
    mark.l_whence = SEEK_SET;
    mark.l_start = kCopyMarkByte;
    mark.l_len = 1;
    ::fcntl(descriptor, F_OFD_SETLK, &mark);
    return descriptor;
}

Exception CannotCreate(const wxString& path)
{
    return Exception(kErrorFileNotFound,
                     "Cannot create the file '" + path + "': " + wxString::FromUTF8(std::strerror(errno)));
}

enum class Naming
{
    kNamed,
    kNameTaken,
    kFailed, // errno says why
};

// Gives the file `from` the name `to` unless a file is there already. Where the file system can
// do neither the one-step rename nor a hard link (some shares), the name is looked at first,
// which leaves a moment in which another copy may take it.
Naming RenameWithoutReplacing(const wxString& from, const wxString& to)
{
    const wxCharBuffer source = from.fn_str();
    const wxCharBuffer target = to.fn_str();
    if (::renameat2(AT_FDCWD, source, AT_FDCWD, target, RENAME_NOREPLACE) == 0)
        return Naming::kNamed;
    if (errno == EEXIST)
        return Naming::kNameTaken;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return Naming::kFailed;
    if (::link(source, target) == 0)
    {
        ::unlink(source);
        return Naming::kNamed;
    }
    if (errno == EEXIST)
        return Naming::kNameTaken;
    struct stat there;
    if (::lstat(target, &there) == 0)
        return Naming::kNameTaken;
    return ::rename(source, target) == 0 ? Naming::kNamed : Naming::kFailed;
}

} // namespace

CopyBeingWritten::CopyBeingWritten(const wxString& path) : m_path(path), m_descriptor(MakeMarkedFile(path))
{
    if (m_descriptor < 0)
        throw CannotCreate(path);
}

CopyBeingWritten::CopyBeingWritten(const wxString& target, const wxString& suffix) : m_descriptor(-1)
{
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device device;
    std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof kLetters) - 2);
    for (int attempt = 0; m_descriptor < 0; ++attempt)
    {
        wxString unique;
        for (int i = 0; i < 6; ++i)
            unique += kLetters[pick(device)];
        m_path = target + "." + unique + suffix;
        m_descriptor = MakeMarkedFile(m_path);
        if (m_descriptor < 0 && (errno != EEXIST || attempt == 100))
            throw CannotCreate(m_path);
    }
}

CopyBeingWritten::~CopyBeingWritten()
{
    ::close(m_descriptor);
    if (!m_published)
        ::unlink(m_path.fn_str());
}

bool CopyBeingWritten::Publish(const wxString& name, bool replace)
{
    if (m_published)
        throw Exception(kErrorInternal, "The copy '" + name + "' has its name already.");
    const Naming naming = replace ? (::rename(m_path.fn_str(), name.fn_str()) == 0 ? Naming::kNamed : Naming::kFailed)
                                  : RenameWithoutReplacing(m_path, name);
    if (naming == Naming::kFailed)
        throw Exception(kErrorFileNotFound,
                        "Cannot write the copy '" + name + "': " + wxString::FromUTF8(std::strerror(errno)));
    m_published = naming == Naming::kNamed;
    return m_published;
}

int RemoveLeftoverCopies(const wxString& folder, const wxString& pattern)
{
    wxLogNull quiet;
    wxDir dir(folder);
    if (!dir.IsOpened())
        return 0;
    std::set<wxString> names;
    wxString name;
    for (bool more = dir.GetFirst(&name, wxString(), wxDIR_FILES | wxDIR_HIDDEN); more; more = dir.GetNext(&name))
        names.insert(name);
    int removed = 0;
    const auto remove = [&](const wxString& file) {
        if (wxRemoveFile(wxFileName(folder, file).GetFullPath()))
            ++removed;
    };
    for (const wxString& file : names)
    {
        if (wxMatchWild(pattern, file, false))
        {
            const wxString path = wxFileName(folder, file).GetFullPath();
            if (IsFileInUse(path) || JustMade(path))
                continue;
            remove(file);
            if (names.count(file + kJournalSuffix))
                remove(file + kJournalSuffix);
        }
        else if (file.EndsWith(kJournalSuffix) && !names.count(file.Left(file.length() - strlen(kJournalSuffix))) &&
                 wxMatchWild(pattern, file.Left(file.length() - strlen(kJournalSuffix)), false))
        {
            remove(file);
        }
    }
    return removed;
}

} // namespace db
