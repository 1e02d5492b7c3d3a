/*
 * Keeps the state of one sale line of a service card and works out its quantity, sum, discount,
 * stock, certificate and subscription effects. Choosing a product resets what belonged to the
 * previous one; RecalcLineTotal then turns the typed quantity into the product's unit and a sum,
 * and the stock, certificate and subscription checks rely on those results. SaveFields copies the
 * state into a sales row and LoadFields takes most of it back. Client, card number and pricing
 * mode come from the card interface, while choices that need a window go through callbacks that
 * may be absent.
 */
#include "service/ReservLine.h"

#include <cmath>

#include "app/AppConst.h"
#include "app/AppDatabase.h"
#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "app/MessageText.h"
#include "platform/db/Database.h"
#include "platform/ui/MessageBox.h"
#include "products/Units.h"
#include "service/ReservCard.h"

namespace {

wxString U(const char* utf8)
{
    return wxString::FromUTF8(utf8);
}

// Gives an empty text when there is no constants object, so a test against a setting's word, such
// as "False", then simply fails.
wxString Constant(const char* key)
{
    CAppConst* constants = GetAppConstants();
    return constants ? constants->GetConstant(wxString::FromUTF8(key)) : wxString();
}

int ConstantInt(const char* key)
{
    return TextToInt(Constant(key));
}

wxString Int(int value)
{
    return IntToText(value);
}

wxString Number(double value)
{
    return DoubleToText(value);
}

// Only Yes counts as consent; No and a closed box both give false.
bool Ask(const wxString& text, long buttons = ui::MB_YESNO)
{
    return ui::MessageBox(text, wxString(), buttons | ui::MB_ICONQUESTION) == ui::IDYES;
}

void Say(const wxString& text, long icon = ui::MB_ICONEXCLAMATION)
{
    ui::MessageBox(text, wxString(), ui::MB_OK | icon);
}

int ProductId(const wxString& articul)
{
    return QueryInt("SELECT [ID] FROM [Products] WHERE [Articul]={0}", SqlTextLiteral(articul));
}

} // namespace

wxString TransferredLineMessage(int transferId)
{
    return wxString::Format(U("Данная позиция карточки обслуживания уже проведена по складу (накладная №%d). "
                              "Удалите накладную чтобы провести данную операцию"),
                            transferId);
}

CReservLine::CReservLine(IReservCard& card, ReservLineDialogs dialogs) : m_card(card), m_dialogs(std::move(dialogs))
{
    // Read once per line object, so a change of the setting reaches only objects made afterwards.
    // Case is ignored here, unlike in NegativeStockRefused.
    m_saleMaterial = Constant("%sale_material%").CmpNoCase("True") == 0;
}

// Resets the certificate and what is done with it, but not the payment and inclusion flags or the
// number shown; callers that need those cleared do it themselves.
void CReservLine::ClearCertificate()
{
    m_certificateId = 0;
    m_certificateOperation = 0;
    m_certificateTransferSum = 0;
}

// Certificate, subscription and material choices belonged to the previous product and are dropped.
// m_articul must be set before the call, because an empty one leaves the type at 0 even when a
// product was found.
void CReservLine::OnProductChosen(bool hasProduct, int typeId, float innerPrice)
{
    m_certificateTransferSum = 0;
    m_material = false;
    m_certificateId = 0;
    m_certificateOperation = 0;
    m_byAbonement = false;
    m_payByCertificate = false;
    m_certificateNumber.clear();
    m_includeInCertificate = false;
    m_productType = hasProduct && !m_articul.empty() ? typeId : 0;
    // The price is replaced only on a card that sells at the inner price; otherwise m_price stays
    // as the caller left it.
    if (hasProduct && m_card.PricesAtInnerPrice())
        m_price = innerPrice;
}

// Prepares the page for the next line with a quantity of one and no product. With an empty articul
// RecalcLineTotal gives no total and still succeeds.
void CReservLine::Reset()
{
    m_lineSum = 0;
    m_converted = false;
    m_articul.clear();
    m_total.clear();
    m_name.clear();
    m_group.clear();
    m_quantity = 1.0f;
    m_price = 0;
    m_material = false;
    m_productType = 0;
    // The discount and the unit stay for the next line (with a client, the next product's discount
    // is computed when it is chosen). What the added line did with a certificate was that line's:
    // the empty page shows no payment or inclusion it would not make.
    m_includeInCertificate = false;
    m_payByCertificate = false;
    m_certificateNumber.clear();
    ClearCertificate();
}

// Special lines share one product type, so the articul tells them apart. It is compared with a
// message text, which means that editing that text changes which lines are recognised.
bool CReservLine::IsDiscountSumLine() const
{
    return m_productType == kSpecialLineType && m_articul == GetMessageText("common/discount-sum-articul");
}

// Works the controls out afresh from the line's state and changes nothing, so it can be called
// after each change. The steps run from general to special and a later one may override an earlier
// one, so their order matters.
ReservLineControls CReservLine::GetControls() const
{
    using Icon = ReservLineControls::Icon;
    ReservLineControls c;
    const bool issue = m_productType == kIssueCertificateOperation || m_productType == kIssueDepositOperation;
    const bool ordinary = m_productType == kGoodsType || m_productType == kServiceType;
    if (!m_card.UseCertificates())
    {
        c.subscriptionShown = true;
    }
    else
    {
        if (issue)
        {
            c.certificateCardShown = true;
            c.materialShown = false;
            c.stockShown = false;
            c.quantityEnabled = false;
            // A deposit is issued for an amount the user types, while the price of an issued
            // certificate can't be edited.
            c.priceEnabled = m_productType == kIssueDepositOperation;
        }
        // Once the card issues a certificate, its other lines can be included in it but not paid
        // by one. Payment and inclusion therefore exclude each other, and both are open only to
        // goods and services.
        const bool issuing = m_card.GetCertificateLinesCount() > 0;
        c.paymentShown = !issuing;
        c.includeShown = issuing;
        c.includeEnabled = issuing && ordinary;
        c.paymentEnabled = !issuing && ordinary;
    }
    switch (m_productType)
    {
    case kGoodsType:
        c.icon = m_material ? Icon::material : Icon::goods;
        c.materialEnabled = true;
        break;
    case kServiceType:
        c.icon = Icon::service;
        c.materialEnabled = false;
        break;
    case kSpecialLineType:
        c.icon = Icon::correction;
        break;
    case kIssueCertificateOperation:
    case kIssueDepositOperation:
        c.icon = Icon::certificate;
        break;
    default:
        break;
    }
    // Comes after the switch because it narrows what the type allowed: the discount-sum line keeps
    // its fields but can't be a material, and other special lines show the articul alone.
    if (m_productType == kSpecialLineType)
    {
        c.stockShown = false;
        if (IsDiscountSumLine())
            c.materialEnabled = false;
        else
            c.onlyArticul = true;
    }
    // A material is priced only where materials are sold; a subscription line is not priced.
    if (!issue && (m_byAbonement || (m_material && !m_saleMaterial)))
        c.priceEnabled = false;
    return c;
}

