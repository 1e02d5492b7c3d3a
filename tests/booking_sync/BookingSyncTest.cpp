/*
 * Drives the booking client against local fake servers and checks both what it sends and what it
 * reports. The tests go from sign-in through judging a reply to fetching an appointment and
 * posting a business, and the last two sign in by themselves before their own request. Failures
 * are read in two forms: the last error, which is technical, and the user text, which depends on
 * whether a setting is at fault. The fake servers record requests, so a test can also prove that
 * nothing was sent.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <map>

#include "booking_sync/BookingSync.h"
#include "tests/support/FakeHttpServer.h"

using testsupport::FakeHttpServer;
using testsupport::RecordedRequest;
using testsupport::ScriptedReply;

namespace {

// Converts explicitly from UTF-8, because building a wxString straight from a char pointer uses
// the current locale.
wxString U(const char* utf8)
{
    return wxString::FromUTF8(utf8);
}

ScriptedReply Reply(const std::string& body, int status = 200)
{
    ScriptedReply reply;
    reply.status = status;
    reply.body = body;
    return reply;
}

// A client whose settings point at the fake service.
struct Client
{
    // The lambda holds the address of this object and reads the map whenever a setting is asked
    // for, so a Client has to stay where it was built.
    Client(const std::string& base, const wxString& login, const wxString& password)
        : settings{{"%ov_base_url%", wxString::FromUTF8(base)},
                   {"%ov_login%", login},
                   {"%ov_password%", password}},
          sync([this](const wxString& name) { return settings[name]; })
    {
        // Short limits let the test with the silent server end well inside its five seconds.
        sync.SetTimeouts(2000, 500);
    }

    std::map<wxString, wxString> settings;
    CBookingSync sync;
};

std::string Header(const RecordedRequest& request, const std::string& name)
{
    for (const auto& [key, value] : request.headers)
        if (key == name)
            return value;
    return "<none>";
}

TEST(BookingSync, SignsInWithTheLoginAndPasswordFormEncoded)
{
    FakeHttpServer service([](const RecordedRequest&) {
        return Reply("<response status=\"success\"> id 1\nx</response>");
    });
    Client client("http://" + service.HostPort(), "salon one", U("p&ss Пароль"));
    ASSERT_TRUE(client.sync.GetSessionId()) << client.sync.GetLastError();
    // The session id keeps its leading space and its line break; it is not trimmed.
    EXPECT_EQ(U(" id 1\nx"), client.sync.GetCurrentSessionId());
    const auto requests = service.Requests();
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ("GET", requests[0].method);
    // A space becomes a plus and each Cyrillic letter becomes two escaped UTF-8 bytes, so the
    // first letter is sent as %D0%9F.
    EXPECT_EQ("/api/get-session-id?login=salon+one&password=p%26ss+%D0%9F%D0%B0%D1%80%D0%BE%D0%BB%D1%8C",
              requests[0].target);
}

TEST(BookingSync, TellsSuccessOnlyFromTheStatusAttribute)
{
    struct Case
    {
        const char* reply;
        bool success;
        const char* lastError;
    };
    // The status is compared with exact case, so "Success" is a failure. In both outcomes with a
    // status, the last error takes the text of the reply without its inner tags: "no <b>such</b>
    // user" becomes "no such user". A missing attribute, text that is not XML and a wrong root
    // element all end in the same message.
    const Case cases[] = {
        {"<response status=\"success\">abc</response>", true, "abc"},
        {"<response status=\"Success\">no <b>such</b> user</response>", false, "no such user"},
        {"<response>text</response>", false, "IsResponseSuccess() COM exception: Invalid pointer"},
        {"not xml at all", false, "IsResponseSuccess() COM exception: Invalid pointer"},
        {"<answer status=\"success\"/>", false, "IsResponseSuccess() COM exception: Invalid pointer"},
    };
    // Judging a reply needs no settings, so an empty answer for each name is enough.
    CBookingSync sync([](const wxString&) { return wxString(); });
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.success, sync.IsResponseSuccess(c.reply)) << c.reply;
        EXPECT_EQ(U(c.lastError), sync.GetLastError()) << c.reply;
    }
}

TEST(BookingSync, FailsWithinTheTimeOutAndWhenRefused)
{
    FakeHttpServer silent([](const RecordedRequest&) {
        ScriptedReply reply;
        // The connection is accepted but no reply comes, so only the client's own time-out can end
        // the call.
        reply.neverAnswer = true;
        return reply;
    });
    Client client("http://" + silent.HostPort(), "l", "secret-word");
    // The steady clock is not moved by changes to the system time.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(client.sync.GetSessionId());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_TRUE(client.sync.GetLastError().StartsWith("get-session-id exception: "));

    int port = 0;
    {
        // This server only obtains a free port number. It is destroyed at the end of the block,
        // which leaves nobody listening there and makes the next connection fail at once.
        FakeHttpServer closed([](const RecordedRequest&) { return Reply(""); });
        port = closed.GetPort();
    }
    Client refused("http://127.0.0.1:" + std::to_string(port), "l", "secret-word");
    EXPECT_FALSE(refused.sync.GetSessionId());
    // The password travels in the query of the sign-in address, so an error that quoted the
    // address would show it.
    const wxString error = refused.sync.GetLastError();
    EXPECT_TRUE(error.StartsWith("get-session-id exception: ")) << error;
    // Neither the address nor the password ever shows.
    EXPECT_FALSE(error.Contains("127.0.0.1")) << error;
    EXPECT_FALSE(error.Contains("secret")) << error;

    // Without the service's address nothing is sent; the user reads what is missing and who
    // enters it, the last error keeps the technical form.
    Client unset("", "l", "secret-word");
    EXPECT_FALSE(unset.sync.GetSessionId());
    EXPECT_TRUE(unset.sync.GetLastError().StartsWith("get-session-id exception: "))
        << unset.sync.GetLastError();
    // The settings fault is kept apart from the last error and selects the text for the user.
    EXPECT_EQ(unset.sync.GetSettingsFault(), CBookingSync::SettingsFault::NoAddress);
    EXPECT_EQ(GetUserFailureText(unset.sync), "booking/user/no-address");
    // A password protected with another database's key is the other setting the user cannot mend.
    Client foreign("http://" + silent.HostPort(), "l", "protected:1:%%%");
    EXPECT_FALSE(foreign.sync.GetSessionId());
    EXPECT_EQ(GetUserFailureText(foreign.sync), "booking/user/password-unreadable");
    // The one request is from the first client. The address used here is valid, so a second
    // request would mean that the unreadable password did not stop the sign-in.
    EXPECT_EQ(silent.Requests().size(), 1u) << "a sign-in without its password went out";

    FakeHttpServer failing([](const RecordedRequest&) { return Reply("oops", 500); });
    Client status("http://" + failing.HostPort(), "l", "p");
    EXPECT_FALSE(status.sync.GetSessionId());
    // A reply did arrive, so the message lacks the "exception: " part that the failed connections
    // above give.
    EXPECT_EQ("get-session-id POST unsuccessfull", status.sync.GetLastError());
    EXPECT_EQ(status.sync.GetSettingsFault(), CBookingSync::SettingsFault::None);
    // With no setting at fault, the user text falls back to the last error.
    EXPECT_EQ(GetUserFailureText(status.sync), status.sync.GetLastError());
}

TEST(BookingSync, FetchesAnAppointmentWithTheSessionSentBackEncoded)
{
    // Captured by reference, so the appointment reply can turn into a 404 later while the sign-in
    // still succeeds.
    int status = 200;
    FakeHttpServer service([&](const RecordedRequest& request) {
        if (request.target.rfind("/api/get-session-id", 0) == 0)
            return Reply("<response status=\"success\">s 1\n</response>");
        return Reply("<appointment/>", status);
    });
    Client client("http://" + service.HostPort(), "l", "p");
    EXPECT_EQ("<appointment/>", client.sync.GetAppointment("a b"));
    const auto requests = service.Requests();
    ASSERT_EQ(2u, requests.size());
    // The session id "s 1" with its line break goes back as s+1%0A.
    EXPECT_EQ("/api/get-appointment?id=a+b&session_id=s+1%0A", requests[1].target);

    status = 404;
    // An error status gives an empty string, not the body of the reply, which is still
    // "<appointment/>".
    EXPECT_EQ("", client.sync.GetAppointment("7"));
}

TEST(BookingSync, PostsTheBusinessAsAFormWithItsHeadersInOrder)
{
    FakeHttpServer service([](const RecordedRequest& request) {
        // The method tells the two requests apart: signing in is a GET, sending the business is a
        // POST.
        if (request.method == "GET")
            return Reply("<response status=\"success\">S</response>");
        return Reply("<response status=\"error\">bad staff</response>");
    });
    Client client("http://" + service.HostPort(), "l", "p");
    EXPECT_FALSE(client.sync.PostBusiness(U("<business name=\"Салон\"/>")));
    // Here the last error keeps the whole reply with its tags, not just the text inside.
    EXPECT_EQ("<response status=\"error\">bad staff</response>", client.sync.GetLastError());
    const auto requests = service.Requests();
    ASSERT_EQ(2u, requests.size());
    const RecordedRequest& post = requests[1];
    EXPECT_EQ("POST", post.method);
    EXPECT_EQ("/api/set-business", post.target);
    EXPECT_EQ("session_id=S&xml=%3Cbusiness+name%3D%22%D0%A1%D0%B0%D0%BB%D0%BE%D0%BD%22%2F%3E",
              post.body);
    EXPECT_EQ("application/x-www-form-urlencoded", Header(post, "Content-Type"));
    // The length counts the bytes of the encoded body, not the characters of the XML.
    EXPECT_EQ(std::to_string(post.body.size()), Header(post, "Content-Length"));
    // If Content-Length were missing, its index would stay 0 and the comparison below would fail.
    size_t type = 0, length = 0;
    for (size_t i = 0; i < post.headers.size(); ++i)
    {
        if (post.headers[i].first == "Content-Type")
            type = i;
        if (post.headers[i].first == "Content-Length")
            length = i;
    }
    EXPECT_LT(type, length);
}

} // namespace
