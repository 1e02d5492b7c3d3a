/*
 * Checks the XML document that describes a salon to the booking service, first as it is built and
 * then as it arrives. The fixture creates a fresh database from the schema files for each test,
 * and a map stands for the program's constants. Two tests build the document for a chosen day and
 * read its nodes: one with empty tables, one with staff, services, clients and working days. The
 * last runs the whole export against a fake server, decodes the posted form and parses the XML
 * again, so an error in escaping or encoding would show there.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include <pugixml.hpp>

#include "app/AppDatabase.h"
#include "app/Conversions.h"
#include "booking_sync/BookingSync.h"
#include "booking_sync/BusinessExport.h"
#include "database/tools/DatabaseText.h"
#include "platform/db/Database.h"
#include "platform/xml/Xml.h"
#include "tests/support/FakeHttpServer.h"
#include "tests/support/SchemaDatabase.h"
#include "tests/support/TempFolder.h"

namespace {

wxString U(const char* utf8)
{
    return wxString::FromUTF8(utf8);
}

// The value of a field of a form-encoded body, decoded as the service decodes it.
std::string FormField(const std::string& body, const std::string& name)
{
    // The first match counts, so the name asked for must not be the tail of an earlier field's
    // name. Encoded values hold no raw equals sign and cannot match by accident.
    const size_t start = body.find(name + "=");
    if (start == std::string::npos)
        return "<none>";
    // In "session_id=S+1&xml=..." the field starts at 0, its name has 10 characters and the
    // ampersand is at 14, so 3 characters are taken from position 11. For the last field find
    // gives npos; the length is then far too large and substr stops at the end of the body.
    const std::string encoded = body.substr(start + name.size() + 1, body.find('&', start) - start - name.size() - 1);
    std::string value;
    for (size_t i = 0; i < encoded.size(); ++i)
    {
        // Only a raw plus means a space. A real plus arrives as %2B and is decoded in the next
        // branch, so it survives.
        if (encoded[i] == '+')
            value += ' ';
        else if (encoded[i] == '%' && i + 2 < encoded.size())
        {
            // Each escape gives one byte, and a Cyrillic letter is whole again once both of its
            // bytes are appended.
            value += static_cast<char>(std::stoi(encoded.substr(i + 1, 2), nullptr, 16));
            i += 2;
        }
        else
            value += encoded[i];
    }
    return value;
}

class BusinessExportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_database = db::Database::Create(m_folder.File("business.mdb"), "test-key");
        for (const wxString& schema : testsupport::SchemaFileNames())
            testsupport::RunSchemaFile(*m_database, schema);
        // The saved query is added after the tables because its text is kept outside the schema
        // files. Only the first statement is used, and at() throws if the file holds none.
        const auto statements = dbtext::SplitStatements(testsupport::ReadTextFile(
            testsupport::SourceDir() + "/database/queries/EmployeesQuery.sql"));
        m_database->CreateQueryDef("EmployeesQuery", wxString::FromUTF8(statements.at(0)));
    }

    // Nodes are only handles into the document, so a caller must keep the returned document for as
    // long as it reads them.
    pugi::xml_document Export(const ole::DateTime& today)
    {
        // A constant missing from the map is read as an empty string.
        const wxString xml = BuildBusinessDocument(
            *m_database, [this](const wxString& name) { return m_constants[name]; }, today);
        EXPECT_TRUE(xml.StartsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>")) << xml;
        pugi::xml_document document;
        EXPECT_TRUE(document.load_string(xml.utf8_string().c_str()));
        return document;
    }

    // Declared before the database so that it is destroyed after it; the database is released
    // before the folder that holds its file.
    testsupport::TempFolder m_folder{"businessdb"};
    std::unique_ptr<db::Database> m_database;
    std::map<wxString, wxString> m_constants;
};

TEST_F(BusinessExportTest, AnEmptySalonStillSendsEveryContainerAndThreeMonths)
{
    // The document covers the month before the given day, its own month and the next one. A day in
    // January makes the range cross the year and end in a February of 28 days.
    const pugi::xml_document document = Export(ole::DateTime(2027, 1, 15));
    const pugi::xml_node business = document.child("business");
    EXPECT_STREQ(U("Салоны красоты").utf8_string().c_str(), business.attribute("category").value());
    for (const char* container : {"serviceUnits", "services", "persons", "schedules"})
        EXPECT_TRUE(business.child(container)) << container;
    const char* const months[][2] = {
        {"01.12.2026", "31.12.2026"}, {"01.01.2027", "31.01.2027"}, {"01.02.2027", "28.02.2027"}};
    int i = 0;
    for (const pugi::xml_node schedule : business.child("schedules").children("schedule"))
    {
        // Stops the test before a fourth schedule could read past the array; the count after the
        // loop catches too few.
        ASSERT_LT(i, 3);
        EXPECT_STREQ(months[i][0], schedule.attribute("StartDate").value());
        EXPECT_STREQ(months[i][1], schedule.attribute("EndDate").value());
        // With no opening time set the hour is -1, while the sampling minutes are empty text.
        EXPECT_STREQ("-1", schedule.attribute("StartHour").value());
        EXPECT_STREQ("", schedule.attribute("SamplingMinutes").value());
        ++i;
    }
    EXPECT_EQ(3, i);
}

TEST_F(BusinessExportTest, SendsStaffServicesClientsAndWorkingDays)
{
    // The name holds quotes, an ampersand and angle brackets, which would break the XML if they
    // were not escaped.
    m_constants = {{"%ov_url%", "salon-1"},
                   {"%apptitle%", U("Салон \"Лилия\" & <Ко>")},
                   {"%appointment_begin%", "9:30"},
                   {"%appointment_end%", "21:00"},
                   {"%appointment_sampling_minutes%", "15"}};
    m_database->Execute("INSERT INTO Employees (ID, LastName, FirstName) VALUES (4, 'Ivanova', 'Anna')");
    // The duration is stored as a time of day and exported in minutes, so 1:30 becomes 90.
    m_database->Execute("INSERT INTO Products (ID, Articul, Name, TypeID, Duration) VALUES (7, '7', 'Manicure', 30, #1:30:00#)");
    m_database->Execute("INSERT INTO Products (ID, Articul, Name, TypeID, Duration) VALUES (8, '8', 'Cut', 30, #0:45:00#)");
    // This product has another TypeID than the two above and must not appear among the services.
    m_database->Execute("INSERT INTO Products (ID, Articul, Name, TypeID) VALUES (9, '9', 'Shampoo', 10)");
    m_database->Execute("INSERT INTO Clients (ID, FirstName, LastName, ovPersonID) VALUES (1, " +
                        SqlTextLiteral(U("Ольга")) + ", 'A&B', 0)");
    m_database->Execute("INSERT INTO Clients (ID, FirstName, ovPersonID) VALUES (2, 'Z', 55)");
    m_database->Execute("INSERT INTO WorkDays (Day, EmployeeID, SessionID) VALUES (#5/31/2027#, 4, 1)");
    // No employee has the number 99, yet the working day is still exported with it.
    m_database->Execute("INSERT INTO WorkDays (Day, EmployeeID, SessionID) VALUES (#6/30/2027#, 99, 1)");

    const pugi::xml_document document = Export(ole::DateTime(2027, 5, 31));
    // The day used is 31 May, and neither April nor June has a 31st, so stepping by months must
    // not skip or repeat one.
    const pugi::xml_node business = document.child("business");
    EXPECT_EQ(U("Салон \"Лилия\" & <Ко>"), wxString::FromUTF8(business.attribute("name").value()));

    const pugi::xml_node unit = business.child("serviceUnits").child("serviceUnit");
    EXPECT_STREQ("4", unit.attribute("extID").value());
    EXPECT_STREQ("Ivanova Anna", unit.attribute("name").value());

    // Cut comes before Manicure although its ID is higher, so the services are not in ID order.
    const pugi::xml_node cut = business.child("services").first_child();
    EXPECT_STREQ("Cut", cut.attribute("name").value());
    EXPECT_STREQ("45", cut.attribute("duration").value());
    EXPECT_STREQ("90", cut.next_sibling().attribute("duration").value());
    EXPECT_FALSE(cut.next_sibling().next_sibling());

    const pugi::xml_node first = business.child("persons").first_child();
    // The client with ovPersonID 0 has no id in front of extID, while the one with 55 carries it
    // as id.
    EXPECT_STREQ("extID", first.first_attribute().name());
    EXPECT_EQ(U("Ольга"), wxString::FromUTF8(first.attribute("firstName").value()));
    EXPECT_STREQ("A&B", first.attribute("lastName").value());
    EXPECT_STREQ("55", first.next_sibling().attribute("id").value());

    const pugi::xml_node april = business.child("schedules").first_child();
    EXPECT_STREQ("01.04.2027", april.attribute("StartDate").value());
    // Only the hour of "9:30" is kept.
    EXPECT_STREQ("9", april.attribute("StartHour").value());
    EXPECT_STREQ("21", april.attribute("EndHour").value());
    EXPECT_STREQ("15", april.attribute("SamplingMinutes").value());
    EXPECT_FALSE(april.child("workday"));
    const pugi::xml_node may = april.next_sibling();
    // Both working days fall on the last day of their month, which proves that the end of each
    // range is included.
    EXPECT_STREQ("31.05.2027", may.child("workday").attribute("date").value());
    EXPECT_STREQ("4", may.child("workday").attribute("ServiceUnitExtID").value());
    EXPECT_STREQ("99", may.next_sibling().child("workday").attribute("ServiceUnitExtID").value());
}

// The service receives the whole document of the salon in the form's xml field: the fake service
// decodes it and reads every container, the client's Cyrillic name and the three months.
TEST_F(BusinessExportTest, TheServiceReceivesTheDocumentIntact)
{
    // In a form, a raw ampersand would cut the field short and a raw plus would turn into a space,
    // so this last name shows whether both are encoded.
    m_database->Execute("INSERT INTO Clients (ID, FirstName, LastName) VALUES (1, " + SqlTextLiteral(U("Ольга")) +
                        ", 'A&B+C')");
    std::string posted;
    testsupport::FakeHttpServer service([&](const testsupport::RecordedRequest& request) {
        testsupport::ScriptedReply reply;
        // The sign-in is a GET, so only the body of the export is kept.
        if (request.method == "POST")
            posted = request.body;
        reply.body = "<response status=\"success\">S 1</response>";
        return reply;
    });
    m_constants = {{"%ov_base_url%", "http://" + service.HostPort()}, {"%apptitle%", U("Салон")}};
    CBookingSync sync([this](const wxString& name) { return m_constants[name]; });
    // ExportBusiness is given no database and works on the application's one, which must be set
    // before the call. It is cleared before the assertion, since a failing ASSERT returns at once
    // and would leave a pointer to a database that is about to be destroyed.
    SetAppDatabase(m_database.get());
    const bool exported = sync.ExportBusiness();
    SetAppDatabase(nullptr);
    ASSERT_TRUE(exported) << sync.GetLastError();

    EXPECT_EQ(FormField(posted, "session_id"), "S 1");
    xml::Document document;
    ASSERT_TRUE(document.Load(FormField(posted, "xml"), false)) << posted;
    std::string value;
    ASSERT_TRUE(document.SelectNode("/business").GetAttribute("name", value));
    EXPECT_EQ(U("Салон"), wxString::FromUTF8(value));
    for (const char* container : {"serviceUnits", "services", "persons", "schedules"})
        EXPECT_TRUE(document.SelectNode((std::string("/business/") + container).c_str())) << container;
    ASSERT_TRUE(document.SelectNode("//person").GetAttribute("firstName", value));
    EXPECT_EQ(U("Ольга"), wxString::FromUTF8(value));
    ASSERT_TRUE(document.SelectNode("//person").GetAttribute("lastName", value));
    EXPECT_EQ("A&B+C", value);
    // The row was inserted without an ovPersonID, so the person carries no id at all.
    EXPECT_FALSE(document.SelectNode("//person").HasAttribute("id"));
    // XPath counts from 1, so a third schedule without a fourth means exactly three months.
    EXPECT_TRUE(document.SelectNode("/business/schedules/schedule[3]"));
    EXPECT_FALSE(document.SelectNode("/business/schedules/schedule[4]"));
}

} // namespace
