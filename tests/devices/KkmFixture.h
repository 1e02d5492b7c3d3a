#pragma once
// What the cash-register tests share: a database of the shipped schema with the registers' message
// texts and a card's lines, the named constants in memory, a profile file of their own, a
// responder for the boxes, and the emulated drivers the back-ends reach: the AMC-100K library
// (the one built beside the program, or a variant without one of its functions) and the ATOL and
// Mercury objects, registered in place of the program's own for the test's length.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/string.h>

#include "app/AppConst.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/devices/AmcEmulator.h"
#include "platform/devices/AtolEmulator.h"
#include "platform/devices/MercuryEmulator.h"
#include "platform/ui/TestResponder.h"
#include "tests/support/TempFolder.h"

namespace kkmtest {

inline wxString Text(const char* utf8)
{
    return wxString::FromUTF8(utf8);
}

// A line of the card as the service card's line recordset shows it.
struct CardLine
{
    const char* name;
    double income;
    double quantity;
    int department;
};

// The calls an emulator wrote down (CallText.h), in order.
using Calls = std::vector<std::string>;

// The calls after the first `from` of them.
Calls CallsFrom(const Calls& calls, size_t from);

// One sequence after the other.
Calls operator+(Calls first, const Calls& then);

class KkmTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    void SetConstant(const char* key, const wxString& value);
    void SetSetting(const char* name, const wxString& value);
    wxString GetSetting(const char* name);
    // The AMC-100K library the back-end loads (the program's, or the variant without a function),
    // reset and held by m_amc.
    void UseAmcLibrary(const wxString& withoutFunction = wxString());

    // The card's lines (the only ones), open as a dynaset on its first row.
    db::Recordset* OpenCard(const std::vector<CardLine>& lines);

    // The texts of the message boxes shown so far.
    std::vector<wxString> Messages() const;

    testsupport::TempFolder m_folder{"kkm-test"};
    std::unique_ptr<db::Database> m_database;
    std::unique_ptr<CAppConst> m_constants;
    std::unique_ptr<db::Recordset> m_card;
    ui::TestResponder m_responder;
    std::unique_ptr<ui::ScopedHost> m_host;

    std::unique_ptr<devices::AmcEmulatorControl> m_amc;
    std::shared_ptr<devices::AtolEmulator> m_atol = std::make_shared<devices::AtolEmulator>();
    std::shared_ptr<devices::MercuryEmulator> m_mercury = std::make_shared<devices::MercuryEmulator>();

private:
    std::unique_ptr<devices::ScopedObjectClass> m_atolClass;
    std::unique_ptr<devices::ScopedObjectClass> m_mercuryClass;
};

} // namespace kkmtest
