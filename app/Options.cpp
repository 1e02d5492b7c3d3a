#include "app/Options.h"

#include <cctype>
#include <climits>

#include "app/AppDatabase.h"
#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "app/MessageText.h"
#include "platform/db/Database.h"

COptionsSet::COptionsSet(db::Database& database) : m_recordset(database) {}

void COptionsSet::Open()
{
    m_recordset.Open(db::Recordset::OpenType::Dynaset, "SELECT [Name], [Value] FROM [Options]");
}

void COptionsSet::Close()
{
    if (m_recordset.IsOpen())
        m_recordset.Close();
}

wxString COptionsSet::GetValue(const wxString& name)
{
    // Names come from the program, but a literal keeps any of them from changing the criteria.
    if (name.empty() || !m_recordset.FindFirst("[Name]=" + SqlTextLiteral(name)))
        return wxString();
    const ole::Variant value = m_recordset.GetFieldValue("Value");
    return value.GetType() == ole::VarType::Text ? value.GetText() : wxString();
}

wxString ReadOptionReporting(const wxString& optionName, const wxString& messageKey,
                             const wxString& name, const wxString& detail)
{
    db::Database* database = GetAppDatabase();
    if (!database)
        return wxString();
    try
    {
        COptionsSet options(*database);
        options.Open();
        const wxString value = options.GetValue(optionName);
        options.Close();
        return value;
    }
    catch (const db::Exception& error)
    {
        const wxString text = detail.empty() ? FormatMessageText(messageKey, name)
                                              : FormatMessageText(messageKey, name, detail);
        ReportDaoException(error, text, wxString(), __FILE__, __LINE__);
        return wxString();
    }
}

wxString ReadOption(const wxString& name)
{
    return ReadOptionReporting(name, "app/errors/cannot-read-option", name);
}

bool WriteOption(const wxString& name, const wxString& value)
{
    db::Database* database = GetAppDatabase();
    if (!database)
        return AppExecuteSql(wxString()); // reports that no database is open
    const wxString nameLiteral = SqlTextLiteral(name);
    const wxString valueLiteral = SqlTextLiteral(value);
    if (!ExecuteSql(*database,
                    MakeSql("UPDATE [Options] SET [Value]={1} WHERE [Name]={0}", nameLiteral,
                            valueLiteral)))
        return false;
    if (database->GetRecordsAffected() > 0)
        return true;
    // A layout saved for a window the database has no row for would otherwise be lost silently.
    return ExecuteSql(*database, MakeSql("INSERT INTO [Options] ([Name], [Value]) VALUES ({0}, {1})",
                                         nameLiteral, valueLiteral));
}

bool ParseSplitterPos(const wxString& text, int& size)
{
    const std::string utf8 = text.utf8_string();
    size_t i = 0;
    while (i < utf8.size() && (utf8[i] == ' ' || utf8[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < utf8.size() && (utf8[i] == '-' || utf8[i] == '+'))
        negative = utf8[i++] == '-';
    if (i >= utf8.size() || !std::isdigit(static_cast<unsigned char>(utf8[i])))
        return false;
    long long number = 0;
    for (; i < utf8.size() && std::isdigit(static_cast<unsigned char>(utf8[i])); ++i)
    {
        number = number * 10 + (utf8[i] - '0');
        if (number > INT_MAX)
            number = INT_MAX;
    }
    size = negative ? 0 : static_cast<int>(number);
    return true;
}
