#pragma once
// A copy of an open database file, byte for byte, that other workstations' saves never wait for
// long. The file as it lies on the disk is a whole database while some connection holds a read
// transaction on it (no writer can commit meanwhile), and its bytes, encrypted pages and key salt
// included, open under the same password wherever they are copied: the copy needs neither to
// decrypt nor to encrypt a page.
//
// The copy reads the file in steps, holding its read transaction for at most `hold` at once and
// letting the writers in between. A pass over the file that saw no commit between its steps gives
// a whole copy. When one did, the copy passes over the file again, and writes only the blocks that
// differ from what it has (it keeps a digest of each): a pass that finds the file unchanged from
// its first step to its last ends the copy. A file that changed during every pass fails the copy.

#include <chrono>

#include <wx/string.h>

namespace db {
namespace detail {

class Connection;

struct CopySteps
{
    // The longest the copy holds its read transaction at once: a commit of another connection
    // waits about that long for the copy, and then its busy handler's next look.
    std::chrono::milliseconds hold{200};
    // The passes after the first that may still find the file changed before the copy gives up.
    int passes = 20;
};

// Copies the main database of the connection into the file open as `target` (a descriptor,
// written from its start and cut to the database's length) and flushes it to the disk. Outside any
// transaction of the connection (kErrorTransaction). A copy that never found the file unchanged
// through a pass, or waited for it past the connection's busy time-out, fails with
// kErrorCopyKeptChanging, one that cannot read or write its files with the cause; `targetPath` names the copy in the message. Gives the number of passes it made.
int CopyFile(Connection& connection, int target, const wxString& targetPath, const CopySteps& steps = {});

} // namespace detail
} // namespace db
