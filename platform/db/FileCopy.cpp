#include "platform/db/FileCopy.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/db/Connection.h"

namespace db {
namespace detail {

namespace {

using Clock = std::chrono::steady_clock;

// The unit a later pass compares by its digest, and the piece read at once.
constexpr size_t kBlock = 4096;
constexpr size_t kPiece = 256 * kBlock;

uint64_t RotateLeft(uint64_t value, int bits)
{
    return (value << bits) | (value >> (64 - bits));
}

// A digest of a block in four independent lanes of 64-bit multiply-rotate rounds, so that the
// processor works on them side by side: the last pass digests the whole file while the other
// workstations wait, at several gigabytes a second.
uint64_t Digest(const unsigned char* bytes, size_t size)
{
    constexpr uint64_t kPrime1 = 0x9E3779B185EBCA87ULL;
    constexpr uint64_t kPrime2 = 0xC2B2AE3D27D4EB4FULL;
    const auto round = [](uint64_t lane, uint64_t word) {
        return RotateLeft(lane + word * kPrime2, 31) * kPrime1;
    };
    uint64_t lanes[4] = {kPrime1 + kPrime2, kPrime2, 0, 0 - kPrime1};
    size_t at = 0;
    for (; at + 32 <= size; at += 32)
        for (int lane = 0; lane < 4; ++lane)
        {
            uint64_t word;
            std::memcpy(&word, bytes + at + 8 * lane, sizeof word);
            lanes[lane] = round(lanes[lane], word);
        }
    uint64_t digest = RotateLeft(lanes[0], 1) + RotateLeft(lanes[1], 7) + RotateLeft(lanes[2], 12) +
                      RotateLeft(lanes[3], 18) + size;
    for (; at < size; ++at)
        digest = RotateLeft(digest ^ (bytes[at] * kPrime1), 11) * kPrime2;
    digest ^= digest >> 33;
    digest *= kPrime2;
    digest ^= digest >> 29;
    return digest;
}

Exception KeptChanging(const Connection& connection)
{
    return Exception(kErrorCopyKeptChanging,
                     connection.MessageText("db/errors/copy-kept-changing",
                                            "The database could not be copied: another workstation held it too long. "
                                            "Try again later."));
}

// The copy's bytes go to the disk while it is written, a few megabytes at a time, the writing of
// one step awaited when the next has begun, rather than all at the final flush: a flush of hundreds
// of megabytes at once stands in front of every other workstation's commit to the same disk for as
// long as it lasts. Only pacing: what fails to be written is reported by the final flush.
class Writeback
{
public:
    explicit Writeback(int target) : m_target(target) {}
    // Whether the copy, written from the start of the file up to `end`, has a step to send.
    bool Due(sqlite3_int64 end) const { return end - m_begun >= kStep; }
    // Sends the step that ends at `end` and waits for the one before it: never while the file is
    // held, as a slow disk would hold the others' commits too.
    void Send(sqlite3_int64 end)
    {
        ::sync_file_range(m_target, m_begun, end - m_begun, SYNC_FILE_RANGE_WRITE);
        if (m_awaited < m_begun)
            ::sync_file_range(m_target, m_awaited, m_begun - m_awaited,
                              SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
        m_awaited = m_begun;
        m_begun = end;
    }

private:
    static constexpr sqlite3_int64 kStep = 8 << 20;
    int m_target;
    sqlite3_int64 m_awaited = 0; // written to the disk before this
    sqlite3_int64 m_begun = 0;   // being written before this
};

wxString SystemError()
{
    return wxString::FromUTF8(std::strerror(errno));
}

// The file of the connection's main database as the engine's own file handle reads it: no second
// descriptor of the file is opened (closing one would drop the locks the engine holds through
// its own).
class Source
{
public:
    explicit Source(Connection& connection) : m_connection(connection)
    {
        if (sqlite3_file_control(connection.Handle(), "main", SQLITE_FCNTL_FILE_POINTER, &m_file) != SQLITE_OK ||
            !m_file || !m_file->pMethods)
            throw Exception(kErrorInternal, "The database file cannot be read for a copy.");
    }
    ~Source() { Release(); }
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;

    // Takes a read transaction: no other connection commits until Release. The number of the
    // file's contents, which another connection's commit moves on, and the file's length.
    // A file that other connections held past the busy time-out fails the copy with a message of
    // its own: it is the copy that could not be made, not a save.
    void Hold()
    {
        m_connection.Exec("BEGIN");
        m_holding = true;
        Statement version = m_connection.Prepare("PRAGMA main.data_version");
        try
        {
            version.Step();
        }
        catch (const Exception& failure)
        {
            if (failure.GetCode() != kErrorLocked)
                throw;
            throw KeptChanging(m_connection);
        }
        m_version = sqlite3_column_int64(version.Get(), 0);
        version.Release();
        sqlite3_int64 size = 0;
        const int rc = m_file->pMethods->xFileSize(m_file, &size);
        if (rc != SQLITE_OK)
            m_connection.Fail(rc, std::string());
        m_size = size;
        m_since = Clock::now();
    }
    void Release()
    {
        if (!m_holding)
            return;
        m_holding = false;
        sqlite3_exec(m_connection.Handle(), "COMMIT", nullptr, nullptr, nullptr);
    }
    bool Holding() const { return m_holding; }
    Clock::duration Held() const { return Clock::now() - m_since; }
    sqlite3_int64 Version() const { return m_version; }
    sqlite3_int64 Size() const { return m_size; }

