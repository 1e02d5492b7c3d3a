#pragma once
// One line of a service card as its line page edits it, without a window: the product chosen by
// articul or barcode, the quantity in any unit converted into the product's own, the catalogue or
// inner price, the discount of the card's programme and the rounded sum, the stock check, the
// material's parent service, and the prepaid schemes (issuing a certificate or deposit, including
// a service in a certificate, paying by a certificate or from a deposit, subscriptions). The page
// moves these values to and from its controls and calls the steps in the order of its events.

#include <functional>
#include <optional>

#include <wx/string.h>

#include "platform/db/Recordset.h"

class IReservCard;

// Product types of [Products].TypeID the line cares about.
const int kGoodsType = 10;
const int kServiceType = 20;
const int kBookedServiceType = 30;
const int kSpecialLineType = 50;

// Certificate operations of a line ([Sales].CertificateOperation).
const int kIssueCertificateOperation = 60;
const int kIssueDepositOperation = 70;
const int kIncludedOperation = 10;
const int kPayByCertificateOperation = -10;
const int kPayFromDepositOperation = -70;

// The dialogs a line opens, each modal: the page gives the real ones, a test its own.
struct ReservLineDialogs
{
    // The certificate or deposit page for the card (a new one when certificateId is 0): the
    // row's ID after OK, 0 after Cancel.
    std::function<int(int typeId, int clientId, int salesNumber, int certificateId)> editCertificate;
    // One of the client's certificates or deposits for the articul: its ID, -1 for none; nothing
    // after Cancel.
    std::function<std::optional<int>(int clientId, const wxString& articul)> selectCertificate;
    // The choice dialog of that name over the query: true with the chosen key.
    std::function<bool(const wxString& dialogName, const wxString& sql, const wxString& title, wxString& key)> choose;
};

// What the page shows and enables for a line.
struct ReservLineControls
{
    bool subscriptionShown = false;     // "По абонементу"
    bool certificateCardShown = false;  // "..." of the issued certificate (1027)
    bool materialShown = true;          // "Материал"
    bool materialEnabled = true;
    bool stockShown = true;
    bool quantityEnabled = true;
    bool priceEnabled = true;
    bool paymentShown = false;          // the certificate number, "Оплата сертификатом", its "..."
    bool paymentEnabled = false;
    bool includeShown = false;          // "Включить в сертификат"
    bool includeEnabled = false;
    // Only the articul and its spin stay enabled (a correction line).
    bool onlyArticul = false;
    // Everything disabled (the discount-sum line).
    bool allDisabled = false;
    enum class Icon { none, goods, service, material, certificate, correction } icon = Icon::none;
};

// The stock of a product at a place as a sale sees it where negative stock is refused: the balance
// there, what the cards their users saved sold from there and no invoice has written off yet (a
// new card saved by its user counts while its form is open; lines no user saved are no sale:
// SalesOfSavedCards), and what a card holds of it, its line
// excludedLine (0: none) left out. A line of goods leaves from the place of its kind: a material
// from "%set_entries_sales_from_id%", any other from "%products_sales_from_id%". Throws
// db::Exception.
struct StockForSale
{
    double balance = 0;
    double soldElsewhere = 0;
    double onCard = 0;
    double Left() const { return balance - soldElsewhere - onCard; }
};
StockForSale ReadStockForSale(const wxString& articul, int place, int card, int excludedLine);

// The check of the stock repeated inside the write of a card's first save, when
// "%permit_negative_balance%" is exactly "False": another workstation may have sold the last items
// since a line was added. Why the card cannot be stored, or empty. Throws db::Exception.
wxString FindStockSoldMeanwhile(int card);

class CReservLine
{
public:
    CReservLine(IReservCard& card, ReservLineDialogs dialogs);

    // The values the page binds to its controls.
    wxString m_articul;
    wxString m_total;
    wxString m_name;
    wxString m_group;
    float m_price = 0;
    bool m_discount = false;
    float m_discountPercent = 0;
    wxString m_unit;
    float m_quantity = 1.0f;
    bool m_byAbonement = false;
    bool m_material = false;
    bool m_includeInCertificate = false;
    bool m_payByCertificate = false;
    wxString m_certificateNumber;

    // What the page computes and keeps.
    int m_parentId = 0;
    bool m_converted = false;
    double m_lineSum = 0;
    float m_baseQuantity = 0;
    wxString m_productUnit;
    int m_productType = 0;
    int m_certificateId = 0;
    int m_certificateOperation = 0;
    double m_certificateTransferSum = 0;
    // "%sale_material%": a material is priced.
    bool m_saleMaterial = false;
    // The [Sales].ID of the line the edit page shows; 0 on the new-line page.
    int m_lineId = 0;

    IReservCard& GetCard() { return m_card; }

    // A product was found or stepped to: its type, its inner price when it has a row.
    void OnProductChosen(bool hasProduct, int typeId, float innerPrice);
    // The new-line page after an add: the product, the sum and the certificate it was paid with or
    // included in are cleared; the discount and the unit stay.
    void Reset();
    ReservLineControls GetControls() const;
    bool IsDiscountSumLine() const;

    void ComputeLineDiscount();
    // Converts the quantity into the product's unit and computes the sum; false when the
    // conversion failed (unless silent, it has said why).
    bool RecalcLineTotal(bool silent);
    // The place whose stock the line is checked against and shown at.
    int GetStockPlace() const;
    bool CheckStock();
    // CheckStock repeated inside the write of the line (added, or saved on the edit page), where
    // negative stock is refused: another workstation may have sold the last items since the line
    // was checked. Why the line cannot be written, or empty; asks nothing. Throws db::Exception.
    wxString RecheckStockInsideWrite();
    // The catalogue price differs from a typed one: offers to store it.
    void OfferPriceChange();

    bool PrepareCertificateOperation();
    bool EditLineCertificate();
    void EditLineCertificateClicked() { EditLineCertificate(); }
    void CreateCertificateContents(int certificateId);
    void OnPayByCertificate();
    void OnChooseCertificate();
    bool CheckCertificatePayment();
    void OnIncludeInCertificate();
    bool ChooseIncludingCertificate();
    bool CheckSubscription();

    // The card's service line a material is used on: 0 after the message when there is none or
    // none was chosen.
    int ChooseMaterialParent();
    // The parent line of the line about to be added or saved; false stops the add or the save.
    bool FindParentLine();

    // Reads the current line (its TransferID is Null) after the product was found.
    void LoadFields(db::Recordset& recordset);
    // The checks of a save, then the columns; false aborts the save after its message.
    bool CheckSave();
    void SaveFields(db::Recordset& recordset);

    enum class ScanResult { none, certificate, newArticul, moreQuantity };
    ScanResult OnScannedCode(const wxString& code);

private:
    void ClearCertificate();

    IReservCard& m_card;
    ReservLineDialogs m_dialogs;
};

// The message of a line that a stock transfer invoice has taken.
wxString TransferredLineMessage(int transferId);
