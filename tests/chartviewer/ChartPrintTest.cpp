// Printing the chart through a PostScript printer context: one page with the chart on it.
#include "chartviewer/KelvanePrintout.h"

#include <gtest/gtest.h>

#include <wx/filename.h>
#include <wx/generic/printps.h>
#include <wx/log.h>

#include <fstream>
#include <sstream>

namespace
{
size_t Occurrences(const std::string& text, const std::string& what)
{
    size_t count = 0;
    for (size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1))
        ++count;
    return count;
}

std::string PrintToPostScript(const ChartData& data, wxPrintOrientation orientation)
{
    const wxString path = wxFileName::CreateTempFileName(wxS("kelvane-print"));
    wxPrintData printData;
    printData.SetPrintMode(wxPRINT_MODE_FILE);
    printData.SetFilename(path);
    printData.SetPaperId(wxPAPER_A4);
    printData.SetOrientation(orientation);
    wxPrintDialogData dialogData(printData);
    // What the print dialog would hand over for "all pages".
    dialogData.SetFromPage(1);
    dialogData.SetToPage(1);
    wxPostScriptPrinter printer(&dialogData);
    CKelvanePrintout printout(data, wxSize(800, 400), data.title);
    // The PostScript context measures its built-in fonts roughly and says so at debug level.
    wxLogNull quiet;
    const bool printed = printer.Print(nullptr, &printout, false);

    std::ifstream file(path.fn_str(), std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    wxRemoveFile(path);
    return printed ? text.str() : std::string();
}
} // namespace

TEST(ChartPrintTest, OnePageWithTitleColumnsAndLabels)
{
    ChartData data;
    data.title = wxS("Revenue by month");
    data.subtitle = wxS("First half");
    data.categoryLabels = {wxS("January"), wxS("February")};
    data.strips.push_back({{wxS("Haircuts"), wxS("Colouring")}, {60, 40, 30, 20}, wxS("Services")});

    for (wxPrintOrientation orientation : {wxPORTRAIT, wxLANDSCAPE})
    {
        const std::string page = PrintToPostScript(data, orientation);
        ASSERT_FALSE(page.empty()) << "orientation " << orientation;
        EXPECT_EQ(Occurrences(page, "%%Page:"), 1u);
        EXPECT_EQ(Occurrences(page, "showpage"), 1u);
        EXPECT_NE(page.find("Revenue by month"), std::string::npos);
        EXPECT_NE(page.find("February"), std::string::npos);
        EXPECT_NE(page.find("Colouring"), std::string::npos);
        // The column segments are filled in their series colours (153, 102, 0 is the first).
        EXPECT_NE(page.find("0.600000 0.400000 0.000000 setrgbcolor"), std::string::npos);
    }
}

TEST(ChartPrintTest, ADocumentWithoutStripsPrintsAnEmptyPage)
{
    ChartData data;
    data.title = wxS("Nothing here");
    const std::string page = PrintToPostScript(data, wxPORTRAIT);
    ASSERT_FALSE(page.empty());
    EXPECT_EQ(Occurrences(page, "%%Page:"), 1u);
    EXPECT_EQ(page.find("Nothing here"), std::string::npos);
}
