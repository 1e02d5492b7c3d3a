/*
 * Fills a dialog loaded from the XRC resources with the version line and a two-level tree of
 * credits, then runs it modally. ShowAboutBox creates the dialog on the stack and the constructor
 * does all the filling; when the resource cannot be loaded, m_loaded stays false and the box is
 * never run.
 */
#include "app/AboutDlg.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>
#include <wx/xrc/xmlres.h>

#include "app/SplashWnd.h"
#include "app/Version.h"
#include "platform/ui/ModalRun.h"

namespace {

struct CreditsHeading
{
    const char* heading;
    std::vector<const char*> entries;
};

const std::vector<CreditsHeading>& Credits()
{
    static const std::vector<CreditsHeading> credits = {
        {"Разработка", {"Tarnel Software"}},
        {"Использованы библиотеки", {"wxWidgets", "SQLCipher", "libcurl", "pugixml"}},
        {"Благодарности", {"Салонам красоты, которые испытывали программу и делились замечаниями"}},
    };
    return credits;
}

} // namespace

CAboutDlg::CAboutDlg(wxWindow* parent)
{
    m_loaded = wxXmlResource::Get()->LoadDialog(this, parent, "CAboutDlg");
    if (!m_loaded)
        return;
    XRCCTRL(*this, "1096", wxTextCtrl)->ChangeValue(GetVersionLine());

    auto* tree = XRCCTRL(*this, "1091", wxTreeCtrl);
    const wxTreeItemId root = tree->AddRoot(wxString());
    int widestEntry = 0;
    for (const CreditsHeading& credit : Credits())
    {
        const wxTreeItemId heading = tree->AppendItem(root, wxString::FromUTF8(credit.heading));
        for (const char* entry : credit.entries)
        {
            tree->AppendItem(heading, wxString::FromUTF8(entry));
            widestEntry = std::max(widestEntry, tree->GetTextExtent(wxString::FromUTF8(entry)).x);
        }
        // Expanded only after the inner loop, when the heading has children to show.
        tree->Expand(heading);
    }
    // Wide enough for every line of the credits, which sit two indents in.
    const wxSize treeSize = tree->GetMinSize();
    // With a widest entry of 300 pixels and an indent of 20 the width becomes 300 + 40 + 40 = 380,
    // unless the minimum was already larger.
    tree->SetMinSize(wxSize(std::max(treeSize.x, widestEntry + 2 * int(tree->GetIndent()) + 40),
                            treeSize.y));
    Bind(wxEVT_BUTTON, &CAboutDlg::OnSplash, this, IDC_SPLASH);
    // Has to follow SetMinSize, because the sizer derives the dialog's size from the minimum sizes
    // of its controls.
    GetSizer()->SetSizeHints(this);
    CentreOnParent();
}

void CAboutDlg::OnSplash(wxCommandEvent&)
{
    EnableSplashScreen(true);
    // Over this modal box, which would otherwise take the click meant to hide it.
    ShowSplashScreenOverDialog();
}

void ShowAboutBox(wxWindow* parent)
{
    CAboutDlg dialog(parent);
    if (dialog.IsLoaded())
        ui::RunModal(dialog);
}