// Replaces the line's discount with the one the card's discounting program gives: 1 takes the
// client's own percent, 2 the rule assigned to the client, 3 the rule of the client card's type.
// Another program value leaves the line without a discount.
void CReservLine::ComputeLineDiscount()
{
    const int clientId = m_card.GetClientID();
    // Leaves before the reset below, so a discount already on the line survives when no client is
    // chosen.
    if (clientId <= 0)
        return;
    m_discount = false;
    m_discountPercent = 0;
    const ole::Variant groupValue =
        QueryValue("SELECT [GroupID] FROM [Products] WHERE [Articul]={0}", SqlTextLiteral(m_articul));
    // Both 0 and -1 mean no group; a product without one gets no rule's discount.
    const int groupId = groupValue.IsNull() || groupValue.IsEmpty() ? 0 : VariantToInt(groupValue);
    // Several rules may match the group, and the largest discount wins.
    const wxString maxQuery =
        "SELECT Max([Discount]) FROM [DiscountRulesGroupsQuery] WHERE [GroupID]={0} AND [DicsountID]={1}";
    double percent = 0;
    switch (m_card.GetDiscountingPrograms())
    {
    case 1:
        percent = m_card.GetClientDiscount();
        break;
    case 2:
        if (groupId > 0)
        {
            const int ruleId = QueryInt("SELECT [DiscountsID] FROM [Clients] WHERE [ID]={0}", Int(clientId));
            percent = QueryDouble(maxQuery, Int(groupId), Int(ruleId));
        }
        break;
    case 3:
    {
        const int cardId = m_card.GetClientCardID();
        // Both a card and a product group are needed, since the rule is found through the card's
        // type and then narrowed to the group.
        if (cardId > 0 && groupId > 0)
        {
            const int ruleId = QueryInt(
                "SELECT [DiscountsID] FROM [CardsType] WHERE [ID]=(SELECT [TypeID] FROM [ClientCards] WHERE [ID]={0})",
                Int(cardId));
            percent = QueryDouble(maxQuery, Int(groupId), Int(ruleId));
        }
        break;
    }
    default:
        break;
    }
    // The sources hold fractions and the line holds percents: 0.15 becomes 15. A result of 0
    // leaves the discount flag off.
    if (percent != 0)
    {
        m_discount = true;
        m_discountPercent = float(percent * 100);
    }
}

// Converts m_quantity from the line's unit to the product's unit and prices the result. False
// means just one thing: a product is set and its units could not be converted. Callers must run it
// before they use m_baseQuantity, m_productUnit or m_lineSum.
bool CReservLine::RecalcLineTotal(bool silent)
{
    if (!m_articul.empty())
    {
        const int productId = ProductId(m_articul);
        // Cleared so that the unit of a previously chosen product doesn't go into the conversion.
        m_productUnit.clear();
        bool ok = false;
        m_baseQuantity = float(ConvertUnits(productId, m_quantity, m_unit, m_productUnit, &ok, silent));
        m_converted = ok;
    }
    // Such a line has no price of its own: a subscription line, one without a product, one not
    // converted, or a material where materials are not sold. The sum becomes 0 and the total text
    // empty, which is still success unless the conversion failed.
    if (m_byAbonement || m_articul.empty() || !m_converted || (m_material && !m_saleMaterial))
    {
        m_total.clear();
        m_lineSum = 0;
        return m_articul.empty() || m_converted;
    }
    // The price is per product unit: two packs of ten pieces at 5 a piece make 20 * 5 = 100.
    float sum = m_baseQuantity * m_price;
    if (m_discount)
    {
        // 15 percent off 100 leaves 85. Rounding to the step happens only inside this branch, so a
        // sum without a discount is never rounded to it.
        sum = sum - m_discountPercent * sum * 0.01f;
        // No step (0 or no setting) leaves the sum as it is.
        const int step = ConstantInt("%price_round%");
        if (step != 0)
            sum = RoundToStep(sum, step, 0.001f);
    }
    m_lineSum = sum;
    // The text is for display; calculations and saving use m_lineSum, which keeps its further
    // decimals.
    m_total = wxString::Format("%0.2f", double(sum));
    return true;
}

// Materials and goods may leave from different places. The stock checks take a result of 0 or less
// as no place and let the line through unchecked.
int CReservLine::GetStockPlace() const
{
    return ConstantInt(m_material ? "%set_entries_sales_from_id%" : "%products_sales_from_id%");
}

namespace {

// The setting must be exactly "False" to refuse; a missing setting or another spelling permits a
// negative balance.
bool NegativeStockRefused()
{
    return Constant("%permit_negative_balance%") == "False";
}

} // namespace

