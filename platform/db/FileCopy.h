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
// its first step to its last ends the copy. On a file that other workstations keep changing, the
// last passes try to hold the read transaction from their first block to their last: they only
// read and compare, and write the few blocks changed since, so the commits wait for them a moment,
// and the copy ends whole. A pass that finds itself holding the file longer than `longestHold`
// (a slow disk, a busy machine) lets the writers in and goes on in steps, so no commit ever waits
// much longer than that; a file that changed during every such pass for as long as the busy
// time-out gives no copy, with a message that says so. The copy goes to the disk while it is
// written, so that its final flush does not stand in front of the commits of others on that disk.

#include <chrono>
#include <functional>

#include <wx/string.h>

namespace db {
namespace detail {

class Connection;

struct CopySteps
{
    // The longest the copy holds its read transaction at once: a commit of another connection
    // waits about that long for the copy, and then its busy handler's next look.
    std::chrono::milliseconds hold{200};
    // The passes in steps after the first; when the last of them too saw a commit, passes that
    // try to hold the file throughout follow.
    int passes = 1;
    // The longest such a pass holds the file: about what a 400 MB file takes to read from the
    // system's cache and compare.
    std::chrono::milliseconds longestHold{350};
    // Called each time the copy has let the file go between two of its steps, holding nothing: a
    // test commits there what must fall between the steps.
    std::function<void()> betweenSteps;
};

// Copies the main database of the connection into the file open as `target` (a descriptor,
// written from its start and cut to the database's length) and flushes it to the disk. Outside any
// transaction of the connection (kErrorTransaction). A copy that waited for the file past the
// connection's busy time-out, or found it changed by others for that long, fails with kErrorCopyKeptChanging, one that cannot read or write its
// files with the cause; `targetPath` names the copy in the message. Gives the number of passes it made.
int CopyFile(Connection& connection, int target, const wxString& targetPath, const CopySteps& steps = {});

} // namespace detail
} // namespace db
