/*
 * Builds the databases that report tests run against and plays the user's part in the report
 * dialogs. Both fixtures first put a database in place, one from schema scripts and a few rows,
 * the other from a copied demonstration file, and call InstallReports last, which sets the page
 * folder and the engine's globals. Tests then add small definitions through the Add functions,
 * each a single INSERT. The fake dialogs return what the test stored in their fields and log what
 * they were asked.
 */
#include "ReportsDatabase.h"

#include <fstream>

#include <wx/filefn.h>
#include <wx/utils.h>
#include <sstream>
#include <stdexcept>

#include "app/AppDatabase.h"
#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "app/Localizer.h"
#include "app/Secrets.h"
#include "app/Users.h"
#include "database/tools/DatabaseText.h"
#include "reports/ReportPage.h"
#include "tests/support/SchemaDatabase.h"

namespace {

// The INSERT statements below put the result into bare %s places, so the literal has to bring its
// own quotes.
wxString Literal(const char* utf8)
{
    return SqlTextLiteral(wxString::FromUTF8(utf8));
}

} // namespace

// Both outputs are written even on a cancel, so only the return value tells whether a report was
// chosen.
bool FakeReportDialogs::ChooseReport(db::Database&, int& reportId, bool& save)
{
    reportId = chosenReport;
    save = saveToFile;
    return chosenReport != -1;
}

bool FakeReportDialogs::AskParameters(CReportParamSheet& sheet)
{
    // Logged before the answer is asked for, so a cancelled sheet counts too and the kinds are
    // those the sheet arrived with.
    ++sheetsShown;
    std::vector<ReportParamPageKind> kinds;
    for (const ReportParamPage& page : sheet.pages)
        kinds.push_back(page.kind);
    sheetPages.push_back(kinds);
    // Calling an empty std::function would throw, so a test that set no answer cancels here
    // instead.
    return answerSheet ? answerSheet(sheet) : false;
}

bool FakeReportDialogs::AskSavePath(const wxString& suggestedName, wxString& path)
{
    suggestedNames.push_back(suggestedName);
    path = savePath;
    return !savePath.empty();
}

// Member order matters here: m_scopedDialogs is built from m_dialogs, so it is declared after it
// and destroyed before it.
ReportsTestDatabase::ReportsTestDatabase(const char* folderPrefix) : TestDatabase(folderPrefix)
{
}

ReportsTestDatabase::~ReportsTestDatabase()
{
    // This body runs before the base class is destroyed, so the page folder is reset while the
    // fixture still exists.
    SetReportPageFolder(wxString());
}

void ReportsTestDatabase::InstallReports(const wxString& login, const wxString& password)
{
    SetReportPageFolder(GetFolder());
    Install(kTexts | kLoadedConstants | kTempFiles | kHost, login, password);
}

ReportsDatabase::ReportsDatabase() : ReportsTestDatabase("reportsdb")
{
    Create("reports.mdb");
    RunSchemaFiles({"core.sql", "reports.sql"});
    CreateQueries({"ReportParametersQuery"});
    // Only these three types exist at first; a test that uses another, such as TEXT, inserts its
    // row itself.
    Execute("INSERT INTO [ReportParamTypes] ([Name], [NameForUser]) VALUES ('DATE', 'Дата')");
    Execute("INSERT INTO [ReportParamTypes] ([Name], [NameForUser]) VALUES ('INT', 'Целое число')");
    Execute("INSERT INTO [ReportParamTypes] ([Name], [NameForUser]) VALUES ('STRING', 'Строка')");

    // The engine's texts, as the program has them.
    {
        // The braces end the transaction's life before the users are added.
        db::Transaction transaction(Get());
        LoadMessages({"app-and-reports.tsv", "report-commands.tsv", "printing.tsv"});
        transaction.Commit();
    }
    AddUsers(wxString::FromUTF8("Начальник"), wxString::FromUTF8("Клерк <b>"));
    // AddReport stores CSSID 0, so an added report does not name this row by its ID.
    Execute("INSERT INTO [ReportCSS] ([ID], [Name], [CSS]) VALUES (1, 'default', 'body{}')");
    InstallReports("boss");
}

void ReportsDatabase::AddReport(int id, const char* sysName, const char* name, const char* flags,
                                const char* prefix, const char* suffix, int groupId)
{
    // The texts are arguments, not part of the format, so a percent sign in a prefix such as
    // width=50% stays as it is.
    Execute(wxString::Format("INSERT INTO [Reports] ([ID], [SysName], [Name], [Flags], [HTMLPrefix], [HTMLSuffix], "
                             "[GroupID], [CSSID]) VALUES (%d, %s, %s, %s, %s, %s, %d, 0)",
                             id, Literal(sysName), Literal(name), Literal(flags), Literal(prefix), Literal(suffix), groupId));
}

void ReportsDatabase::AddStyle(int id, const char* flags, const char* tableAttributes, const char* cellPrefix,
                               const char* cellSuffix, const char* headerCellAttributes)
{
    // The ID is passed twice because the name is made from it: style 2 is stored as 's2'.
    Execute(wxString::Format("INSERT INTO [ReportTableStyles] ([ID], [Name], [Flags], [TableAttributes], "
                             "[CellPrefix], [CellSuffix], [HeaderCellAttributes]) VALUES (%d, 's%d', %s, %s, %s, "
                             "%s, %s)",
                             id, id, Literal(flags), Literal(tableAttributes), Literal(cellPrefix), Literal(cellSuffix),
                             Literal(headerCellAttributes)));
}