// Gathers the recorded balance of a product at a place and the quantities sold but not yet written
// off, split into other cards and this card. excludedLine leaves out the line being edited, whose
// new quantity the caller subtracts itself. The figures are returned apart so that messages can
// show them.
StockForSale ReadStockForSale(const wxString& articul, int place, int card, int excludedLine)
{
    db::Database& database = RequireAppDatabase();
    const wxString product = SqlTextLiteral(articul);
    const auto amount = [&database](const wxString& sql) { return VariantToDouble(SelectFirstValue(database, sql)); };
    StockForSale stock;
    stock.balance = amount(MakeSql("SELECT [InStock] FROM [StockBalance] WHERE [ProductArticul]={0} AND [PlaceID]={1}",
                                   product, Int(place)));
    // The kinds of line that leave from this place (both, when one place serves both).
    wxString kinds;
    if (ConstantInt("%products_sales_from_id%") == place)
        kinds = "[IsMaterial]=False";
    if (ConstantInt("%set_entries_sales_from_id%") == place)
        kinds = kinds.empty() ? wxString("[IsMaterial]=True") : wxString("([IsMaterial]=False OR [IsMaterial]=True)");
    // When neither setting names this place, sales don't draw on it and the balance stands alone.
    if (kinds.empty())
        return stock;
    // Lines with a transfer have already reduced the balance, so counting them would subtract them
    // twice. Lines included in a certificate are left out as well. Without Nz a Null operation
    // would make the comparison Null and silently drop the row.
    const wxString lines = " WHERE [ProductArticul]=" + product + " AND [TransferID] Is Null AND " + kinds +
                           " AND Nz([CertificateOperation], 0)<>" + Int(kIncludedOperation);
    // The test for Null is needed because Null <> card is not true in SQL, and lines without a
    // card number would otherwise be missed.
    stock.soldElsewhere = amount("SELECT Sum([Quantity]) FROM [SalesOfSavedCards]" + lines +
                                 " AND ([Number]<>" + Int(card) + " OR [Number] Is Null)");
    stock.onCard = amount("SELECT Sum([Quantity]) FROM [Sales]" + lines + " AND [Number]=" + Int(card) +
                          " AND [ID]<>" + Int(excludedLine));
    return stock;
}

// Checks a whole card and returns the message for the first product that falls short, or an empty
// text when the save may go on. Database exceptions are not caught here and reach the caller.
wxString FindStockSoldMeanwhile(int card)
{
    if (!NegativeStockRefused())
        return wxString();
    db::Database& database = RequireAppDatabase();
    db::Recordset goods(database);
    // Grouped by articul and material flag, because the same product may leave from two places and
    // each has to be checked against its own.
    goods.Open(db::Recordset::OpenType::Snapshot,
               MakeSql("SELECT s.[ProductArticul], s.[IsMaterial] FROM [Sales] AS s INNER JOIN [Products] AS p ON "
                       "p.[Articul]=s.[ProductArticul] WHERE s.[Number]={0} AND p.[TypeID]={1} AND s.[TransferID] Is "
                       "Null AND Nz(s.[CertificateOperation], 0)<>{2} GROUP BY s.[ProductArticul], s.[IsMaterial]",
                       Int(card), Int(kGoodsType), Int(kIncludedOperation)),
               db::ReadOnly);
    for (; !goods.IsEOF(); goods.MoveNext())
    {
        const wxString articul = GetFieldString(goods, "ProductArticul", true);
        const int place =
            ConstantInt(GetFieldBool(goods, "IsMaterial", true) ? "%set_entries_sales_from_id%" : "%products_sales_from_id%");
        if (place <= 0)
            continue;
        const StockForSale stock = ReadStockForSale(articul, place, card, 0);
        if (stock.Left() >= 0)
            continue;
        const wxString product = SqlTextLiteral(articul);
        // Sets what is left for this card, the balance less other cards' sales, against what the
        // card takes. With a balance of 10, 7 sold elsewhere and 5 on the card, it reports 3
        // against 5.
        return FormatMessageText(
            "reserv/stock-sold-meanwhile", articul,
            VariantToText(SelectFirstValue(database, "SELECT [Name] FROM [Places] WHERE [ID]=" + Int(place))),
            stock.balance - stock.soldElsewhere,
            VariantToText(SelectFirstValue(database, "SELECT [MeasureUnit] FROM [Products] WHERE [Articul]=" + product)),
            stock.onCard);
    }
    return wxString();
}

// Repeats the strict part of CheckStock for this one line, but returns the message instead of
// showing it, so no window opens from here. It relies on m_baseQuantity from an earlier
// RecalcLineTotal.
wxString CReservLine::RecheckStockInsideWrite()
{
    if (!NegativeStockRefused() || m_articul.empty() || m_includeInCertificate)
        return wxString();
    db::Database& database = RequireAppDatabase();
    const wxString product = SqlTextLiteral(m_articul);
    const ole::Variant type = SelectFirstValue(database, "SELECT [TypeID] FROM [Products] WHERE [Articul]=" + product);
    // Only goods are kept in stock; another type, or a product that isn't found, has nothing to
    // check.
    if (type.IsNull() || type.IsEmpty() || VariantToInt(type) != kGoodsType)
        return wxString();
    const int place = GetStockPlace();
    if (place <= 0)
        return wxString();
    const StockForSale stock = ReadStockForSale(m_articul, place, m_card.GetCardNumber(), m_lineId);
    // The line's stored quantity is already left out through m_lineId, so only its new quantity is
    // taken off: 3 left and 4 wanted gives -1 and a refusal.
    if (stock.Left() - m_baseQuantity >= 0)
        return wxString();
    return FormatMessageText(
        "reserv/line-stock-sold-meanwhile", m_articul,
        VariantToText(SelectFirstValue(database, "SELECT [Name] FROM [Places] WHERE [ID]=" + Int(place))),
        stock.Left(), m_productUnit, double(m_baseQuantity));
}

