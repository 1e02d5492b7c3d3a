#include "service/ServiceForm.h"

#include <algorithm>
#include <cmath>

#include "app/AppConst.h"
#include "app/AppDatabase.h"
#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "app/Users.h"
#include "platform/ui/Host.h"
#include "platform/ui/MessageBox.h"
#include "reports/ReportDialogs.h"
#include "service/ServiceDoc.h"

namespace {

wxString U(const char* utf8)
{
    return wxString::FromUTF8(utf8);
}

const char* const kUndefined = "Не определено";
const char* const kClientsQuery = "SELECT ID, FullName FROM ClientsQuery";
const char* const kEmployeesQuery = "SELECT ID, FullName FROM EmployeesQueryWork";
const int kQuantityMin = 1;
const int kQuantityMax = 500;

void Stop(const wxString& text)
{
    ui::MessageBox(text, wxString(), ui::MB_OK | ui::MB_ICONSTOP);
}

} // namespace

CServiceForm::CServiceForm(CServiceDoc& document, IServiceFormWindow& window)
    : m_document(document), m_window(window)
{
    m_time = ole::DateTime::Now();
    m_overallTime = m_time;
    m_productName = U(kUndefined);
    m_masterName = U(kUndefined);
    m_calculationType = U("фин");
    CAppConst* constants = GetAppConstants();
    m_printCheque = constants && constants->GetConstant("%print_cheque_default%") == "True";
}

CServiceForm::~CServiceForm() = default;

void CServiceForm::Focus(int control)
{
    ui::FocusControl(m_window.GetWindow(), control);
}

void CServiceForm::RunReport(const wxString& command)
{
    if (const auto& run = GetReportEngineHooks().runReportCommand)
        run(command);
}

void CServiceForm::OnInitialUpdate()
{
    // The document gives a new card its number (it may come after the views are made, OnUpdate).
    if (m_document.GetNumber() > 0)
        m_number = m_document.GetNumber();
    UpdateTitle();
    m_window.FillClientList(kClientsQuery);
    m_window.ClearClientSelection();
    if (db::Database* database = GetAppDatabase())
    {
        try
        {
            auto list = std::make_unique<db::Recordset>(*database);
            list->Open(db::Recordset::OpenType::Snapshot, "SELECT Articul FROM Products ORDER BY Articul", db::ReadOnly);
            m_articulList = std::move(list);
        }
        catch (const db::Exception& error)
        {
            ReportDaoException(error, wxString(), wxString(), __FILE__, __LINE__);
        }
    }
    m_window.EnableChequeButtons(false, true);
    m_window.ShowForm();
}

void CServiceForm::OnUpdate()
{
    if (m_document.IsEditMode())
    {
        m_number = m_document.GetNumber();
        if (m_document.GetSaleCount() > 0)
        {
            const CSale& first = m_document.GetSales().front();
            m_number = first.m_Number;
            if (first.m_Time.IsValid())
                m_time = first.m_Time;
            m_internalSale = first.m_HasClientEmployee;
            FillClientList();
            m_clientID = m_internalSale ? first.m_ClientEmployeeID : first.m_ClientID;
            m_window.SelectClient(m_clientID);
            m_clientName = m_window.GetClientListText();
        }
        m_printCheque = false;
        m_window.EnableChequeButtons(true, false);
    }
    else if (m_document.GetNumber() > 0)
        m_number = m_document.GetNumber();
    m_cardTotal = m_document.GetTotal();
    m_window.ShowForm();
    UpdateTitle();
}

void CServiceForm::RecalcPrice()
{
    m_priceWithDiscount = RoundToKopecks(m_useDiscount ? m_price - m_discount * m_price : m_price);
    m_lineTotal = RoundToKopecks(m_priceWithDiscount * m_quantity);
}

void CServiceForm::StepQuantity(int step)
{
    m_quantity = std::clamp(m_quantity + step, kQuantityMin, kQuantityMax);
    OnPriceInputChanged();
}

void CServiceForm::OnPriceInputChanged()
{
    RecalcPrice();
    m_window.ShowForm();
}

void CServiceForm::OnTimeChanged()
{
    m_document.SetCommonFields(m_number, m_time, m_clientID, m_internalSale);
}

void CServiceForm::UpdateTitle()
{
    wxString title = U("Обслуживание клиента");
    if (!m_clientName.empty())
        title << " - " << m_clientName;
    if (m_internalSale)
        title << U(" (внутренняя продажа)");
    if (m_document.IsEditMode())
        title << U(" (редактирование)");
    if (m_document.IsModified())
        title << " *";
    m_document.SetTitle(title);
    m_window.SetFrameTitle(title);
}

