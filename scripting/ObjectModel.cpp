// The methods of the object "Scripter": SQL on the open database, links to tables of other
// database files, the progress indicator and the file dialog.
#include "scripting/Scripter.h"

#include "app/AppDatabase.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "app/MessageText.h"
#include "app/ProgressDlg.h"
#include "platform/db/Database.h"
#include "platform/script/Conversion.h"
#include "platform/script/Error.h"
#include "platform/ui/FileChoice.h"
#include "platform/ui/Progress.h"
#include "scripting/ConnectString.h"
#include "scripting/Transport.h"

#include <algorithm>
#include <chrono>
#include <optional>

namespace {

// Gives scripts the methods of the host object and carries them out on the application's database.
// BindObjectModel registers each name with a handler that checks the argument count, converts the
// arguments, calls the matching CScripter member and wraps its result as a script value. The
// handlers run inside one wrapper that lets Esc interrupt a statement and decides afterwards
// whether the script ends. Wrong arguments become script errors, while dropping, linking and
// action queries report a database failure to the user and give the script False.
const char* const kActionQueryFailed =
    "Ошибка при выполнении запроса на изменение. Обратитесь к системной информации.";
const char* const kLinkFailed =
    "Ошибка при создании связанной таблицы. Возможно, таблица %s не существует в базе данных, с которой "
    "производится связь, или указана неверная строка подключения к базе данных.";
// Filled in the order connection string, source, destination. The text goes into an error report,
// so the connection string put in must already be without its password.
const char* const kLinkDetail = "Строка подключения =\n   %s\nИсточник =\n   %s\nНазначение =\n   %s\n";

// Returned rather than thrown, so the methods with a handler can throw it and SelectIntoString can
// pass it straight to the report.
db::Exception NoDatabase()
{
    return db::Exception(0, "no database is open");
}

// A method's arguments as automation hands them over: the count the method declares, each of
// the declared kind.
void RequireArguments(script::Args& args, size_t count, const char* method)
{
    // The loop finds a missing argument, the comparison after it a surplus one: with a count of 1
    // and two arguments given, index 0 passes and then 2 differs from 1.
    for (size_t i = 0; i < count; ++i)
        if (!args.Has(i))
            script::Raise(script::kWrongArgumentCount, wxString(method).ToStdWstring());
    if (args.Count() != count)
        script::Raise(script::kWrongArgumentCount, wxString(method).ToStdWstring());
}

// A variant argument that must hold a string.
wxString StringVariant(const script::Value& value)
{
    // No conversion is tried here: a number in place of a table name or SQL text is an error. Text
    // below converts instead.
    if (!value.Deref().IsString())
        throw script::HostError(script::E_INVALIDARG_SCODE);
    return wxString(value.Deref().GetString());
}

wxString Text(const script::Value& value)
{
    return wxString(script::ToText(value));
}

script::Value Boolean(bool value)
{
    return script::Value::MakeBoolean(value);
}

script::Value String(const wxString& text)
{
    return script::Value::MakeString(text.ToStdWstring());
}

} // namespace

