/*
 * Ties the clients document to its page windows and to the document manager. MakeClientsDoc passes
 * two functions to the document: one turns each requested page kind into a window on the sheet,
 * the other gives a scanned code to the page in front. The registered template calls
 * MakeClientsDoc too, so journal documents get the same pages.
 */
#include "clients/ClientsProgram.h"

#include <wx/bookctrl.h>
#include <wx/tokenzr.h>

#include "clients/BonusTransferPages.h"
#include "clients/ClientCardPage.h"
#include "clients/ClientPages.h"
#include "platform/ui/StringTable.h"
#include "records/RecordDocument.h"
#include "records/SplitFrame.h"

namespace {

// The document string of the clients journal: its document name and its title.
const unsigned kClientsDocString = 130;

void MakeClientPage(ClientPage page, wxBookCtrlBase* sheet, CClientsDoc& document)
{
    switch (page)
    {
    case ClientPage::Main:
        sheet->AddPage(new CClientMainPage(sheet, &document), wxString::FromUTF8("Сведения о клиенте"));
        break;
    case ClientPage::Cards:
        sheet->AddPage(new CClientCardPage(sheet, &document), wxString::FromUTF8("Карта"));
        break;
    case ClientPage::Bonuses:
        sheet->AddPage(new CBonusTransfersMainPage(sheet, &document), wxString::FromUTF8("Бонусы"));
        break;
    case ClientPage::Jur:
        sheet->AddPage(new CClientJurPage(sheet, &document), wxString::FromUTF8("Юридическое лицо"));
        break;
    case ClientPage::Comments:
        sheet->AddPage(new CCommentsPage(sheet, &document), wxString::FromUTF8("Примечания"));
        break;
    case ClientPage::Admin:
        sheet->AddPage(new CClientAdminPage(sheet, &document), wxString::FromUTF8("Дополнительно"));
        break;
    }
}

void HandScannedCode(wxBookCtrlBase* sheet, const wxString& code)
{
    // The cast gives null for other pages, and for a sheet with no current page, so the code is
    // then dropped here.
    if (auto* main = dynamic_cast<CClientMainPage*>(sheet->GetCurrentPage()))
        main->OnScannedCode(code);
}

} // namespace

std::unique_ptr<CClientsDoc> MakeClientsDoc()
{
    return std::make_unique<CClientsDoc>(MakeClientPage, HandScannedCode);
}

void RegisterClientsTemplates(wxDocManager& manager)
{
    // Empty fields are kept so that positions hold: "\nClients\nJournal" splits into "", "Clients"
    // and "Journal", with the document name at 1 and the title at 2. A missing title falls back to
    // the document name.
    const wxArrayString names = wxStringTokenize(ui::LoadString(kClientsDocString), "\n", wxTOKEN_RET_EMPTY_ALL);
    const wxString documentName = names.size() > 1 ? names[1] : wxString("Clients");
    const wxString title = names.size() > 2 ? names[2] : documentName;
    new CRecordDocTemplate(&manager, title, documentName, documentName + "View", CLASSINFO(CSplitFrameView),
                           [] { return MakeClientsDoc(); });
}
