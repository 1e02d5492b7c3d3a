// Measure units without a window: the conversion of a product's quantities through its rules in
// single precision, the units a product reaches, the stock balance text beside a product, and the
// list of units that the unit dialogs add to and delete from.
#include <algorithm>
#include <tuple>

#include <gtest/gtest.h>

#include "CatalogueDatabase.h"
#include "app/Conversions.h"
#include "app/ErrorReport.h"
#include "app/MessageText.h"
#include "products/MeasureUnits.h"
#include "products/StockBalanceText.h"
#include "products/Units.h"

namespace {

wxString U(const char* utf8)
{
    return wxString::FromUTF8(utf8);
}

class UnitsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        base.Execute("INSERT INTO [Products] ([ID], [Articul], [Name], [TypeID], [MeasureUnit]) "
                     "VALUES (1, 'КР-1', 'Крем', 10, 'шт')");
        base.Execute("INSERT INTO [Products] ([ID], [Articul], [Name], [TypeID], [MeasureUnit]) "
                     "VALUES (2, 'БЕЗ', 'Без единицы', 10, Null)");
        base.Execute("INSERT INTO [Products] ([ID], [Articul], [Name], [TypeID], [IsService], [MeasureUnit]) "
                     "VALUES (3, 'УС-1', 'Стрижка', 20, True, 'шт')");
    }
    void SetRules(const std::vector<std::tuple<double, const char*, double, const char*>>& rules)
    {
        base.Execute("DELETE FROM [UnitsRates]");
        for (const auto& [sourceRate, sourceUnit, destRate, destUnit] : rules)
            base.Execute(wxString::Format("INSERT INTO [UnitsRates] ([ProductID], [SourceRate], [SourceUnit], "
                                          "[DestRate], [DestUnit]) VALUES (1, %s, %s, %s, %s)",
                                          DoubleToText(sourceRate), SqlTextLiteral(U(sourceUnit)),
                                          DoubleToText(destRate), SqlTextLiteral(U(destUnit))));
    }

    CatalogueDatabase base;
};

