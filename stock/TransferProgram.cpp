#include "stock/TransferProgram.h"

#include <memory>

#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/menu.h>
#include <wx/toolbar.h>
#include <wx/bookctrl.h>
#include <wx/tokenzr.h>
#include <wx/utils.h>

#include "app/CommandIds.h"
#include "platform/ui/Bitmaps.h"
#include "platform/ui/ModalRun.h"
#include "platform/ui/StringTable.h"
#include "records/CheckTimePeriod.h"
#include "records/RecordDocument.h"
#include "records/SplitFrame.h"
#include "stock/TransferDetailPage.h"
#include "stock/TransferDoc.h"
#include "stock/TransferView.h"

namespace {

// The document strings of the two forms: their document names and titles.
const unsigned kTransferDocString = 134;
const unsigned kTransferRoDocString = 105;

wxWindow* MakeHeader(wxWindow* parent, CRecordsetDoc& document)
{
    auto* transfer = dynamic_cast<CTransferDoc*>(&document);
    if (!transfer)
        return nullptr;
    return new CTransferView(parent, *transfer);
}

// The invoice's frames add its printing to the form's commands.
template <typename Base>
class CTransferFrame : public Base
{
public:
    CTransferFrame() : Base(MakeHeader) {}

    bool CreateRecordToolBar() override
    {
        if (!Base::CreateRecordToolBar())
            return false;
        wxToolBar* toolbar = this->GetRecordToolBar();
        toolbar->AddSeparator();
        const wxBitmap picture = wxArtProvider::GetBitmap(wxART_PRINT, wxART_TOOLBAR);
        toolbar->AddTool(ID_TRANSFER_PRINT, kPrintText(), picture, ui::MakeDisabledBitmap(picture), wxITEM_NORMAL,
                         kPrintText(), kPrintPrompt());
        toolbar->Realize();
        return true;
    }

    wxMenu* MakeFrameMenu() override
    {
        wxMenu* menu = Base::MakeFrameMenu();
        if (!menu)
            menu = new wxMenu;
        menu->AppendSeparator();
        menu->Append(ToWxCommandId(ID_TRANSFER_PRINT), wxString::FromUTF8("Версия для &печати"), kPrintPrompt());
        return menu;
    }

private:
    static wxString kPrintText() { return wxString::FromUTF8("Версия для печати"); }
    static wxString kPrintPrompt()
    {
        return wxString::FromUTF8("Выводит отчёт, представляющий текущий документ в удобной для печати форме");
    }
};

class CTransferFrameView : public CSplitFrameView
{
    wxDECLARE_DYNAMIC_CLASS(CTransferFrameView);

protected:
    CSplitFrame* MakeFrame() override { return new CTransferFrame<CSplitFrameDoc>(); }
};
wxIMPLEMENT_DYNAMIC_CLASS(CTransferFrameView, CSplitFrameView);

class CTransferRoFrameView : public CSplitFrameView
{
    wxDECLARE_DYNAMIC_CLASS(CTransferRoFrameView);

protected:
    CSplitFrame* MakeFrame() override { return new CTransferFrame<CSplitFrameDocRo>(); }
};
wxIMPLEMENT_DYNAMIC_CLASS(CTransferRoFrameView, CSplitFrameView);

void Register(wxDocManager& manager, unsigned docString, const char* fallback, wxClassInfo* view)
{
    const wxArrayString names = wxStringTokenize(ui::LoadString(docString), "\n", wxTOKEN_RET_EMPTY_ALL);
    const wxString documentName = names.size() > 1 && !names[1].empty() ? names[1] : wxString(fallback);
    const wxString title = names.size() > 2 ? names[2] : documentName;
    new CRecordDocTemplate(&manager, title, documentName, documentName + "View", view,
                           [] { return std::make_unique<CTransferDoc>(); });
}

} // namespace

void RegisterTransferTemplates(wxDocManager& manager)
{
    Register(manager, kTransferDocString, "Transfer", CLASSINFO(CTransferFrameView));
    Register(manager, kTransferRoDocString, "Transfer_ro", CLASSINFO(CTransferRoFrameView));

    CTransferDoc::SetPeriodAsker([](bool& allTime, ole::DateTime& from, ole::DateTime& to) {
        CCheckTimePeriod period(wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
        period.m_dateFrom = from;
        period.m_dateTo = to;
        if (ui::RunModal(period) != wxID_OK)
            return false;
        allTime = period.IsAllTime();
        from = period.m_dateFrom;
        to = period.m_dateTo;
        return true;
    });
    CTransferDoc::SetBusyShower([] { return std::make_shared<wxBusyCursor>(); });
    CTransferDoc::SetPageMaker(
        [](wxBookCtrlBase* sheet, CTransferDoc& document, bool editPage) {
            auto* page = new CTransferDetailPage(sheet, &document, !editPage);
            sheet->AddPage(page, page->GetCaption());
        },
        [](wxBookCtrlBase* sheet, const wxString& code) {
            if (auto* page = dynamic_cast<CTransferDetailPage*>(sheet->GetCurrentPage()))
                page->OnBarcode(code);
        });
}

bool MayCreateAutomaticTransfer(int kind)
{
    return CTransferDoc::MayCreateAutomatic(kind);
}

void FillAutomaticTransfer(wxDocument* document, int kind)
{
    auto* transfer = dynamic_cast<CTransferDoc*>(GetRecordsetDoc(document));
    if (!transfer)
        return;
    if (kind == 0)
        transfer->CreateTransferFromSales();
    else
        transfer->CreateTransferFromSetEntries();
}