void CServiceForm::FillClientList()
{
    if (m_internalSale)
    {
        if (m_document.GetInnerClientID() == 0)
        {
            Stop(U("В базе данных отсутствует зпись о специальном 'внутреннем' клиенте. Откройте журнал персонала и "
                   "добавьте клиента с установленным флажком 'Внутренний клиент'. На этого специального клиента будут "
                   "зарегистрированы все внутрениие продажи."));
            m_internalSale = false;
            m_window.ShowForm();
            m_clientID = 0;
            m_clientName.clear();
            return;
        }
        m_window.FillClientList(kEmployeesQuery);
        m_window.SetClientCaption(U("Работник, которого обслуживают"));
    }
    else
    {
        m_window.FillClientList(kClientsQuery);
        m_window.SetClientCaption(U("Клиент"));
    }
    m_clientID = 0;
    m_clientName.clear();
}

void CServiceForm::OnClientChosen()
{
    if (!m_window.HasCurrentClient())
        return;
    if (m_internalSale)
    {
        m_clientID = m_window.GetCurrentClientKey();
        m_clientName = m_window.GetClientListText();
        m_discount = 0;
        UpdateTitle();
    }
    else
    {
        const int key = m_window.GetCurrentClientKey();
        if (key == -1)
        {
            Stop(U("Не удаётся получить код клиента"));
            return;
        }
        m_clientID = key;
        db::Database* database = GetAppDatabase();
        try
        {
            db::Recordset client(*database);
            client.Open(db::Recordset::OpenType::Snapshot, wxString::Format("SELECT * FROM Clients WHERE ID=%d", key),
                        db::ReadOnly);
            if (client.IsEOF())
            {
                Stop(U("Клиент не найден."));
                Focus(IDC_SERVICE_CLIENT);
            }
            else
            {
                m_discount = VariantToDouble(client.GetFieldValue("Discount"));
                m_clientName = m_window.GetClientListText();
                UpdateTitle();
                RecalcPrice();
            }
        }
        catch (const db::Exception& error)
        {
            ReportDaoException(error, wxString(), wxString(), __FILE__, __LINE__);
        }
    }
    m_document.SetCommonFields(m_number, m_time, m_clientID, m_internalSale);
    m_window.ShowForm();
}

void CServiceForm::OnInternalSaleChanged(bool wasInternal)
{
    if (wasInternal == m_internalSale)
        return;
    FillClientList();
    m_document.SetCommonFields(m_number, m_time, m_clientID, m_internalSale);
    UpdateTitle();
    m_window.ShowForm();
}

void CServiceForm::NotFound(wxString& field, wxString& name, const char* message, int control)
{
    name = U(kUndefined);
    field.clear();
    m_window.ShowForm();
    Stop(U(message));
    Focus(control);
}

void CServiceForm::LookUpMaster()
{
    if (m_masterCode.empty())
        return;
    try
    {
        db::Recordset master(*GetAppDatabase());
        master.Open(db::Recordset::OpenType::Snapshot,
                    "SELECT * FROM [EmployeesQueryWork] WHERE [Code]=" + SqlTextLiteral(m_masterCode), db::ReadOnly);
        if (master.IsEOF())
        {
            m_masterID = 0;
            NotFound(m_masterCode, m_masterName, "Работника с таким кодом не существует.", IDC_SERVICE_MASTER_CODE);
            return;
        }
        m_masterName = VariantToText(master.GetFieldValue("FullName"), U("Не известно"));
        m_jobName = VariantToText(master.GetFieldValue("JobName"), U("Не известна"));
        m_masterID = VariantToInt(master.GetFieldValue("ID"));
        RecalcPrice();
        m_window.ShowForm();
    }
    catch (const db::Exception& error)
    {
        ReportDaoException(error, wxString(), wxString(), __FILE__, __LINE__);
    }
}

