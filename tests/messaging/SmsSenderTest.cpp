/*
 * Drives the SMS queue from a stored row to the gateway and back: tests put rows into a temporary
 * database, let CSmsSender work through them one cycle at a time against a local fake HTTP server,
 * then check the row, the requests received and the reported errors. The later tests run the same
 * work through CMessager in the background, on a second connection, and steer it with waiter,
 * reporter and notifier hooks. Status 0 is queued, 1100 is taken for sending and 1200 is an
 * unknown outcome; other statuses come from the MessagesCodes table. A message that may have
 * reached the gateway must not be sent twice.
 */
#include <gtest/gtest.h>

#include <algorithm>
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
    // The reply texts have to be stored before Sender() is called, since it loads them at once.
    // Each test gets a new file, so its first queued row has ID 1, a number many checks rely on.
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

    // The defaults describe a message waiting to be sent: status 0, transport 0 and no gateway
    // identifier. Both times are placed between # marks as they are, so callers must pass text
    // that the database reads as a date.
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

    // Tests that empty the table and queue again use this instead of a fixed ID, because they do
    // not count on the numbering starting over.
    int LastId()
    {
        db::Recordset row(*m_database);
        row.Open(db::Recordset::OpenType::Snapshot, "SELECT Max(ID) FROM MessagesQueue");
        return VariantToInt(row.GetFieldValue(0));
    }

    // Opens a new snapshot at each call, so a check sees what is stored now. Values come back as
    // text, which is why statuses are compared with strings such as "100".
    wxString Field(int id, const char* field)
    {
        db::Recordset row(*m_database);
        row.Open(db::Recordset::OpenType::Snapshot,
                 "SELECT * FROM MessagesQueue WHERE ID=" + IntToText(id));
        return VariantToText(row.GetFieldValue(field));
    }

    // The callback holds its own copy of the host text, but the server must still be running when
    // RunCycle posts. A short transferMs lets a test reach the time-out quickly.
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

    // Declared before the database so that it is destroyed after it: the file is closed before its
    // folder goes.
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
    // The text contains "& phone=666" on purpose: unless & and = are encoded as %26 and %3D, the
    // gateway would read a second phone field. The plus of the number must become %2B for the same
    // reason, as a bare + means a space.
    Queue("+7 900 1", U("Привет & phone=666"), "1/2/2026 10:00:00");
    CSmsSender sender = Sender(gateway);

    // RunCycle returns the code whose text was found in the reply, here 100 for ACCEPTED; the
    // identifier 77 comes from the line after it.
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
    // ID 1 gets the later creation time, so a queue worked through by ID instead of by time would
    // fail the checks below.
    Queue("1", "b", "1/2/2026 10:00:01");
    Queue("2", "a", "1/2/2026 10:00:00"); // older: sent first
    CSmsSender sender = Sender(gateway);

    EXPECT_EQ(100, sender.RunCycle());
    EXPECT_EQ("100", Field(2, "StatusCode"));
    EXPECT_EQ("0", Field(1, "StatusCode"));
    // While anything is queued no status is asked for.
    EXPECT_EQ(100, sender.RunCycle());
    // Both rows are now accepted. The later send time puts row 1 behind row 2 for polling, and its
    // different identifier would show up in the request bodies if it were asked about first.
    m_database->Execute("UPDATE MessagesQueue SET MessageID='zzz', SendTime=#1/3/2030# WHERE ID=1");
    EXPECT_EQ(1000, sender.RunCycle());
    EXPECT_EQ("1000", Field(2, "StatusCode"));
    // ENROUTE is not a final state, so the same row is asked about again and moves from 1000 to 3.
    EXPECT_EQ(3, sender.RunCycle());
    EXPECT_EQ("3", Field(2, "StatusCode"));

    const auto requests = gateway.Requests();
    ASSERT_EQ(4u, requests.size());
    EXPECT_EQ("/sms.cgi", requests[1].target);
    EXPECT_EQ("/sms_status2.cgi", requests[2].target);
    EXPECT_EQ("user=&pass=&mess_id=abc", requests[2].body);
    EXPECT_EQ("user=&pass=&mess_id=abc", requests[3].body);
}

