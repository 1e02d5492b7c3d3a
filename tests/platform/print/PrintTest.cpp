// What printing decides without a window: the page set-up the profile keeps (and what it makes of
// values it cannot take), the checks of the set-up dialog, the preview's zoom, and the pages of a
// PDF file counted, measured and drawn.
#include <gtest/gtest.h>

#include <cairo-pdf.h>
#include <cairo.h>

#include <wx/ffile.h>

#include "platform/print/PageSetup.h"
#include "platform/print/PdfDocument.h"
#include "platform/print/PreviewZoom.h"
#include "platform/ui/Profile.h"
#include "tests/support/TempFolder.h"

using namespace print;

namespace {

TEST(PageSetupTest, TheProfileKeepsWhatWasSet)
{
    testsupport::TempFolder folder("velmora-print");
    PageSetup setup;
    setup.paper = "iso_a5";
    setup.landscape = true;
    setup.topMargin = 5;
    setup.bottomMargin = 15;
    setup.leftMargin = 0;
    setup.rightMargin = 25;
    setup.scale = 80;
    {
        ui::Profile profile(folder.File("profile.conf"));
        EXPECT_EQ(LoadPageSetup(profile), PageSetup()) << "nothing kept: the defaults";
        SavePageSetup(profile, setup);
    }
    const ui::Profile again(folder.File("profile.conf"));
    EXPECT_EQ(LoadPageSetup(again), setup);
}

// A profile written by hand or by another version: each value the dialog could not have set takes
// its default, and margins that leave too little of the sheet all take theirs.
TEST(PageSetupTest, ValuesThatCannotBeSetTakeTheirDefaults)
{
    struct Case
    {
        const char* key;
        const char* stored;
        PageSetup expected;
    };
    const auto with = [](auto change) {
        PageSetup setup;
        change(setup);
        return setup;
    };
    const Case cases[] = {
        {"Paper", "iso_a7", PageSetup()},
        {"Paper", "na_letter", with([](PageSetup& s) { s.paper = "na_letter"; })},
        {"Orientation", "landscape", with([](PageSetup& s) { s.landscape = true; })},
        {"Orientation", "sideways", PageSetup()},
        {"TopMargin", "-3", PageSetup()},
        {"LeftMargin", "abc", PageSetup()},
        {"RightMargin", "101", PageSetup()},
        {"BottomMargin", "100", with([](PageSetup& s) { s.bottomMargin = 100; })},
        {"Scale", "9", PageSetup()},
        {"Scale", "401", PageSetup()},
        {"Scale", "400", with([](PageSetup& s) { s.scale = 400; })},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.key) + "=" + c.stored);
        testsupport::TempFolder folder("velmora-print");
        ui::Profile profile(folder.File("profile.conf"));
        profile.SetString("PageSetup", c.key, c.stored);
        EXPECT_EQ(LoadPageSetup(profile), c.expected);
    }

    // Each margin is possible, together they leave 8 mm of an A5 sheet's width.
    testsupport::TempFolder folder("velmora-print");
    ui::Profile profile(folder.File("profile.conf"));
    profile.SetString("PageSetup", "Paper", "iso_a5");
    profile.SetInt("PageSetup", "TopMargin", 30);
    profile.SetInt("PageSetup", "LeftMargin", 70);
    profile.SetInt("PageSetup", "RightMargin", 70);
    profile.SetInt("PageSetup", "Scale", 120);
    const PageSetup loaded = LoadPageSetup(profile);
    EXPECT_EQ(loaded.paper, "iso_a5");
    EXPECT_EQ(loaded.scale, 120);
    EXPECT_EQ(loaded.topMargin, 10);
    EXPECT_EQ(loaded.leftMargin, 10);
    EXPECT_EQ(loaded.rightMargin, 10);
}

// The margins must leave 20 mm of the sheet as it lies; the scale goes from 10 to 400 percent.
TEST(PageSetupTest, TheChecksOfTheDialog)
{
    struct Case
    {
        const char* what;
        const char* paper;
        bool landscape;
        int top, bottom, left, right, scale;
        PageSetupFault fault;
    };
    const Case cases[] = {
        {"the defaults", "iso_a4", false, 10, 10, 10, 10, 100, PageSetupFault::None},
        {"no margins", "iso_a4", false, 0, 0, 0, 0, 100, PageSetupFault::None},
        {"20 mm left across an A5", "iso_a5", false, 10, 10, 64, 64, 100, PageSetupFault::None},
        {"19 mm left across an A5", "iso_a5", false, 10, 10, 65, 64, 100, PageSetupFault::Margins},
        {"the same margins down an A5 upright", "iso_a5", false, 65, 64, 10, 10, 100, PageSetupFault::None},
        {"the same margins down an A5 turned", "iso_a5", true, 65, 64, 10, 10, 100, PageSetupFault::Margins},
        {"a margin over 100 mm", "iso_a3", false, 101, 0, 0, 0, 100, PageSetupFault::Margins},
        {"a margin below 0", "iso_a4", false, 10, 10, -1, 10, 100, PageSetupFault::Margins},
        {"the least scale", "iso_a4", false, 10, 10, 10, 10, 10, PageSetupFault::None},
        {"below the least scale", "iso_a4", false, 10, 10, 10, 10, 9, PageSetupFault::Scale},
        {"the largest scale", "iso_a4", false, 10, 10, 10, 10, 400, PageSetupFault::None},
        {"above the largest scale", "iso_a4", false, 10, 10, 10, 10, 401, PageSetupFault::Scale},
    };
    for (const Case& c : cases)
    {
        PageSetup setup;
        setup.paper = c.paper;
        setup.landscape = c.landscape;
        setup.topMargin = c.top;
        setup.bottomMargin = c.bottom;
        setup.leftMargin = c.left;
        setup.rightMargin = c.right;
        setup.scale = c.scale;
        EXPECT_EQ(CheckPageSetup(setup), c.fault) << c.what;
    }
}

