#include "app/Localizer.h"

#include "app/AppDatabase.h"
#include "app/Conversions.h"
#include "app/ErrorReport.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/ui/StringTable.h"

namespace {

constexpr unsigned kCannotOpenMessagesString = 34477;

} // namespace

CLocalizer::CLocalizer() = default;

CLocalizer::~CLocalizer()
{
    // The recordset may outlive its database at process exit; it must not be closed then.
    if (m_recordset)
        (void)m_recordset.release();
}

bool CLocalizer::Open()
{
    Close();
    try
    {
        db::Database* database = GetAppDatabase();
        if (!database)
            throw db::Exception(db::kErrorClosed, "no database is open");
        auto recordset = std::make_unique<db::Recordset>(*database);
        recordset->Open(db::Recordset::OpenType::Dynaset, "SELECT * FROM [Messages]");
        m_recordset = std::move(recordset);
        return true;
    }
    catch (const db::Exception& error)
    {
        ReportDaoException(error, ui::LoadString(kCannotOpenMessagesString), wxString(), __FILE__,
                           __LINE__);
        return false;
    }
}

void CLocalizer::Close()
{
    if (!m_recordset)
        return;
    try
    {
        m_recordset->Close();
    }
    catch (const db::Exception&)
    {
        // Closing happens at exit and before compacting; a failure there leaves nothing to do.
    }
    m_recordset.reset();
}

bool CLocalizer::IsOpen() const
{
    return m_recordset && m_recordset->IsOpen();
}

wxString CLocalizer::GetText(const wxString& key)
{
    if (!IsOpen())
        return key;
    ole::Variant value;
    try
    {
        if (!m_recordset->FindFirst("[SysName]=" + SqlTextLiteral(key)))
            return key;
        value = m_recordset->GetFieldValue("TextRU");
    }
    catch (const db::Exception&)
    {
        // A text that cannot be read shows its key, as a missing one does; reporting it here
        // would ask for the text of the report again.
        return key;
    }
    wxString text = value.IsNull() || value.IsEmpty() ? wxString() : VariantToText(value);
    text.Replace("\\n", "\n");
    text.Replace("\\t", "\t");
    return text;
}

CLocalizer& GetLocalizer()
{
    static CLocalizer localizer;
    return localizer;
}
