#include "MaintenanceDatabase.h"

#include "database/tools/DatabaseText.h"
#include "tests/support/SchemaDatabase.h"

namespace {

// The database every fixture starts from, made once per test program and copied for each test.
const wxString& TemplateDatabase()
{
    static testsupport::TempFolder folder("maintenance-template");
    static const wxString path = [] {
        const wxString file = folder.File("template.mdb");
        auto database = db::Database::Create(file, MaintenanceDatabase::Password());
        for (const wxString& name : testsupport::SchemaFileNames())
            testsupport::RunSchemaFile(*database, name);
        db::Transaction transaction(*database);
        testsupport::LoadMessages(*database, {"app-and-reports.tsv", "scripting-and-services.tsv", "maintenance.tsv"});
        const wxString data = testsupport::SourceDir() + "/database/data/";
        testsupport::InsertRows(*database, "Constants",
                                dbtext::ReadConstants(testsupport::ReadTextFile(data + "constants.tsv")));
        testsupport::InsertRows(*database, "Months", dbtext::ReadTable(testsupport::ReadTextFile(data + "Months.tsv")));
        testsupport::AddUsers(*database, wxString::FromUTF8("Начальник"), wxString::FromUTF8("Клерк"));
        transaction.Commit();
        return file;
    }();
    return path;
}

} // namespace

MaintenanceDatabase::MaintenanceDatabase() : TestDatabase("maintenance")
{
    CopyOf(TemplateDatabase(), "salon_2_8_0.mdb", Password());
    Install(kTexts | kLoadedConstants | kTempFiles | kHost, "boss");
}

std::vector<wxString> MaintenanceDatabase::TakeMessages()
{
    std::vector<wxString> texts = Messages();
    Responder().ClearLog();
    return texts;
}
