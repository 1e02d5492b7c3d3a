#include "devices/AMCkkm.h"

#include "app/Conversions.h"
#include "app/MessageText.h"
#include "devices/KkmCommon.h"
#include "devices/ReceiptLines.h"
#include "platform/devices/AmcDriver.h"
#include "platform/devices/Cp1251.h"
#include "platform/devices/SharedLibrary.h"
#include "platform/ui/MessageBox.h"

namespace {

// What the register takes: title and bottom lines and product names, in characters.
const size_t kLongestLine = 18;
const size_t kLongestName = 40;

void ShowPlain(const wxString& text)
{
    ui::MessageBox(text, wxString(), ui::MB_OK);
}

} // namespace

wxString GetAmcLibraryPath()
{
    return GetKkmSetting("AmcLibrary", devices::GetProgramFileFolder() + "/libamc100k_emulator.so");
}

CAMCkkm::CAMCkkm() = default;

// Unloads a library still loaded, without DisconnectKKM; the facade disconnects before that.
CAMCkkm::~CAMCkkm() = default;

template <typename Function>
Function* CAMCkkm::Require(const char* name)
{
    Function* function = m_library ? m_library->Find<Function>(name) : nullptr;
    if (!function)
        ShowPlain(FormatMessageText("kkm/missing-function", m_library ? m_library->GetPath() : wxString(),
                                    wxString(name)));
    return function;
}

void CAMCkkm::ShowDriverError()
{
    auto* getErrorMsg = Require<AmcGetErrorMsg>("GetErrorMsg");
    if (!getErrorMsg)
        return;
    const char* text = getErrorMsg();
    ShowPlain(wxString::Format("KKM: %s", devices::FromCp1251(text ? text : "")));
}

void CAMCkkm::ClearSales()
{
    if (auto* clearSales = Require<AmcClearSales>("cbClearSales"))
        clearSales();
}

bool CAMCkkm::Connect()
{
    const wxString path = GetAmcLibraryPath();
    wxString reason;
    m_library = devices::SharedLibrary::Load(path, &reason);
    if (!m_library)
    {
        ShowPlain(wxString::FromUTF8("Ошибка подключения библиотеки \"") + path + "\"" +
                  (reason.empty() ? wxString() : "\n" + reason));
        return false;
    }

    if (Prepare())
        return true;
    Disconnect();
    return false;
}

bool CAMCkkm::Prepare()
{
    const wxString supplierCode = GetKkmConstant("%kkm_amc_supplcode%");
    if (supplierCode.empty())
    {
        ShowDriverError();
        return false;
    }
    auto* setSupplierCode = Require<AmcSetSupplierCode>("SetSupplierCode");
    if (!setSupplierCode)
        return false;
    setSupplierCode(devices::ToCp1251(supplierCode).c_str());

    auto* connect = Require<AmcConnectKKM>("ConnectKKM");
    if (!connect)
        return false;
    if (connect(TextToInt(GetKkmConstant("%kkm_amc_port%"))) != 1)
    {
        ShowDriverError();
        return false;
    }

    auto* clearTitle = Require<AmcClearTitle>("cbClearTitle");
    auto* addTitleLine = Require<AmcAddTitleLine>("cbAddTitleLine");
    if (!clearTitle || !addTitleLine)
        return false;
    clearTitle();
    const wxString title = GetKkmConstant("%kkm_topline%").Left(kLongestLine);
    if (addTitleLine(devices::ToCp1251(title).c_str()) != 1)
    {
        ShowDriverError();
        return false;
    }

    auto* clearBottom = Require<AmcClearBottom>("cbClearBottom");
    auto* addBottomLine = Require<AmcAddBottomLine>("cbAddBottomLine");
    if (!clearBottom || !addBottomLine)
        return false;
    clearBottom();
    const wxString bottom = GetKkmConstant("%kkm_bottomline%").Left(kLongestLine);
    if (addBottomLine(devices::ToCp1251(bottom).c_str()) != 1)
    {
        ShowDriverError();
        return false;
    }
    return true;
}

void CAMCkkm::Disconnect()
{
    if (!m_library)
        return;
    if (auto* disconnect = m_library->Find<AmcDisconnectKKM>("DisconnectKKM"))
        disconnect();
    m_library.reset();
}

bool CAMCkkm::PrintReceipt(db::Recordset* lines)
{
    if (!m_library)
        return false;
    auto* addSale = Require<AmcAddSale>("cbAddSale");
    if (!addSale)
        return false;

    bool accepted = true;
    const bool read = ForEachReceiptLine(lines, false, [&](const ReceiptLine& line) {
        if (line.quantity == 0)
            return true;
        const std::string name = devices::ToCp1251(line.name.Left(kLongestName));
        accepted = addSale(name.c_str(), line.income / line.quantity, line.quantity, 1) == 1;
        return accepted;
    });
    if (!read)
    {
        ClearSales();
        return false;
    }

    auto* getSalesCount = Require<AmcGetSalesCount>("cbGetSalesCount");
    if (!getSalesCount)
    {
        ClearSales();
        return false;
    }
    const int count = getSalesCount();
    if (accepted && count <= 0)
        return true;
    if (accepted)
    {
        // A cheque is never counted as printed without the function that prints it.
        auto* sendSales = Require<AmcSendSales>("SendSales");
        if (!sendSales)
        {
            ClearSales();
            return false;
        }
        if (sendSales() == 1)
            return true;
    }
    ShowDriverError();
    ClearSales();
    return false;
}