// A reply is written by its code; a reply that holds no known text leaves it unknown whether the
// gateway sent the message: marked so, it is not sent again. A code the gateway gives for a refusal
// queues the message again.
TEST_F(SmsFixture, RepliesAreWrittenByTheirCodeAndAnUnreadableOneIsNotSentAgain)
{
    // expected is what RunCycle returns, status what is stored in the row; they differ for a
    // refusal, which returns -5 but stores 0.
    struct Case
    {
        const char* name;
        ScriptedReply reply;
        int expected;
        const char* status;
    };
    // The first case puts the code text at offset 600, so the whole body has to be searched. In
    // the last one the code is read but no identifier is kept, because the value is not closed by
    // a line feed.
    const Case cases[] = {
        {"code text after byte 499", Reply(std::string(600, 'x') + "DELIVERED"), 3, "3"},
        {"empty reply", Reply(""), kSmsUnknownReply, "1200"},
        {"error page", Reply("<html>Not Found</html>", 404), kSmsUnknownReply, "1200"},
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
        // Another cycle sends it again only when the gateway said it did not take it.
        sender.RunCycle();
        // The count includes status requests. NOMONEY puts the row back to 0, so the second cycle
        // makes it 2; the other rows are neither queued nor carry an identifier to poll with, so
        // it stays 1.
        EXPECT_EQ(gateway.Requests().size(), c.expected == -5 ? 2u : 1u);
    }
}

// The gateway got the message but its answer came too late or the connection dropped: the row is
// marked as of unknown outcome, told, and never sent again; the next message goes on.
TEST_F(SmsFixture, AMessageWhoseAnswerIsLostIsSentOnce)
{
    for (const bool drop : {true, false})
    {
        SCOPED_TRACE(drop ? "connection dropped" : "answer too late");
        m_database->Execute("DELETE FROM MessagesQueue");
        Queue("+7 900 1", "first", "1/2/2026 10:00:00");
        const int first = LastId();
        std::atomic<int> sends{0};
        FakeHttpServer gateway([&](const RecordedRequest&) {
            ScriptedReply reply = Reply("ACCEPTED\nid=9\n");
            // Just the first request loses its answer. A second attempt would be accepted, so a
            // wrong resend would show both in the count and as status 100.
            if (++sends == 1)
            {
                reply.dropConnection = drop;
                reply.neverAnswer = !drop;
            }
            return reply;
        });
        CSmsSender sender = Sender(gateway, 300);
        EXPECT_EQ(kSmsUnknownReply, sender.RunCycle());
        EXPECT_EQ("1200", Field(first, "StatusCode"));
        EXPECT_TRUE(sender.GetLastError().Contains("unknown")) << sender.GetLastError();
        EXPECT_TRUE(sender.GetLastError().Contains("+7 900 1")) << sender.GetLastError();
        // Taking the list also empties it, so the second call further down finds nothing.
        const std::vector<SmsOutcomeUnknown> told = sender.TakeOutcomesUnknown();
        ASSERT_EQ(1u, told.size());
        EXPECT_EQ(first, told[0].id);
        EXPECT_EQ("+7 900 1", told[0].phone);
        // A return of 0 means the cycle had nothing to do: a row marked 1200 is neither sent nor
        // polled.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(0, sender.RunCycle());
        EXPECT_EQ(1, sends.load());
        EXPECT_TRUE(sender.TakeOutcomesUnknown().empty()) << "told once";
        if (drop)
        {
            Queue("2", "second", "1/2/2026 10:00:01");
            EXPECT_EQ(100, sender.RunCycle());
            EXPECT_EQ("100", Field(LastId(), "StatusCode"));
            EXPECT_EQ("1200", Field(first, "StatusCode"));
        }
    }
}

