#include "ScriptingDatabase.h"

#include "app/ErrorReport.h"
#include "app/ProgressDlg.h"
#include "scripting/Scripter.h"

const char* const ScriptingDatabase::kOtherPassword = "ключ-2";

ScriptingDatabase::ScriptingDatabase() : TestDatabase("scriptingdb")
{
    CopyDemonstration();
    auto other = db::Database::Create(OtherPath(), wxString::FromUTF8(kOtherPassword));
    other->Execute("CREATE TABLE [Prices] ([ID] COUNTER PRIMARY KEY, [Articul] TEXT(50), [Price] DOUBLE)");
    other->Execute(wxString::FromUTF8("INSERT INTO [Prices] ([Articul], [Price]) VALUES ('М-01', 1500)"));
    other->Execute(wxString::FromUTF8("INSERT INTO [Prices] ([Articul], [Price]) VALUES ('М-02', 800)"));
    other->Close();
    Install(kTexts | kLoadedConstants | kHost);
}

ScriptingDatabase::~ScriptingDatabase()
{
    EndProgress();
}

wxString ScriptingDatabase::OtherConnect() const
{
    return ";DATABASE=" + OtherPath() + ";PWD=" + wxString::FromUTF8(kOtherPassword);
}

std::vector<wxString> ScriptingDatabase::Run(const wxString& text)
{
    Responder().ClearLog();
    ClearRecentErrorReports();
    RunStoredScriptText(text);
    return Messages();
}
