// The maintenance commands of the application: backups, the assistant's history, the compaction
// of the database file, the document archive, the check of the sale lines' invoices and the move
// of demonstration dates. Each handler makes what it needs, runs it and lets it go.
#include "app/Velmora.h"

#include <wx/dirdlg.h>
#include <wx/docview.h>
#include <wx/filedlg.h>
#include <wx/filename.h>

#include "app/AppConst.h"
#include "app/Conversions.h"
#include "app/MainFrame.h"
#include "app/Localizer.h"
#include "app/Secrets.h"
#include "assistant/Assistant.h"
#include "maintenance/Compaction.h"
#include "maintenance/DemoActualize.h"
#include "maintenance/DocArchiveDlg.h"
#include "maintenance/InvoiceCheck.h"
#include "messaging/Messager.h"
#include "platform/ui/ModalRun.h"
#include "platform/ui/StringTable.h"
#include "reports/HtmlViewEx.h"
#include "scripting/Backup.h"
#include "records/AutoChoiceDlg.h"
#include "scripting/DemoDelete.h"
#include "scripting/Import.h"
#include "scripting/Scripter.h"
#include "scripting/Transport.h"

// The compaction's view of the program: its windows, its database with the stores that read it,
// the assistant and the SMS sender.
class CVelmoraApp::CompactionSite : public CCompactionSite
{
public:
    explicit CompactionSite(CVelmoraApp& app) : m_app(app) {}

    bool HasOpenDocuments() override
    {
        // The hint window shows a page and reads nothing; every other document may.
        const CHtmlViewEx* hint = m_app.m_assistant ? m_app.m_assistant->GetHintView() : nullptr;
        if (m_app.m_docManager)
            for (wxDocument* document : m_app.m_docManager->GetDocumentsVector())
                if (!hint || document->GetFirstView() != hint)
                    return true;
        return CountOpenWindows() > 0;
    }

    void CloseDatabase() override
    {
        m_senderStopped = m_app.m_messager && m_app.m_messager->IsRunning();
        if (m_senderStopped)
            m_app.m_messager->Stop();
        m_app.DeleteAssistant();
        m_app.CloseDatabase();
    }

    bool ReopenDatabase() override
    {
        if (!m_app.OpenDatabase(m_app.GetDatabasePath()) || !GetLocalizer().IsOpen())
            return false;
        m_app.CreateAssistant();
        if (m_senderStopped)
            m_app.m_messager->Start();
        return true;
    }

    void EndProgram() override
    {
        // Destroyed, not closed: closing would ask its questions and back up a database that is gone.
        if (m_app.m_mainFrame)
            m_app.m_mainFrame->Destroy();
    }

private:
    CVelmoraApp& m_app;
    bool m_senderStopped = false;
};

void CVelmoraApp::RegisterMaintenanceCommands(CMainFrame& frame)
{
    SetBackupPathDialog([this](const wxString& folder, const wxString& suggestedName, const wxString& filter,
                               wxString& path) {
        // The older filter ends with "||"; the dialog takes the pairs without it.
        wxString wildcard = filter;
        while (wildcard.EndsWith("|"))
            wildcard.RemoveLast();
        wxFileDialog dialog(m_mainFrame, ui::LoadString(CMainFrame::ID_BACKUP), folder, suggestedName, wildcard,
                            wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
        dialog.SetName("BackupSaveDialog");
        if (ui::RunModal(dialog) != wxID_OK)
            return false;
        path = dialog.GetPath();
        if (!path.empty() && !wxFileName(path).HasExt())
            path += ".mdb";
        return !path.empty();
    });
    transport::SetScenarioChooser([this]() -> std::optional<int> {
        CAutoChoiceDlg choice("TransportScenarioChoice", wxString(), m_mainFrame);
        if (ui::RunModal(choice) != wxID_OK || choice.GetSelectedKey().empty())
            return std::nullopt;
        return TextToInt(choice.GetSelectedKey());
    });
    demodelete::SetScenarioChooser([this]() -> std::optional<std::vector<wxString>> {
        CAutoChoiceDlg choice("DemoDeleteScenario", wxString(), m_mainFrame);
        if (ui::RunModal(choice) != wxID_OK)
            return std::nullopt;
        return choice.GetSelectedKeys();
    });
    import::SetFolderChooser([](const wxString& title) -> std::optional<wxString> {
        wxDirDialog dialog(nullptr, title, wxString(), wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
        dialog.SetName("ImportPhotoFolderDialog");
        if (ui::RunModal(dialog) != wxID_OK)
            return std::nullopt;
        return dialog.GetPath();
    });
    using Id = CMainFrame::Command;
    frame.SetCommand(Id::ID_BACKUP, [this] { OnBackup(); });
    frame.SetCommand(Id::ID_IMPORT_DATA, [this] {
        // The data taken over brings its settings and its title: the program reads them at once,
        // as after the import of the start-up choice.
        FinishStartupWork();
        if (!CScripter().ImportDatabase(wxString(), false))
            return;
        if (CAppConst* constants = GetAppConstants())
            constants->LoadConstants();
        if (m_mainFrame)
            m_mainFrame->UpdateAppTitle();
    });
    frame.SetCommand(Id::ID_DELETE_SALES_DATA, [this] {
        FinishStartupWork();
        CScripter().DeleteDemoData();
    });
    frame.SetCommand(Id::ID_CLEAR_ASSISTANT_HISTORY, [this] { OnClearAssistantHistory(); });
    frame.SetCommand(Id::ID_COMPACT_DATABASE, [this] { OnCompactDatabase(); });
    frame.SetCommand(Id::ID_ARCHIVE_DOCUMENTS, [this] { OnArchiveDocuments(); });
    frame.SetCommand(Id::ID_CHECK_TRANSFERS, [this] { OnMacrosCheckTransfers(); });
    frame.SetCommand(Id::ID_ACTUALIZE_DEMO_DATA, [this] { OnActualizeDemoData(); });
}

void CVelmoraApp::OnBackup()
{
    CScripter().BackupDatabase();
}

void CVelmoraApp::OnClearAssistantHistory()
{
    CScripter().ClearAssistantHistory();
}

void CVelmoraApp::OnCompactDatabase()
{
    CompactionSite site(*this);
    CompactDatabase(site, GetDatabasePath(), GetDatabasePassword());
}

void CVelmoraApp::OnArchiveDocuments()
{
    RunDocumentArchive(m_mainFrame);
}

void CVelmoraApp::OnMacrosCheckTransfers()
{
    CheckTransfers();
}

void CVelmoraApp::OnActualizeDemoData()
{
    FinishStartupWork();
    RunDemoDateShift();
}

void CVelmoraApp::ActualizeDemoData()
{
    FinishStartupWork();
    ::ActualizeDemoData();
}
