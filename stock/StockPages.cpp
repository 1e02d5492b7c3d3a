#include "stock/StockPages.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <unordered_map>

#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "app/MessageText.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "products/Units.h"
#include "reports/PageComputation.h"
#include "reports/ReportEngine.h"
#include "reports/ReportFlags.h"
#include "reports/ReportHandlers.h"
#include "stock/CurrencyRates.h"

namespace {

const char* const kStockTable = "TempStockBalanceResults";
const char* const kTurnoverTable = "TempTurnoverBalance";

wxString U(const char* utf8)
{
    return wxString::FromUTF8(utf8);
}

// Articuls compare as the database compares them: without regard to case.
std::wstring ArticulKey(const wxString& articul)
{
    return articul.Lower().ToStdWstring();
}

// One transfer line of the place.
struct StockLine
{
    int from = 0;
    int to = 0;
    double quantity = 0.0;
    bool count = false; // a stocktaking line: its quantity is the stock
    ole::DateTime time;
    ole::DateTime day;
    wxString currency;
    double entryPrice = 0.0; // what the line adds to the stock's value, in its currency
    double price = 0.0;      // unit price in its currency
    int transfer = 0;
};

struct ArticulLines
{
    wxString articul;
    std::vector<StockLine> lines; // in time order
};

// The lines of one place (optionally only those the condition keeps), grouped by articul in the
// order each articul first moved.
class PlaceLines
{
public:
    void Read(db::Database& database, int place, const wxString& condition)
    {
        db::Recordset rows(database);
        rows.Open(db::Recordset::OpenType::Snapshot,
                  wxString::Format("SELECT ProductArticul, FromID, ToID, Quantity, IsStocktaking, [Time], [Day], "
                                   "Currency, EntryPrice, Price, TransferID FROM TransfersDetailsNoDraftsQuery "
                                   "WHERE (FromID=%d OR ToID=%d)",
                                   place, place) +
                      condition + " ORDER BY [Time], [ID]",
                  db::ReadOnly | db::ForwardOnlyOption);
        for (; !rows.IsEOF(); rows.MoveNext())
        {
            const wxString articul = VariantToText(rows.GetFieldValue(0));
            StockLine line;
            line.from = VariantToInt(rows.GetFieldValue(1));
            line.to = VariantToInt(rows.GetFieldValue(2));
            line.quantity = VariantToDouble(rows.GetFieldValue(3));
            line.count = OleVariantToBool(rows.GetFieldValue(4));
            line.time = RowDate(rows.GetFieldValue(5));
            line.day = RowDate(rows.GetFieldValue(6));
            line.currency = VariantToText(rows.GetFieldValue(7));
            line.entryPrice = VariantToDouble(rows.GetFieldValue(8));
            line.price = VariantToDouble(rows.GetFieldValue(9));
            line.transfer = VariantToInt(rows.GetFieldValue(10));
            const std::wstring key = ArticulKey(articul);
            auto found = m_index.find(key);
            if (found == m_index.end())
            {
                found = m_index.emplace(key, m_items.size()).first;
                m_items.push_back({articul, {}});
            }
            m_items[found->second].lines.push_back(std::move(line));
        }
    }

    const std::vector<ArticulLines>& Items() const { return m_items; }
    const std::vector<StockLine>& LinesOf(const wxString& articul) const
    {
        static const std::vector<StockLine> none;
        const auto found = m_index.find(ArticulKey(articul));
        return found == m_index.end() ? none : m_items[found->second].lines;
    }

private:
    std::vector<ArticulLines> m_items;
    std::unordered_map<std::wstring, size_t> m_index;
};

// The catalogue's columns the stock pages read, by articul.
struct Product
{
    int id = 0;
    wxString articul;
    int group = 0;
    bool hasGroup = false;
    wxString unit;
    double norma = 0.0;
    wxString normaCurrency;
    double price = 0.0;
    wxString priceCurrency;
};

class Catalogue
{
public:
    explicit Catalogue(db::Database& database)
    {
        db::Recordset rows(database);
        rows.Open(db::Recordset::OpenType::Snapshot,
                  "SELECT ID, Articul, GroupID, MeasureUnit, Norma, NormaCurrency, Price, PriceCurrency FROM Products",
                  db::ReadOnly | db::ForwardOnlyOption);
        for (; !rows.IsEOF(); rows.MoveNext())
        {
            Product product;
            product.id = VariantToInt(rows.GetFieldValue(0));
            product.articul = VariantToText(rows.GetFieldValue(1));
            const ole::Variant group = rows.GetFieldValue(2);
            product.hasGroup = !group.IsNull() && !group.IsEmpty();
            product.group = VariantToInt(group);
            product.unit = VariantToText(rows.GetFieldValue(3));
            product.norma = VariantToDouble(rows.GetFieldValue(4));
            product.normaCurrency = VariantToText(rows.GetFieldValue(5));
            product.price = VariantToDouble(rows.GetFieldValue(6));
            product.priceCurrency = VariantToText(rows.GetFieldValue(7));
            m_index.emplace(ArticulKey(product.articul), m_products.size());
            m_products.push_back(std::move(product));
        }
    }