// True lets the line go on. Lines without a product, lines included in a certificate, products
// other than goods and sales without a place pass at once. A shortage is a refusal or a question,
// depending on the negative stock setting.
bool CReservLine::CheckStock()
{
    if (m_articul.empty() || m_includeInCertificate)
        return true;
    const wxString articul = SqlTextLiteral(m_articul);
    if (QueryInt("SELECT [TypeID] FROM [Products] WHERE [Articul]={0}", articul) != kGoodsType)
        return true;
    const int placeId = GetStockPlace();
    if (placeId <= 0)
        return true;
    const wxString placeName = QueryString("SELECT [Name] FROM [Places] WHERE [ID]={0}", Int(placeId));
    float balance = float(
        QueryDouble("SELECT [InStock] FROM [StockBalance] WHERE [ProductArticul]={0} AND [PlaceID]={1}", articul,
                    Int(placeId)));
    // The setting decides both how the balance is counted and what happens on a shortage, so it is
    // read once for the two.
    const bool refused = NegativeStockRefused();
    if (refused)
    {
        // Where negative stock is refused, what was sold and not yet written off is no stock
        // either, nor are the card's other lines of the product: the save checks the same again.
        try
        {
            const StockForSale stock = ReadStockForSale(m_articul, placeId, m_card.GetCardNumber(), m_lineId);
            // With 10 in stock, 3 sold on other cards and 2 on this card's other lines, 5 remain
            // for this line.
            balance = float(stock.balance - stock.soldElsewhere - stock.onCard);
        }
        catch (const db::Exception& error)
        {
            // If the stock can't be read the line is refused, since nothing shows that the
            // quantity is there.
            ReportDaoException(error, error.GetMessage(), error.GetSql(), __FILE__, __LINE__);
            return false;
        }
    }
    if (balance - m_baseQuantity >= 0)
        return true;
    if (refused)
    {
        const wxString head = U("Необходимого количества товара нет на складе \"%s\",\nа отрицательные остатки "
                                "запрещены.\nТекущий остаток на складе: %.1f %s");
        // When the line is sold in another unit, the balance is shown in that unit too, so the
        // user can compare it with the quantity typed.
        if (m_productUnit != m_unit)
        {
            wxString lineUnit = m_unit;
            bool ok = false;
            const double inLineUnit =
                ConvertUnits(ProductId(m_articul), balance, m_productUnit, lineUnit, &ok, false);
            Say(wxString::Format(head + " ( %.1f %s )", placeName, double(balance), m_productUnit, inLineUnit,
                                 m_unit));
        }
        else
        {
            Say(wxString::Format(head, placeName, double(balance), m_productUnit));
        }
        return false;
    }
    // Reached only where negative stock is permitted, so the decision is left to the user.
    return Ask(wxString::Format(
        U("Продажа приведет к возникновению отрицательного остатка\nна складе \"%s\". Продолжить?"), placeName));
}

// Offers to make the line's price the catalogue price. Issued certificates, special lines, inner
// prices and discounted lines are passed over, because their price says nothing about the
// product's regular one.
void CReservLine::OfferPriceChange()
{
    if (m_articul.empty() || m_productType == kIssueDepositOperation ||
        m_productType == kIssueCertificateOperation || m_productType == kSpecialLineType ||
        m_card.PricesAtInnerPrice() || m_discount)
        return;
    const wxString articul = SqlTextLiteral(m_articul);
    // Narrowed to float before comparing because m_price is a float; a double 12.3 would differ
    // from its float copy and raise the question without cause.
    const float catalogue = float(QueryDouble("SELECT [Price] FROM [Products] WHERE [Articul]={0}", articul));
    if (catalogue == m_price)
        return;
    if (Ask(FormatMessageText("reserv/price-changed", m_articul, m_name, double(catalogue), "RUR", double(m_price),
                              "RUR")))
        ExecSql("UPDATE [Products] SET [Price]={0} WHERE [Articul]={1}", Number(m_price), articul);
}

// Settles what the line does with a certificate and fills the operation and transfer sum. Issuing
// comes first, then payment, then inclusion, and a line with none of these is cleared. False means
// the line must not go on as it is.
bool CReservLine::PrepareCertificateOperation()
{
    // The branches below copy m_lineSum into the transfer sum, so it has to be current first.
    RecalcLineTotal(true);
    if (m_productType == kIssueCertificateOperation || m_productType == kIssueDepositOperation)
    {
        // Given up in the certificate dialog: the line and the card stay as they were; the page
        // that prepares the line decides what becomes of it.
        if (m_certificateId == 0 && !EditLineCertificate())
            return false;
        m_certificateOperation = m_productType;
        const wxString id = Int(m_certificateId);
        // A gift certificate costs the buyer nothing but carries its gift sum. The price changes
        // after the total was computed, so m_lineSum follows at the next recalculation, which
        // CheckSave makes.
        if (QueryBool("SELECT [IsGift] FROM [Certificates] WHERE [ID]={0}", id))
        {
            m_price = 0;
            m_certificateTransferSum = QueryDouble("SELECT [GiftSum] FROM [Certificates] WHERE [ID]={0}", id);
        }
        else
        {
            m_certificateTransferSum = m_lineSum;
        }
        return true;
    }
    if (m_payByCertificate)
        return CheckCertificatePayment();
    if (m_includeInCertificate)
        return ChooseIncludingCertificate();
    // An ordinary line must not keep a certificate from an earlier choice, or SaveFields would
    // store the link.
    ClearCertificate();
    return true;
}

// Passes the present certificate's ID to the dialog, with 0 when there is none yet. A missing
// callback or an ID of 0 or less gives false and leaves the line untouched.
bool CReservLine::EditLineCertificate()
{
    if (!m_dialogs.editCertificate)
        return false;
    const int id = m_dialogs.editCertificate(m_productType, m_card.GetClientID(), m_card.GetCardNumber(),
                                             m_certificateId);
    if (id <= 0)
        return false;
    m_certificateId = id;
    // The card's lines are queried again once the dialog has returned a certificate.
    m_card.RequeryLines();
    return true;
}

