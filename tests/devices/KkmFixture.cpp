#include "KkmFixture.h"

#include <wx/utils.h>

#include "app/AppDatabase.h"
#include "app/Conversions.h"
#include "app/Localizer.h"
#include "database/tools/DatabaseText.h"
#include "platform/ui/Profile.h"
#include "tests/support/SchemaDatabase.h"

namespace kkmtest {

Calls CallsFrom(const Calls& calls, size_t from)
{
    return from < calls.size() ? Calls(calls.begin() + long(from), calls.end()) : Calls();
}

Calls operator+(Calls first, const Calls& then)
{
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

void KkmTest::SetUp()
{
    m_database = db::Database::Create(m_folder.File("kkm.mdb"), "test-key");
    for (const char* schema : {"core.sql", "products.sql", "service.sql"})
        testsupport::RunSchemaFile(*m_database, schema);
    const dbtext::Rows messages = dbtext::ReadMessages(
        testsupport::ReadTextFile(testsupport::SourceDir() + "/database/data/messages/devices.tsv"),
        "devices.tsv");
    for (const auto& row : messages.values)
        m_database->Execute("INSERT INTO [Messages] ([SysName], [TextRU]) VALUES (" +
                            SqlTextLiteral(wxString::FromUTF8(*row[0])) + ", " +
                            SqlTextLiteral(wxString::FromUTF8(*row[1])) + ")");
    SetAppDatabase(m_database.get());
    ASSERT_TRUE(GetLocalizer().Open());
    m_constants = std::make_unique<CAppConst>(m_database.get(), "SELECT [Name], [Value] FROM [Constants]");
    SetAppConstants(m_constants.get());

    wxSetEnv("VELMORA_PROFILE", m_folder.File("profile.conf"));
    ui::ResetProfile();
    UseAmcLibrary();
    ASSERT_TRUE(m_amc->IsLoaded());

    m_host = std::make_unique<ui::ScopedHost>(m_responder);
    m_atolClass = std::make_unique<devices::ScopedObjectClass>(devices::atol::kProgId, [this] { return m_atol; });
    m_mercuryClass =
        std::make_unique<devices::ScopedObjectClass>(devices::mercury::kClassId, [this] { return m_mercury; });
}

void KkmTest::TearDown()
{
    m_atolClass.reset();
    m_mercuryClass.reset();
    m_host.reset();
    m_amc.reset();
    ui::ResetProfile();
    wxUnsetEnv("VELMORA_PROFILE");
    m_card.reset();
    SetAppConstants(nullptr);
    GetLocalizer().Close();
    SetAppDatabase(nullptr);
    m_database.reset();
}

void KkmTest::SetConstant(const char* key, const wxString& value)
{
    m_constants->SetConstant(key, value, false);
}

void KkmTest::SetSetting(const char* name, const wxString& value)
{
    ui::GetProfile().SetString("KKM", name, value);
}

wxString KkmTest::GetSetting(const char* name)
{
    return ui::GetProfile().GetString("KKM", name);
}

void KkmTest::UseAmcLibrary(const wxString& withoutFunction)
{
    const wxString path = withoutFunction.empty() ? wxString(VELMORA_AMC_EMULATOR)
                                                  : wxString(VELMORA_AMC_EMULATOR_VARIANTS) +
                                                        "/libamc100k_emulator_without_" + withoutFunction + ".so";
    SetSetting("AmcLibrary", path);
    m_amc = std::make_unique<devices::AmcEmulatorControl>(path);
}

db::Recordset* KkmTest::OpenCard(const std::vector<CardLine>& lines)
{
    m_card.reset();
    m_database->Execute("DELETE FROM [Sales]");
    m_database->Execute("DELETE FROM [Products]");
    int number = 0;
    for (const CardLine& line : lines)
    {
        ++number;
        const wxString articul = wxString::Format("A%d", number);
        m_database->Execute("INSERT INTO [Products] ([Articul], [Name], [Department]) VALUES (" +
                            SqlTextLiteral(articul) + ", " + SqlTextLiteral(Text(line.name)) + ", " +
                            IntToText(line.department) + ")");
        m_database->Execute("INSERT INTO [Sales] ([Number], [ProductArticul], [Income], [Quantity]) VALUES (1, " +
                            SqlTextLiteral(articul) + ", " + DoubleToText(line.income) + ", " +
                            DoubleToText(line.quantity) + ")");
    }
    m_card = std::make_unique<db::Recordset>(*m_database);
    m_card->Open(db::Recordset::OpenType::Dynaset,
                 "SELECT s.[ID], p.[Name] AS [ProductName], s.[Income], s.[Quantity], p.[Department] "
                 "FROM [Sales] AS s LEFT JOIN [Products] AS p ON s.[ProductArticul] = p.[Articul] "
                 "WHERE s.[Number] = 1 ORDER BY s.[ID]");
    return m_card.get();
}

std::vector<wxString> KkmTest::Messages() const
{
    std::vector<wxString> texts;
    for (const auto& question : m_responder.GetQuestions())
        texts.push_back(question.text);
    return texts;
}

} // namespace kkmtest
