#include "app/AppConst.h"

#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "app/MessageText.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

namespace {

CAppConst* g_appConstants = nullptr;

const wxString kReportMessagePrefix = "re/msg/";

wxString FieldText(const db::Recordset& recordset, int index)
{
    const ole::Variant value = recordset.GetFieldValue(index);
    return value.IsNull() || value.IsEmpty() ? wxString() : VariantToText(value);
}

} // namespace

CAppConst::CAppConst(db::Database* database, const wxString& sql) : m_sql(sql), m_database(database)
{
}

CAppConst::~CAppConst() = default;

void CAppConst::LoadConstants()
{
    try
    {
        if (!m_database)
            throw db::Exception(db::kErrorClosed, "no database is open");
        db::Recordset recordset(*m_database);
        recordset.Open(db::Recordset::OpenType::Snapshot, m_sql, db::ReadOnly);
        for (; !recordset.IsEOF(); recordset.MoveNext())
            SetConstant(FieldText(recordset, 0), FieldText(recordset, 1), false);
    }
    catch (const db::Exception& error)
    {
        ReportDaoException(error, GetMessageText("app/errors/global-var-error"), m_sql, __FILE__,
                           __LINE__);
    }

    const wxString messagesSql =
        "SELECT SysName, TextRU FROM [Messages] WHERE [SysName] LIKE 're/msg/*'";
    try
    {
        if (!m_database)
            throw db::Exception(db::kErrorClosed, "no database is open");
        db::Recordset recordset(*m_database);
        recordset.Open(db::Recordset::OpenType::Snapshot, messagesSql, db::ReadOnly);
        for (; !recordset.IsEOF(); recordset.MoveNext())
        {
            // Report texts keep their escapes: the pages they go into read them.
            const wxString name = FieldText(recordset, 0).Mid(kReportMessagePrefix.length());
            SetConstant("%" + name + "%", FieldText(recordset, 1), false);
        }
    }
    catch (const db::Exception& error)
    {
        ReportDaoException(error, GetMessageText("app/errors/global-var-error-messages"),
                           messagesSql, __FILE__, __LINE__);
    }
}

wxString CAppConst::GetConstant(const wxString& key) const
{
    const auto found = m_values.find(key);
    return found == m_values.end() ? wxString() : found->second;
}

bool CAppConst::SetConstant(const wxString& key, const wxString& value, bool writeBack)
{
    if (writeBack && !WriteConstant(key, value))
        return false;
    m_values[key] = value;
    return true;
}

bool CAppConst::WriteConstant(const wxString& key, const wxString& value)
{
    const wxString keyLiteral = SqlTextLiteral(key);
    // An empty value is stored as an empty text, not as Null, so that it reads back the same.
    const wxString valueLiteral = value.empty() ? wxString("''") : SqlTextLiteral(value);
    const wxString existsSql = MakeSql("SELECT [Name] FROM [Constants] WHERE [Name]={0}", keyLiteral);
    const bool exists = m_database ? SelectExists(*m_database, existsSql) : AppSelectExists(existsSql);
    const wxString sql =
        exists ? MakeSql("UPDATE [Constants] SET [Value]={1} WHERE [Name]={0}", keyLiteral, valueLiteral)
               : MakeSql("INSERT INTO [Constants] ([Name], [Value]) VALUES ({0}, {1})", keyLiteral,
                         valueLiteral);
    return m_database ? ExecuteSql(*m_database, sql) : AppExecuteSql(sql);
}

void CAppConst::ExpandConstants(wxString& text) const
{
    for (const auto& [key, value] : m_values)
        text.Replace(key, value);
}

CAppConst* GetAppConstants()
{
    return g_appConstants;
}

void SetAppConstants(CAppConst* constants)
{
    g_appConstants = constants;
}