// Writes the entries of an issued certificate's set as lines of the card, below the issuing line.
// That line must already be stored, because its ID, time and quantity are read from the table.
// Without it nothing is written.
void CReservLine::CreateCertificateContents(int certificateId)
{
    db::Database* database = GetAppDatabase();
    try
    {
        auto issue = OpenSqlRecordset(
            db::Recordset::OpenType::Snapshot,
            "SELECT * FROM [Sales] WHERE [Number]={0} AND [CertificateID]={1} AND [CertificateOperation]={2}",
            Int(m_card.GetCardNumber()), Int(certificateId), Int(kIssueCertificateOperation));
        if (!issue || issue->IsEOF())
            return;
        const int issueId = GetFieldInt(*issue, "ID", true);
        const int number = GetFieldInt(*issue, "Number", true);
        const ole::Variant time = issue->GetFieldValue("Time");
        const double quantity = GetFieldDouble(*issue, "Quantity", true);
        auto entries = OpenSqlRecordset(db::Recordset::OpenType::Snapshot,
                                        "SELECT * FROM [SetEntries] WHERE [ProductArticul]={0}",
                                        SqlTextLiteral(GetFieldString(*issue, "ProductArticul", true)));
        if (!entries)
            return;
        // Each content line is written whole in one row, so a set that lists an articul twice
        // keeps both lines as they are.
        db::Transaction together(*database);
        for (; !entries->IsEOF(); entries->MoveNext())
        {
            // Quantities are multiplied by the number issued: a set entry of 5 in a line of 2
            // gives 10. Prices and sums are 0 because the money is on the issuing line, and the
            // included operation keeps these lines out of the stock counts.
            const std::vector<std::pair<wxString, ole::Variant>> row{{wxString("Number"), ole::Variant(int32_t(number))},
                       {wxString("Time"), time},
                       {wxString("ProductArticul"), entries->GetFieldValue("EntryArticul")},
                       {wxString("Quantity"), ole::Variant(GetFieldDouble(*entries, "Quantity", true) * quantity)},
                       {wxString("SinglePrice"), ole::Variant(0.0)},
                       {wxString("Discount"), ole::Variant(0.0)},
                       {wxString("Income"), ole::Variant(0.0)},
                       {wxString("ParentID"), ole::Variant(int32_t(issueId))},
                       {wxString("CertificateID"), ole::Variant(int32_t(certificateId))},
                       {wxString("CertificateOperation"), ole::Variant(int32_t(kIncludedOperation))},
                       {wxString("CertificateTransferSum"), ole::Variant(0.0)},
                       {wxString("PosUnit"), entries->GetFieldValue("PosUnit")},
                       {wxString("ProductUnit"), entries->GetFieldValue("ProductUnit")},
                       {wxString("UnitQuantity"), ole::Variant(GetFieldDouble(*entries, "UnitQuantity", true) * quantity)}};
            AddNewRow(*database, "Sales", row);
        }
        // Committed only after the last entry, so a failure midway never commits part of a set.
        together.Commit();
    }
    catch (const db::Exception& error)
    {
        // The error is reported here and goes no further, so the caller can't tell from the return
        // that the contents were not written.
        ReportDaoException(error, U("Ошибка при записи содержимого сертификата"), wxString(), __FILE__, __LINE__);
    }
    catch (const CUserException&)
    {
    }
}

// Brings the certificate in line with the payment flag. When the flag is set and nothing is
// chosen, it looks for one of the client's certificates by itself and asks the user only if that
// fails. When the flag is off, the choice is dropped.
void CReservLine::OnPayByCertificate()
{
    if (m_payByCertificate && m_certificateId == 0)
    {
        const int clientId = m_card.GetClientID();
        if (clientId <= 0)
        {
            Say(U("Не выбран клиент!"));
            m_certificateId = 0;
        }
        else if (!m_articul.empty())
        {
            // First choice is a certificate for this very product whose rest covers the quantity;
            // the next query looks for one whose rest covers the line's sum, so m_lineSum should
            // be current.
            m_certificateId = QueryInt("SELECT TOP 1 [ID] FROM [CertificatesQuery] WHERE [ClientID]={0} AND "
                                       "[ProductArticul]={1} AND [TypeID]=60 AND [Rest]>={2}",
                                       Int(clientId), SqlTextLiteral(m_articul), Number(m_quantity));
            if (m_certificateId == 0)
                m_certificateId = QueryInt(
                    "SELECT TOP 1 [ID] FROM [CertificatesQuery] WHERE [ClientID]={0} AND [TypeID]=70 AND [Rest]>={1}",
                    Int(clientId), Number(m_lineSum));
            if (m_certificateId == 0)
                OnChooseCertificate();
        }
    }
    // Without a certificate the number is emptied too, but the payment flag stays as it is;
    // CheckCertificatePayment refuses such a line later.
    if (!m_payByCertificate || m_certificateId == 0)
    {
        m_certificateId = 0;
        m_certificateNumber.clear();
    }
    else
    {
        m_certificateNumber = QueryString("SELECT [Number] FROM [Certificates] WHERE [ID]={0}", Int(m_certificateId));
    }
}

// The dialog has three outcomes: no value means cancelled, a positive ID is the new choice, and 0
// or less means the user chose to have none.
void CReservLine::OnChooseCertificate()
{
    const int clientId = m_card.GetClientID();
    if (clientId <= 0)
    {
        Say(U("Не выбран клиент!"));
        return;
    }
    if (!m_dialogs.selectCertificate)
        return;
    // Cancel leaves the line's choice as it was.
    const std::optional<int> chosen = m_dialogs.selectCertificate(clientId, m_articul);
    if (!chosen)
        return;
    const int id = *chosen;
    if (id > 0)
    {
        m_certificateId = id;
        m_certificateNumber = QueryString("SELECT [Number] FROM [Certificates] WHERE [ID]={0}", Int(id));
    }
    else
    {
        m_certificateId = 0;
        m_certificateNumber.clear();
    }
}

