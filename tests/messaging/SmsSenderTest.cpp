#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

#include "app/Conversions.h"
#include "messaging/Messager.h"
#include "messaging/SmsSender.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "tests/support/FakeHttpServer.h"
#include "tests/support/SchemaDatabase.h"
#include "tests/support/TempFolder.h"

using testsupport::FakeHttpServer;
using testsupport::RecordedRequest;
using testsupport::ScriptedReply;

namespace {

wxString U(const char* utf8)
{
    return wxString::FromUTF8(utf8);
}

// A queue of the shipped schema with the gateway's reply texts.
class SmsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_database = db::Database::Create(m_folder.File("sms.mdb"), "test-key");
        testsupport::RunSchemaFile(*m_database, "messaging.sql");
        AddCode(100, "ACCEPTED");
        AddCode(1000, "ENROUTE");
        AddCode(3, "DELIVERED");
        AddCode(-5, "NOMONEY");
    }

    void AddCode(int code, const char* text)
    {
        m_database->Execute("INSERT INTO MessagesCodes (Code, Message) VALUES (" + IntToText(code) +
                            ", " + SqlTextLiteral(text) + ")");
    }

    void Queue(const wxString& phone, const wxString& message, const char* createTime,
               int status = 0, int transport = 0, const char* messageId = "",
               const char* sendTime = "2026-01-01 10:00:00")
    {
        m_database->Execute(
            "INSERT INTO MessagesQueue (Phone, Message, [From], StatusCode, TransportType, "
            "CreateTime, SendTime, MessageID) VALUES (" +
            SqlTextLiteral(phone) + ", " + SqlTextLiteral(message) + ", 'Salon', " +
            IntToText(status) + ", " + IntToText(transport) + ", #" + createTime + "#, #" +
            sendTime + "#, " + SqlTextLiteral(messageId) + ")");
    }

    wxString Field(int id, const char* field)
    {
        db::Recordset row(*m_database);
        row.Open(db::Recordset::OpenType::Snapshot,
                 "SELECT * FROM MessagesQueue WHERE ID=" + IntToText(id));
        return VariantToText(row.GetFieldValue(field));
    }

    CSmsSender Sender(const FakeHttpServer& server, long transferMs = 5000)
    {
        const std::string host = server.HostPort();
        CSmsSender sender(*m_database, [host, transferMs](const std::string& path,
                                                          const std::string& body) {
            return CMessager::Post(host, path, body, 2000, transferMs);
        });
        sender.LoadCodes();
        return sender;
    }

    testsupport::TempFolder m_folder{"smsdb"};
    std::unique_ptr<db::Database> m_database;
};

ScriptedReply Reply(const std::string& body, int status = 200)
{
    ScriptedReply reply;
    reply.status = status;
    reply.body = body;
    return reply;
}

TEST_F(SmsFixture, SendsFieldsInOrderWithEveryValueFormEncodedInWindows1251)
{
    FakeHttpServer gateway([](const RecordedRequest&) { return Reply("ACCEPTED\nid=77\n"); });
    Queue("+7 900 1", U("Привет & phone=666"), "1/2/2026 10:00:00");
    CSmsSender sender = Sender(gateway);

    EXPECT_EQ(100, sender.RunCycle());
    const auto requests = gateway.Requests();
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ("POST", requests[0].method);
    EXPECT_EQ("/sms.cgi", requests[0].target);
    EXPECT_EQ("user=&pass=&phone=%2B7+900+1&message=%CF%F0%E8%E2%E5%F2+%26+phone%3D666&from=Salon",
              requests[0].body);
    EXPECT_EQ("100", Field(1, "StatusCode"));
    EXPECT_EQ("77", Field(1, "MessageID"));
    EXPECT_FALSE(Field(1, "SendTime").empty());
}

