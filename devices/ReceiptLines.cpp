#include "devices/ReceiptLines.h"

#include "app/Conversions.h"
#include "app/ErrorReport.h"
#include "platform/db/Exception.h"
#include "platform/db/Recordset.h"

namespace {

// Puts the recordset back where it stood when the object was made.
class PositionKeeper
{
public:
    explicit PositionKeeper(db::Recordset& recordset) : m_recordset(recordset)
    {
        m_beforeFirst = recordset.IsBOF();
        m_afterLast = recordset.IsEOF();
        if (!m_beforeFirst && !m_afterLast)
            m_bookmark = recordset.GetBookmark();
    }
    ~PositionKeeper()
    {
        try
        {
            if (m_bookmark.IsValid())
                m_recordset.SetBookmark(m_bookmark);
            else if (m_afterLast)
            {
                m_recordset.MoveLast();
                m_recordset.MoveNext();
            }
            else if (m_beforeFirst)
            {
                m_recordset.MoveFirst();
                m_recordset.MovePrev();
            }
        }
        catch (const db::Exception& error)
        {
            ReportDaoError(error, "kkm/cannot-read-lines", m_recordset.GetSQL(), __FILE__, __LINE__);
        }
    }
    PositionKeeper(const PositionKeeper&) = delete;
    PositionKeeper& operator=(const PositionKeeper&) = delete;

private:
    db::Recordset& m_recordset;
    db::Bookmark m_bookmark;
    bool m_beforeFirst = false;
    bool m_afterLast = false;
};

} // namespace

bool ForEachReceiptLine(db::Recordset* lines, bool withDepartment,
                        const std::function<bool(const ReceiptLine&)>& visit)
{
    if (!lines)
        return true;
    try
    {
        if (lines->IsBOF() && lines->IsEOF())
            return true;
        PositionKeeper keeper(*lines);
        for (lines->MoveFirst(); !lines->IsEOF(); lines->MoveNext())
        {
            ReceiptLine line;
            line.name = VariantToText(lines->GetFieldValue("ProductName"));
            // A register takes whole kopecks: a sum below one goes as nothing.
            line.income = RoundToKopecks(VariantToDouble(lines->GetFieldValue("Income")));
            line.quantity = VariantToDouble(lines->GetFieldValue("Quantity"));
            if (withDepartment)
                line.department = VariantToInt(lines->GetFieldValue("Department"));
            if (!visit(line))
                break;
        }
        return true;
    }
    catch (const db::Exception& error)
    {
        ReportDaoError(error, "kkm/cannot-read-lines", lines->GetSQL(), __FILE__, __LINE__);
        return false;
    }
}