// Decides whether the chosen certificate can pay for the line, and sets the operation and transfer
// sum if so. The certificate must exist, belong to the card's client and not be closed; an expired
// one needs the user's consent. PrepareCertificateOperation has refreshed m_lineSum by then.
bool CReservLine::CheckCertificatePayment()
{
    // One way out for refusals, so that no half-made payment stays on the line. The text is empty
    // where the user has just answered a question and needs no second message.
    const auto refuse = [this](const wxString& text) {
        if (!text.empty())
            Say(text);
        ClearCertificate();
        return false;
    };
    if (m_certificateId == 0)
        return refuse(U("Не выбран сертификат!"));
    const wxString id = Int(m_certificateId);
    auto row = OpenSqlRecordset(db::Recordset::OpenType::Snapshot, "SELECT * FROM [Certificates] WHERE [ID]={0}", id);
    if (!row || row->IsEOF())
        return refuse(U("Не выбран сертификат!"));
    if (GetFieldInt(*row, "ClientID") != m_card.GetClientID())
        return refuse(U("Сертификат выписан на другого клиента!"));
    if (GetFieldBool(*row, "IsClosed"))
        return refuse(U("Сертификат погашен!"));
    // Expiry is judged by the card's date, not today's, so a card entered later for an earlier
    // visit is treated by the day of the visit. A missing date on either side counts as not
    // expired.
    const ole::DateTime endDate = GetFieldDate(*row, "EndDate");
    const ole::DateTime cardDate = m_card.GetCardDate();
    if (!GetFieldBool(*row, "IsUnlimitedLifeTime") && endDate.IsValid() && cardDate.IsValid() &&
        cardDate > endDate && !Ask(U("Срок действия сертификата истек. Оформить обслуживание?")))
        return refuse(wxString());
    // The line being edited is already among the certificate's lines: its own use is not spent twice.
    const wxString otherLines = " AND [ID]<>" + Int(m_lineId);
    if (GetFieldInt(*row, "TypeID") == kIssueDepositOperation)
    {
        m_certificateOperation = kPayFromDepositOperation;
        // What remains on a deposit is worked out from its sales lines, each transfer sum weighted
        // by its operation code, so it follows changes to those lines without a stored balance.
        const double rest =
            QueryDouble("SELECT Sum([CertificateOperation]*[CertificateTransferSum]) FROM [Sales] WHERE "
                        "[CertificateID]={0}" + otherLines, id) / 70;
        const bool credit = GetFieldBool(*row, "IsCredit");
        if (rest >= m_lineSum)
        {
            m_certificateTransferSum = m_lineSum;
            return true;
        }
        // Without credit the deposit can pay a part: with 300 left and a line of 500 the transfer
        // sum is 300.
        if (rest > 0 && !credit)
        {
            if (!Ask(U("Не достаточно средств на депозите. Оплатить частично?")))
                return refuse(wxString());
            m_certificateTransferSum = rest;
            return true;
        }
        if (rest > 0)
        {
            const int answer = ui::MessageBox(
                U("Не достаточно средств на депозите, возможна оплата в кредит.\nОплатить частично?"), wxString(),
                ui::MB_YESNOCANCEL | ui::MB_ICONQUESTION);
            if (answer == ui::IDCANCEL)
                return refuse(wxString());
            // Yes takes what is left, No charges the whole line and leaves the deposit owing the
            // difference: with 300 left and a line of 500 that is 300 or 500.
            m_certificateTransferSum = answer == ui::IDYES ? rest : m_lineSum;
            return true;
        }
        // Nothing is left here, so the only way to pay is the full sum on credit.
        if (credit)
        {
            if (!Ask(U("Не достаточно средств на депозите. Оплатить в кредит?")))
                return refuse(wxString());
            m_certificateTransferSum = m_lineSum;
            return true;
        }
        return refuse(U("Не достаточно средств на выбранном депозите"));
    }
    m_certificateOperation = kPayByCertificateOperation;
    // Unlike a deposit, this kind is counted in quantity and per product, so the rest for another
    // product on the same certificate doesn't help.
    const double rest = QueryDouble("SELECT Sum([CertificateOperation]*[Quantity]) FROM [Sales] WHERE "
                                    "[CertificateID]={0} AND [ProductArticul]={1}" + otherLines,
                                    id, SqlTextLiteral(m_articul)) / 10;
    if (m_quantity > rest)
        return refuse(U("Не достаточно остатка на выбранном сертификате!"));
    m_certificateTransferSum = m_lineSum;
    return true;
}

// Setting the flag looks for the certificate at once, and a failed search takes the flag off
// again. The card is marked as modified in both cases.
void CReservLine::OnIncludeInCertificate()
{
    if (m_includeInCertificate)
        ChooseIncludingCertificate();
    else
        m_certificateId = 0;
    m_card.SetModifiedFlag(true);
}

// Finds the certificate issued on this card that the line is to belong to, asking only when there
// are several. A certificate already set on the line is kept if it is of the right kind. True
// leaves the operation and transfer sum filled.
bool CReservLine::ChooseIncludingCertificate()
{
    const wxString cardNumber = Int(m_card.GetCardNumber());
    bool chosen = false;
    if (m_certificateId == 0)
    {
        // Counted anew, because the number of issuing lines decides below between asking the user
        // and taking the single one.
        m_card.CountCertificateLines();
        const int count = m_card.GetCertificateLinesCount();
        if (count >= 2)
        {
            wxString key;
            const wxString sql = MakeSql("SELECT * FROM SalesQueryReserv WHERE CertificateOperation={0} AND Number={1}",
                                         Int(kIssueCertificateOperation), cardNumber);
            // The dialog hands back the certificate's number, which has to be turned into its ID.
            // A cancelled dialog leaves the ID at 0 and ends as not chosen.
            if (m_dialogs.choose && m_dialogs.choose("CertificateChoice", sql, U("Выбор сертификата"), key))
                m_certificateId = QueryInt("SELECT [ID] FROM [Certificates] WHERE [Number]={0}", SqlTextLiteral(key));
        }
        else if (count == 1)
        {
            m_certificateId = QueryInt("SELECT [CertificateID] FROM [Sales] WHERE [Number]={0} AND "
                                       "[CertificateOperation]={1}",
                                       cardNumber, Int(kIssueCertificateOperation));
        }
        chosen = m_certificateId > 0;
    }
    else if (QueryInt("SELECT [TypeID] FROM [Certificates] WHERE [ID]={0}", Int(m_certificateId)) ==
             kIssueCertificateOperation)
    {
        chosen = true;
    }
    else
    {
        Say(U("Услуги можно включать только в сертификат"));
    }
    if (!chosen)
    {
        // The flag goes off together with the certificate, otherwise the line would claim an
        // inclusion that has no certificate behind it.
        m_includeInCertificate = false;
        ClearCertificate();
        return false;
    }
    m_certificateOperation = kIncludedOperation;
    m_certificateTransferSum = m_lineSum;
    return true;
}