void CScripter::BindObjectModel(script::HostObject& object)
{
    using script::Args;
    using script::Value;
    // A call that took long most likely waited for the user (a file dialog, an error report): an
    // Esc that answered it is no request to stop the script. Esc while the call runs a statement
    // stops the statement; the call reports its failure as it does any, and then the user is asked
    // whether to stop the script, as Esc between statements asks.
    const auto add = [this, &object](const char* name, script::HostObject::Method method) {
        // The stored handler holds a plain this, so the CScripter must outlive the calls made
        // through the object. The object itself is used only while binding.
        object.AddMethod(name, [this, method = std::move(method)](Args& args) {
            const auto start = std::chrono::steady_clock::now();
            // Does its work in the destructor so that it runs on each way out: a normal return, an
            // exception from the method or the abort thrown below.
            struct QuietAfterSlowCall
            {
                CScripter& host;
                std::chrono::steady_clock::time_point start;
                ~QuietAfterSlowCall()
                {
                    // Cleared only after the flag has been tested below, so a statement stopped in
                    // this call cannot make the next call ask again.
                    host.m_statementStopped = false;
                    const auto end = std::chrono::steady_clock::now();
                    // Time spent on the stop question counts too. A call of 250 ms sets a quiet
                    // period of 400 ms from its end; one of 100 ms or less leaves the earlier
                    // limit unchanged.
                    if (end - start > std::chrono::milliseconds(100))
                        host.m_escapeQuietUntil = end + std::chrono::milliseconds(400);
                }
            } quiet{*this, start};
            Value result;
            {
                // The inner block ends the interrupt check before AskStopScript runs, so this
                // check is not active while the question is open. Without a database no check is
                // set up.
                std::optional<db::InterruptCheck> escape;
                if (db::Database* database = GetAppDatabase())
                    escape.emplace(*database,
                                   [this, dialogs = ui::CountModalDialogs()] { return StopStatement(dialogs); });
                result = method(args);
            }
            // If the user declines, the script goes on with the result the interrupted call gave,
            // such as False from ExecuteActionQuery.
            if (m_statementStopped && AskStopScript())
                throw script::ScriptAbort{true};
            return result;
        });
    };
    // Refuses every name, so a script cannot create objects by this method. The return type is
    // spelt out because a body that only throws would be deduced as void.
    add("HostCreateObject",
        [](Args& args) -> Value {
            RequireArguments(args, 1, "HostCreateObject");
            const wxString progId = StringVariant(args[0]);
            throw script::HostError(script::E_INVALIDARG_SCODE,
                                    FormatMessageText("scripter/errors/unknown-prog-id", progId));
        });
    add("DropTable",
        [this](Args& args) {
            RequireArguments(args, 1, "DropTable");
            return Boolean(DropTable(StringVariant(args[0])));
        });
    add("ExecuteActionQuery",
        [this](Args& args) {
            RequireArguments(args, 1, "ExecuteActionQuery");
            return Boolean(ExecuteActionQuery(StringVariant(args[0])));
        });
    add("CheckTableExists",
        [this](Args& args) {
            RequireArguments(args, 1, "CheckTableExists");
            return Boolean(CheckTableExists(StringVariant(args[0])));
        });
    add("DoFileDialog",
        [this](Args& args) {
            RequireArguments(args, 4, "DoFileDialog");
            const bool open = script::ToBoolean(args[0]);
            const std::optional<wxString> path =
                DoFileDialog(open, Text(args[1]), Text(args[2]), Text(args[3]));
            // Cancel gives Empty: both IsEmpty(x) and x = "" hold for it.
            return path ? String(*path) : Value();
        });
    add("CreateLinkedTable",
        [this](Args& args) {
            RequireArguments(args, 3, "CreateLinkedTable");
            const wxString connect = Text(args[0]);
            const wxString source = Text(args[1]);
            const wxString link = Text(args[2]);
            ConnectTarget target;
            // A string that cannot be parsed is treated like a failed link, with a report and
            // False instead of a script error.
            if (!ParseConnectString(connect, target))
            {
                ReportDaoException(db::Exception(0, GetMessageText("scripter/errors/bad-connect-string")),
                                   wxString::Format(wxString::FromUTF8(kLinkFailed), source),
                                   wxString::Format(wxString::FromUTF8(kLinkDetail),
                                                    ConnectStringWithoutPassword(connect), source, link),
                                   __FILE__, __LINE__);
                return Boolean(false);
            }
            // No PWD means a file without a key: a script opens another file only with its own key.
            return Boolean(LinkTable(target.path, target.password, source, link, true,
                                     ConnectStringWithoutPassword(connect)));
        });
    add("GetDatabaseFileName",
        [this](Args& args) {
            RequireArguments(args, 0, "GetDatabaseFileName");
            return String(GetDatabaseFileName());
        });
    add("ShowProgressDlg",
        [this](Args& args) {
            RequireArguments(args, 0, "ShowProgressDlg");
            ShowProgressDlg();
            return Value();
        });
    add("HideProgressDlg",
        [this](Args& args) {
            RequireArguments(args, 0, "HideProgressDlg");
            HideProgressDlg();
            return Value();
        });
    add("SetProgress",
        [this](Args& args) {
            RequireArguments(args, 2, "SetProgress");
            // Converted in its own statement, so the first argument is converted before the
            // second; C++ does not fix the order within one call.
            const wxString text = Text(args[0]);
            SetProgress(text, script::ToInteger(args[1]));
            return Value();
        });
    add("SelectExists",
        [this](Args& args) {
            RequireArguments(args, 1, "SelectExists");
            return Boolean(SelectExists(Text(args[0])));
        });
    add("SelectIntoString",
        [this](Args& args) {
            RequireArguments(args, 1, "SelectIntoString");
            return String(SelectIntoString(Text(args[0])));
        });
    add("TransportTables",
        [this](Args& args) {
            RequireArguments(args, 1, "TransportTables");
            const wxString connect = Text(args[0]);
            ConnectTarget target;
            if (!ParseConnectString(connect, target))
            {
                ReportDaoException(db::Exception(0, GetMessageText("scripter/errors/bad-connect-string")),
                                   GetMessageText("scripter/errors/in-transport-tables"),
                                   ConnectStringWithoutPassword(connect), __FILE__, __LINE__);
                return Boolean(false);
            }
            return Boolean(TransportTables(target.path, target.password, false));
        });
}

