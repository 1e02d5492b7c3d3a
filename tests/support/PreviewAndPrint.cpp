#include "tests/support/PreviewAndPrint.h"

#include <chrono>
#include <memory>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/stattext.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

#include "platform/print/PdfDocument.h"
#include "platform/ui/TestResponder.h"
#include "reports/PrintPreviewDlg.h"
#include "tests/support/WxTestApp.h"

namespace testsupport {

namespace {

void PressKey(wxDialog& dialog, int key)
{
    wxKeyEvent event(wxEVT_CHAR_HOOK);
    event.m_keyCode = key;
    event.SetEventObject(&dialog);
    dialog.GetEventHandler()->ProcessEvent(event);
}

void LetItPaint()
{
    WaitFor([] { return false; }, std::chrono::milliseconds(400), [] {
        wxTheApp->Yield(true);
        wxTheApp->ProcessPendingEvents();
        wxMilliSleep(10);
    });
}

} // namespace

PreviewSeen RunPreview(ui::TestResponder& responder, int button, const std::function<void()>& runCommand,
                       bool browse, const wxString& pictureName)
{
    PreviewSeen seen;
    responder.AnswerDialog("PrintPreview", button, [&seen, browse, pictureName](wxDialog& dialog) {
        auto& preview = dynamic_cast<CPrintPreviewDlg&>(dialog);
        seen.pages = preview.GetPageCount();
        seen.pageNumber = XRCCTRL(dialog, "IDC_PAGE_NUMBER", wxStaticText)->GetLabel();
        seen.wholePage = preview.GetPageImageSize();
        SaveScreenshot(dialog, pictureName, LetItPaint);
        if (!browse)
            return;
        PressKey(dialog, WXK_PAGEDOWN);
        seen.afterPageDown = preview.GetPage();
        PressKey(dialog, WXK_END);
        seen.afterEnd = preview.GetPage();
        PressKey(dialog, WXK_HOME);
        seen.afterHome = preview.GetPage();
        wxCommandEvent next(wxEVT_BUTTON, XRCID("IDC_NEXT_PAGE"));
        dialog.GetEventHandler()->ProcessEvent(next);
        seen.afterNextButton = preview.GetPage();
        preview.SetZoom(1);
        seen.pageWidthZoom = preview.GetPageImageSize().x;
        // Esc closes it, as the Close button does.
        PressKey(dialog, WXK_ESCAPE);
    });
    runCommand();
    return seen;
}

PrintedFile ReadPrintedFile(const wxString& path)
{
    PrintedFile printed;
    const std::unique_ptr<print::PdfDocument> document = print::PdfDocument::Open(path, printed.error);
    if (!document)
        return printed;
    printed.pages = document->GetPageCount();
    document->GetPageSize(0, printed.width, printed.height);
    const print::PageImage page = document->Render(0, 2);
    for (size_t i = 0; i + 2 < page.rgb.size(); i += 3)
        printed.darkPixels += page.rgb[i] < 128 && page.rgb[i + 1] < 128 && page.rgb[i + 2] < 128;
    return printed;
}

} // namespace testsupport