// Compares what the client's subscriptions hold of this service with what was already used. A
// shortage or an expired subscription doesn't block the line but needs the user's consent; a
// missing client does block it.
bool CReservLine::CheckSubscription()
{
    const int clientId = m_card.GetClientID();
    if (clientId <= 0)
    {
        Say(GetMessageText("reserv/abonements-client-not-selected"));
        return false;
    }
    const wxString client = Int(clientId);
    const wxString articul = SqlTextLiteral(m_articul);
    // Each sold subscription counts with its set quantity: two subscriptions of 10 visits give 20.
    const double bought = QueryDouble(
        "SELECT Sum(s.[Quantity]*e.[Quantity]) FROM ([Sales] AS s INNER JOIN [Products] AS p ON "
        "s.[ProductArticul]=p.[Articul]) INNER JOIN [SetEntries] AS e ON e.[ProductArticul]=s.[ProductArticul] "
        "WHERE s.[ClientID]={0} AND p.[IsAbonement]=True AND e.[EntryArticul]={1}",
        client, articul);
    // The earliest subscription bought that holds the service.
    const wxString subscription = QueryString(
        "SELECT TOP 1 s.[ProductArticul] FROM ([Sales] AS s INNER JOIN [Products] AS p ON "
        "s.[ProductArticul]=p.[Articul]) INNER JOIN [SetEntries] AS e ON e.[ProductArticul]=s.[ProductArticul] "
        "WHERE s.[ClientID]={0} AND p.[IsAbonement]=True AND e.[EntryArticul]={1} ORDER BY s.[Time], s.[ID]",
        client, articul);
    ole::DateTime purchase;
    bool purchased = false;
    if (!subscription.empty())
    {
        purchase = VariantToDate(QueryValue(
            "SELECT TOP 1 [Time] FROM [Sales] WHERE [ClientID]={0} AND [ProductArticul]={1} ORDER BY [Time]", client,
            SqlTextLiteral(subscription)));
        purchased = purchase.IsValid();
    }
    wxString usedSql = "SELECT Sum([Quantity]) FROM [Sales] WHERE [ClientID]={0} AND [ProductArticul]={1} AND "
                       "[IsByAbonement]=True AND [ID]<>{2}";
    if (purchased)
    {
        const wxString subscriptionLiteral = SqlTextLiteral(subscription);
        const int lifeTime = QueryInt("SELECT [LifeTime] FROM [Products] WHERE [Articul]={0}", subscriptionLiteral);
        // Adding a number to a date moves it by whole days, so the life time is in days and runs
        // from the exact time of purchase.
        const ole::DateTime end = purchase + lifeTime;
        const ole::DateTime now = ole::DateTime::Now();
        if (now >= end)
        {
            const wxString name = QueryString("SELECT [Name] FROM [Products] WHERE [Articul]={0}", subscriptionLiteral);
            // Full days since the end are shown: 2.7 days past it reads as 2, and less than a day
            // as 0.
            const int days = int(std::floor(now - end));
            if (!Ask(FormatMessageText("reserv/abonement-lifetime-over", days, subscription, name,
                                       FormatDateText(end))))
                return false;
        }
        // Use before the purchase belongs to older subscriptions. The time of day is cut off so
        // that a service entered earlier on the day of purchase still counts.
        usedSql += " AND [Time]>=" + SqlDateLiteral(DatePart(purchase));
    }
    // The line being edited is left out, or its stored quantity would be counted again beside the
    // new one.
    const double used = QueryDouble(usedSql, client, articul, Int(m_lineId));
    const double rest = bought - used;
    // With 20 bought, 18 used and 3 wanted the result is -1, so the user is asked.
    if (rest - m_baseQuantity < 0)
        return Ask(FormatMessageText("reserv/not-enough-abonements", m_name, double(m_quantity), m_unit, rest,
                                     m_productUnit));
    Say(FormatMessageText("reserv/abonements-rest-info", rest - m_quantity, m_productUnit, m_name),
        ui::MB_ICONINFORMATION);
    return true;
}

// Returns the ID of the service line a material belongs to, or 0 after telling the user that there
// is none. A single service is taken without asking.
int CReservLine::ChooseMaterialParent()
{
    const wxString number = Int(m_card.GetCardNumber());
    const wxString noService = U("Нельзя добавлять материал без указания услуги.");
    if (QueryInt("SELECT Count(*) FROM [Sales] WHERE [Number]={0}", number) == 0)
    {
        Say(noService);
        return 0;
    }
    const wxString services = "SELECT [ID] FROM [SalesQueryReserv] WHERE [ProductType]=1 AND [Number]={0}";
    const int serviceCount = QueryInt("SELECT Count(*) FROM [SalesQueryReserv] WHERE [ProductType]=1 AND [Number]={0}",
                                      number);
    int parentId = 0;
    if (serviceCount == 1)
    {
        parentId = QueryInt(services, number);
    }
    else if (serviceCount > 1)
    {
        wxString key;
        const wxString sql = MakeSql("SELECT * FROM SalesQueryReserv WHERE (ProductType=1)AND (Number={0})", number);
        // The dialog returns an articul, not a line. If the same service stands on the card twice,
        // the first by line number becomes the parent.
        if (m_dialogs.choose &&
            m_dialogs.choose("ServiceChoice", sql, GetMessageText("dlg/choose-reserv-service-parent"), key))
            parentId = QueryInt(services + " AND [ProductArticul]={1} ORDER BY [LineNumber], [ID]", number,
                                SqlTextLiteral(key));
    }
    // Covers a card without services and a cancelled choice alike.
    if (parentId == 0)
        Say(noService);
    return parentId;
}

// Inclusion in a certificate goes before the material rule, so an included material hangs under
// the issuing line and no service is asked for. False comes only from a material left without a
// service; a plain line gets parent 0.
bool CReservLine::FindParentLine()
{
    if (m_includeInCertificate && m_certificateId != 0)
    {
        m_parentId = QueryInt("SELECT [ID] FROM [Sales] WHERE [Number]={0} AND [CertificateID]={1} AND "
                              "[CertificateOperation]={2}",
                              Int(m_card.GetCardNumber()), Int(m_certificateId), Int(kIssueCertificateOperation));
        return true;
    }
    if (m_material)
    {
        m_parentId = ChooseMaterialParent();
        return m_parentId != 0;
    }
    m_parentId = 0;
    return true;
}

