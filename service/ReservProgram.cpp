#include "service/ReservProgram.h"

#include <algorithm>

#include <wx/artprov.h>
#include <wx/bookctrl.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/stattext.h>
#include <wx/toolbar.h>
#include <wx/tokenzr.h>
#include <wx/utils.h>

#include "app/CommandIds.h"
#include "app/DocumentLocks.h"
#include "app/Options.h"
#include "platform/ui/StringTable.h"
#include "records/RecordDocument.h"
#include "records/RecListView.h"
#include "records/RecPageView.h"
#include "records/SplitFrame.h"
#include "reports/ReportCommandExecuter.h"
#include "service/ReservDetailPage.h"
#include "service/SaleCardDelete.h"
#include "service/SalesJournal.h"

namespace {

// The document string of the card: its document name and its title.
const unsigned kReservDocString = 136;

ReservHeaderMaker& HeaderMaker()
{
    static ReservHeaderMaker maker;
    return maker;
}

// Until the header form is in place, the upper pane names the card.
class CReservHeaderPlaceholder : public wxPanel, public CRecordsetDocListener
{
public:
    CReservHeaderPlaceholder(wxWindow* parent, CReservDoc& card) : wxPanel(parent), m_card(card)
    {
        m_text = new wxStaticText(this, wxID_ANY, wxString());
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(m_text, 0, wxALL, 8);
        SetSizer(sizer);
        m_card.AddListener(this);
        // The card is created after its window: its number is known once the window is shown.
        CallAfter([this] { ShowTitle(); });
    }
    ~CReservHeaderPlaceholder() override { m_card.RemoveListener(this); }

    void OnUpdate(long, void*) override { ShowTitle(); }

private:
    void ShowTitle()
    {
        m_text->SetLabel(m_card.GetTitle());
        Layout();
    }

    CReservDoc& m_card;
    wxStaticText* m_text = nullptr;
};

wxWindow* MakeHeader(wxWindow* parent, CRecordsetDoc& document)
{
    auto* card = dynamic_cast<CReservDoc*>(&document);
    if (!card)
        return nullptr;
    if (HeaderMaker())
        return HeaderMaker()(parent, *card);
    return new CReservHeaderPlaceholder(parent, *card);
}

// The list below the page keeps room for its heading and a row or two: the page, whose buttons
// are cut off when it is short, comes first (on a 1280 x 900 screen the list keeps about 100 px).
constexpr int kLeastListHeight = 60;

// Before the user places the panes: the header pane as high as its form (at most half the
// window), the line page as high as its pages while the list keeps a few rows.
void FitReservPanes(wxSplitterWindow& outer, wxSplitterWindow& inner, int headerHeight, int pageHeight)
{
    const int total = outer.GetClientSize().y;
    if (total <= 0 || headerHeight <= 0)
        return;
    const int header = std::min(headerHeight, total / 2);
    outer.SetSashPosition(header);
    outer.UpdateSize();
    const int below = inner.GetClientSize().y;
    if (below <= 0 || pageHeight <= 0)
        return;
    inner.SetSashPosition(std::max(std::min(pageHeight, below - inner.GetSashSize() - kLeastListHeight), below / 3));
    inner.UpdateSize();
}

wxString PrintVersionText()
{
    return wxString::FromUTF8("Версия для печати");
}

// The card's frame adds its print version to the form's commands.
class CReservFrame : public CSplitFrameDoc
{
public:
    CReservFrame() : CSplitFrameDoc(MakeHeader) {}

    bool CreateRecordToolBar() override
    {
        if (!CSplitFrameDoc::CreateRecordToolBar())
            return false;
        wxToolBar* toolbar = GetRecordToolBar();
        toolbar->AddSeparator();
        toolbar->AddTool(ID_RESERV_PRINT_VERSION, PrintVersionText(),
                         wxArtProvider::GetBitmap(wxART_PRINT, wxART_TOOLBAR), PrintVersionText());
        toolbar->Realize();
        return true;
    }