bool CScripter::DropTable(const wxString& name)
{
    try
    {
        db::Database* database = GetAppDatabase();
        if (!database)
            throw NoDatabase();
        database->DeleteTable(name);
        return true;
    }
    catch (const db::Exception& error)
    {
        ReportDaoError(error, "scripter/errors/delete-table", wxString(), __FILE__, __LINE__, name);
        return false;
    }
}

bool CScripter::ExecuteActionQuery(const wxString& sql)
{
    try
    {
        db::Database* database = GetAppDatabase();
        if (!database)
            throw NoDatabase();
        database->Execute(sql);
        return true;
    }
    catch (const db::Exception& error)
    {
        ReportDaoException(error, wxString::FromUTF8(kActionQueryFailed), sql, __FILE__, __LINE__);
        return false;
    }
}

// Reports nothing: a missing database and a failed lookup both give false. So false means the
// table was not confirmed, not that it is surely absent.
bool CScripter::CheckTableExists(const wxString& name)
{
    try
    {
        db::Database* database = GetAppDatabase();
        return database && database->TableExists(name);
    }
    catch (const db::Exception&)
    {
        return false;
    }
}

std::optional<wxString> CScripter::DoFileDialog(bool open, const wxString& defaultExtension, const wxString& fileName,
                                                const wxString& filter)
{
    ui::FileChoice choice;
    choice.open = open;
    choice.title = GetMessageText(open ? "scripter/file-dialog/open" : "scripter/file-dialog/save");
    choice.defaultExtension = defaultExtension;
    choice.fileName = fileName;
    choice.filter = filter;
    choice.askOverwrite = true;
    return ui::ChooseFile(choice);
}

// For callers that hold path and password apart. The string built for the report leaves PWD empty,
// as in ";DATABASE=a.mdb;PWD=", so the password does not reach the message through it.
bool CScripter::CreateLinkedTable(const wxString& path, const wxString& password, const wxString& sourceTable,
                                  const wxString& linkName, bool report)
{
    return LinkTable(path, password, sourceTable, linkName, report, ";DATABASE=" + path + ";PWD=");
}

// Links by path and password; shownConnect serves the error report only and must come without the
// password. With report false a failure is silent and the return value alone tells of it.
bool CScripter::LinkTable(const wxString& path, const wxString& password, const wxString& sourceTable,
                          const wxString& linkName, bool report, const wxString& shownConnect)
{
    // A missing database, a local table holding the name and a failed link all throw inside this
    // block and end in the one handler. The name is tested before CreateLinkedTable, so a refusal
    // changes nothing.
    try
    {
        db::Database* database = GetAppDatabase();
        if (!database)
            throw NoDatabase();
        // A link replaces a link, never a table of this database with its rows.
        if (database->TableExists(linkName) && !database->IsLinkedTable(linkName))
            throw db::Exception(db::kErrorAlreadyExists,
                                FormatMessageText("scripter/errors/link-over-local-table", linkName));
        database->CreateLinkedTable(linkName, path, password, sourceTable);
        return true;
    }
    catch (const db::Exception& error)
    {
        if (report)
            ReportDaoException(error, wxString::Format(wxString::FromUTF8(kLinkFailed), sourceTable),
                               wxString::Format(wxString::FromUTF8(kLinkDetail), shownConnect, sourceTable, linkName),
                               __FILE__, __LINE__);
        return false;
    }
}

bool CScripter::TransportTables(const wxString& path, const wxString& password, bool useFirstScenario,
                                transport::Outcome* outcome)
{
    return transport::TransportByScenario(path, password, useFirstScenario, outcome);
}

wxString CScripter::GetDatabaseFileName()
{
    db::Database* database = GetAppDatabase();
    return database ? database->GetPath() : wxString();
}

void CScripter::ShowProgressDlg()
{
    BeginProgress();
}

void CScripter::HideProgressDlg()
{
    EndProgress();
}

void CScripter::SetProgress(const wxString& text, int percent)
{
    // Makes a preceding ShowProgressDlg unnecessary. The window is still tested for null, in which
    // case the text and percentage are dropped.
    BeginProgress();
    if (CProgressDlg* progress = GetProgressDlg())
    {
        progress->SetText(text);
        // Clamped first, so 150 gives 1.0 and -5 gives 0.0. The divisor is a double because 45 /
        // 100 in integers would be 0 instead of 0.45.
        progress->SetProgress(std::clamp(percent, 0, 100) / 100.0);
    }
}

bool CScripter::SelectExists(const wxString& sql)
{
    return AppSelectExists(sql);
}

// An empty string can mean either that no database is open, which is reported here, or that
// SelectString gave one.
wxString CScripter::SelectIntoString(const wxString& sql)
{
    db::Database* database = GetAppDatabase();
    if (!database)
    {
        ReportDaoException(NoDatabase(), GetMessageText("app/errors/in-select-into-variant") + "\nSQL=" + sql,
                           wxString(), __FILE__, __LINE__);
        return wxString();
    }
    return SelectString(*database, sql);
}
