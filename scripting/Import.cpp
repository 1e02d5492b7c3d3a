// The import of another database: checks of the source, the safety copy, the links to its
// Options and casual clients, the transport, the title, the fix-ups and the client photos.
#include "scripting/Import.h"

#include "app/AppConst.h"
#include "app/AppDatabase.h"
#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "app/Localizer.h"
#include "app/MessageText.h"
#include "app/Secrets.h"
#include "app/ShippedDefinitions.h"
#include "app/StartupSequence.h"
#include "app/Users.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/ole/Clock.h"
#include "platform/ui/FileChoice.h"
#include "platform/ui/MessageBox.h"
#include "scripting/Backup.h"
#include "scripting/ReportTools.h"
#include "scripting/Scripter.h"
#include "scripting/Transport.h"

#include <climits>
#include <cstdlib>
#include <memory>

#include <wx/filename.h>
#include <wx/stdpaths.h>

namespace import {

const char* const kOptionsLink = "imp_options";
const char* const kCasualClientsLink = "imp_npc";

namespace {

FolderChooser& Chooser()
{
    static FolderChooser chooser;
    return chooser;
}

wxString& PhotoFolder()
{
    static wxString folder;
    return folder;
}

wxString Canonical(const wxString& path)
{
    wxFileName name(path);
    name.MakeAbsolute();
    const wxString absolute = name.GetFullPath();
    char resolved[PATH_MAX];
    if (realpath(absolute.utf8_str(), resolved))
        return wxString::FromUTF8(resolved);
    return absolute;
}

// The import's links, removed however it ends.
class ImportLinks
{
public:
    explicit ImportLinks(CScripter& host) : m_host(host) {}
    ~ImportLinks()
    {
        for (const char* link : {kCasualClientsLink, kOptionsLink})
            if (m_host.CheckTableExists(link))
                m_host.DropTable(link);
    }

private:
    CScripter& m_host;
};

// The other file's definitions that no release shipped (the salon's own reports, options, scripts,
// messages and rights, and shipped ones it changed, with the journal options they go with) replace
// this file's; those it kept as an earlier release shipped them stay as this release ships them, and
// a right it lacks is taken away only where its release had that right.
void KeepSalonDefinitions(const wxString& sourcePath, const wxString& password)
{
    const definitions::Shipped& shipped = definitions::GetShipped();
    db::Database* database = GetAppDatabase();
    if (shipped.units.empty() || !database)
        return;
    try
    {
        definitions::Units salon;
        wxString mark;
        {
            const auto source = db::Database::Open(sourcePath, password);
            salon = definitions::Read(*source);
            mark = definitions::ReadMark(*source);
        }
        const CHeldErrorReports held;
        db::Transaction transaction(*database);
        const int written = definitions::KeepSalonDefinitions(*database, salon, mark, shipped).kept;
        transaction.Commit();
        // The message texts are read again: the other file's came as new rows.
        if (written > 0 && GetLocalizer().IsOpen())
            GetLocalizer().Open();
    }
    catch (const db::Exception& error)
    {
        ReportDaoError(error, "scripter/errors/import-definitions", error.GetSql(), __FILE__, __LINE__);
    }
}

// Client photos: from "img" beside the source, or a folder the user points at.
void CopyPhotos(CScripter& host, const wxString& sourcePath)
{
    if (!host.SelectExists("SELECT * FROM Clients WHERE Not IsNull(Photo) OR [Photo]<>\"\""))
        return;
    const wxString folder = wxFileName(sourcePath).GetPath();
    if (folder.empty())
        return;
    const wxString images = folder + wxFileName::GetPathSeparator() + "img";
    if (!wxFileName::DirExists(images))
        return;
    const wxString target = GetPhotoFolder() + wxFileName::GetPathSeparator();
    if (!wxFileName::DirExists(target))
        wxFileName::Mkdir(target, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    if (ui::MessageBox(GetMessageText("scripter/transport/img-folder-found"), wxString(),
                       ui::MB_YESNO | ui::MB_ICONQUESTION) == ui::IDYES)
    {
        CopyFolderFiles(images, target);
        return;
    }
    const std::optional<wxString> chosen =
        Chooser() ? Chooser()(GetMessageText("scripter/transport/select-folder")) : std::nullopt;
    if (!chosen)
        return;
    if (chosen->empty() || !wxFileName::DirExists(*chosen))
    {
        ui::MessageBox(GetMessageText("scripter/transport/errors/foto-folder-doesnot-found"), wxString(),
                       ui::MB_OK | ui::MB_ICONINFORMATION);
        return;
    }
    CopyFolderFiles(*chosen, target);
}

const char* const kUnderWayTable = "ImportsUnderWay";
// The table as the shipped schema has it, for a file of an earlier release that lacks it.
const char* const kCreateUnderWayTable =
    "CREATE TABLE [ImportsUnderWay] ([ID] COUNTER PRIMARY KEY, [Mark] TEXT(255) NOT NULL, [SourcePath] MEMO, "
    "[SourceKeyed] YESNO DEFAULT False, [SafetyCopy] MEMO, [Started] DATETIME, [Silent] YESNO DEFAULT False, "
    "[CarriedOver] YESNO DEFAULT False, [CardsReplaced] YESNO DEFAULT False, [Invoices] MEMO)";

// The invoices an import brought, as its row keeps them.
wxString InvoicesText(const BroughtRows& invoices)
{
    if (invoices.all)
        return "*";
    wxString text;
    for (const long id : invoices.ids)
        text += (text.empty() ? "" : ",") + wxString::Format("%ld", id);
    return text;
}

BroughtRows InvoicesFromText(const wxString& text)
{
    BroughtRows invoices;
    invoices.all = text == "*";
    if (invoices.all)
        return invoices;
    for (const wxString& part : wxSplit(text, ',', '\0'))
    {
        long id = 0;
        if (part.ToLong(&id))
            invoices.ids.push_back(id);
    }
    return invoices;
}

// What the rest of an import needs once the tables are carried over.
struct CarriedOverImport
{
    wxString sourcePath;
    wxString password; // the one the other file opened with
    bool silent = true;
    bool cardsReplaced = false; // the transport replaced the service cards or their lines
    BroughtRows invoices;
};

CarriedOverImport CarriedBy(const transport::Outcome& outcome, const wxString& sourcePath, const wxString& password,
                            bool silent)
{
    CarriedOverImport carried{sourcePath, password, silent, false, {}};
    carried.cardsReplaced = outcome.Replaced("Sales") || outcome.Replaced("SalesMaster");
    carried.invoices.all = outcome.Brought("Transfers", carried.invoices.ids);
    return carried;
}

// An import under way: its row in [ImportsUnderWay] and its mark of presence beside the file, which
// tells the other workstations that it runs. The row goes with the object, however the import
// ended; an import that was killed leaves it for the next start.
class UnderWay
{
public:
    // Writes the row; throws db::Exception when it cannot.
    static std::unique_ptr<UnderWay> Begin(db::Database& database, const wxString& sourcePath, bool keyed, bool silent,
                                           const wxString& safetyCopy)
    {
        if (!database.TableExists(kUnderWayTable))
            database.Execute(kCreateUnderWayTable);
        std::unique_ptr<UnderWay> underWay(new UnderWay(database));
        database.Execute("INSERT INTO [ImportsUnderWay] ([Mark], [SourcePath], [SourceKeyed], [SafetyCopy], [Started], "
                         "[Silent]) VALUES (" +
                         SqlTextLiteral(underWay->m_mark) + ", " + SqlTextLiteral(sourcePath) + ", " +
                         (keyed ? "True" : "False") + ", " + SqlTextLiteral(safetyCopy) + ", " +
                         SqlDateTimeLiteral(ole::Clock::Now()) + ", " + (silent ? "True" : "False") + ")");
        underWay->m_written = true;
        return underWay;
    }

    // The row of an import whose workstation has ended, now this one's; nothing when another start
    // took it first.
    static std::unique_ptr<UnderWay> TakeOver(db::Database& database, const wxString& mark)
    {
        std::unique_ptr<UnderWay> underWay(new UnderWay(database));
        database.Execute("UPDATE [ImportsUnderWay] SET [Mark]=" + SqlTextLiteral(underWay->m_mark) +
                         " WHERE [Mark]=" + SqlTextLiteral(mark));
        if (database.GetRecordsAffected() == 0)
            return nullptr;
        underWay->m_written = true;
        return underWay;
    }

    ~UnderWay()
    {
        if (m_written)
            ExecuteSql(m_database, "DELETE * FROM [ImportsUnderWay] WHERE [Mark]=" + SqlTextLiteral(m_mark));
    }
    UnderWay(const UnderWay&) = delete;
    UnderWay& operator=(const UnderWay&) = delete;

    // In the transport's transaction: the tables are carried over, and what the rest of the import
    // needs of what the transport did.
    void CarriedOver(const CarriedOverImport& carried)
    {
        m_database.Execute("UPDATE [ImportsUnderWay] SET [CarriedOver]=True, [CardsReplaced]=" +
                           wxString(carried.cardsReplaced ? "True" : "False") + ", [Invoices]=" +
                           SqlTextLiteral(InvoicesText(carried.invoices)) + " WHERE [Mark]=" + SqlTextLiteral(m_mark));
    }

private:
    // The mark first: no start takes the row for one of an ended workstation meanwhile.
    explicit UnderWay(db::Database& database)
        : m_database(database), m_mark("import " + MakeProcessId()), m_presence(database.GetPath(), m_mark)
    {
    }

    db::Database& m_database;
    wxString m_mark;
    db::PresenceMark m_presence;
    bool m_written = false;
};

// The steps after the transport, with the link kOptionsLink to the other file's Options made: the
// salon's definitions, the title, the fix-ups and the photos. False when the other file's Options
// cannot be read (reported).
bool FinishImport(CScripter& host, const CarriedOverImport& carried, bool demoData)
{
    KeepSalonDefinitions(carried.sourcePath, carried.password);
    if (demoData)
        if (CAppConst* constants = GetAppConstants())
            constants->LoadConstants();

    // The old Options must still be readable: without it the age of the source is unknown.
    wxString version;
    bool hasTitle = false;
    wxString title;
    try
    {
        db::Database* database = GetAppDatabase();
        if (!database)
            throw db::Exception(0, "no database is open");
        db::Recordset options(*database);
        options.Open(db::Recordset::OpenType::Snapshot, wxString("SELECT [Name], [Value] FROM [") + kOptionsLink + "]");
        for (; !options.IsEOF(); options.MoveNext())
        {
            const wxString name = GetFieldString(options, "Name", true);
            // Names compare without regard to case, as they do in the database.
            if (name.CmpNoCase("AppTitle") == 0 && !hasTitle)
            {
                hasTitle = true;
                title = GetFieldString(options, "Value", true);
            }
            else if (name.CmpNoCase("BaseVersion") == 0 && version.empty())
                version = GetFieldString(options, "Value", true);
        }
    }
    catch (const db::Exception& error)
    {
        ReportDaoError(error, "scripter/errors/import-options-unreadable", wxString(), __FILE__, __LINE__);
        return false;
    }
    if (hasTitle)
    {
        if (AppSelectExists("SELECT * FROM Constants WHERE Name='%apptitle%'"))
            ExecSql("UPDATE Constants SET Constants.Value={0} WHERE Constants.Name='%apptitle%'", SqlTextLiteral(title));
        else
            ExecSql("INSERT INTO Constants(Name, Value) VALUES({0}, {1})", SqlTextLiteral("%apptitle%"),
                    SqlTextLiteral(title));
    }
    ExecSql("DELETE * FROM Options WHERE Name='AppTitle'");

    host.SetProgress(GetMessageText("scripter/transport/pr75"), 75);
    // Only an older model has the table of casual clients: its absence is no error.
    const bool casualClients =
        host.CreateLinkedTable(carried.sourcePath, carried.password, "NonPermanentClients", kCasualClientsLink, false);
    host.SetProgress(GetMessageText("scripter/transport/pr80"), 80);
    // The oldest model's service cards go only where they are the source's: after a transport that
    // replaced the cards or their lines. After any other (the documents missing by ID, the
    // reference tables, a catalogue) the cards are the open database's own and stay.
    RunFixUps(version.empty() && carried.cardsReplaced, casualClients, carried.invoices, version.empty());

    if (!carried.silent && ui::MessageBox(GetMessageText("scripter/transport/clear-time-statistic-reports"), wxString(),
                                          ui::MB_YESNO | ui::MB_ICONQUESTION) == ui::IDYES)
        ExecSql("UPDATE Reports r SET r.MinTime=Null, r.MaxTime=Null, r.AvgTime=Null");
    CopyPhotos(host, carried.sourcePath);

    host.SetProgress(GetMessageText("scripter/transport/pr90"), 90);
    host.SetProgress(GetMessageText("scripter/transport/pr100"), 100);
    return true;
}

// An import whose workstation was killed, found at a start.
struct EndedImport
{
    wxString mark;
    wxString sourcePath;
    bool keyed = true;
    wxString safetyCopy;
    ole::DateTime started;
    CarriedOverImport carried;
    bool carriedOver = false;
};

// Finishes the import when it carried its tables over and the other file can still be read; tells
// the user what became of it.
void Recover(db::Database& database, const EndedImport& ended)
{
    const auto underWay = UnderWay::TakeOver(database, ended.mark);
    if (!underWay)
        return;
    const wxString started = ended.started.Format("%d.%m.%Y %H:%M");
    if (!ended.carriedOver)
    {
        ui::MessageBox(FormatMessageText("scripter/transport/interrupted-before", ended.sourcePath, started), wxString(),
                       ui::MB_OK | ui::MB_ICONWARNING);
        return;
    }
    CScripter host;
    bool finished = false;
    {
        ImportLinks links(host);
        host.SetProgress(GetMessageText("scripter/transport/pr75"), 75);
        finished = host.CreateLinkedTable(ended.sourcePath, ended.carried.password, "Options", kOptionsLink, false) &&
                   FinishImport(host, ended.carried, true);
    }
    host.HideProgressDlg();
    if (finished)
        ui::MessageBox(FormatMessageText("scripter/transport/interrupted-finished", ended.sourcePath, started),
                       wxString(), ui::MB_OK | ui::MB_ICONINFORMATION);
    else
        ui::MessageBox(FormatMessageText("scripter/transport/interrupted-unfinished", ended.sourcePath, started,
                                         ended.safetyCopy),
                       wxString(), ui::MB_OK | ui::MB_ICONWARNING);
}

// Removes the links of the operations that make them for their run only; the names removed.
std::vector<wxString> RemoveLeftoverLinks(db::Database& database)
{
    std::vector<wxString> removed;
    for (const wxString& name : database.GetTableNames())
        if (database.IsLinkedTable(name) && IsOperationLink(name))
        {
            database.DeleteTable(name);
            removed.push_back(name);
        }
    return removed;
}

} // namespace

void SetFolderChooser(FolderChooser chooser)
{
    Chooser() = std::move(chooser);
}

void SetPhotoFolder(const wxString& folder)
{
    PhotoFolder() = folder;
}

wxString GetPhotoFolder()
{
    if (!PhotoFolder().empty())
        return PhotoFolder();
    return wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath() + wxFileName::GetPathSeparator() + "img";
}

std::optional<wxString> ChooseDatabaseFile()
{
    ui::FileChoice choice;
    choice.open = true;
    choice.defaultExtension = "mdb";
    choice.filter = GetMessageText("file-templates/mdb");
    std::optional<wxString> chosen = ui::ChooseFile(choice);
    if (chosen && chosen->empty())
        chosen.reset();
    return chosen;
}

bool IsSameFile(const wxString& a, const wxString& b)
{
    return Canonical(a).CmpNoCase(Canonical(b)) == 0;
}

bool IsOperationLink(const wxString& name)
{
    for (const char* link : {kOptionsLink, kCasualClientsLink, reporttools::kImportedMessagesLink})
        if (name.CmpNoCase(link) == 0)
            return true;
    return transport::IsLinkName(name);
}

void RecoverInterruptedRuns()
{
    db::Database* database = GetAppDatabase();
    if (!database)
        return;
    try
    {
        std::vector<EndedImport> ended;
        bool running = false;
        if (database->TableExists(kUnderWayTable))
        {
            db::Recordset rows(*database);
            rows.Open(db::Recordset::OpenType::Snapshot, "SELECT * FROM [ImportsUnderWay] ORDER BY [ID]");
            for (; !rows.IsEOF(); rows.MoveNext())
            {
                EndedImport row;
                row.mark = GetFieldString(rows, "Mark", true);
                if (db::PresenceMark::IsPresent(database->GetPath(), row.mark))
                {
                    running = true;
                    continue;
                }
                row.sourcePath = GetFieldString(rows, "SourcePath", true);
                row.keyed = GetFieldBool(rows, "SourceKeyed");
                row.safetyCopy = GetFieldString(rows, "SafetyCopy", true);
                row.started = GetFieldDate(rows, "Started");
                row.carriedOver = GetFieldBool(rows, "CarriedOver");
                row.carried = {row.sourcePath, row.keyed ? GetDatabasePassword() : wxString(), GetFieldBool(rows, "Silent"),
                               GetFieldBool(rows, "CardsReplaced"), InvoicesFromText(GetFieldString(rows, "Invoices", true))};
                ended.push_back(std::move(row));
            }
        }
        // While an import runs on another workstation the links may be its own: they stay.
        if (!running)
        {
            const std::vector<wxString> removed = RemoveLeftoverLinks(*database);
            if (!removed.empty())
            {
                wxString names;
                for (const wxString& name : removed)
                    names += (names.empty() ? "" : ", ") + name;
                ui::MessageBox(FormatMessageText("scripter/transport/leftover-links", names), wxString(),
                               ui::MB_OK | ui::MB_ICONINFORMATION);
            }
        }
        for (const EndedImport& row : ended)
            Recover(*database, row);
        if (!ended.empty())
            if (CAppConst* constants = GetAppConstants())
                constants->LoadConstants();
    }
    catch (const db::Exception& error)
    {
        ReportDaoError(error, "app/errors/cannot-execute-query", error.GetSql(), __FILE__, __LINE__);
    }
}

} // namespace import

bool CScripter::ImportDatabase(const wxString& requestedPath, bool silent)
{
    struct HideAtEnd
    {
        CScripter& host;
        ~HideAtEnd() { host.HideProgressDlg(); }
    } hide{*this};

    if (!silent)
    {
        if (!HasRight("ScriptsImportData"))
        {
            ui::MessageBox(GetMessageText("access/not-enough-priv"), wxString(), ui::MB_OK | ui::MB_ICONWARNING);
            return false;
        }
        if (ui::MessageBox(GetMessageText("scripter/transport/incoming"), wxString(),
                           ui::MB_YESNO | ui::MB_ICONWARNING | ui::MB_DEFBUTTON2) != ui::IDYES)
            return false;
    }
    wxString sourcePath = silent ? requestedPath : wxString();
    if (sourcePath.empty())
    {
        const std::optional<wxString> chosen = import::ChooseDatabaseFile();
        if (!chosen)
            return false;
        sourcePath = *chosen;
    }
    const wxString openPath = GetDatabaseFileName();
    if (import::IsSameFile(sourcePath, openPath))
    {
        ui::MessageBox(wxString::FromUTF8("Исходное и конечное имя базы данных совпадают.\nПеренос невозможен."),
                       wxString(), ui::MB_OK | ui::MB_ICONWARNING);
        return false;
    }
    if (!silent && ui::MessageBox(FormatMessageText("scripter/transport/del-and-move", openPath, sourcePath),
                                  wxString(), ui::MB_YESNO | ui::MB_ICONWARNING | ui::MB_DEFBUTTON2) != ui::IDYES)
        return false;
    wxString safetyCopy;
    if (!EnsureSafetyCopy(wxString::FromUTF8("ПередПереносомДанных_"), &safetyCopy))
        return false;

    SetProgress(GetMessageText("scripter/transport/pr0"), 0);
    import::ImportLinks links(*this);
    // The application's own key first; a file without a key after that.
    wxString password = GetDatabasePassword();
    if (!CreateLinkedTable(sourcePath, password, "Options", import::kOptionsLink, false))
    {
        password.clear();
        if (!CreateLinkedTable(sourcePath, password, "Options", import::kOptionsLink, false))
        {
            ui::MessageBox(GetMessageText("scripter/transport/big-error"), wxString(),
                           ui::MB_OK | ui::MB_ICONQUESTION);
            return false;
        }
    }
    // Kept in the file until the import ends, so that a start after a killed one finds it.
    std::unique_ptr<import::UnderWay> underWay;
    try
    {
        underWay = import::UnderWay::Begin(RequireAppDatabase(), sourcePath, !password.empty(), silent, safetyCopy);
    }
    catch (const db::Exception& error)
    {
        ReportDaoError(error, "app/errors/cannot-execute-query", error.GetSql(), __FILE__, __LINE__);
        return false;
    }
    // A file of demonstration data loses it to the import: no demonstration row may stay to name
    // the imported rows that come under its IDs, and the file is no longer marked as one.
    const bool demoData = SelectString(RequireAppDatabase(), "SELECT [Value] FROM [Constants] WHERE "
                                                             "[Name]='%is_demo_data%'")
                              .CmpNoCase("TRUE") == 0;
    import::CarriedOverImport carried;
    // The tables fill the indicator up to the next step's 75 %.
    const wxString carrying = GetMessageText("scripter/transport/pr0");
    if (!transport::TransportByScenario(
            sourcePath, password, silent, nullptr, demoData,
            [&](double share) { SetProgress(carrying, static_cast<int>(75 * share)); },
            [&](const transport::Outcome& done) {
                carried = import::CarriedBy(done, sourcePath, password, silent);
                underWay->CarriedOver(carried);
            }))
        return false;
    if (!import::FinishImport(*this, carried, demoData))
        return false;
    if (!silent)
        ui::MessageBox(GetMessageText("scripter/transport/done"), wxString(), ui::MB_OK | ui::MB_ICONINFORMATION);
    return true;
}
