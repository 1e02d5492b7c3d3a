#pragma once
// The page set-up of what the program prints: the paper, its orientation, the margins and the
// scale. One set-up serves every report page the program prints or previews; it is kept in the
// user's profile, section "PageSetup".

#include <vector>

#include <wx/string.h>

namespace ui {
class Profile;
}

namespace print {

struct Paper
{
    const char* name;     // the paper's standard name, as the desktop's print system knows it
    const char* display;  // the name a user knows it by ("A4")
    int widthMm;          // upright
    int heightMm;
};

// The papers offered, A4 first.
const std::vector<Paper>& GetPapers();
// The paper of that name; A4 for a name the list does not hold.
const Paper& FindPaper(const wxString& name);

struct PageSetup
{
    wxString paper = "iso_a4";
    bool landscape = false;
    // In millimetres.
    int topMargin = 10;
    int bottomMargin = 10;
    int leftMargin = 10;
    int rightMargin = 10;
    int scale = 100;  // percent

    bool operator==(const PageSetup& other) const;
};

constexpr int kMaxMargin = 100;
constexpr int kMinScale = 10;
constexpr int kMaxScale = 400;
// What the margins must leave of the sheet, each way.
constexpr int kMinPrintedArea = 20;

// The sheet as it lies, in millimetres: landscape turns the paper.
void GetSheetSize(const PageSetup& setup, int& widthMm, int& heightMm);

enum class PageSetupFault
{
    None,
    Margins,  // a margin out of 0..kMaxMargin, or together they leave less than kMinPrintedArea
    Scale,    // out of kMinScale..kMaxScale
};
PageSetupFault CheckPageSetup(const PageSetup& setup);

// The set-up kept in the profile; a value that is missing or could not be set in the dialog takes
// its default, and margins that leave too little of the sheet all take theirs.
PageSetup LoadPageSetup(const ui::Profile& profile);
void SavePageSetup(ui::Profile& profile, const PageSetup& setup);

} // namespace print
