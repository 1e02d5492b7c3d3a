#pragma once
// The products window: its toolbar, the group tree at the upper left, the product list at the
// upper right and the product editor below both. Its placement and both splitters are kept under
// "Products" ("Hor": the upper row's height, "Ver": the tree's width) when the user saves them.

#include <functional>

#include "records/SplitFrame.h"

class CGoodsTreeView;
class wxImageList;

class CProductsFrame : public CSplitFrame
{
public:
    explicit CProductsFrame(std::function<wxImageList*()> images);

    void CreatePanes() override;
    bool CreateRecordToolBar() override;
    void SavePosition() override;

    CGoodsTreeView* GetTree() const { return m_tree; }

private:
    std::function<wxImageList*()> m_images;
    CGoodsTreeView* m_tree = nullptr;
};

// The view the products template names: its creation makes the products window.
class CProductsView : public CSplitFrameView
{
    wxDECLARE_DYNAMIC_CLASS(CProductsView);

public:
    // The shared image list the group tree draws with (set once at start-up).
    static void SetImageSource(std::function<wxImageList*()> images);

protected:
    CSplitFrame* MakeFrame() override;
};
