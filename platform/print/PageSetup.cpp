#include "platform/print/PageSetup.h"

#include "platform/ui/Profile.h"

namespace print {

namespace {

const char* const kSection = "PageSetup";

bool IsMargin(long value)
{
    return value >= 0 && value <= kMaxMargin;
}

} // namespace

const std::vector<Paper>& GetPapers()
{
    static const std::vector<Paper> papers = {
        {"iso_a4", "A4", 210, 297},     {"iso_a3", "A3", 297, 420},          {"iso_a5", "A5", 148, 210},
        {"iso_b5", "B5", 176, 250},     {"na_letter", "Letter", 216, 279}, {"na_legal", "Legal", 216, 356},
    };
    return papers;
}

const Paper& FindPaper(const wxString& name)
{
    for (const Paper& paper : GetPapers())
    {
        if (name == paper.name)
            return paper;
    }
    return GetPapers().front();
}

bool PageSetup::operator==(const PageSetup& other) const
{
    return paper == other.paper && landscape == other.landscape && topMargin == other.topMargin &&
           bottomMargin == other.bottomMargin && leftMargin == other.leftMargin &&
           rightMargin == other.rightMargin && scale == other.scale;
}

void GetSheetSize(const PageSetup& setup, int& widthMm, int& heightMm)
{
    const Paper& paper = FindPaper(setup.paper);
    widthMm = setup.landscape ? paper.heightMm : paper.widthMm;
    heightMm = setup.landscape ? paper.widthMm : paper.heightMm;
}

PageSetupFault CheckPageSetup(const PageSetup& setup)
{
    for (int margin : {setup.topMargin, setup.bottomMargin, setup.leftMargin, setup.rightMargin})
    {
        if (!IsMargin(margin))
            return PageSetupFault::Margins;
    }
    int width = 0, height = 0;
    GetSheetSize(setup, width, height);
    if (width - setup.leftMargin - setup.rightMargin < kMinPrintedArea ||
        height - setup.topMargin - setup.bottomMargin < kMinPrintedArea)
        return PageSetupFault::Margins;
    if (setup.scale < kMinScale || setup.scale > kMaxScale)
        return PageSetupFault::Scale;
    return PageSetupFault::None;
}

PageSetup LoadPageSetup(const ui::Profile& profile)
{
    const PageSetup defaults;
    PageSetup setup;
    setup.paper = FindPaper(profile.GetString(kSection, "Paper", defaults.paper)).name;
    setup.landscape = profile.GetString(kSection, "Orientation").IsSameAs("Landscape", false);
    const auto margin = [&](const char* key, int fallback) {
        const long value = profile.GetInt(kSection, key, fallback);
        return IsMargin(value) ? int(value) : fallback;
    };
    setup.topMargin = margin("TopMargin", defaults.topMargin);
    setup.bottomMargin = margin("BottomMargin", defaults.bottomMargin);
    setup.leftMargin = margin("LeftMargin", defaults.leftMargin);
    setup.rightMargin = margin("RightMargin", defaults.rightMargin);
    const long scale = profile.GetInt(kSection, "Scale", defaults.scale);
    setup.scale = scale >= kMinScale && scale <= kMaxScale ? int(scale) : defaults.scale;
    if (CheckPageSetup(setup) == PageSetupFault::Margins)
    {
        setup.topMargin = defaults.topMargin;
        setup.bottomMargin = defaults.bottomMargin;
        setup.leftMargin = defaults.leftMargin;
        setup.rightMargin = defaults.rightMargin;
    }
    return setup;
}

void SavePageSetup(ui::Profile& profile, const PageSetup& setup)
{
    profile.SetString(kSection, "Paper", setup.paper);
    profile.SetString(kSection, "Orientation", setup.landscape ? "Landscape" : "Portrait");
    profile.SetInt(kSection, "TopMargin", setup.topMargin);
    profile.SetInt(kSection, "BottomMargin", setup.bottomMargin);
    profile.SetInt(kSection, "LeftMargin", setup.leftMargin);
    profile.SetInt(kSection, "RightMargin", setup.rightMargin);
    profile.SetInt(kSection, "Scale", setup.scale);
}

} // namespace print
