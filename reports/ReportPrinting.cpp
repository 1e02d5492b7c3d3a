#include "reports/ReportPrinting.h"

#include <memory>

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

#include "app/MessageText.h"
#include "platform/print/PageSetup.h"
#include "platform/print/PdfDocument.h"
#include "platform/print/WebPagePrint.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ModalRun.h"
#include "platform/ui/Profile.h"
#include "reports/PrintPreviewDlg.h"
#include "reports/ReportPage.h"

namespace {

// The preview's PDF file, among this run's report pages, gone with the preview.
class PreviewFile
{
public:
    PreviewFile() : m_path(wxFileName::CreateTempFileName(GetReportPageFolder() + "/preview")) {}
    ~PreviewFile()
    {
        wxLogNull quiet;
        if (!m_path.empty())
            wxRemoveFile(m_path);
    }
    PreviewFile(const PreviewFile&) = delete;
    PreviewFile& operator=(const PreviewFile&) = delete;

    const wxString& GetPath() const { return m_path; }

private:
    wxString m_path;
};

void Fail(const char* key, const wxString& reason)
{
    ui::MessageBox(FormatMessageText(key, reason), wxString(), ui::MB_OK | ui::MB_ICONERROR);
}

} // namespace

void PrintReportPage(wxWebView& web, wxWindow* parent)
{
    ui::Profile& profile = ui::GetProfile();
    wxString error;
    if (print::PrintWebPage(web, print::LoadPageSetup(profile), profile, parent, error) == print::PrintResult::Failed)
        Fail("reports/print-failed", error);
}

void PreviewReportPage(wxWebView& web, wxWindow* parent)
{
    const PreviewFile file;
    wxString error;
    std::unique_ptr<print::PdfDocument> document;
    if (file.GetPath().empty())
        error = GetReportPageFolder();
    else if (print::PrintWebPageToPdf(web, print::LoadPageSetup(ui::GetProfile()), file.GetPath(), error))
        document = print::PdfDocument::Open(file.GetPath(), error);
    if (!document)
    {
        Fail("reports/preview-failed", error);
        return;
    }
    CPrintPreviewDlg preview(parent, *document);
    if (ui::RunModal(preview) == wxID_PRINT)
        PrintReportPage(web, parent);
}
