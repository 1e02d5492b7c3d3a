#pragma once
// Copies of a database file that a killed process left half written: a backup's "<name>.partial",
// a compaction's "<name>.compacting", each maybe with its "-journal". A copy carries a lock of its
// own from the moment its file is made until it has its name (CopyBeingWritten), besides the
// engine's locks while the engine writes it; a file that carries no lock now is no copy in the
// making, and goes. A lock goes with the process that holds it, however that process ends.

#include <wx/string.h>

namespace db {

// Whether some connection (of any process, on any computer that shares the folder) holds the
// engine's lock on the file now, or a copy is being written into it: it is being written or read.
bool IsFileInUse(const wxString& path);

// The file of a copy being written, made here (it must not exist yet) and marked in use while the
// object lives: the copy is written into it and renamed to its name before the object ends (the
// mark follows the file through the rename). The engine's own locks do not cover the whole of it:
// a copy waits for its source before the engine locks it, and the copy is renamed after the
// engine let it go.
//
// A copy that never got its name (a failure, or the object ended before Publish) is removed.
class CopyBeingWritten
{
public:
    // The file at the path. Throws the layer's exception when the file cannot be made.
    explicit CopyBeingWritten(const wxString& path);
    // A file of a name no other copy has: target + "." + six letters or digits + suffix, so that
    // copies of several workstations to one name never write into one file.
    CopyBeingWritten(const wxString& target, const wxString& suffix);
    ~CopyBeingWritten();
    CopyBeingWritten(const CopyBeingWritten&) = delete;
    CopyBeingWritten& operator=(const CopyBeingWritten&) = delete;

    // The file, open for reading and writing while the object lives.
    int Descriptor() const { return m_descriptor; }
    const wxString& Path() const { return m_path; }

    // Puts the whole copy under the name in one step. A file already there is replaced when
    // `replace` says so; otherwise it stays, and the result is false with the copy unnamed still.
    // Throws the layer's exception when the name cannot be given.
    bool Publish(const wxString& name, bool replace);

private:
    wxString m_path;
    int m_descriptor;
    bool m_published = false;
};

// Removes the files of the folder whose names match the pattern (with "*" and "?") and that no
// connection holds, with the "-journal" beside each, save those written in the last seconds (a
// copy just begun is marked a moment after it is made); a journal whose file has gone goes too. The
// number of files removed.
int RemoveLeftoverCopies(const wxString& folder, const wxString& pattern);

} // namespace db