    const std::vector<Product>& All() const { return m_products; }
    const Product* Find(const wxString& articul) const
    {
        const auto found = m_index.find(ArticulKey(articul));
        return found == m_index.end() ? nullptr : &m_products[found->second];
    }

private:
    std::vector<Product> m_products;
    std::unordered_map<std::wstring, size_t> m_index;
};

// A line's value in the report currency at the rate of the line's day. A line without a currency
// has no rate either: it fails like a missing rate, so that its value is never guessed.
double ConvertLine(CCurrencyRates& rates, double value, const StockLine& line, const wxString& currency, bool& failed,
                   wxString& message)
{
    return rates.Convert(value, line.day, line.currency, currency, &failed, &message);
}

// The red paragraph of a missing report currency or rate, with the currency journal of the month
// whose rate is missing (of this month when no lookup failed).
void WriteRateFailure(CReportEngine& engine, const wxString& message, int month, int year)
{
    if (month <= 0 || year <= 0)
    {
        const ole::DateTime today = ole::DateTime::Today();
        month = today.GetMonth();
        year = today.GetYear();
    }
    engine.GetOutput().Write("<p><font color=red>" + HtmlEscape(message) +
                             wxString::Format("</font><br><a href=\"rc:Report(edit_currency,%d,%d)\">", month, year) +
                             U("Перейти к журналу валют за указанный месяц</a></p>"));
}

void WriteRateFailure(CReportEngine& engine, const CCurrencyRates& rates, const wxString& message)
{
    WriteRateFailure(engine, message, rates.GetFailedMonth(), rates.GetFailedYear());
}

// The conversions of a valuation that values every product it can: a product whose rate is
// missing gets no value, and the next product converts afresh (a rate object's failure stays for
// its life). The first missing rate is kept for the page.
class ValuationRates
{
public:
    ValuationRates() : m_rates(std::make_unique<CCurrencyRates>()) {}

    double Convert(double value, const ole::DateTime& day, const wxString& from, const wxString& to, bool& failed)
    {
        wxString message;
        bool missing = false;
        const double result = m_rates->Convert(value, day, from, to, &missing, &message);
        if (missing && !m_failed)
        {
            m_failed = true;
            m_message = message;
            m_month = m_rates->GetFailedMonth();
            m_year = m_rates->GetFailedYear();
        }
        failed = failed || missing;
        return result;
    }
    // Before the next product: the rates start afresh after a missing one.
    void NextProduct()
    {
        if (m_rates->HasFailed())
            m_rates = std::make_unique<CCurrencyRates>();
    }

