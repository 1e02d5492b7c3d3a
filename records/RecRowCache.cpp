/*
 * Keeps the texts of record rows by row number and reads them from the recordset in windows. Reset
 * sizes the cache with empty slots, Fetch fills the slots around a requested row, and Refresh
 * empties one slot and has Fetch fill it again. Both passes over the recordset run inside a
 * CRecordsetPositionKeeper, whose destructor puts the current row back, even when reading throws.
 */
#include "records/RecRowCache.h"

#include <algorithm>

#include "platform/db/Recordset.h"

CRecordsetPositionKeeper::CRecordsetPositionKeeper(db::Recordset& recordset)
    : m_recordset(recordset)
{
    m_bof = recordset.IsBOF();
    m_eof = recordset.IsEOF();
    // Without a current row m_position stays -1, which sends the destructor to the two end flags
    // instead.
    if (!m_bof && !m_eof)
        m_position = recordset.GetAbsolutePosition();
}

CRecordsetPositionKeeper::~CRecordsetPositionKeeper()
{
    // An exception leaving a destructor would end the program, so a failed return is swallowed
    // here.
    try
    {
        if (m_position >= 0)
            m_recordset.SetAbsolutePosition(m_position);
        else if (m_bof && m_eof)
            return;
        else if (m_bof)
        {
            m_recordset.MoveFirst();
            m_recordset.MovePrev();
        }
        else if (m_eof)
        {
            m_recordset.MoveLast();
            m_recordset.MoveNext();
        }
    }
    catch (const db::Exception&)
    {
        // The rows went away meanwhile; the set stays where reading left it.
    }
}

long CRecRowCache::Reset(db::Recordset* recordset)
{
    if (!recordset || !recordset->IsOpen() || (recordset->IsBOF() && recordset->IsEOF()))
    {
        Reset(0L);
        return 0;
    }
    long count = 0;
    {
        CRecordsetPositionKeeper keeper(*recordset);
        recordset->MoveFirst();
        recordset->MoveLast();
        count = recordset->GetRecordCount();
    }
    // The keeper's block has closed by now, so the current row is already restored.
    Reset(count);
    return count;
}

void CRecRowCache::Reset(long rowCount)
{
    m_rows.clear();
    m_rows.resize(static_cast<size_t>(std::max(rowCount, 0L)));
    m_cached = 0;
}

const std::vector<wxString>* CRecRowCache::GetRow(long row) const
{
    if (row < 0 || row >= GetRowCount())
        return nullptr;
    return m_rows[size_t(row)].get();
}

const std::vector<wxString>* CRecRowCache::Fetch(db::Recordset& recordset, long row,
                                                 const RowReader& reader, int radius)
{
    if (row < 0 || row >= GetRowCount())
        return nullptr;
    if (m_rows[size_t(row)])
        return m_rows[size_t(row)].get();
    if (recordset.GetEditMode() != db::Recordset::EditMode::None)
        return nullptr;
    {
        CRecordsetPositionKeeper keeper(recordset);
        // Row 250 with radius 100 reads rows 150 to 350; row 30 starts at 0 and reads up to 130.
        const long first = std::max(row - radius, 0L);
        recordset.SetAbsolutePosition(first);
        for (long i = first; i <= row + radius && i < GetRowCount() && !recordset.IsEOF(); ++i)
        {
            // A cached row is not read again, but the recordset still moves past it, so that i and
            // the current row stay in step.
            if (!m_rows[size_t(i)])
            {
                m_rows[size_t(i)] = std::make_unique<std::vector<wxString>>(reader(recordset));
                ++m_cached;
            }
            recordset.MoveNext();
        }
    }
    // Still null when the recordset ended before this row.
    return m_rows[size_t(row)].get();
}

void CRecRowCache::Refresh(db::Recordset& recordset, long row, const RowReader& reader)
{
    if (row < 0 || row >= GetRowCount())
        return;
    if (m_rows[size_t(row)])
    {
        // Fetch returns a filled slot as it is, so the slot must be emptied first. During an edit
        // it stays empty until a later Fetch.
        m_rows[size_t(row)].reset();
        --m_cached;
    }
    Fetch(recordset, row, reader, 0);
}