    void Read(unsigned char* buffer, size_t size, sqlite3_int64 offset)
    {
        const int rc = m_file->pMethods->xRead(m_file, buffer, static_cast<int>(size), offset);
        if (rc != SQLITE_OK)
            throw Exception(rc, "Cannot read the database file for a copy.");
    }

private:
    Connection& m_connection;
    sqlite3_file* m_file = nullptr;
    bool m_holding = false;
    sqlite3_int64 m_version = 0;
    sqlite3_int64 m_size = 0;
    Clock::time_point m_since;
};

} // namespace

int CopyFile(Connection& connection, int target, const wxString& targetPath, const CopySteps& steps)
{
    if (connection.transactionDepth > 0 || !sqlite3_get_autocommit(connection.Handle()))
        throw Exception(kErrorTransaction, "A copy of the database cannot be made inside a transaction.");
    const auto writeFailure = [&] {
        return Exception(kErrorFileNotFound, "Cannot write the copy '" + targetPath + "': " + SystemError());
    };
    const auto write = [&](const unsigned char* bytes, size_t size, sqlite3_int64 offset) {
        while (size > 0)
        {
            const ssize_t written = ::pwrite(target, bytes, size, offset);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                throw writeFailure();
            bytes += written;
            size -= static_cast<size_t>(written);
            offset += written;
        }
    };

    Source source(connection);
    Writeback writeback(target);
    std::vector<uint64_t> digests; // of every block the copy holds, as written
    std::vector<unsigned char> piece(kPiece);
    // When the passes in steps ran out: from then on each pass tries to hold the file throughout.
    Clock::time_point stepsEnded;
    int pass = 0;
    for (;; ++pass)
    {
        // A pass held throughout needs no look at the file's number; one that found it held
        // longer than `longestHold` lets the writers in and goes on in steps.
        bool whole = pass > steps.passes;
        if (pass == steps.passes + 1)
            stepsEnded = Clock::now();
        bool changed = false;
        sqlite3_int64 version = 0;
        const auto hold = [&](bool first) {
            source.Hold();
            if (!first && source.Version() != version)
                changed = true;
            version = source.Version();
        };
        hold(true);
        for (sqlite3_int64 offset = 0; offset < source.Size(); offset += kPiece)
        {
            if (!source.Holding())
                hold(false);
            if (offset >= source.Size()) // the file became shorter meanwhile
                break;
            const size_t size = static_cast<size_t>(std::min<sqlite3_int64>(kPiece, source.Size() - offset));
            source.Read(piece.data(), size, offset);
            // The piece in hand, the others may come in before it is compared and written.
            if (whole && source.Held() >= steps.longestHold)
                whole = false;
            const auto letGo = [&] {
                source.Release();
                if (steps.betweenSteps)
                    steps.betweenSteps();
            };
            if (!whole && source.Held() >= steps.hold)
                letGo();
            // Written in runs of changed blocks; the first pass writes everything.
            size_t runStart = 0;
            bool inRun = false;
            for (size_t at = 0; at < size; at += kBlock)
            {
                const size_t block = static_cast<size_t>(offset / kBlock) + at / kBlock;
                const uint64_t digest = Digest(piece.data() + at, std::min(kBlock, size - at));
                if (block >= digests.size())
                    digests.resize(block + 1, 0);
                const bool differs = pass == 0 || digests[block] != digest;
                digests[block] = digest;
                if (differs && !inRun)
                {
                    runStart = at;
                    inRun = true;
                }
                else if (!differs && inRun)
                {
                    write(piece.data() + runStart, at - runStart, offset + runStart);
                    inRun = false;
                }
            }
            if (inRun)
                write(piece.data() + runStart, size - runStart, offset + runStart);
            const sqlite3_int64 end = offset + static_cast<sqlite3_int64>(size);
            if (pass == 0 && writeback.Due(end))
            {
                letGo();
                writeback.Send(end);
            }
        }
        const sqlite3_int64 length = source.Size();
        source.Release();
        digests.resize(static_cast<size_t>((length + kBlock - 1) / kBlock));
        if (::ftruncate(target, length) != 0)
            throw writeFailure();
        if (!changed)
            break;
        // A file changed during every pass, each too long to hold throughout (a slow disk or
        // share, or the machine busy): given up after as long as a save waits for a held file.
        if (pass > steps.passes &&
            Clock::now() - stepsEnded >= std::chrono::milliseconds(connection.GetBusyTimeout()))
            throw KeptChanging(connection);
    }
    if (::fsync(target) != 0)
        throw writeFailure();
    return pass + 1;
}

} // namespace detail
} // namespace db