    bool HasFailed() const { return m_failed; }
    void WriteFailure(CReportEngine& engine) const { WriteRateFailure(engine, m_message, m_month, m_year); }

private:
    std::unique_ptr<CCurrencyRates> m_rates;
    bool m_failed = false;
    wxString m_message;
    int m_month = 0;
    int m_year = 0;
};

// ---- quantities and their valuation --------------------------------------------------------

struct Balance
{
    wxString articul;
    double quantity = 0.0;
    double value = 0.0;          // the average valuation's stock value
    bool valueMissing = false;   // a line's currency rate is missing: the value is not known
};

// The articuls a computation walks: the whole catalogue, the products of a group, or (group 0)
// those that moved at the place before the cut-off, in articul order.
std::vector<wxString> ArticulSet(const Catalogue& catalogue, const PlaceLines& lines, int group, bool fullSet)
{
    std::vector<wxString> set;
    if (fullSet)
    {
        for (const Product& product : catalogue.All())
            set.push_back(product.articul);
        return set;
    }
    if (group == 0)
    {
        for (const ArticulLines& item : lines.Items())
            set.push_back(item.articul);
        std::sort(set.begin(), set.end(), [](const wxString& a, const wxString& b) { return a.CmpNoCase(b) < 0; });
        return set;
    }
    for (const Product& product : catalogue.All())
        if (product.hasGroup && product.group == group)
            set.push_back(product.articul);
    return set;
}

// Replays the articul's lines at the place: a count sets the stock, a line into the place adds,
// any other takes away. With rates, also the stock's value at the average entry price.
Balance Replay(const wxString& articul, const std::vector<StockLine>& lines, int place, ValuationRates* rates,
               const wxString& currency)
{
    Balance balance{articul};
    double& q = balance.quantity;
    double& v = balance.value;
    if (rates)
        rates->NextProduct();
    for (const StockLine& line : lines)
    {
        double p = 0.0;
        if (rates)
            p = rates->Convert(line.entryPrice, line.day, line.currency, currency, balance.valueMissing);
        if (line.count)
        {
            q = line.quantity;
            v = p;
        }
        else if (line.to == place)
        {
            q += line.quantity;
            v += p;
        }
        else
        {
            // What leaves takes its share of the value at the average price.
            v = q == 0.0 ? 0.0 : v - v / q * line.quantity;
            q -= line.quantity;
        }
    }
    return balance;
}

// The balances of the set before the cut-off (all lines of the place before it are read).
// false when the user stopped.
bool ComputeBalances(db::Database& database, int place, const ole::DateTime& cutOff, int group, bool fullSet,
                     ValuationRates* rates, const wxString& currency, CPageComputation& computation,
                     std::vector<Balance>& balances)
{
    PlaceLines lines;
    lines.Read(database, place, " AND Time<" + SqlDateLiteral(cutOff));
    const Catalogue catalogue(database);
    const std::vector<wxString> set = ArticulSet(catalogue, lines, group, fullSet);
    for (size_t i = 0; i < set.size(); ++i)
    {
        balances.push_back(Replay(set[i], lines.LinesOf(set[i]), place, rates, currency));
        if (!computation.Step(i + 1, set.size()))
            return false;
    }
    return true;
}

int StockBalanceDateImpl(CReportEngine& engine, db::Recordset& row)
{
    db::Database& database = engine.GetDatabase();
    const int place = VariantToInt(row.GetFieldValue("nPlaceID"));
    const ole::DateTime cutOff = RowDate(row.GetFieldValue("strDayNext"));
    CPageComputation computation(GetMessageText("transfer/recalc-stock-balance"));
    std::vector<Balance> balances;
    try
    {
        const bool finished = ComputeBalances(database, place, cutOff, 0, false, nullptr, wxString(), computation,
                                              balances);
        CWorkTableRows rows(kStockTable);
        if (finished)
            for (const Balance& balance : balances)
                rows.Add({{"Articul", balance.articul}, {"Quantity", balance.quantity}});
        rows.Write(database);
    }
    catch (const db::Exception& error)
    {
        ReportDaoException(error, GetMessageText("transfer/errors/in-recalc-stock-balance"), "ReportEngine", __FILE__,
                           __LINE__);
        return 0;
    }
    return computation.Conclude(engine);
}

bool ParseValuation(const wxString& name, StockValuation& valuation)
{
    if (name == U("Средняя цена"))
        valuation = StockValuation::AveragePrice;
    else if (name == U("Закупочная цена"))
        valuation = StockValuation::PurchasePrice;
    else if (name == U("Отпускная цена"))
        valuation = StockValuation::SalePrice;
    else
        return false;
    return true;
}

int StockBalanceMiddleImpl(CReportEngine& engine)
{
    db::Database& database = engine.GetDatabase();
    StockValuation valuation = StockValuation::AveragePrice;
    // A price the page does not know computes nothing and stops the page.
    if (!ParseValuation(engine.GetParamValue("PriceType"), valuation))
        return 1;
    const wxString currency = engine.GetParamValue("ToCur");
    const int place = TextToInt(engine.GetParamValue("PlaceID"));
    const int group = TextToInt(engine.GetParamValue("GroupID"));
    const bool fullSet = TextToInt(engine.GetParamValue("FullArticulSet")) != 0;
    const bool withoutZeros = TextToInt(engine.GetParamValue("WithoutZeros")) != 0;
    ole::DateTime date = SqlDateLiteralToDate(engine.GetParamValue("ToDate"));
    if (!date.IsValid())
        date = ole::DateTime::Now();
    // Every line of the date's own day counts.
    const ole::DateTime cutOff = DatePart(date) + 1.0;

    CPageComputation computation(GetMessageText("transfer/recalc-stock-balance"));
    try
    {
        ValuationRates rates;
        std::vector<Balance> balances;
        const bool average = valuation == StockValuation::AveragePrice;
        const bool finished = ComputeBalances(database, place, cutOff, group, fullSet, average ? &rates : nullptr,
                                              currency, computation, balances);
        CWorkTableRows rows(kStockTable);
        if (finished)
        {
            const Catalogue catalogue(database);
            for (const Balance& balance : balances)
            {
                // The average valuation leaves out only a stock of nothing at all; a catalogue price
                // leaves out every balance under one whole unit either way.
                if (withoutZeros && (average ? balance.quantity == 0.0 : std::trunc(balance.quantity) == 0.0))
                    continue;
                // A value that a missing rate leaves unknown is no value (Null), never a guessed 0.
                if (average)
                {
                    rows.Add({{"Articul", balance.articul},
                              {"Price", balance.valueMissing ? ole::Variant::MakeNull() : ole::Variant(balance.value)},
                              {"Currency", currency},
                              {"Quantity", balance.quantity},
                              {"Box", 1},
                              {"IsError", false}});
                    continue;
                }
                double price = 0.0;
                wxString priceCurrency;
                if (const Product* product = catalogue.Find(balance.articul))
                {
                    const bool purchase = valuation == StockValuation::PurchasePrice;
                    price = purchase ? product->norma : product->price;
                    priceCurrency = purchase ? product->normaCurrency : product->priceCurrency;
                }
                bool missing = false;
                rates.NextProduct();
                if (!priceCurrency.empty() && priceCurrency != currency)
                    price = rates.Convert(price, date, priceCurrency, currency, missing);
                rows.Add({{"Articul", balance.articul},
                          {"Quantity", balance.quantity},
                          {"Price", missing ? ole::Variant::MakeNull() : ole::Variant(price)},
                          {"Currency", currency},
                          {"IsError", false}});
            }
        }
        rows.Write(database);
        if (finished && rates.HasFailed())
            rates.WriteFailure(engine);
    }
    catch (const db::Exception& error)
    {
        ReportDaoException(error, GetMessageText("re/errors/in-stock-balance-middle"), "ReportEngine", __FILE__,
                           __LINE__);
        return 0;
    }
    return computation.Conclude(engine);
}

int StockBalanceInOneUnitImpl(CReportEngine& engine, db::Recordset& row)
{
    db::Database& database = engine.GetDatabase();
    const int place = VariantToInt(row.GetFieldValue("nPlaceID"));
    wxString target = VariantToText(row.GetFieldValue("strDestUnit"));
    try
    {
        const Catalogue catalogue(database);
        CWorkTableRows rows(kStockTable);
        db::Recordset balances(database);
        balances.Open(db::Recordset::OpenType::Snapshot,
                      wxString::Format("SELECT ProductArticul, InStock FROM StockBalance WHERE PlaceID=%d", place),
                      db::ReadOnly | db::ForwardOnlyOption);
        const wxString defaultUnit = GetMessageText("common/unit");
        for (; !balances.IsEOF(); balances.MoveNext())
        {
            const wxString articul = VariantToText(balances.GetFieldValue(0));
            double quantity = VariantToDouble(balances.GetFieldValue(1));
            const Product* product = catalogue.Find(articul);
            wxString unit = product && !product->unit.empty() ? product->unit : defaultUnit;
            if (product)
            {
                bool converted = false;
                wxString to = target;
                const double result = ConvertUnits(product->id, static_cast<float>(quantity), unit, to, &converted,
                                                   true);
                if (converted)
                {
                    // An empty target takes the first converted product's own unit for every row.
                    target = to;
                    quantity = result;
                    unit = to;
                }
            }
            rows.Add({{"Articul", articul}, {"Quantity", quantity}, {"MeasureUnit", unit}});
        }
        rows.Write(database);
    }
    catch (const db::Exception& error)
    {
        ReportDaoException(error, GetMessageText("transfer/errors/in-recalc-stock-balance"), "ReportEngine", __FILE__,
                           __LINE__);
    }
    return 0;
}

// ---- first in, first out -------------------------------------------------------------------

struct FifoRun
{
    CCurrencyRates rates;
    wxString currency;
    bool failed = false;
    wxString message;
    double total = 0.0;
};

// Replays the articul's lots; false when a currency rate was missing (the run ends there).
bool ReplayLots(FifoRun& run, const std::vector<StockLine>& lines, int place, std::vector<CStockBalanceRec>& lots,
                int& errorTransfer)
{
    int nextBox = 1;
    errorTransfer = -1;
    const auto open = [&](const StockLine& line) {
        const double price = ConvertLine(run.rates, line.price, line, run.currency, run.failed, run.message);
        CStockBalanceRec lot;
        lot.Set(line.quantity, price, nextBox++);
        lots.push_back(lot);
    };
    // The replay begins at the latest count at the place, or else at its first receipt; what came
    // before is not replayed.
    size_t start = lines.size();
    for (size_t i = lines.size(); i-- > 0;)
        if (lines[i].count && lines[i].to == place)
        {
            start = i;
            break;
        }
    if (start == lines.size())
        for (size_t i = 0; i < lines.size(); ++i)
            if (!lines[i].count && lines[i].to == place)
            {
                start = i;
                break;
            }
    if (start == lines.size())
    {
        // Goods left the place before anything came in.
        for (const StockLine& line : lines)
            if (!line.count && line.from == place)
            {
                errorTransfer = line.transfer;
                break;
            }
        return true;
    }
    open(lines[start]);
    for (size_t i = start + 1; i < lines.size() && !run.failed && errorTransfer == -1; ++i)
    {
        const StockLine& line = lines[i];
        if (line.count || (line.to != place && line.from != place))
            continue;
        if (line.to == place)
        {
            open(line);
            continue;
        }
        if (lots.empty())
        {
            errorTransfer = line.transfer;
            continue;
        }
        // The oldest lots go first.
        double rest = line.quantity;
        while (rest > 0.0)
        {
            const double before = lots.front().GetQuantity();
            const double left = lots.front().SubtractQuantity(rest);
            if (left > 0.0)
                break;
            lots.erase(lots.begin());
            if (left == 0.0)
                break;
            rest -= before;
            if (lots.empty())
            {
                // The issue exceeds the stock.
                errorTransfer = line.transfer;
                break;
            }
        }
    }
    return !run.failed;
}

int StockBalanceFifoImpl(CReportEngine& engine, db::Recordset& row, bool toDate)
{
    db::Database& database = engine.GetDatabase();
    const bool shortForm = VariantToInt(row.GetFieldValue("nShort")) != 0;
    const int place = VariantToInt(row.GetFieldValue("nPlaceID"));
    CPageComputation computation(GetMessageText("transfer/recalc-stock-balance"));
    try
    {
        FifoRun run;
        run.currency = VariantToText(row.GetFieldValue("strCurrency"));
        if (run.currency.empty())
        {
            run.failed = true;
            run.message = GetMessageText("re/missing-assesment-currency");
        }
        PlaceLines lines;
        if (!run.failed)
            lines.Read(database, place,
                       toDate ? " AND Time<" + SqlDateTimeLiteral(RowDate(row.GetFieldValue("nCurrentDay")))
                              : wxString());
        CWorkTableRows rows(kStockTable);
        const size_t count = lines.Items().size();
        for (size_t i = 0; i < count && !run.failed; ++i)
        {
            const ArticulLines& item = lines.Items()[i];
            std::vector<CStockBalanceRec> lots;
            int errorTransfer = -1;
            if (!ReplayLots(run, item.lines, place, lots, errorTransfer))
                break;
            if (errorTransfer != -1)
                rows.Add({{"Articul", item.articul}, {"IsError", true}, {"ErrorTransfer", errorTransfer}});
            else
            {
                double value = 0.0;
                double quantity = 0.0;
                for (const CStockBalanceRec& lot : lots)
                {
                    value += lot.GetQuantity() * lot.GetPrice();
                    quantity += lot.GetQuantity();
                    if (!shortForm)
                        rows.Add({{"Articul", item.articul}, {"Price", lot.GetPrice()}, {"Quantity", lot.GetQuantity()},
                                  {"Box", lot.GetBox()}, {"IsError", false}});
                }
                if (shortForm && !lots.empty())
                    rows.Add({{"Articul", item.articul}, {"Price", quantity == 0.0 ? value : value / quantity},
                              {"Quantity", quantity}, {"Box", 0}, {"IsError", false}});
                run.total += value;
            }
            if (!computation.Step(i + 1, count))
                break;
        }
        if (computation.IsCancelled())
        {
            CWorkTableRows(kStockTable).Write(database);
            computation.TellInterrupted(engine);
            return 0;
        }
        rows.Write(database);
        if (run.failed)
            WriteRateFailure(engine, run.rates, run.message);
        else if (shortForm)
            engine.GetOutput().Write(U("<p>Общая сумма остатков по складу равна <b>") +
                                     wxString::Format("%0.2f ", run.total) + HtmlEscape(run.currency) + "</b></p>");
    }
    catch (const db::Exception& error)
    {
        ReportDaoException(error, GetMessageText("re/errors/in-stock-balance-fifo"), "ReportEngine", __FILE__,
                           __LINE__);
    }
    return 0;
}

// ---- turnover ------------------------------------------------------------------------------

struct Turnover
{
    double openingValue = 0.0;
    double openingQuantity = 0.0;
    double saleCost = 0.0;
    double saleQuantity = 0.0;
    double purchaseSum = 0.0;
    double purchaseQuantity = 0.0;
    double saleSum = 0.0;
    double q = 0.0; // running stock
    double v = 0.0; // and its value
};

int TurnoverBalanceImpl(CReportEngine& engine, db::Recordset& row)
{
    db::Database& database = engine.GetDatabase();
    const int place = VariantToInt(row.GetFieldValue("nPlaceID"));
    const wxString currency = VariantToText(row.GetFieldValue("strCurrency"));
    const ole::DateTime from = DatePart(RowDate(row.GetFieldValue("FromDate")));
    const ole::DateTime to = DatePart(RowDate(row.GetFieldValue("ToDate")));
    const int group = VariantToInt(row.GetFieldValue("GroupID"));

    CPageComputation computation(GetMessageText("transfer/recalc-stock-balance"));
    try
    {
        CCurrencyRates rates;
        bool failed = false;
        wxString message;
        if (currency.empty())
        {
            failed = true;
            message = GetMessageText("re/missing-assesment-currency");
        }
        PlaceLines lines;
        lines.Read(database, place, " AND Day<=" + SqlDateLiteral(to));
        const Catalogue catalogue(database);
        CWorkTableRows rows(kTurnoverTable);
        const size_t count = lines.Items().size();
        for (size_t i = 0; i < count && !failed; ++i)
        {
            const ArticulLines& item = lines.Items()[i];
            if (group != -1)
            {
                const Product* product = catalogue.Find(item.articul);
                if (!product || !product->hasGroup || product->group != group)
                    continue;
            }
            const std::vector<StockLine>& all = item.lines;
            // Lines before the period end where the period begins.
            size_t periodStart = 0;
            while (periodStart < all.size() && all[periodStart].day < from)
                ++periodStart;

            Turnover t;
            // Opening: from the latest count before the period, or from the beginning.
            ole::DateTime since(1980, 1, 1);
            for (size_t k = periodStart; k-- > 0;)
                if (all[k].count && all[k].to == place)
                {
                    t.q = all[k].quantity;
                    t.v = ConvertLine(rates, all[k].entryPrice, all[k], currency, failed, message);
                    since = all[k].time;
                    break;
                }
            for (size_t k = 0; k < periodStart && !failed; ++k)
            {
                const StockLine& line = all[k];
                if (line.count || !(line.time > since))
                    continue;
                if (line.to == place)
                {
                    t.v += ConvertLine(rates, line.entryPrice, line, currency, failed, message);
                    t.q += line.quantity;
                }
                else if (t.q == 0.0)
                {
                    t.v = 0.0;
                    t.q = -std::fabs(line.quantity);
                }
                else
                {
                    t.v = t.v > 0.0 ? t.v - line.quantity * t.v / t.q : t.v + line.quantity * t.v / t.q;
                    t.q -= line.quantity;
                }
            }
            t.openingQuantity = t.q;
            t.openingValue = t.v;
            // The period.
            for (size_t k = periodStart; k < all.size() && !failed; ++k)
            {
                const StockLine& line = all[k];
                const double p = ConvertLine(rates, line.entryPrice, line, currency, failed, message);
                const double q = line.quantity;
                if (line.count)
                {
                    t.purchaseSum += p;
                    t.purchaseQuantity += q;
                    t.q = q;
                    t.v = p;
                }
                else if (line.to == place)
                {
                    t.purchaseSum += p;
                    t.purchaseQuantity += q;
                    t.q += q;
                    t.v = t.q == 0.0 ? 0.0 : t.v + p;
                }
                else
                {
                    t.saleSum += p;
                    t.saleQuantity += q;
                    if (t.q == 0.0)
                    {
                        t.v = 0.0;
                        t.q -= q;
                    }
                    else
                    {
                        double cost = q * t.v / t.q;
                        if (t.v < 0.0 && t.q < 0.0)
                            cost = -cost;
                        t.saleCost += cost;
                        t.v -= q * t.v / t.q;
                        t.q -= q;
                    }
                }
            }
            if (failed)
                break;
            rows.Add({{"Articul", item.articul}, {"CostPrice", t.openingValue}, {"Quantity", t.openingQuantity},
                      {"SaleCostSum", t.saleCost}, {"SaleQuantity", t.saleQuantity}, {"PurchaseSum", t.purchaseSum},
                      {"PurchaseQuantity", t.purchaseQuantity}, {"CostPriceEnd", t.v}, {"SaleSum", t.saleSum},
                      {"EndQuantity", t.q}});
            if (!computation.Step(i + 1, count))
                break;
        }
        if (computation.IsCancelled())
        {
            CWorkTableRows(kTurnoverTable).Write(database);
            computation.TellInterrupted(engine);
            return 1;
        }
        rows.Write(database);
        if (failed)
        {
            WriteRateFailure(engine, rates, message);
            return 1;
        }
    }
    catch (const db::Exception& error)
    {
        ReportDaoException(error, GetMessageText("re/errors/in-stock-balance-fifo"), "ReportEngine", __FILE__,
                           __LINE__);
    }
    return 0;
}

} // namespace