// The gateway accepted the message but another workstation held the file past the busy wait, so
// its mark could not be written: the answer is kept and written once the file is free, and the
// message is not sent again meanwhile.
TEST_F(SmsFixture, AnAcceptedAnswerThatCannotBeWrittenAtOnceIsWrittenLater)
{
    // A second handle on the same file plays the other workstation.
    auto other = db::Database::Open(m_folder.File("sms.mdb"), "test-key");
    // Keeps the blocked write from waiting long before it fails.
    m_database->SetBusyTimeout(100);
    FakeHttpServer gateway([&](const RecordedRequest& request) {
        if (request.target == "/sms.cgi")
        {
            // The file is taken inside the handler, before the reply goes out, so the sender has
            // already made its request but cannot store the answer yet. The uncommitted insert is
            // what keeps the file held.
            other->BeginTrans();
            other->Execute("INSERT INTO MessagesCodes (Code, Message) VALUES (7, 'HELD')");
            return Reply("ACCEPTED\nid=77\n");
        }
        return Reply("ENROUTE");
    });
    Queue("1", "m", "1/2/2026 10:00:00");
    CSmsSender sender = Sender(gateway);
    sender.RunCycle();
    EXPECT_FALSE(sender.GetLastError().empty()) << "the write failed";
    EXPECT_LT(sender.RunCycle(), 0) << "still held: nothing is sent";
    // Frees the file and discards the HELD row. The next cycle must then store the 77 it kept from
    // the first reply.
    other->Rollback();
    sender.RunCycle();
    EXPECT_EQ("77", Field(1, "MessageID"));
    const auto requests = gateway.Requests();
    // Counts the send requests alone, as the last cycle may also ask for a status.
    EXPECT_EQ(1, std::count_if(requests.begin(), requests.end(),
                               [](const RecordedRequest& r) { return r.target == "/sms.cgi"; }));
}

// Without its reply codes the sender could read no answer, "accepted" included: it sends nothing
// until it has read them.
TEST_F(SmsFixture, NothingIsSentBeforeTheReplyCodesAreRead)
{
    // Dropped before Sender() runs, so its LoadCodes call finds no table; the sender is still
    // created and has to refuse work in RunCycle with a negative result.
    m_database->DeleteTable("MessagesCodes");
    FakeHttpServer gateway([](const RecordedRequest&) { return Reply("ACCEPTED\nid=5\n"); });
    Queue("1", "m", "1/2/2026 10:00:00");
    CSmsSender sender = Sender(gateway);
    for (int i = 0; i < 2; ++i)
        EXPECT_LT(sender.RunCycle(), 0);
    EXPECT_TRUE(gateway.Requests().empty());
    EXPECT_EQ("0", Field(1, "StatusCode"));
    EXPECT_TRUE(sender.GetLastError().Contains("reply codes")) << sender.GetLastError();

    m_database->Execute("CREATE TABLE [MessagesCodes] ([ID] COUNTER PRIMARY KEY, [Code] LONG, [Message] TEXT(255))");
    AddCode(100, "ACCEPTED");
    // LoadCodes is not called again here: the cycle itself has to retry reading the codes before
    // it sends.
    EXPECT_EQ(100, sender.RunCycle());
    EXPECT_EQ(1u, gateway.Requests().size());
    EXPECT_EQ("5", Field(1, "MessageID"));
}

// A row left taken by a sender that ended during its request (the program killed) is of unknown
// outcome; a row taken a moment ago may be another sender's request still running.
TEST_F(SmsFixture, RowsLeftTakenByAnEndedSenderAreMarkedAndNotSent)
{
    FakeHttpServer gateway([](const RecordedRequest&) { return Reply("ACCEPTED\nid=5\n"); });
    // The two rows differ in the age of their send time, and that decides: the old one becomes
    // 1200, while the one stamped with the present time stays 1100.
    Queue("1", "left", "1/2/2026 10:00:00", kSmsSending, 0, "", "2026-01-02 10:00:05");
    // The temporary UTF-8 buffer lives until the end of this statement, long enough for Queue to
    // copy it into the SQL text.
    Queue("2", "running", "1/2/2026 10:00:00", kSmsSending, 0, "",
          ole::DateTime::Now().Format("%Y-%m-%d %H:%M:%S").utf8_str());
    CSmsSender sender = Sender(gateway);
    // Marking the abandoned row does not count as sending or polling, so the cycle returns 0.
    EXPECT_EQ(0, sender.RunCycle());
    EXPECT_TRUE(gateway.Requests().empty());
    EXPECT_EQ("1200", Field(1, "StatusCode"));
    EXPECT_EQ("1100", Field(2, "StatusCode"));
    EXPECT_TRUE(sender.GetLastError().Contains("unknown")) << sender.GetLastError();
    const std::vector<SmsOutcomeUnknown> told = sender.TakeOutcomesUnknown();
    ASSERT_EQ(1u, told.size());
    EXPECT_EQ(1, told[0].id);
    EXPECT_EQ("1", told[0].phone);
}

