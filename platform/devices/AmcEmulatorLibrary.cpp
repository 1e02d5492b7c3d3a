// The emulated AMC-100K driver library (AmcEmulator.h). Only the functions of the driver and of
// the emulator's control are exported; a version script of the build chooses them.
#include <map>
#include <string>
#include <vector>

#include "platform/devices/AmcDriver.h"
#include "platform/devices/AmcEmulator.h"
#include "platform/devices/CallText.h"
#include "platform/devices/Cp1251.h"
#include "platform/devices/Tape.h"

namespace {

using namespace devices;

const int kLongestLine = 18;
const int kLongestName = 40;

struct Sale
{
    std::string name;
    double price;
    double quantity;
};

struct Register
{
    Tape tape{DefaultTapePath("kkm-amc100k-tape.txt")};
    std::string calls;
    std::map<std::string, std::pair<int, int>> scripted;  // function: result, occurrence
    std::map<std::string, int> callCounts;
    bool scriptedErrorText = false;
    std::string errorText;  // Windows-1251
    std::string lastError;  // Windows-1251, returned by GetErrorMsg

    int port = 0;
    std::string supplierCode;
    std::vector<std::string> title;
    std::vector<std::string> bottom;
    std::vector<Sale> sales;
};

Register& Device()
{
    static Register device;
    return device;
}

std::string Cp1251Text(const char* bytes)
{
    return "cp1251" + QuoteText(FromCp1251(bytes ? bytes : ""));
}

// Writes the call down; answers the scripted result of its occurrence, if any.
bool Called(const char* function, const std::string& arguments, int* result = nullptr)
{
    Register& device = Device();
    device.calls += std::string(function) + "(" + arguments + ")\n";
    const int occurrence = ++device.callCounts[function];
    const auto scripted = device.scripted.find(function);
    if (scripted == device.scripted.end() || !result)
        return false;
    if (scripted->second.second != 0 && scripted->second.second != occurrence)
        return false;
    *result = scripted->second.first;
    return true;
}

int Fail(const char* utf8Reason)
{
    Device().lastError = ToCp1251(wxString::FromUTF8(utf8Reason));
    return 0;
}

int AddLine(std::vector<std::string>& lines, const char* text)
{
    const std::string line = text ? text : "";
    if (Device().port == 0)
        return Fail("ККМ не подключена");
    if (int(line.size()) > kLongestLine)
        return Fail("строка длиннее 18 символов");
    lines.push_back(line);
    return 1;
}

int PrintSales()
{
    Register& device = Device();
    if (device.port == 0)
        return Fail("ККМ не подключена");
    if (device.sales.empty())
        return Fail("нет продаж для чека");
    std::vector<wxString> printed;
    for (const std::string& line : device.title)
        printed.push_back(FromCp1251(line));
    double total = 0;
    for (const Sale& sale : device.sales)
    {
        const double sum = sale.price * sale.quantity;
        total += sum;
        printed.push_back(FromCp1251(sale.name));
        printed.push_back(TapeLine("  " + TapeQuantity(sale.quantity) + " x " + TapeAmount(sale.price),
                                   "=" + TapeAmount(sum)));
    }
    printed.push_back(TapeLine(wxString::FromUTF8("ИТОГ"), "=" + TapeAmount(total)));
    for (const std::string& line : device.bottom)
        printed.push_back(FromCp1251(line));
    wxString error;
    if (!device.tape.Print(wxString::Format(wxString::FromUTF8("АМС-100К (эмулятор) COM%d"),
                                            device.port),
                           printed, &error))
    {
        device.lastError = ToCp1251(error);
        return 0;
    }
    device.sales.clear();
    return 1;
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) int ConnectKKM(int port)
{
    int result = 0;
    if (Called("ConnectKKM", std::to_string(port), &result))
        return result;
    if (port < 1 || port > 8)
        return Fail(("нет порта COM" + std::to_string(port)).c_str());
    Device().port = port;
    return 1;
}

__attribute__((visibility("default"))) void SetSupplierCode(const char* code)
{
    Called("SetSupplierCode", Cp1251Text(code));
    Device().supplierCode = code ? code : "";
}

__attribute__((visibility("default"))) void cbClearTitle()
{
    Called("cbClearTitle", "");
    Device().title.clear();
}

__attribute__((visibility("default"))) int cbAddTitleLine(const char* line)
{
    int result = 0;
    if (Called("cbAddTitleLine", Cp1251Text(line), &result))
        return result;
    return AddLine(Device().title, line);
}

__attribute__((visibility("default"))) void cbClearBottom()
{
    Called("cbClearBottom", "");
    Device().bottom.clear();
}

__attribute__((visibility("default"))) int cbAddBottomLine(const char* line)
{
    int result = 0;
    if (Called("cbAddBottomLine", Cp1251Text(line), &result))
        return result;
    return AddLine(Device().bottom, line);
}

__attribute__((visibility("default"))) int cbAddSale(const char* name, double unitPrice,
                                                      double quantity, int kind)
{
    int result = 0;
    if (Called("cbAddSale", Cp1251Text(name) + ", " + FormatDouble(unitPrice) + ", " +
                                FormatDouble(quantity) + ", " + std::to_string(kind),
               &result))
        return result;
    const std::string text = name ? name : "";
    if (Device().port == 0)
        return Fail("ККМ не подключена");
    if (int(text.size()) > kLongestName)
        return Fail("название длиннее 40 символов");
    Device().sales.push_back({text, unitPrice, quantity});
    return 1;
}

__attribute__((visibility("default"))) int cbGetSalesCount()
{
    int result = 0;
    if (Called("cbGetSalesCount", "", &result))
        return result;
    return int(Device().sales.size());
}

__attribute__((visibility("default"))) int SendSales()
{
    int result = 0;
    if (Called("SendSales", "", &result))
        return result;
    return PrintSales();
}

__attribute__((visibility("default"))) void cbClearSales()
{
    Called("cbClearSales", "");
    Device().sales.clear();
}

__attribute__((visibility("default"))) const char* GetErrorMsg()
{
    Called("GetErrorMsg", "");
    Register& device = Device();
    // A register that has failed at nothing yet but has no supplier code says that it lacks one.
    if (device.lastError.empty() && device.supplierCode.empty())
        Fail("не задан код поставщика");
    return device.scriptedErrorText ? device.errorText.c_str() : device.lastError.c_str();
}

__attribute__((visibility("default"))) void DisconnectKKM()
{
    Called("DisconnectKKM", "");
    Device().port = 0;
}

__attribute__((visibility("default"))) void AmcEmulatorReset(const char* tapePath)
{
    Register& device = Device();
    device = Register();
    device.tape = Tape(wxString::FromUTF8(tapePath ? tapePath : ""));
}

__attribute__((visibility("default"))) void AmcEmulatorScriptResult(const char* function, int result,
                                                                    int occurrence)
{
    Device().scripted[function] = {result, occurrence};
}

__attribute__((visibility("default"))) void AmcEmulatorScriptErrorText(const char* text)
{
    Device().scriptedErrorText = true;
    Device().errorText = ToCp1251(wxString::FromUTF8(text ? text : ""));
}

__attribute__((visibility("default"))) const char* AmcEmulatorCalls()
{
    return Device().calls.c_str();
}

} // extern "C"