TEST_F(SmsFixture, TracksAMessageFromQueuedToDelivered)
{
    std::atomic<int> polls{0};
    FakeHttpServer gateway([&](const RecordedRequest& request) {
        if (request.target == "/sms.cgi")
            return Reply("ACCEPTED\nmessage_id = abc \n");
        return Reply(++polls == 1 ? "state: ENROUTE" : "state: DELIVERED");
    });
    Queue("1", "b", "1/2/2026 10:00:01");
    Queue("2", "a", "1/2/2026 10:00:00"); // older: sent first
    CSmsSender sender = Sender(gateway);

    EXPECT_EQ(100, sender.RunCycle());
    EXPECT_EQ("100", Field(2, "StatusCode"));
    EXPECT_EQ("0", Field(1, "StatusCode"));
    // While anything is queued no status is asked for.
    EXPECT_EQ(100, sender.RunCycle());
    m_database->Execute("UPDATE MessagesQueue SET MessageID='zzz', SendTime=#1/3/2030# WHERE ID=1");
    EXPECT_EQ(1000, sender.RunCycle());
    EXPECT_EQ("1000", Field(2, "StatusCode"));
    EXPECT_EQ(3, sender.RunCycle());
    EXPECT_EQ("3", Field(2, "StatusCode"));

    const auto requests = gateway.Requests();
    ASSERT_EQ(4u, requests.size());
    EXPECT_EQ("/sms.cgi", requests[1].target);
    EXPECT_EQ("/sms_status2.cgi", requests[2].target);
    EXPECT_EQ("user=&pass=&mess_id=abc", requests[2].body);
    EXPECT_EQ("user=&pass=&mess_id=abc", requests[3].body);
}

