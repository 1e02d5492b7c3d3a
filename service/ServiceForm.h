#pragma once
// What the older client-service form decides, without its window: the values of its fields, the
// price arithmetic, the lookups of the client, the master and the product, adding a purchase and
// finishing the card. The form's window (CServiceView) moves the values to and from its controls
// and answers the few things only a window can (IServiceFormWindow); a test answers them with a fake.

#include <memory>
#include <optional>

#include <wx/string.h>

#include "platform/db/Recordset.h"
#include "platform/ole/DateTime.h"

class CServiceDoc;
class wxWindow;

// Control ids of dialog 131 that the logic names (focus, Enter).
enum ServiceFormControl : int
{
    IDC_SERVICE_PRICE_DISCOUNT = 1005,
    IDC_SERVICE_LINE_TOTAL = 1006,
    IDC_SERVICE_ADD = 1011,
    IDC_SERVICE_CLIENT = 1017,
    IDC_SERVICE_MASTER_ID = 1018,
    IDC_SERVICE_ARTICUL = 1019,
    IDC_SERVICE_MASTER_NAME = 1020,
    IDC_SERVICE_PRODUCT_NAME = 1021,
    IDC_SERVICE_DONE = 1022,
    IDC_SERVICE_PRINT_CHEQUE = 1024,
    IDC_SERVICE_QUANTITY = 1025,
    IDC_SERVICE_QUANTITY_SPIN = 1026,
    IDC_SERVICE_NUMBER = 1027,
    IDC_SERVICE_USE_DISCOUNT = 1028,
    IDC_SERVICE_PRICE = 1029,
    IDC_SERVICE_DATE = 1030,
    IDC_SERVICE_TIME = 1031,
    IDC_SERVICE_DISCOUNT = 1032,
    IDC_SERVICE_CALCULATION = 1033,
    IDC_SERVICE_JOB = 1034,
    IDC_SERVICE_OVERALL_TIME = 1035,
    IDC_SERVICE_CARD_TOTAL = 1038,
    IDC_SERVICE_ARTICUL_SPIN = 1079,
    IDC_SERVICE_MASTER_CODE = 1090,
    IDC_SERVICE_INTERNAL = 1093,
    IDC_SERVICE_CLIENT_GROUP = 1153,
    IDC_SERVICE_CLIENT_INFO = 1163,
    IDC_SERVICE_REPEAT_CHEQUE = 1164,
};

// The form's commands (its accelerators).
enum ServiceFormCommand : int
{
    ID_SERVICE_ADD_PURCHASE = 32784,
    ID_SERVICE_QUANTITY_UP = 32751,
    ID_SERVICE_QUANTITY_DOWN = 32786,
    ID_SERVICE_ENTER = 32788,
    ID_SERVICE_DONE = 32787,
};

class IServiceFormWindow
{
public:
    virtual ~IServiceFormWindow() = default;

    // The values into the controls.
    virtual void ShowForm() = 0;
    // The client list: filled from a query of ID and name, without an empty item.
    virtual void FillClientList(const wxString& sql) = 0;
    virtual bool HasCurrentClient() const = 0;
    // The current item's key (-1 when it has none).
    virtual int GetCurrentClientKey() const = 0;
    virtual wxString GetClientListText() const = 0;
    virtual void SelectClient(int key) = 0;
    virtual void ClearClientSelection() = 0;
    virtual void SetClientCaption(const wxString& caption) = 0;
    // The product choice over the recordset; the chosen articul, nothing after Cancel.
    virtual std::optional<wxString> ChooseProduct(db::Recordset& products) = 0;
    virtual void EnableChequeButtons(bool repeatCheque, bool printCheque) = 0;
    virtual void SetFrameTitle(const wxString& title) = 0;
    // Closes the window at once, without a question.
    virtual void CloseWindow() = 0;
    // The window the messages and the focus belong to (null in tests).
    virtual wxWindow* GetWindow() = 0;
};

class CServiceForm
{
public:
    CServiceForm(CServiceDoc& document, IServiceFormWindow& window);
    ~CServiceForm();

    // The form's first showing: a new number, the client list and the articul list.
    void OnInitialUpdate();
    // The document changed (an opened card, a line added or removed).
    void OnUpdate();

    void RecalcPrice();
    // Page Up (+1) and Page Down (-1): the quantity within 1 to 500, the prices at once.
    void StepQuantity(int step);
    // The quantity, discount or "Использовать скидку" changed.
    void OnPriceInputChanged();
    // The date or time changed.
    void OnTimeChanged();
    void OnClientChosen();
    void OnInternalSaleChanged(bool wasInternal);
    void LookUpMaster();
    void OnArticulEdited() { m_articulEdited = true; }
    void LookUpArticul();
    void StepArticul(int step);
    // The price field was left; the price shown before it was edited. True when the catalogue
    // price question was asked.
    bool OnPriceChanged(double previousPrice);
    void OnAddPurchase();
    void OnDone();
    void OnClientInfo();
    void OnRepeatCheque();
    // Enter, by the control that has the focus.
    void OnEnter(int focusedControl);
    void UpdateTitle();
    void FillClientList();

    bool IsArticulLookupEnabled() const { return m_articulLookupEnabled; }

    // The discount as the form shows it (percent) and back.
    double GetDiscountPercent() const { return m_discount * 100.0; }
    void SetDiscountPercent(double percent) { m_discount = percent / 100.0; }

    // The fields of the form.
    wxString m_articul;
    wxString m_productName;
    wxString m_masterName;
    int m_number = -1;
    int m_quantity = 1;
    double m_priceWithDiscount = 0;
    double m_price = 0;
    double m_lineTotal = 0;
    bool m_useDiscount = false;
    // The date of the date picker with the time of the time picker.
    ole::DateTime m_time;
    wxString m_calculationType;
    wxString m_jobName;
    double m_cardTotal = 0;
    int m_masterID = 0;
    wxString m_masterCode;
    bool m_internalSale = false;
    bool m_printCheque = false;
    ole::DateTime m_overallTime;
    // The client's discount as a fraction.
    double m_discount = 0;
    wxString m_clientName;
    int m_clientID = 0;

private:
    void ClearForNextCard();
    void NotFound(wxString& field, wxString& name, const char* message, int control);
    void RunReport(const wxString& command);
    void Focus(int control);

    CServiceDoc& m_document;
    IServiceFormWindow& m_window;
    std::unique_ptr<db::Recordset> m_articulList;
    bool m_articulLookupEnabled = true;
    bool m_articulEdited = false;
};

