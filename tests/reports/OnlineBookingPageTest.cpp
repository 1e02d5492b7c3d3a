// The online booking page: the address of the service's page, and the refusal shown while the
// booking client has no session to give.
#include <gtest/gtest.h>

#include "ReportsDatabase.h"
#include "booking_sync/BookingSync.h"
#include "reports/OnlineBookingPage.h"
#include "reports/ReportEngine.h"
#include "reports/ReportPages.h"
#include "tests/support/FakeHttpServer.h"

namespace {

TEST(OnlineBookingPage, AddressOfTheServicesDayPage)
{
    EXPECT_EQ(MakeOnlineBookingAddress("https://booking.example", "salon-7", "a1b2", "2011-06-22").utf8_string(),
              "https://booking.example/velmoraapp?url=salon%2D7&session_id=a1b2&date=2011%2D06%2D22");
    // Values cannot add parameters of their own to the address.
    EXPECT_EQ(MakeOnlineBookingAddress("https://booking.example", "x&session_id=evil", "s p", "2011-06-22").utf8_string(),
              "https://booking.example/velmoraapp?url=x%26session%5Fid%3Devil&session_id=s+p&date=2011%2D06%2D22");
}

TEST(OnlineBookingPage, WithoutASessionThePageSaysSo)
{
    RegisterReportPages();
    ShippedDatabase shipped;
    CBookingSync client;
    SetAppBookingSync(&client);
    CReportEngine engine(shipped.Get());
    wxString path;
    ASSERT_TRUE(engine.RunBySysName({"ov_appointments", "2030-03-14"}, path, false));
    SetAppBookingSync(nullptr);
    EXPECT_TRUE(engine.GetPageAddress().empty());
    EXPECT_FALSE(client.GetLastError().empty());
    // The service's settings have no window: the page sends the user to the administrator, as the
    // exchange does.
    const wxString page = ReportsDatabase::ReadFile(path);
    EXPECT_TRUE(page.Contains(wxString::FromUTF8("Не удалось войти в сервис онлайн-записи. Адрес сервиса, имя и пароль "
                                                 "салона в нём вводит администратор программы — обратитесь к нему.")))
        << page;
}

// The menu's day, as the service writes it, is the day of the journal: the service's page is
// asked for that day, and the window's title names it as every report names its days.
TEST(OnlineBookingPage, TheDayOfTheMenuReachesTheServiceAndTheTitle)
{
    RegisterReportPages();
    ShippedDatabase shipped;
    testsupport::FakeHttpServer service([](const testsupport::RecordedRequest&) {
        testsupport::ScriptedReply reply;
        reply.body = "<response status=\"success\">s1</response>";
        return reply;
    });
    const wxString base = "http://" + service.HostPort();
    CBookingSync client([&base](const wxString& name) { return name == "%ov_base_url%" ? base : wxString(); });
    SetAppBookingSync(&client);
    CReportEngine engine(shipped.Get());
    wxString path;
    ASSERT_TRUE(engine.RunBySysName({"ov_appointments", "2030-03-14"}, path, false));
    SetAppBookingSync(nullptr);
    EXPECT_TRUE(engine.GetPageAddress().EndsWith("&date=2030%2D03%2D14")) << engine.GetPageAddress();
    EXPECT_TRUE(engine.GetTitleWithParameters(false).EndsWith(wxString::FromUTF8(" на 14 03 2030")))
        << engine.GetTitleWithParameters(false);
}

} // namespace
