#pragma once
// The AMC-100K register through its driver library, loaded at run time from the file the profile
// names (section "KKM", "AmcLibrary"; by default the emulated driver beside the program) with its
// functions found by name. The title and bottom lines, the port and the supplier code are named
// constants; the register has no settings dialog and no reports in the program.

#include <memory>

#include <wx/string.h>

namespace db {
class Recordset;
}

namespace devices {
class SharedLibrary;
}

class CAMCkkm
{
public:
    CAMCkkm();
    virtual ~CAMCkkm();

    // Loads the library and prepares the register (supplier code, port, title and bottom lines);
    // a failure is shown, the library unloaded, and the answer false.
    bool Connect();
    // DisconnectKKM when the library has it, then unloads the library.
    void Disconnect();
    bool IsLoaded() const { return m_library != nullptr; }

    // Hands the card's lines to the driver and has it print them; false (shown) when a line was
    // refused or the cheque not printed, after the driver's lines were dropped. A card without a
    // sold line prints nothing and answers true.
    bool PrintReceipt(db::Recordset* lines);

private:
    // Supplier code, port, title and bottom lines; the first failure is shown and ends it.
    bool Prepare();
    // The driver's function; null, after the user was told which one is missing, when the
    // library has none of that name.
    template <typename Function>
    Function* Require(const char* name);
    void ShowDriverError();
    void ClearSales();

    std::unique_ptr<devices::SharedLibrary> m_library;
};

// The driver library's file: the profile's "KKM"/"AmcLibrary", else the emulated driver in the
// program's folder.
wxString GetAmcLibraryPath();