TEST_F(SmsFixture, LeavesOtherChannelsAndSkipsRowsWithoutAnIdentifier)
{
    FakeHttpServer gateway([](const RecordedRequest&) { return Reply("DELIVERED"); });
    Queue("1", "other channel", "1/2/2026 10:00:00", 0, 1);
    CSmsSender sender = Sender(gateway);
    EXPECT_EQ(0, sender.RunCycle());
    EXPECT_TRUE(gateway.Requests().empty());

    // This row has the earlier send time and would be polled first if the empty identifier did not
    // rule it out. Skipping it must not block the row behind it.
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
    // The bound is far above the 300 ms time-out, so a slow machine does not fail the test, yet a
    // request without a time-out would.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ("1200", Field(1, "StatusCode")) << "it may have been sent";
}

// The wait is 10 s doubled for each failure after the first: 3 failures give 10 * 2 * 2 = 40 s.
// The seventh would give 640 s and is cut to 600 s. The 40 checks that a long outage stays at the
// limit, where unchecked doubling would leave the 32-bit range.
TEST(SmsWait, BacksOffByDoublingUpToTenMinutes)
{
    using std::chrono::milliseconds;
    const std::pair<int, long> cases[] = {{0, 10000}, {1, 10000}, {2, 20000},
                                          {3, 40000}, {7, 600000}, {40, 600000}};
    for (const auto& [failures, wait] : cases)
        EXPECT_EQ(milliseconds(wait), CMessager::WaitAfter(failures)) << failures;
}

// The value is what follows the equals sign, or the whole line if there is none, with blanks
// trimmed. Without a line feed the result is empty, even though digits are there.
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
        // This server exists just to obtain a port number. It is destroyed at the end of the
        // block, so connections to that port are refused until the test starts a gateway there.
        FakeHttpServer closed([](const RecordedRequest&) { return Reply(""); });
        port = closed.GetPort();
    }
    Queue("1", "m", "1/2/2026 10:00:00");
    std::mutex mutex;
    std::vector<long> waits;
    std::unique_ptr<FakeHttpServer> gateway;
    std::atomic<bool> done{false};
    std::vector<wxString> reports;
    // Declared after everything the hooks capture, so it is destroyed first, also when an ASSERT
    // leaves the test early.
    CMessager messager;
    // Said once as the failure starts, not at every retry, and once as it ends.
    messager.SetReporter([&](const wxString& what) {
        std::lock_guard<std::mutex> lock(mutex);
        reports.push_back(what);
    });
    // Records the wait and returns at once instead of sleeping; true continues with the next
    // cycle, false ends the work. The gateway comes up during the third wait, so the fourth cycle
    // is the first to get through.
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
    // Gives the background work up to 200 * 20 ms = 4 s.
    for (int i = 0; i < 200 && !done; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Has to come before the checks, which read waits and reports without the lock.
    messager.Stop();
    ASSERT_TRUE(done);
    // Three refusals double the wait, and the first success resets it to 10 s. A refused
    // connection leaves the message queued, unlike a lost answer, since the gateway cannot have
    // received it.
    EXPECT_EQ((std::vector<long>{10000, 20000, 40000, 10000, 10000}), waits);
    EXPECT_EQ("100", Field(1, "StatusCode"));
    EXPECT_EQ("9", Field(1, "MessageID"));
    ASSERT_EQ(2u, reports.size());
    EXPECT_TRUE(reports[0].Contains("gateway")) << reports[0];
    // An empty text is the signal that the failure has ended.
    EXPECT_EQ("", reports[1]) << "the sender works again";
    EXPECT_FALSE(reports[0].Contains("127.0.0.1")) << reports[0];
}