void CServiceForm::LookUpArticul()
{
    if (!m_articulEdited || m_articul.empty())
        return;
    try
    {
        db::Recordset products(*GetAppDatabase());
        products.Open(db::Recordset::OpenType::Snapshot,
                      "SELECT * FROM [ProductsQuery] WHERE [Articul] LIKE " + SqlTextLiteral(LikeContainsPattern(m_articul)),
                      db::ReadOnly);
        long count = 0;
        for (; !products.IsEOF(); products.MoveNext())
            ++count;
        if (count == 0)
        {
            NotFound(m_articul, m_productName, "Товара с таким артикулом не существует.", IDC_SERVICE_ARTICUL);
            m_articulEdited = false;
            return;
        }
        products.MoveFirst();
        if (count > 1 && !products.FindFirst("[Articul]=" + SqlTextLiteral(m_articul)))
        {
            m_articulLookupEnabled = false;
            const std::optional<wxString> chosen = m_window.ChooseProduct(products);
            m_articulLookupEnabled = true;
            if (!chosen || !products.FindFirst("[Articul]=" + SqlTextLiteral(*chosen)))
            {
                m_productName = U(kUndefined);
                m_articul.clear();
                m_articulEdited = false;
                m_window.ShowForm();
                Focus(IDC_SERVICE_ARTICUL);
                return;
            }
        }
        m_articul = VariantToText(products.GetFieldValue("Articul"));
        if (m_articulList && m_articulList->IsOpen())
            m_articulList->FindFirst("[Articul]=" + SqlTextLiteral(m_articul));
        m_productName = VariantToText(products.GetFieldValue("Name"));
        m_price = VariantToDouble(products.GetFieldValue("Price"));
        RecalcPrice();
        m_window.ShowForm();
        m_articulEdited = false;
    }
    catch (const db::Exception& error)
    {
        ReportDaoException(error, wxString(), wxString(), __FILE__, __LINE__);
    }
}

void CServiceForm::StepArticul(int step)
{
    if (step == 0 || !m_articulList || !m_articulList->IsOpen())
        return;
    try
    {
        if (m_articulList->IsBOF() && m_articulList->IsEOF())
            return;
        if (step < 0)
        {
            if (m_articulList->IsBOF() || m_articulList->GetAbsolutePosition() <= 0)
                return;
            m_articulList->MovePrev();
        }
        else
        {
            if (m_articulList->IsEOF() || m_articulList->GetAbsolutePosition() >= m_articulList->GetRecordCount() - 1)
                return;
            m_articulList->MoveNext();
        }
        m_articul = VariantToText(m_articulList->GetFieldValue("Articul"));
        m_window.ShowForm();
        m_articulEdited = true;
        LookUpArticul();
    }
    catch (const db::Exception& error)
    {
        ReportDaoException(error, wxString(), wxString(), __FILE__, __LINE__);
    }
}

