/*
 * Builds the products window from two nested splitters: the group tree beside the product list on
 * top, the page view under both. CProductsView makes the frame and hands it the image source kept
 * in a function-level static, so SetImageSource has to run before a window is made if the tree is
 * to have pictures. The sashes are placed twice, first from the estimated pane area, then after
 * layout, when saved positions replace the halves. SavePosition and CreatePanes must use the same
 * names for those positions.
 */
#include "products/ProductsFrame.h"

#include <wx/splitter.h>

#include "app/WindowLayout.h"
#include "products/GoodsTreeView.h"
#include "products/ProductsDoc.h"
#include "records/RecListView.h"
#include "records/RecPageView.h"

namespace {

const unsigned kProductsToolbarBitmap = 131;
const RecordToolDef kProductsTools[] = {
    {ID_RECORD_FIRST, "Первая запись"},
    {ID_RECORD_PREV, "Предыдущая запись"},
    {ID_RECORD_NEXT, "Следующая запись"},
    {ID_RECORD_LAST, "Последняя запись"},
    {0, nullptr},
    {ID_RECORD_NEW, "Новая запись"},
    {ID_RECORD_SAVE, "Сохранить изменения"},
    {ID_RECORD_CANCEL_EDIT, "Обновить форму"},
    {ID_RECORD_DELETE, "Удалить запись"},
    {ID_JOURNAL_REFRESH, "Обновить журнал"},
    {ID_RECORD_ALT_NEW, "Добавить запись"},
    {0, nullptr},
    {ID_PRODUCTS_STOCK_BALANCE, "Остаток на складе"},
    {0, nullptr},
    {ID_PRODUCT_GROUP_NEW, "Новая группа"},
    {ID_PRODUCT_GROUP_EDIT, "Редактировать группу"},
    {ID_PRODUCT_GROUP_DELETE, "Удалить группу"},
    {0, nullptr},
    {ID_PRODUCTS_PRICE_LIST, "Прайс-лист"},
    {ID_PRODUCTS_PRICE_TAGS, "Ценники"},
    {ID_PRODUCTS_STOCKTAKING_LIST, "Инвентаризационная ведомость"},
    {0, nullptr},
    {ID_PRODUCTS_PRICE_FORMATION, "Формирование цен"},
    {0, nullptr},
    {ID_SAVE_WINDOW_POSITION, "Сохранить положение окна"},
};

// The static is built on the first call, so the setter and the reader share one object whatever
// the order of start-up. Until it is set, it holds an empty function.
std::function<wxImageList*()>& ImageSource()
{
    static std::function<wxImageList*()> source;
    return source;
}

} // namespace

CProductsFrame::CProductsFrame(std::function<wxImageList*()> images) : CSplitFrame(CViewFactory()), m_images(std::move(images)) {}

bool CProductsFrame::CreateRecordToolBar()
{
    m_toolbar = MakeRecordToolBar(this, kProductsToolbarBitmap, kProductsTools, WXSIZEOF(kProductsTools));
    return m_toolbar != nullptr;
}

void CProductsFrame::CreatePanes()
{
    const wxSize area = PaneAreaSize();
    m_splitter = MakeSplitter(this, area);
    // No size of its own: a size given here would become the pane's least size.
    m_innerSplitter = new wxSplitterWindow(m_splitter, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                           wxSP_3D | wxSP_LIVE_UPDATE);
    m_innerSplitter->SetMinimumPaneSize(0);
    // The images are asked for here and not in the constructor. An empty source gives the tree a
    // null list instead of calling an empty function.
    m_tree = new CGoodsTreeView(m_innerSplitter, dynamic_cast<CProductsDoc*>(m_document),
                                m_images ? m_images() : nullptr);
    MakeListView(m_innerSplitter);
    m_innerSplitter->SplitVertically(m_tree, m_listView, area.x / 2);
    MakePageView(m_splitter);
    m_splitter->SplitHorizontally(m_innerSplitter, m_pageView, area.y / 2);
    // These are the direct children of the outer splitter, so the upper pane is the inner
    // splitter, not the tree or the list.
    m_panes[0] = m_innerSplitter;
    m_panes[1] = m_pageView;
    // The tab gets its size only once it is laid out: the halves and the saved sizes then.
    CallAfter([this] {
        // The inner splitter spans the full width of the outer one, so one size serves both: 1000
        // by 600 puts the sashes at 300 down and 500 across. The halves are set before the
        // restoring so that a saved position has the last word.
        const wxSize size = m_splitter->GetClientSize();
        m_splitter->SetSashPosition(size.y / 2);
        m_innerSplitter->SetSashPosition(size.x / 2);
        RestoreSplitterPos(m_splitter, false, m_frameName, "Hor", 0);
        RestoreSplitterPos(m_innerSplitter, true, m_frameName, "Ver", 0);
    });
}

void CProductsFrame::SavePosition()
{
    CSplitFrame::SavePosition();
    // The orientation flag, the name "Ver" and the index match the restoring call in CreatePanes;
    // changing one side alone would lose the saved tree width.
    SaveSplitterPos(m_innerSplitter, true, m_frameName, "Ver", 0);
}

wxIMPLEMENT_DYNAMIC_CLASS(CProductsView, CSplitFrameView);

void CProductsView::SetImageSource(std::function<wxImageList*()> images)
{
    ImageSource() = std::move(images);
}

CSplitFrame* CProductsView::MakeFrame()
{
    return new CProductsFrame(ImageSource());
}
