// The application's side of the scripts: the stored scripts that "RunScript" runs, and the
// developer dialog on Ctrl+D.
#include "app/Velmora.h"

#include "app/MainFrame.h"
#include "maintenance/Dialog1.h"
#include "reports/ReportCommandExecuter.h"
#include "scripting/Scripter.h"

void CVelmoraApp::InstallScripting(CMainFrame& frame)
{
    GetReportCommandServices().runScriptText = RunStoredScriptText;
    frame.SetCommand(CMainFrame::ID_TEST_DIALOG, [this] { OnTestDialog(); });
}

void CVelmoraApp::OnTestDialog()
{
    RunDeveloperDialog(m_mainFrame);
}
