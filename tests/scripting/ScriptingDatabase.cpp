#include "ScriptingDatabase.h"

#include <stdexcept>

#include <wx/filefn.h>
#include <wx/utils.h>

#include "app/AppDatabase.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "app/Localizer.h"
#include "app/ProgressDlg.h"
#include "app/Secrets.h"
#include "app/Users.h"
#include "scripting/Scripter.h"

const char* const ScriptingDatabase::kOtherPassword = "ключ-2";

ScriptingDatabase::ScriptingDatabase() : m_folder("scriptingdb")
{
    wxString runDir;
    if (!wxGetEnv("VELMORA_RUN_DIR", &runDir))
        throw std::runtime_error("VELMORA_RUN_DIR is not set");
    const wxString copy = m_folder.File("salon_2_8_0.mdb");
    if (!wxCopyFile(runDir + "/salon_2_8_0.mdb", copy))
        throw std::runtime_error("no demonstration database in " + runDir.utf8_string());
    m_database = db::Database::Open(copy, GetDatabasePassword());
    SetAppDatabase(m_database.get());
    GetLocalizer().Open();
    m_constants = std::make_unique<CAppConst>(m_database.get(), "SELECT [Name], [Value] FROM [Constants]");
    m_constants->LoadConstants();
    SetAppConstants(m_constants.get());

    auto other = db::Database::Create(OtherPath(), wxString::FromUTF8(kOtherPassword));
    other->Execute("CREATE TABLE [Prices] ([ID] COUNTER PRIMARY KEY, [Articul] TEXT(50), [Price] DOUBLE)");
    other->Execute(wxString::FromUTF8("INSERT INTO [Prices] ([Articul], [Price]) VALUES ('М-01', 1500)"));
    other->Execute(wxString::FromUTF8("INSERT INTO [Prices] ([Articul], [Price]) VALUES ('М-02', 800)"));
    other->Close();
    ClearRecentErrorReports();
}

ScriptingDatabase::~ScriptingDatabase()
{
    EndProgress();
    SetAppConstants(nullptr);
    GetLocalizer().Close();
    SetAppDatabase(nullptr);
}

wxString ScriptingDatabase::OtherConnect() const
{
    return ";DATABASE=" + OtherPath() + ";PWD=" + wxString::FromUTF8(kOtherPassword);
}

void ScriptingDatabase::LogInAs(const wxString& login, const wxString& password)
{
    if (!LogIn(login, password))
        throw std::runtime_error("cannot log in as " + login.utf8_string());
}

void ScriptingDatabase::Execute(const char* utf8Sql)
{
    m_database->Execute(wxString::FromUTF8(utf8Sql));
}

int ScriptingDatabase::Count(const char* utf8Sql)
{
    return SelectInt(*m_database, wxString::FromUTF8(utf8Sql));
}

std::vector<wxString> ScriptingDatabase::Run(const wxString& text)
{
    m_responder.ClearLog();
    ClearRecentErrorReports();
    RunStoredScriptText(text);
    std::vector<wxString> boxes;
    for (const auto& question : m_responder.GetQuestions())
        boxes.push_back(question.text);
    return boxes;
}