TEST_F(UnitsTest, QuantitiesConvertByTheFirstChainOfRulesInSinglePrecision)
{
    using Rules = std::vector<std::tuple<double, const char*, double, const char*>>;
    const Rules box{{1, "кор", 10, "шт"}};
    const Rules packsThenItems{{1, "кор", 10, "пач"}, {1, "пач", 4, "шт"}};
    const Rules itemsFirst{{1, "пач", 4, "шт"}, {1, "кор", 10, "пач"}};
    const Rules thirds{{1, "кор", 3, "шт"}};
    struct Case
    {
        const char* name;
        Rules rules;
        int product;
        float quantity;
        const char* from;
        const char* to;  // "" asks for the product's own unit
        bool silent;
        double expected;
        bool ok;
        const char* toAfter;
        const char* message;  // "" for none, "missing" for no unit, else the units listed
    };
    // The message lists the units the product does reach.
    const auto noChain = [](const char* units) {
        return FormatMessageText("app/cannot-convert-unit", U("кор"), U("шт"), U("КР-1"), U(units));
    };
    const Case cases[] = {
        {"same unit", {}, 1, 7.5f, "шт", "шт", false, 7.5, true, "шт", ""},
        {"same unit, own unit asked", {}, 1, 7.5f, "шт", "", false, 7.5, true, "шт", ""},
        {"boxes to items", box, 1, 3, "кор", "шт", false, 30, true, "шт", ""},
        {"items to boxes", box, 1, 25, "шт", "кор", false, 2.5, true, "кор", ""},
        {"through packs", packsThenItems, 1, 2, "кор", "", false, 80, true, "шт", ""},
        {"through packs, rows the other way", itemsFirst, 1, 2, "кор", "", false, 80, true, "шт", ""},
        {"items back to boxes through packs", itemsFirst, 1, 80, "шт", "кор", false, 2, true, "кор", ""},
        {"case counts", {{1, "Кор", 10, "шт"}}, 1, 1, "кор", "шт", false, 0, false, "шт", "шт, Кор"},
        {"no rules", {}, 1, 1, "кор", "шт", false, 0, false, "шт", "шт"},
        {"silent failure", {}, 1, 1, "кор", "", true, 0, false, "шт", ""},
        {"no own unit", {}, 2, 1, "кор", "", false, 0, false, "", "missing"},
        {"single precision", thirds, 1, 1, "шт", "кор", false, double(1.0f / 3.0f), true, "кор", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetRules(c.rules);
        base.Responder().ClearLog();
        wxString to = U(c.to);
        bool ok = !c.ok;
        const double result = ConvertUnits(c.product, c.quantity, U(c.from), to, &ok, c.silent);
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(to, U(c.toAfter));
        const std::vector<wxString> messages = base.Messages();
        const wxString kind = c.message;
        if (kind.empty())
            EXPECT_TRUE(messages.empty());
        else if (kind == "missing")
            EXPECT_EQ(messages, (std::vector<wxString>{FormatMessageText("products/missing-unit-for-articul",
                                                                         U("БЕЗ"))}));
        else
            EXPECT_EQ(messages, (std::vector<wxString>{noChain(c.message)}));
    }
    // Widened from single precision, not computed in double.
    SetRules(thirds);
    wxString box3 = "кор";
    EXPECT_NE(ConvertUnits(1, 1, U("шт"), box3, nullptr, true), 1.0 / 3.0);
}

TEST_F(UnitsTest, ASameUnitReadsNoRulesAndARulesFailureIsReportedEvenWhenSilent)
{
    base.Execute("DROP TABLE [UnitsRates]");
    ClearRecentErrorReports();
    wxString to;
    bool ok = false;
    EXPECT_EQ(ConvertUnits(1, 4, U("шт"), to, &ok, false), 4.0);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(GetRecentErrorReports().empty());

    to = U("кор");
    EXPECT_EQ(ConvertUnits(1, 4, U("шт"), to, &ok, true), 0.0);
    EXPECT_FALSE(ok);
    ASSERT_EQ(GetRecentErrorReports().size(), 1u);
    EXPECT_EQ(GetRecentErrorReports()[0].errorCode, "app/errors/in-convert-unit");
    EXPECT_TRUE(base.Messages().empty());
}

TEST_F(UnitsTest, AProductReachesItsOwnUnitAndWhatItsRulesJoinToIt)
{
    const auto units = [](int product) {
        std::vector<wxString> found;
        GetProductUnits(product, found);
        std::sort(found.begin(), found.end());
        return found;
    };
    EXPECT_EQ(units(1), std::vector<wxString>{U("шт")});
    EXPECT_EQ(units(2), std::vector<wxString>{wxString()}) << "an empty own unit counts";
    // Rules added in any order; one cut off from the own unit joins nothing.
    SetRules({{1, "пач", 4, "шт"}, {1, "ящ", 5, "кор"}, {1, "кор", 10, "пач"}, {1, "мл", 1, "г"}});
    EXPECT_EQ(units(1), (std::vector<wxString>{U("кор"), U("пач"), U("шт"), U("ящ")}));
}

TEST_F(UnitsTest, TheStockBalanceTextShowsThePlaceThenTheTotalForGoodsOnly)
{
    struct Case
    {
        const char* articul;
        int place;
        int decimals;
        const char* text;
        size_t emphasised;
        bool inStock;
    };
    base.Execute("INSERT INTO [StockBalance] ([ProductArticul], [PlaceID], [InStock]) VALUES ('УС-1', 1, 5)");
    const Case empty[] = {
        {"КР-1", 1, 0, "0 шт.(0 шт.)", 4, false},
        {"УС-1", 1, 0, "", 0, false},
        {"КР-1", 0, 0, "", 0, false},
        {"", 1, 0, "", 0, false},
        {"НЕТ", 1, 0, "", 0, false},
    };
    const Case filled[] = {
        {"КР-1", 1, 0, "3 шт.(12 шт.)", 4, true},
        {"КР-1", 1, 2, "3.00 шт.(12.00 шт.)", 7, true},
        {"КР-1", 2, 1, "9.0 шт.(12.0 шт.)", 6, true},
        {"КР-1", 3, 0, "0 шт.(12 шт.)", 4, false},
        {"КР-1", 4, 1, "-0.5 шт.(12.0 шт.)", 7, false},
    };
    const auto check = [](const Case& c) {
        SCOPED_TRACE(c.text);
        const StockBalanceText balance = MakeStockBalanceText(U(c.articul), c.place, c.decimals);
        EXPECT_EQ(balance.text, U(c.text));
        EXPECT_EQ(balance.emphasised, c.emphasised);
        EXPECT_EQ(balance.inStock, c.inStock);
    };
    for (const Case& c : empty)
        check(c);
    base.Execute("INSERT INTO [StockBalance] ([ProductArticul], [PlaceID], [InStock]) VALUES ('КР-1', 1, 3)");
    base.Execute("INSERT INTO [StockBalance] ([ProductArticul], [PlaceID], [InStock]) VALUES ('КР-1', 2, 9)");
    base.Execute("INSERT INTO [StockBalance] ([ProductArticul], [PlaceID], [InStock]) VALUES ('КР-1', 4, -0.5)");
    base.Execute("INSERT INTO [StockBalance] ([ProductArticul], [PlaceID], [InStock]) VALUES ('КР-1', 5, 0.5)");
    for (const Case& c : filled)
        check(c);
}

TEST_F(UnitsTest, UnitsAreAddedOnceAndAProductsOwnUnitIsNotDeleted)
{
    base.Execute("INSERT INTO [Units] ([Code]) VALUES ('шт')");
    base.Execute("INSERT INTO [Units] ([Code]) VALUES ('кор')");
    EXPECT_EQ(AddMeasureUnitCode(U("пач")), MeasureUnitAdded::Added);
    EXPECT_TRUE(base.Messages().empty());
    EXPECT_EQ(AddMeasureUnitCode(U("пач")), MeasureUnitAdded::Existed);
    EXPECT_EQ(base.Messages(), std::vector<wxString>{MessageText("common/name-already-exists")});
    EXPECT_EQ(base.Text("SELECT Max(ID) FROM Units WHERE Code='пач'"), "3") << "ordered after the others";

    ClearRecentErrorReports();
    EXPECT_EQ(AddMeasureUnitCode(wxString()), MeasureUnitAdded::Failed) << "the table takes no empty code";
    ASSERT_EQ(GetRecentErrorReports().size(), 1u);
    EXPECT_EQ(GetRecentErrorReports()[0].description, MessageText("common/insert-error"));

    base.Responder().ClearLog();
    EXPECT_FALSE(DeleteMeasureUnitCode(U("шт")));
    EXPECT_EQ(base.Messages(), std::vector<wxString>{MessageText("products/cannot-delete-measure-units-linked")});
    // Rules that name a unit do not keep it.
    base.Execute("INSERT INTO [UnitsRates] ([ProductID], [SourceRate], [SourceUnit], [DestRate], [DestUnit]) "
                 "VALUES (1, 1, 'кор', 10, 'шт')");
    EXPECT_TRUE(DeleteMeasureUnitCode(U("кор")));
    EXPECT_EQ(base.Int("SELECT Count(*) FROM Units"), 2);
}

} // namespace