TEST_F(SmsFixture, RepliesWithoutAKnownTextChangeNoRow)
{
    struct Case
    {
        const char* name;
        ScriptedReply reply;
        int expected;
        const char* status;
    };
    const Case cases[] = {
        {"code text after byte 499", Reply(std::string(600, 'x') + "DELIVERED"), 3, "3"},
        {"empty reply", Reply(""), kSmsUnknownReply, "0"},
        {"error page", Reply("<html>Not Found</html>", 404), kSmsUnknownReply, "0"},
        {"negative code", Reply("NOMONEY"), -5, "0"},
        {"accepted without a line feed", Reply("ACCEPTED id=5"), 100, "100"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_database->Execute("DELETE FROM MessagesQueue");
        Queue("1", "m", "1/2/2026 10:00:00");
        FakeHttpServer gateway([&](const RecordedRequest&) { return c.reply; });
        CSmsSender sender = Sender(gateway);
        EXPECT_EQ(c.expected, sender.RunCycle());
        db::Recordset row(*m_database);
        row.Open(db::Recordset::OpenType::Snapshot, "SELECT * FROM MessagesQueue");
        EXPECT_EQ(c.status, VariantToText(row.GetFieldValue("StatusCode")));
        EXPECT_TRUE(VariantToText(row.GetFieldValue("MessageID")).empty());
    }
}

TEST_F(SmsFixture, LeavesOtherChannelsAndSkipsRowsWithoutAnIdentifier)
{
    FakeHttpServer gateway([](const RecordedRequest&) { return Reply("DELIVERED"); });
    Queue("1", "other channel", "1/2/2026 10:00:00", 0, 1);
    CSmsSender sender = Sender(gateway);
    EXPECT_EQ(0, sender.RunCycle());
    EXPECT_TRUE(gateway.Requests().empty());

    Queue("2", "no id", "1/2/2026 10:00:00", 100, 0, "", "2026-01-01 09:00:00");
    Queue("3", "with id", "1/2/2026 10:00:00", 100, 0, "x1", "2026-01-01 10:00:00");
    EXPECT_EQ(3, sender.RunCycle());
    ASSERT_EQ(1u, gateway.Requests().size());
    EXPECT_EQ("user=&pass=&mess_id=x1", gateway.Requests()[0].body);
    EXPECT_EQ("0", Field(1, "StatusCode"));
    EXPECT_EQ("100", Field(2, "StatusCode"));
    EXPECT_EQ("3", Field(3, "StatusCode"));
}

TEST_F(SmsFixture, AGatewayThatNeverAnswersTimesOut)
{
    FakeHttpServer gateway([](const RecordedRequest&) {
        ScriptedReply reply;
        reply.neverAnswer = true;
        return reply;
    });
    Queue("1", "m", "1/2/2026 10:00:00");
    CSmsSender sender = Sender(gateway, 300);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(kSmsUnknownReply, sender.RunCycle());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ("0", Field(1, "StatusCode"));
}

TEST(SmsWait, BacksOffByDoublingUpToTenMinutes)
{
    using std::chrono::milliseconds;
    const std::pair<int, long> cases[] = {{0, 10000}, {1, 10000}, {2, 20000},
                                          {3, 40000}, {7, 600000}, {40, 600000}};
    for (const auto& [failures, wait] : cases)
        EXPECT_EQ(milliseconds(wait), CMessager::WaitAfter(failures)) << failures;
}

TEST(SmsReply, ParsesTheValueUpToTheLineFeed)
{
    EXPECT_EQ("12345", CSmsSender::ParseReplyValue("id= 12345 \nrest"));
    EXPECT_EQ("", CSmsSender::ParseReplyValue("id= 12345 "));
    EXPECT_EQ("abc", CSmsSender::ParseReplyValue("abc\n"));
}

TEST_F(SmsFixture, RetriesARefusedGatewayAfterTheBackOffAndRecovers)
{
    int port = 0;
    {
        FakeHttpServer closed([](const RecordedRequest&) { return Reply(""); });
        port = closed.GetPort();
    }
    Queue("1", "m", "1/2/2026 10:00:00");
    std::mutex mutex;
    std::vector<long> waits;
    std::unique_ptr<FakeHttpServer> gateway;
    std::atomic<bool> done{false};
    std::vector<wxString> reports;
    CMessager messager;
    // Said once as the failure starts, not at every retry, and once as it ends.
    messager.SetReporter([&](const wxString& what) {
        std::lock_guard<std::mutex> lock(mutex);
        reports.push_back(what);
    });
    messager.SetWaiter([&](std::chrono::milliseconds wait) {
        std::lock_guard<std::mutex> lock(mutex);
        waits.push_back(static_cast<long>(wait.count()));
        if (waits.size() == 3)
            gateway = std::make_unique<FakeHttpServer>(
                [](const RecordedRequest&) { return Reply("ACCEPTED\nid=9\n"); }, port);
        if (waits.size() >= 5)
        {
            done = true;
            return false;
        }
        return true;
    });
    messager.Start(m_database->OpenSecondConnection(), "127.0.0.1:" + std::to_string(port));
    for (int i = 0; i < 200 && !done; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    messager.Stop();
    ASSERT_TRUE(done);
    EXPECT_EQ((std::vector<long>{10000, 20000, 40000, 10000, 10000}), waits);
    EXPECT_EQ("100", Field(1, "StatusCode"));
    EXPECT_EQ("9", Field(1, "MessageID"));
    ASSERT_EQ(2u, reports.size());
    EXPECT_TRUE(reports[0].Contains("gateway")) << reports[0];
    EXPECT_EQ("", reports[1]) << "the sender works again";
    EXPECT_FALSE(reports[0].Contains("127.0.0.1")) << reports[0];
}

TEST_F(SmsFixture, StopDuringAWaitReturnsAtOnce)
{
    FakeHttpServer gateway([](const RecordedRequest&) { return Reply(""); });
    CMessager messager;
    messager.Start(m_database->OpenSecondConnection(), gateway.HostPort());
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto start = std::chrono::steady_clock::now();
    messager.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_FALSE(messager.IsRunning());
}

} // namespace