bool CServiceForm::OnPriceChanged(double previousPrice)
{
    RecalcPrice();
    m_window.ShowForm();
    if (m_articul.empty() || RoundToKopecks(m_price) == RoundToKopecks(previousPrice))
        return false;
    // Only who may edit the catalogue changes its price; anyone else sells at this price once.
    if (!HasRight("Products"))
        return false;
    const wxString text = wxString::Format(
        U("Вы изменили цену товара или услуги\n\nАртикул:\t\t%s\nНаименование:\t%s\nСтарая цена:\t%0.2fр.\n"
          "Новая цена:\t%0.2fр.\n\nВы хотите сохранить новую стоимость в журнале товаров, чтобы всегда в будущем "
          "продавать данный товар (услугу) по новой цене ?\n\nДа (Yes) - сохранить новую цену товара\n"
          "Нет (No) - зафиксировать другую цену только в этой продаже"),
        m_articul, m_productName, previousPrice, m_price);
    if (ui::MessageBox(text, wxString(), ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES)
        return true;
    ExecuteSql(*GetAppDatabase(), wxString::Format("UPDATE [Products] SET [Price]=%s WHERE [Articul]=",
                                                    wxString::FromCDouble(RoundToKopecks(m_price), 6)) +
                                      SqlTextLiteral(m_articul));
    return true;
}

void CServiceForm::OnAddPurchase()
{
    // A quantity or price typed and added at once (Insert) has not been left yet: the sums follow
    // it here, never a line of one quantity with the sum of another.
    RecalcPrice();
    CSale sale;
    sale.m_Number = m_number;
    sale.m_Time = m_time;
    // Whole units, stored as typed: the column holds any quantity.
    sale.m_Quantity = m_quantity;
    sale.m_SinglePrice = RoundToKopecks(m_price);
    sale.m_Discount = m_discount;
    sale.m_Income = RoundToKopecks(m_lineTotal);
    sale.m_CalculationType = m_calculationType;
    sale.m_HasClientEmployee = m_internalSale;
    if (m_internalSale)
    {
        sale.m_ClientID = m_document.GetInnerClientID();
        sale.m_ClientEmployeeID = m_clientID;
    }
    else
        sale.m_ClientID = m_clientID;
    sale.SetEmployee(m_masterID, m_masterName);
    sale.SetProduct(m_articul, m_productName);

    struct Check
    {
        bool failed;
        const char* message;
        int control;
    };
    const Check checks[] = {
        {m_quantity < 0, "Количество меньше нуля.", IDC_SERVICE_QUANTITY},
        {sale.m_ClientID == 0 || m_clientID == 0, "Не задан клиент", IDC_SERVICE_CLIENT},
        {sale.m_EmployeeID == 0, "Не задан работник", IDC_SERVICE_MASTER_CODE},
        {sale.m_ProductArticul.empty(), "Не задан товар/услуга", IDC_SERVICE_ARTICUL},
    };
    for (const Check& check : checks)
    {
        if (check.failed)
        {
            Stop(U(check.message));
            Focus(check.control);
            return;
        }
    }
    m_document.AddSale(sale);
    Focus(IDC_SERVICE_MASTER_CODE);
    m_quantity = 1;
    // The next purchase starts from one unit of the same product: its sums follow.
    RecalcPrice();
    m_cardTotal = m_document.GetTotal();
    m_window.ShowForm();
}

void CServiceForm::OnDone()
{
    bool closeAfter = false;
    bool save = true;
    if (m_document.IsEditMode())
    {
        if (m_document.GetSaleCount() == 0 &&
            ui::MessageBox(U("Вы удалили все покупки из карточки обслуживания. Удалить карточку ?"), wxString(),
                           ui::MB_YESNO | ui::MB_ICONEXCLAMATION) != ui::IDYES)
            return;
        closeAfter = true;
    }
    else if (m_document.GetSaleCount() == 0)
    {
        if (ui::MessageBox(U("Не добавлено ни одной покупки. Закрыть форму ?"), wxString(),
                           ui::MB_YESNO | ui::MB_ICONSTOP) != ui::IDYES)
            return;
        save = false;
        closeAfter = true;
    }
    if (save)
    {
        // An emptied card being deleted has no client to check.
        if ((m_clientID == 0 || m_clientID == -1) && m_document.GetSaleCount() > 0)
        {
            Stop(U("Не задан клиент"));
            Focus(IDC_SERVICE_CLIENT);
            return;
        }
        if (!m_document.OnSaveDocument(wxString()))
        {
            Stop(U("Не удаётся сохранить информацию в базе данных"));
            return;
        }
        // The number the card was stored under (taken at the store when none could be before).
        m_number = m_document.GetNumber();
        ui::MessageBox(U("Обслуживание клиента ") + m_clientName + U(" зафиксировано в базе данных."), wxString(),
                       ui::MB_OK | ui::MB_ICONINFORMATION);
        // A card without lines has no cheque.
        if (m_printCheque && m_document.GetSaleCount() > 0)
            RunReport(wxString::Format("Report(print_cheque,%d)", m_number));
    }
    if (closeAfter)
    {
        m_document.Modify(false);
        m_window.CloseWindow();
        return;
    }
    ClearForNextCard();
}

void CServiceForm::ClearForNextCard()
{
    m_document.RemoveAllSales();
    m_articul.clear();
    m_jobName.clear();
    m_masterCode.clear();
    m_clientName.clear();
    m_productName = U(kUndefined);
    m_masterName = U(kUndefined);
    m_price = m_priceWithDiscount = m_lineTotal = m_cardTotal = m_discount = 0;
    m_quantity = 1;
    m_useDiscount = false;
    m_time = ole::DateTime::Now();
    m_calculationType = U("фин");
    m_masterID = 0;
    m_clientID = 0;
    m_articulEdited = false;
    m_articulLookupEnabled = true;
    if (m_internalSale)
    {
        m_internalSale = false;
        m_window.FillClientList(kClientsQuery);
        m_window.SetClientCaption(U("Клиент"));
    }
    m_number = m_document.GetNewNumber();
    m_document.SetNumber(m_number);
    m_window.ClearClientSelection();
    m_window.ShowForm();
    m_document.UpdateAllViews();
    Focus(IDC_SERVICE_CLIENT);
}

void CServiceForm::OnClientInfo()
{
    const int key = m_window.HasCurrentClient() ? m_window.GetCurrentClientKey() : -1;
    if (key == -1)
    {
        ui::MessageBox(U("Выберите клиента из выпадающего списка"), wxString(), ui::MB_OK | ui::MB_ICONEXCLAMATION);
        return;
    }
    RunReport(wxString::Format("Report(one_client_short,%d)", key));
}

void CServiceForm::OnRepeatCheque()
{
    RunReport(wxString::Format("Report(print_cheque,%d)", m_number));
}

void CServiceForm::OnEnter(int focusedControl)
{
    switch (focusedControl)
    {
    case IDC_SERVICE_ADD:
        OnAddPurchase();
        break;
    case IDC_SERVICE_ARTICUL:
        LookUpArticul();
        break;
    case IDC_SERVICE_DONE:
        OnDone();
        break;
    case IDC_SERVICE_MASTER_CODE:
        LookUpMaster();
        break;
    default:
        break;
    }
}
