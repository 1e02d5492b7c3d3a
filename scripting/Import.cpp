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
#include "app/Users.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/ui/FileChoice.h"
#include "platform/ui/MessageBox.h"
#include "scripting/Backup.h"
#include "scripting/Scripter.h"
#include "scripting/Transport.h"

#include <climits>
#include <cstdlib>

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
    if (!EnsureSafetyCopy(wxString::FromUTF8("ПередПереносомДанных_")))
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
    // A file of demonstration data loses it to the import: no demonstration row may stay to name
    // the imported rows that come under its IDs, and the file is no longer marked as one.
    const bool demoData = SelectString(RequireAppDatabase(), "SELECT [Value] FROM [Constants] WHERE "
                                                             "[Name]='%is_demo_data%'")
                              .CmpNoCase("TRUE") == 0;
    transport::Outcome outcome;
    // The tables fill the indicator up to the next step's 75 %.
    const wxString carrying = GetMessageText("scripter/transport/pr0");
    if (!transport::TransportByScenario(sourcePath, password, silent, &outcome, demoData,
                                        [&](double share) { SetProgress(carrying, static_cast<int>(75 * share)); }))
        return false;
    import::KeepSalonDefinitions(sourcePath, password);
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
        options.Open(db::Recordset::OpenType::Snapshot,
                     wxString("SELECT [Name], [Value] FROM [") + import::kOptionsLink + "]");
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

    SetProgress(GetMessageText("scripter/transport/pr75"), 75);
    // Only an older model has the table of casual clients: its absence is no error.
    const bool casualClients =
        CreateLinkedTable(sourcePath, password, "NonPermanentClients", import::kCasualClientsLink, false);
    SetProgress(GetMessageText("scripter/transport/pr80"), 80);
    // The oldest model's service cards go only where they are the source's: after a transport that
    // replaced the cards or their lines. After any other (the documents missing by ID, the
    // reference tables, a catalogue) the cards are the open database's own and stay.
    const bool oldCards = version.empty() && (outcome.Replaced("Sales") || outcome.Replaced("SalesMaster"));
    import::BroughtRows invoices;
    invoices.all = outcome.Brought("Transfers", invoices.ids);
    import::RunFixUps(oldCards, casualClients, invoices, version.empty());

    if (!silent && ui::MessageBox(GetMessageText("scripter/transport/clear-time-statistic-reports"), wxString(),
                                  ui::MB_YESNO | ui::MB_ICONQUESTION) == ui::IDYES)
        ExecSql("UPDATE Reports r SET r.MinTime=Null, r.MaxTime=Null, r.AvgTime=Null");
    import::CopyPhotos(*this, sourcePath);

    SetProgress(GetMessageText("scripter/transport/pr90"), 90);
    SetProgress(GetMessageText("scripter/transport/pr100"), 100);
    if (!silent)
        ui::MessageBox(GetMessageText("scripter/transport/done"), wxString(), ui::MB_OK | ui::MB_ICONINFORMATION);
    return true;
}