// The program's thread tells the user of a message whose answer was lost, once and in its own
// words, and the cycles that work afterwards do not clear the notice as the end of a failure.
TEST_F(SmsFixture, AMessageOfUnknownOutcomeIsToldOnceAndTheNoticeStays)
{
    std::atomic<int> sends{0};
    FakeHttpServer gateway([&](const RecordedRequest& request) {
        ScriptedReply reply = Reply("ACCEPTED\nid=9\n");
        // Status requests get the same accepted reply but are not counted, so sends holds just the
        // attempts to send a message.
        if (request.target == "/sms.cgi" && ++sends == 1)
            reply.dropConnection = true;
        return reply;
    });
    Queue("+7 900 1", "first", "1/2/2026 10:00:00");
    const int first = LastId();
    Queue("+7 900 2", "second", "1/2/2026 10:00:01");
    std::mutex mutex;
    std::vector<std::pair<int, wxString>> notices;
    std::vector<wxString> reports;
    std::atomic<bool> done{false};
    // Needs no lock, as nothing but the waiter touches it.
    int waits = 0;
    CMessager messager;
    messager.SetNotifier([&](int id, const wxString& phone) {
        std::lock_guard<std::mutex> lock(mutex);
        notices.emplace_back(id, phone);
    });
    messager.SetReporter([&](const wxString& what) {
        std::lock_guard<std::mutex> lock(mutex);
        reports.push_back(what);
    });
    messager.SetWaiter([&](std::chrono::milliseconds) {
        // Lets four cycles run: the first loses its answer, the second sends the other message,
        // and the remaining ones give a repeated notice or a false report the chance to appear.
        if (++waits < 4)
            return true;
        done = true;
        return false;
    });
    messager.Start(m_database->OpenSecondConnection(), gateway.HostPort());
    for (int i = 0; i < 250 && !done; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    messager.Stop();
    ASSERT_TRUE(done);
    EXPECT_EQ((std::vector<std::pair<int, wxString>>{{first, "+7 900 1"}}), notices);
    // A lost answer goes to the notifier and not to the reporter, so no empty "works again" text
    // may follow it either. The front() call is evaluated only when the check fails, that is, when
    // there is an element.
    EXPECT_TRUE(reports.empty()) << reports.front();
    EXPECT_EQ("1200", Field(first, "StatusCode"));
    EXPECT_EQ("100", Field(LastId(), "StatusCode"));
    EXPECT_EQ(2, sends.load());
}

// Stopping the sender (at exit, before a compaction) ends a request that waits for the gateway,
// instead of holding the program until the request's time-out.
TEST_F(SmsFixture, StopInterruptsARequestInFlight)
{
    std::atomic<bool> asked{false};
    FakeHttpServer gateway([&](const RecordedRequest&) {
        asked = true;
        ScriptedReply reply;
        reply.neverAnswer = true;
        return reply;
    });
    Queue("1", "m", "1/2/2026 10:00:00");
    CMessager messager;
    // With a transfer time-out of 60 s, a Stop that merely waited for the request would overrun
    // the 10 s limit below.
    messager.SetTimeouts(2000, 60000);
    messager.Start(m_database->OpenSecondConnection(), gateway.HostPort());
    for (int i = 0; i < 250 && !asked; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The request has reached the gateway by now, so the row must end as 1200 and not return to
    // the queue.
    ASSERT_TRUE(asked);
    const auto start = std::chrono::steady_clock::now();
    messager.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ("1200", Field(1, "StatusCode"));
}

TEST_F(SmsFixture, StopDuringAWaitReturnsAtOnce)
{
    FakeHttpServer gateway([](const RecordedRequest&) { return Reply(""); });
    CMessager messager;
    messager.Start(m_database->OpenSecondConnection(), gateway.HostPort());
    // The queue is empty and no waiter is set, so this gives the messager time to finish its first
    // cycle and enter its own wait of 10 s. Stop has to wake it from that wait to return within a
    // second.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto start = std::chrono::steady_clock::now();
    messager.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_FALSE(messager.IsRunning());
}

} // namespace