    wxMenu* MakeFrameMenu() override
    {
        wxMenu* menu = CSplitFrameDoc::MakeFrameMenu();
        if (!menu)
            menu = new wxMenu;
        menu->AppendSeparator();
        menu->Append(ToWxCommandId(ID_RESERV_PRINT_VERSION), wxString::FromUTF8("Версия для &печати"));
        return menu;
    }

protected:
    // Until the user places the panes, the header takes the height of its form and the line
    // page the height of its pages, so that the page's buttons show without scrolling; the list
    // keeps the rest. The panes have their sizes once the window is laid out.
    void OnPanesReady() override
    {
        if (auto* card = dynamic_cast<CReservDoc*>(m_document); card && GetListView())
            GetListView()->SetNullCellText(
                [card](const wxString& fieldName) { return card->GetLineNullCellText(fieldName); });
        if (GetRowCount() != 3 || !m_splitter || !m_innerSplitter || !m_pageView || !m_pageView->GetSheet() ||
            !m_panes[0])
            return;
        if (!ReadOption(m_frameName + "UpperSplitterPos").empty() ||
            !ReadOption(m_frameName + "LowerSplitterPos").empty())
            return;
        if (m_splitter->GetClientSize().y > 0)
            FitPanes();
        else
            m_splitter->Bind(wxEVT_SIZE, &CReservFrame::OnFirstSize, this);
    }

private:
    void OnFirstSize(wxSizeEvent& event)
    {
        event.Skip();
        if (event.GetSize().y <= 0)
            return;
        m_splitter->Unbind(wxEVT_SIZE, &CReservFrame::OnFirstSize, this);
        CallAfter([this] { FitPanes(); });
    }

    void FitPanes()
    {
        wxSizer* header = m_panes[0]->GetSizer();
        FitReservPanes(*m_splitter, *m_innerSplitter, header ? header->GetMinSize().y : m_panes[0]->GetBestSize().y,
                       m_pageView->GetSheet()->GetBestSize().y);
    }
};

class CReservFrameView : public CSplitFrameView
{
    wxDECLARE_DYNAMIC_CLASS(CReservFrameView);

protected:
    CSplitFrame* MakeFrame() override { return new CReservFrame(); }
};
wxIMPLEMENT_DYNAMIC_CLASS(CReservFrameView, CSplitFrameView);

} // namespace

void SetReservHeaderMaker(ReservHeaderMaker maker)
{
    HeaderMaker() = std::move(maker);
}

void RegisterReservTemplates(wxDocManager& manager, ReservDocServices services)
{
    const wxArrayString names = wxStringTokenize(ui::LoadString(kReservDocString), "\n", wxTOKEN_RET_EMPTY_ALL);
    const wxString documentName = names.size() > 1 && !names[1].empty() ? names[1] : wxString("Reserv");
    const wxString title = names.size() > 2 ? names[2] : documentName;
    new CRecordDocTemplate(&manager, title, documentName, documentName + "View", CLASSINFO(CReservFrameView),
                           [] { return std::make_unique<CReservDoc>(); });
    services.makePage = [](wxBookCtrlBase* sheet, CReservDoc& card, bool editPage) {
        auto* page = new CReservDetailPage(sheet, card, !editPage);
        sheet->AddPage(page, page->GetTitle());
    };
    services.showBusy = [] { return std::make_shared<wxBusyCursor>(); };
    services.handScannedCode = [](wxBookCtrlBase* sheet, const wxString& code) {
        if (auto* page = dynamic_cast<CReservDetailPage*>(sheet->GetCurrentPage()))
            page->OnScannedCode(code);
    };
    CReservDoc::SetServices(std::move(services));
}

CReservDoc* GetReservDoc(wxDocument* document)
{
    return dynamic_cast<CReservDoc*>(GetRecordsetDoc(document));
}

bool IsSaleCardOpenHere(int cardNumber)
{
    wxDocManager* manager = wxDocManager::GetDocumentManager();
    if (!manager)
        return false;
    for (wxDocument* document : manager->GetDocumentsVector())
        if (const CReservDoc* card = GetReservDoc(document); card && card->GetCardNumber() == cardNumber)
            return true;
    return false;
}

void InstallServiceCardCommands(std::function<wxDocument*()> openNewCard,
                                std::function<std::unique_ptr<CDocumentLocks>()> makeLocks)
{
    ReportCommandServices& services = GetReportCommandServices();
    services.newServiceCard = [openNewCard](int employeeId, const ole::DateTime& time) {
        CReservDoc* card = GetReservDoc(openNewCard());
        if (!card)
            return false;
        card->SetEmployeeAndTime(employeeId, time);
        return true;
    };
    services.saleCardDeleteRefusal = [](int cardNumber) {
        return IsSaleCardOpenHere(cardNumber) ? OpenSaleCardMessage(cardNumber) : TransferredLinesMessage(cardNumber);
    };
    services.deleteSaleCard = [makeLocks](int cardNumber) {
        std::unique_ptr<CDocumentLocks> locks = makeLocks();
        if (locks && DeleteSaleCardUnderLock(cardNumber, *locks))
            NotifySaleCardsChanged();
    };
}