// Takes a stored line back into the object. The articul, the product type and the base quantity
// are not read here, so RecalcLineTotal has to run before the stock checks can use the quantity.
void CReservLine::LoadFields(db::Recordset& recordset)
{
    m_lineId = GetFieldInt(recordset, "ID");
    // This is the quantity in the line's own unit; the Quantity column holds the converted one
    // that SaveFields writes from m_baseQuantity.
    m_quantity = GetFieldFloat(recordset, "UnitQuantity");
    m_unit = GetFieldString(recordset, "PosUnit");
    m_price = GetFieldFloat(recordset, "SinglePrice");
    m_total = wxString::Format("%0.2f", GetFieldDouble(recordset, "Income"));
    m_lineSum = GetFieldDouble(recordset, "Income");
    m_byAbonement = GetFieldBool(recordset, "IsByAbonement");
    m_material = GetFieldBool(recordset, "IsMaterial");
    m_parentId = GetFieldInt(recordset, "ParentID");
    m_certificateId = GetFieldInt(recordset, "CertificateID");
    m_certificateOperation = GetFieldInt(recordset, "CertificateOperation");
    m_certificateTransferSum = GetFieldDouble(recordset, "CertificateTransferSum");
    // The two flags have no columns of their own and are recovered from the stored operation, so
    // at most one of them is set.
    m_includeInCertificate = m_certificateOperation == kIncludedOperation;
    m_payByCertificate = m_certificateOperation == kPayByCertificateOperation ||
                         m_certificateOperation == kPayFromDepositOperation;
    m_certificateNumber = m_payByCertificate ? GetFieldString(recordset, "CertificateNr") : wxString();
    // Stored as a fraction and held as a percent: 0.15 is read as 15, and SaveFields turns it
    // back.
    m_discountPercent = float(GetFieldDouble(recordset, "Discount") * 100);
    m_discount = m_discountPercent > 0;
}

// The recalculation has to come first, since CheckSubscription and the later save both use its
// base quantity. Subscriptions are checked only on cards that don't work with certificates.
bool CReservLine::CheckSave()
{
    if (!RecalcLineTotal(false))
        return false;
    if (!m_card.UseCertificates() && m_byAbonement && !CheckSubscription())
        return false;
    return true;
}

// Copies the line into a row the caller has opened for adding or editing, and leaves the update to
// the caller. The base quantity, sum and parent are written as they stand, so the recalculation
// and FindParentLine belong before this call.
void CReservLine::SaveFields(db::Recordset& recordset)
{
    // A line added to a stored card takes the stored header (time, client, master, client card), as
    // the card's save gives every line: a card closed without saving keeps the line it was given,
    // which is then the stored card's, not a line of nobody. A new card's lines take the header
    // with its save.
    if (recordset.GetEditMode() == db::Recordset::EditMode::Add && m_card.GetCardNumber() > 0)
    {
        wxString fields;
        for (const char* field : kHeaderFieldsOfLines)
            fields += wxString(fields.empty() ? "" : ", ") + "[" + field + "]";
        db::Recordset header(RequireAppDatabase());
        header.Open(db::Recordset::OpenType::Snapshot,
                    MakeSql("SELECT " + fields + " FROM [SalesMaster] WHERE [ID]={0}", IntToText(m_card.GetCardNumber())),
                    db::ReadOnly);
        // If the stored header isn't found, the header fields of the new line are left alone.
        if (!header.IsEOF())
            for (const char* field : kHeaderFieldsOfLines)
                recordset.SetFieldValue(field, header.GetFieldValue(field));
    }

    SetFieldStringIfChanged(recordset, "ProductArticul", m_articul, false);
    SetFieldFloat(recordset, "SinglePrice", m_price);
    // A percent may remain in the field while the discount is switched off, so the flag decides
    // and 0 is stored.
    SetFieldFloat(recordset, "Discount", m_discount ? m_discountPercent * 0.01f : 0.0f);
    SetFieldBool(recordset, "IsByAbonement", m_byAbonement);
    SetFieldFloat(recordset, "Income", float(m_lineSum));
    SetFieldStringIfChanged(recordset, "PosUnit", m_unit, false);
    SetFieldFloat(recordset, "Quantity", m_baseQuantity);
    SetFieldStringIfChanged(recordset, "ProductUnit", m_productUnit, false);
    SetFieldFloat(recordset, "UnitQuantity", m_quantity);
    SetFieldBool(recordset, "IsMaterial", m_material);
    SetFieldInt(recordset, "ParentID", m_parentId);
    // Without a certificate an operation or sum must not reach the row, where the queries over
    // certificate operations would pick it up. The object's own fields are reset too.
    if (m_certificateId == 0)
    {
        m_certificateOperation = 0;
        m_certificateTransferSum = 0;
    }
    SetFieldInt(recordset, "CertificateOperation", m_certificateOperation);
    SetFieldInt(recordset, "CertificateID", m_certificateId);
    SetFieldFloat(recordset, "CertificateTransferSum", float(m_certificateTransferSum));
}

// The first two characters tell a certificate from a client card; other codes are looked up as
// products. The result tells the caller what changed, because nothing is recalculated here.
CReservLine::ScanResult CReservLine::OnScannedCode(const wxString& code)
{
    const wxString prefix = code.Left(2);
    if (prefix == Constant("%certificate_prefix%"))
    {
        // A certificate that is found also switches the line to payment by it; whether it can
        // really pay is checked later in CheckCertificatePayment.
        m_certificateId = QueryInt("SELECT [ID] FROM [Certificates] WHERE [Number]={0}", SqlTextLiteral(code));
        if (m_certificateId > 0)
        {
            m_certificateNumber = code;
            m_payByCertificate = true;
        }
        else
        {
            Say(wxString::Format(U("Абонемент/Сертификат по штрих коду: %s не найден!"), code));
            m_certificateId = 0;
            m_certificateNumber.clear();
        }
        return ScanResult::certificate;
    }
    // A client's code says nothing about the line, so it ends here instead of being reported as an
    // unknown product.
    if (prefix == Constant("%client_prefix%"))
        return ScanResult::none;
    const wxString articul =
        QueryString("SELECT TOP 1 [Articul] FROM [Products] WHERE [ScanCode]={0}", SqlTextLiteral(code));
    if (articul.empty())
    {
        Say(wxString::Format(U("Товар со штрихкодом: %s не найден"), code));
        return ScanResult::none;
    }
    // Only the articul changes here; newArticul tells the caller that the product's other data
    // still belongs to the old one.
    if (articul != m_articul)
    {
        m_articul = articul;
        return ScanResult::newArticul;
    }
    // Scanning the same product again adds one in the line's unit, and the total must then be
    // computed anew.
    m_quantity += 1;
    return ScanResult::moreQuantity;
}