TEST(PreviewZoomTest, ScalesForTheViewAndThePage)
{
    const double full = 96.0 / 72;  // pixels a point at the real size
    const double a4w = 595, a4h = 842;
    const PreviewZoom whole{PreviewZoom::WholePage, 0}, width{PreviewZoom::PageWidth, 0};
    struct Case
    {
        const char* what;
        PreviewZoom zoom;
        double pageWidth, pageHeight;
        int viewWidth, viewHeight;
        double expected;
    };
    const Case cases[] = {
        {"an upright page whole: its height decides", whole, a4w, a4h, 800, 600, 568.0 / a4h},
        {"a turned page whole: its width decides", whole, a4h, a4w, 800, 600, 768.0 / a4h},
        {"the width of a page taller than the view leaves the scroll bar room", width, a4w, a4h, 800, 600,
         (800.0 - 15 - 32) / a4w},
        {"the width of a page that fits down the view", width, a4h, 100, 800, 600, 768.0 / a4h},
        {"a percentage of the real size", {PreviewZoom::Percent, 150}, a4w, a4h, 800, 600, 2.0},
        {"a percentage whatever the view", {PreviewZoom::Percent, 50}, a4w, a4h, 10, 10, full / 2},
        {"a view with no room left", whole, a4w, a4h, 20, 20, full / 10},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(GetPreviewScale(c.zoom, c.pageWidth, c.pageHeight, c.viewWidth, c.viewHeight, 16, 15, full),
                    c.expected, 1e-9)
            << c.what;
    // The list's order, which the preview window's list repeats.
    ASSERT_EQ(GetPreviewZooms().size(), 7u);
    EXPECT_EQ(GetPreviewZooms()[0].kind, PreviewZoom::WholePage);
    EXPECT_EQ(GetPreviewZooms()[1].kind, PreviewZoom::PageWidth);
    EXPECT_EQ(GetPreviewZooms()[4].percent, 100);
}

class PdfDocumentTest : public ::testing::Test
{
protected:
    // Two pages: an upright A4 whose left half is black with a red square at the top right, then a
    // turned A4 left white.
    wxString MakePdf()
    {
        const wxString path = m_folder.File("two-pages.pdf");
        cairo_surface_t* surface = cairo_pdf_surface_create(path.fn_str(), 595, 842);
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_rectangle(cr, 0, 0, 297.5, 842);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 1, 0, 0);
        cairo_rectangle(cr, 495, 0, 100, 100);
        cairo_fill(cr);
        cairo_show_page(cr);
        cairo_pdf_surface_set_size(surface, 842, 595);
        cairo_show_page(cr);
        cairo_destroy(cr);
        cairo_surface_finish(surface);
        cairo_surface_destroy(surface);
        return path;
    }

    testsupport::TempFolder m_folder{"velmora-pdf"};
};

TEST_F(PdfDocumentTest, PagesAreCountedMeasuredAndDrawn)
{
    wxString error;
    const std::unique_ptr<PdfDocument> document = PdfDocument::Open(MakePdf(), error);
    ASSERT_NE(document, nullptr) << error;
    EXPECT_EQ(document->GetPageCount(), 2);
    double width = 0, height = 0;
    ASSERT_TRUE(document->GetPageSize(1, width, height));
    EXPECT_DOUBLE_EQ(width, 842);
    EXPECT_DOUBLE_EQ(height, 595);
    EXPECT_FALSE(document->GetPageSize(2, width, height));
    EXPECT_FALSE(document->GetPageSize(-1, width, height));

    const PageImage image = document->Render(0, 0.5);
    ASSERT_EQ(image.width, 298);
    ASSERT_EQ(image.height, 421);
    ASSERT_EQ(image.rgb.size(), size_t(298 * 421 * 3));
    const auto pixel = [&image](int x, int y) {
        const unsigned char* at = &image.rgb[(size_t(y) * image.width + x) * 3];
        return (at[0] << 16) | (at[1] << 8) | at[2];
    };
    EXPECT_EQ(pixel(10, 200), 0x000000);
    EXPECT_EQ(pixel(288, 200), 0xFFFFFF) << "the paper is white";
    EXPECT_EQ(pixel(290, 10), 0xFF0000);
    EXPECT_EQ(document->Render(1, 1).width, 842);
    EXPECT_TRUE(document->Render(2, 1).rgb.empty());
    EXPECT_TRUE(document->Render(0, 0).rgb.empty());
}

TEST_F(PdfDocumentTest, AFileThatIsNoPdfIsRefusedWithItsReason)
{
    wxString error;
    EXPECT_EQ(PdfDocument::Open(m_folder.File("missing.pdf"), error), nullptr);
    EXPECT_FALSE(error.empty());
    wxFFile(m_folder.File("page.pdf"), "w").Write("<html>not a pdf</html>");
    error.clear();
    EXPECT_EQ(PdfDocument::Open(m_folder.File("page.pdf"), error), nullptr);
    EXPECT_FALSE(error.empty());
}

} // namespace