int ReportsDatabase::AddComponent(int reportId, const char* sql, int styleId, int localId, int parentId,
                                  const char* header, const char* colFlags, const char* hiddenFields,
                                  const char* joinCondition, const char* colWidth)
{
    Execute(wxString::Format("INSERT INTO [ReportComponents] ([ReportID], [SQL], [TableStyleID], [LocalID], "
                             "[ParentID], [Header], [ColFlags], [HiddenFields], [JoinCondition], [ColWidth]) "
                             "VALUES (%d, %s, %d, %d, %d, %s, %s, %s, %s, %s)",
                             reportId, Literal(sql), styleId, localId, parentId, Literal(header), Literal(colFlags),
                             Literal(hiddenFields), Literal(joinCondition), Literal(colWidth)));
    // The INSERT names no ID, so the new one is read back as the highest in the whole table,
    // whichever report it belongs to. That holds while IDs grow and nothing else inserts in
    // between.
    return Count("SELECT Max(ID) FROM ReportComponents");
}

void ReportsDatabase::AddParameter(int reportId, const char* name, const char* type, const char* label,
                                   const char* defaultValue, bool showInReport, bool showInFileName,
                                   const char* sql, const char* def, bool hidden)
{
    // The label is passed twice, filling both Label and ShortLabel.
    Execute(wxString::Format("INSERT INTO [ReportParameters] ([ReportID], [Name], [Type], [Label], [ShortLabel], "
                             "[DefaultValue], [ShowInReport], [ShowInFileName], [SQL], [Def], [IsHidden]) "
                             "VALUES (%d, %s, %s, %s, %s, %s, %s, %s, %s, %s, %s)",
                             reportId, Literal(name), Literal(type), Literal(label), Literal(label), Literal(defaultValue),
                             SqlBoolLiteral(showInReport), SqlBoolLiteral(showInFileName), Literal(sql), Literal(def),
                             SqlBoolLiteral(hidden)));
}

wxString ReportsDatabase::ReadFile(const wxString& path)
{
    // Binary mode keeps the line ends as they are on disk.
    std::ifstream in(path.fn_str(), std::ios::binary);
    // A missing file throws, so it can't pass for an empty page.
    if (!in)
        throw std::runtime_error("cannot read " + path.utf8_string());
    std::ostringstream text;
    text << in.rdbuf();
    // Bytes that are not valid UTF-8 give an empty string.
    return wxString::FromUTF8(text.str());
}

bool AcceptSheetDefaults(CReportParamSheet& sheet)
{
    for (ReportParamPage& page : sheet.pages)
    {
        // Slots are pointers, so SetValue changes the parameters the sheet refers to, not copies.
        for (CReportParamInfo* slot : page.slots)
        {
            // Each kind turns its starting value into the stored form with its own pair of
            // functions. There is no default branch: a kind not listed would leave its slots
            // untouched.
            switch (page.kind)
            {
            case ReportParamPageKind::Def: slot->SetValue(DefStoredValue(DefInitialCheck(*slot))); break;
            case ReportParamPageKind::Period:
            case ReportParamPageKind::Date: slot->SetValue(DateStoredValue(DateInitial(*slot))); break;
            case ReportParamPageKind::Int: slot->SetValue(IntStoredValue(IntInitial(*slot))); break;
            case ReportParamPageKind::IntList:
            {
                // The key alone can't tell "nothing selected" from a real 0, so the flag goes
                // along with it.
                int key = 0;
                const bool selected = IntListInitialKey(*slot, key);
                slot->SetValue(IntListStoredValue(selected, key));
                break;
            }
            case ReportParamPageKind::IntMulti: slot->SetValue(FormatIntMultiValue(IntMultiInitialKeys(*slot))); break;
            case ReportParamPageKind::String: slot->SetValue(StringStoredValue(*slot, StringInitial(*slot))); break;
            case ReportParamPageKind::StringList:
            case ReportParamPageKind::PriceCur:
            {
                // With no initial key found, the text passed on is whatever the call left in key;
                // the last argument tells PriceCur from a plain list.
                wxString key;
                TextListInitialKey(*slot, key);
                slot->SetValue(TextListStoredValue(*slot, key, page.kind == ReportParamPageKind::PriceCur));
                break;
            }
            }
        }
    }
    // As answerSheet's result, true confirms the sheet.
    return true;
}

ShippedDatabase::ShippedDatabase() : ReportsTestDatabase("shippeddb")
{
    CopyDemonstration();
    // Set before the test body runs, so reports with parameters go through without a script of
    // their own; a test may still replace it.
    Dialogs().answerSheet = AcceptSheetDefaults;
    InstallReports("admin", GetDemoPassword());
}

wxString DescribeErrorReports()
{
    wxString text;
    // With no reports the result is empty.
    for (const ErrorReportInfo& report : GetRecentErrorReports())
        text += report.errorCode + ": " + report.description + " | " + report.additional + " | " +
                report.engineMessage + "\n";
    return text;
}
