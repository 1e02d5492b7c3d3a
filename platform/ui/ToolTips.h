#pragma once
// The tool tips of the program's windows. GTK keeps a toolbar button's tip on the screen after the
// click while the pointer stays on the button, over the window or the dialog that the click opened;
// the program hides it as the command runs and as a dialog appears.

#include <memory>

#include <wx/gdicmn.h>

class wxToolBar;

namespace ui {

// Hides the tool tip on the screen, if there is one.
void HideToolTips();
// Whether a tool tip is on the screen.
bool IsToolTipShown();
// Where the toolbar's tool is on the screen; empty while it is not shown (or where the toolkit
// does not tell).
wxRect GetToolScreenRect(const wxToolBar& toolbar, int id);

// While it lives, a toolbar button's command and a dialog that appears hide the tool tip first.
class ToolTipHider
{
public:
    ToolTipHider();
    ~ToolTipHider();
    ToolTipHider(const ToolTipHider&) = delete;
    ToolTipHider& operator=(const ToolTipHider&) = delete;

private:
    class Watch;
    std::unique_ptr<Watch> m_watch;
};

} // namespace ui