int StockBalanceDatePage(CReportEngine& engine, db::Recordset& row, CReportComponentsSet&, CReportTableStylesSet&)
{
    return StockBalanceDateImpl(engine, row);
}

int StockBalanceMiddlePage(CReportEngine& engine, db::Recordset&, CReportComponentsSet&, CReportTableStylesSet&)
{
    return StockBalanceMiddleImpl(engine);
}

int StockBalanceInOneUnitPage(CReportEngine& engine, db::Recordset& row, CReportComponentsSet&,
                              CReportTableStylesSet&)
{
    return StockBalanceInOneUnitImpl(engine, row);
}

int StockBalanceFifoPage(CReportEngine& engine, db::Recordset& row, CReportComponentsSet&, CReportTableStylesSet&)
{
    return StockBalanceFifoImpl(engine, row, false);
}

int StockBalanceFifoDatePage(CReportEngine& engine, db::Recordset& row, CReportComponentsSet&,
                             CReportTableStylesSet&)
{
    return StockBalanceFifoImpl(engine, row, true);
}

int TurnoverBalancePage(CReportEngine& engine, db::Recordset& row, CReportComponentsSet&, CReportTableStylesSet&)
{
    return TurnoverBalanceImpl(engine, row);
}

void RegisterStockPages()
{
    SetReportHandler("StockBalanceFIFO", &StockBalanceFifoPage);
    SetReportHandler("StockBalanceMiddle", &StockBalanceMiddlePage);
    SetReportHandler("StockBalanceFIFODate", &StockBalanceFifoDatePage);
    SetReportHandler("StockBalanceDate", &StockBalanceDatePage);
    SetReportHandler("StockBalanceInOneUnit", &StockBalanceInOneUnitPage);
    SetReportHandler("TurnoverBalance", &TurnoverBalancePage);
}
