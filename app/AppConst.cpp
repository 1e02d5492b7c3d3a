/*
 * Keeps a map of texts by key, filled from the database, and puts the values in place of the keys
 * that occur in a text. LoadConstants runs two queries through ReadPairsOf, and every change to
 * the map goes through SetConstant. Two sets beside the map record which keys hold report texts
 * and which belong to this run only. A plain global pointer gives access to one shared store.
 */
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

// Each row's first two fields as texts; a failure is reported under errorKey and ends the reading.
template <typename Use>
void ReadPairsOf(db::Database* database, const wxString& sql, const char* errorKey, Use use)
{
    try
    {
        // Thrown inside the try block, so a missing database is reported in the same way as a
        // failing query.
        if (!database)
            throw db::Exception(db::kErrorClosed, "no database is open");
        db::Recordset recordset(*database);
        recordset.Open(db::Recordset::OpenType::Snapshot, sql, db::ReadOnly);
        for (; !recordset.IsEOF(); recordset.MoveNext())
            use(FieldText(recordset, 0), FieldText(recordset, 1));
    }
    catch (const db::Exception& error)
    {
        ReportDaoError(error, errorKey, sql, __FILE__, __LINE__);
    }
}

} // namespace

CAppConst::CAppConst(db::Database* database, const wxString& sql) : m_sql(sql), m_database(database)
{
}

CAppConst::~CAppConst() = default;

// The map is not cleared first: after a reload, a key whose row has gone from the table still has
// its old value.
void CAppConst::LoadConstants()
{
    ReadPairsOf(m_database, m_sql, "app/errors/global-var-error", [this](const wxString& name, const wxString& value) {
        if (!m_runOnly.count(name))
            SetConstant(name, value, false);
    });
    // Report texts keep their escapes: the pages they go into read them.
    ReadPairsOf(m_database, "SELECT SysName, TextRU FROM [Messages] WHERE [SysName] LIKE 're/msg/*'",
                "app/errors/global-var-error-messages",
                [this](const wxString& name, const wxString& value) {
                    // The prefix gives way to percent signs: "re/msg/title" is kept as "%title%".
                    const wxString key = "%" + name.Mid(kReportMessagePrefix.length()) + "%";
                    SetConstant(key, value, false);
                    // Must come after SetConstant, which takes the key out of this set again.
                    m_reportTexts.insert(key);
                });
}

wxString CAppConst::GetConstant(const wxString& key) const
{
    const auto found = m_values.find(key);
    return found == m_values.end() ? wxString() : found->second;
}

bool CAppConst::FindConstant(const wxString& key, wxString& value) const
{
    const auto found = m_values.find(key);
    if (found == m_values.end())
        return false;
    value = found->second;
    return true;
}

bool CAppConst::SetConstant(const wxString& key, const wxString& value, bool writeBack)
{
    if (writeBack && !WriteConstant(key, value))
        return false;
    m_values[key] = value;
    m_reportTexts.erase(key);
    return true;
}

void CAppConst::SetRunConstant(const wxString& key, const wxString& value)
{
    SetConstant(key, value, false);
    m_runOnly.insert(key);
}

bool CAppConst::WriteConstant(const wxString& key, const wxString& value)
{
    const wxString keyLiteral = SqlTextLiteral(key);
    // An empty value is stored as an empty text, not as Null, so that it reads back the same.
    const wxString valueLiteral = value.empty() ? wxString("''") : SqlTextLiteral(value);
    const wxString existsSql = MakeSql("SELECT [Name] FROM [Constants] WHERE [Name]={0}", keyLiteral);
    // Without a database of its own the store goes through the App functions, here and for the
    // write below.
    const bool exists = m_database ? SelectExists(*m_database, existsSql) : AppSelectExists(existsSql);
    const wxString sql =
        exists ? MakeSql("UPDATE [Constants] SET [Value]={1} WHERE [Name]={0}", keyLiteral, valueLiteral)
               : MakeSql("INSERT INTO [Constants] ([Name], [Value]) VALUES ({0}, {1})", keyLiteral,
                         valueLiteral);
    return m_database ? ExecuteSql(*m_database, sql) : AppExecuteSql(sql);
}

// Keys are replaced in map order, so a value that contains a later key is expanded in its turn.
// With "%a%" holding "%b%" and "%b%" holding "x", the text "%a%" ends as "x"; a value that
// contains an earlier key keeps it unexpanded.
void CAppConst::ExpandConstants(wxString& text) const
{
    for (const auto& [key, value] : m_values)
        text.Replace(key, value);
}

void CAppConst::ExpandConstants(wxString& text, const ValueConverter& convert) const
{
    for (const auto& [key, value] : m_values)
    {
        // The converter is called only for keys that occur in the text, once for each, however
        // often the key is repeated.
        if (text.find(key) != wxString::npos)
            text.Replace(key, convert(key, value));
    }
}

bool CAppConst::IsReportText(const wxString& key) const
{
    return m_reportTexts.count(key) != 0;
}

CAppConst* GetAppConstants()
{
    return g_appConstants;
}

void SetAppConstants(CAppConst* constants)
{
    g_appConstants = constants;
}
