#pragma once
// The texts of a record list's rows, read from the recordset only when a row is first shown, a
// window of rows around it at a time, so that a journal of any size opens at the cost of the rows
// on the screen.

#include <functional>
#include <memory>
#include <vector>

#include <wx/string.h>

namespace db {
class Recordset;
}

class CRecRowCache
{
public:
    // The column texts of the recordset's current row.
    using RowReader = std::function<std::vector<wxString>(db::Recordset&)>;

    static constexpr int kDefaultRadius = 100;

    // Forgets every row and sizes the cache for the recordset's rows: MoveFirst, MoveLast and the
    // record count, then back to the row that was current. An empty or missing set gives 0 rows.
    long Reset(db::Recordset* recordset);
    // Forgets every row and makes room for that many.
    void Reset(long rowCount);
    void Clear() { Reset(0L); }

    long GetRowCount() const { return static_cast<long>(m_rows.size()); }
    // The cached texts of the row, or nullptr.
    const std::vector<wxString>* GetRow(long row) const;

    // The texts of the row, reading the rows from row − radius to row + radius that are not cached
    // yet in one pass and returning to the current row afterwards. Nothing is read while the
    // recordset is being edited or added to (moving would lose the edit): the result is then
    // nullptr unless the row was cached before.
    const std::vector<wxString>* Fetch(db::Recordset& recordset, long row, const RowReader& reader,
                                       int radius = kDefaultRadius);

    // Reads the row again alone (after its record was saved).
    void Refresh(db::Recordset& recordset, long row, const RowReader& reader);

    long GetCachedRowCount() const { return m_cached; }

private:
    std::vector<std::unique_ptr<std::vector<wxString>>> m_rows;
    long m_cached = 0;
};

// Moves the recordset for a while and puts it back where it was (on its row, or before the first
// or after the last), so that reading rows for a window never changes the document's current row.
class CRecordsetPositionKeeper
{
public:
    explicit CRecordsetPositionKeeper(db::Recordset& recordset);
    ~CRecordsetPositionKeeper();
    CRecordsetPositionKeeper(const CRecordsetPositionKeeper&) = delete;
    CRecordsetPositionKeeper& operator=(const CRecordsetPositionKeeper&) = delete;

private:
    db::Recordset& m_recordset;
    long m_position = -1;
    bool m_bof = false;
    bool m_eof = false;
};
