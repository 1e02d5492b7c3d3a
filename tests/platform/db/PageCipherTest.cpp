#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <sqlcipher/sqlite3.h>

#include <wx/filefn.h>

#include "TestDatabase.h"
#include "platform/db/PageCipher.h"
#include "tests/support/ChildProcess.h"

using dbtest::kPassword;
using dbtest::Number;

namespace {

using db::detail::CipherProvider;

CipherProvider Ours()
{
    CipherProvider provider{};
    db::detail::FillPageCipher(provider);
    return provider;
}

// The engine's own operations over the same library, the reference the page cipher must match.
CipherProvider Engines()
{
    CipherProvider provider{};
    sqlcipher_openssl_setup(&provider);
    return provider;
}

std::vector<unsigned char> Bytes(size_t size, unsigned seed)
{
    std::vector<unsigned char> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<unsigned char>((i * 131 + seed * 17 + (i >> 3)) & 0xff);
    return bytes;
}

// One provider with the context of one open file.
class Open
{
public:
    explicit Open(const CipherProvider& provider) : m_provider(provider)
    {
        sqlite3_initialize(); // as the engine is before it makes a file's context
        m_provider.ctx_init(&m_ctx);
    }
    ~Open() { m_provider.ctx_free(&m_ctx); }
    Open(const Open&) = delete;
    Open& operator=(const Open&) = delete;

    std::vector<unsigned char> Cipher(int mode, std::vector<unsigned char> key, std::vector<unsigned char> iv,
                                      std::vector<unsigned char> in, int* rc = nullptr)
    {
        std::vector<unsigned char> out(in.size());
        const int result = m_provider.cipher(m_ctx, mode, key.data(), static_cast<int>(key.size()), iv.data(),
                                             in.data(), static_cast<int>(in.size()), out.data());
        if (rc)
            *rc = result;
        return out;
    }

    std::vector<unsigned char> Hmac(int algorithm, std::vector<unsigned char> key, std::vector<unsigned char> in,
                                    const std::vector<unsigned char>* in2)
    {
        std::vector<unsigned char> out(m_provider.get_hmac_sz(m_ctx, algorithm));
        std::vector<unsigned char> second = in2 ? *in2 : std::vector<unsigned char>();
        EXPECT_EQ(SQLITE_OK, m_provider.hmac(m_ctx, algorithm, key.data(), static_cast<int>(key.size()), in.data(),
                                             static_cast<int>(in.size()), in2 ? second.data() : nullptr,
                                             static_cast<int>(second.size()), out.data()));
        return out;
    }

    const CipherProvider& Provider() const { return m_provider; }
    void* Context() const { return m_ctx; }

private:
    CipherProvider m_provider;
    void* m_ctx = nullptr;
};

// New files use `provider` while it lives; the page cipher again after it.
class Using
{
public:
    explicit Using(const CipherProvider& provider) { db::detail::UseCipherProvider(provider); }
    ~Using() { db::detail::UseCipherProvider(Ours()); }
};

std::string Pragma(const wxString& path, const wxString& password, const char* pragma)
{
    sqlite3* raw = nullptr;
    sqlite3_open_v2(path.utf8_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    const std::string key = password.utf8_string();
    sqlite3_key(raw, key.data(), static_cast<int>(key.size()));
    sqlite3_exec(raw, "PRAGMA cipher_compatibility = 3", nullptr, nullptr, nullptr);
    std::string answer;
    sqlite3_exec(
        raw, pragma,
        [](void* out, int, char** values, char**) {
            *static_cast<std::string*>(out) = values[0] ? values[0] : "";
            return 0;
        },
        &answer, nullptr);
    sqlite3_close(raw);
    return answer;
}

// The engine's check of every page, table and index, through the layer (its collations).
bool Intact(const wxString& path)
{
    return db::Database::Open(path, kPassword)->CheckIntegrity();
}

// Rows enough for a few hundred pages of tables and an index.
void Fill(db::Database& database)
{
    database.Execute("CREATE TABLE [Lines] ([ID] COUNTER PRIMARY KEY, [Name] TEXT(100), [Amount] DOUBLE)");
    database.Execute("CREATE INDEX [LinesName] ON [Lines] ([Name])");
    database.BeginTrans();
    for (int i = 1; i <= 3000; ++i)
        database.Execute(wxString::Format("INSERT INTO [Lines] ([Name], [Amount]) VALUES ('Строка номер %d', %d.5)",
                                          i, i % 97));
    database.CommitTrans();
}

} // namespace

// Each operation answers byte for byte what the engine's own does, on every size of page and
// digest, and a context that keeps its keys follows a change of key (as an attached file or a
// new password brings) in either direction and in the MAC.
TEST(PageCipher, OperationsMatchTheEnginesOwn)
{
    Open ours(Ours());
    Open engines(Engines());
    const auto keyA = Bytes(32, 1), keyB = Bytes(32, 2), ivA = Bytes(16, 3), ivB = Bytes(16, 4);
    struct Case
    {
        int mode;
        const std::vector<unsigned char>* key;
        const std::vector<unsigned char>* iv;
        size_t size;
    };
    const Case cases[] = {
        {1, &keyA, &ivA, 976}, {1, &keyA, &ivB, 976}, {0, &keyA, &ivA, 976}, {1, &keyB, &ivA, 976},
        {0, &keyB, &ivB, 4048}, {0, &keyA, &ivB, 976}, {1, &keyA, &ivA, 16}, {0, &keyA, &ivA, 65488},
    };
    unsigned seed = 10;
    for (const Case& c : cases)
    {
        const auto in = Bytes(c.size, seed++);
        int rc = -1;
        const auto mine = ours.Cipher(c.mode, *c.key, *c.iv, in, &rc);
        EXPECT_EQ(SQLITE_OK, rc);
        EXPECT_EQ(engines.Cipher(c.mode, *c.key, *c.iv, in), mine) << "mode " << c.mode << ", " << c.size << " bytes";
    }
    // Back and forth: what one direction wrote, the other reads.
    const auto page = Bytes(976, 99);
    EXPECT_EQ(page, ours.Cipher(0, keyB, ivB, ours.Cipher(1, keyB, ivB, page)));

    const auto pageNumber = Bytes(4, 7);
    for (int algorithm : {0, 1, 2})
    {
        EXPECT_EQ(engines.Provider().get_hmac_sz(engines.Context(), algorithm),
                  ours.Provider().get_hmac_sz(ours.Context(), algorithm));
        for (const auto* key : {&keyA, &keyA, &keyB, &keyA})
        {
            const auto in = Bytes(992, seed++);
            EXPECT_EQ(engines.Hmac(algorithm, *key, in, &pageNumber), ours.Hmac(algorithm, *key, in, &pageNumber))
                << "digest " << algorithm;
            EXPECT_EQ(engines.Hmac(algorithm, *key, in, nullptr), ours.Hmac(algorithm, *key, in, nullptr));
        }
    }

    auto salt = Bytes(16, 5);
    const std::string pass = "пароль салона";
    for (int algorithm : {0, 1, 2})
    {
        std::vector<unsigned char> mine(32), theirs(32);
        ASSERT_EQ(SQLITE_OK, ours.Provider().kdf(ours.Context(), algorithm,
                                                 reinterpret_cast<const unsigned char*>(pass.data()),
                                                 static_cast<int>(pass.size()), salt.data(), 16, 4000, 32, mine.data()));
        engines.Provider().kdf(engines.Context(), algorithm, reinterpret_cast<const unsigned char*>(pass.data()),
                               static_cast<int>(pass.size()), salt.data(), 16, 4000, 32, theirs.data());
        EXPECT_EQ(theirs, mine);
    }
    EXPECT_STREQ(engines.Provider().get_cipher(engines.Context()), ours.Provider().get_cipher(ours.Context()));
    EXPECT_EQ(engines.Provider().get_key_sz(engines.Context()), ours.Provider().get_key_sz(ours.Context()));
    EXPECT_EQ(engines.Provider().get_iv_sz(engines.Context()), ours.Provider().get_iv_sz(ours.Context()));
    EXPECT_EQ(engines.Provider().get_block_sz(engines.Context()), ours.Provider().get_block_sz(ours.Context()));

    // Every page written gets vectors of its own, also past the bytes drawn at once.
    std::vector<std::vector<unsigned char>> vectors;
    for (int page = 0; page < 200; ++page)
    {
        std::vector<unsigned char> reserve(48);
        ASSERT_EQ(SQLITE_OK, ours.Provider().random(ours.Context(), reserve.data(), 48));
        EXPECT_EQ(std::find(vectors.begin(), vectors.end(), reserve), vectors.end());
        vectors.push_back(reserve);
    }

    // What the engine never hands over: a length that is no whole number of blocks, a short key.
    int rc = SQLITE_OK;
    ours.Cipher(1, keyA, ivA, Bytes(100, 1), &rc);
    EXPECT_EQ(SQLITE_ERROR, rc);
    ours.Cipher(1, Bytes(16, 1), ivA, Bytes(96, 1), &rc);
    EXPECT_EQ(SQLITE_ERROR, rc);
}

// The program's files use the page cipher, and a file written by either side opens on the other:
// written by the engine's own operations it reads and takes rows under the page cipher, and what
// the page cipher wrote (a page copy among it) reads back whole under the engine's own.
TEST(PageCipher, FilesOfEitherSideOpenOnTheOther)
{
    dbtest::TempFolder folder;
    const wxString byEngine = folder.File("by-engine.mdb");
    const wxString byUs = folder.File("by-us.mdb");
    const wxString copy = folder.File("copy.mdb");
    {
        auto database = db::Database::Create(byUs, kPassword);
        Fill(*database);
        database->Execute("UPDATE [Lines] SET [Amount] = [Amount] + 1 WHERE [ID] MOD 3 = 0");
        database->BackupTo(copy);
    }
    EXPECT_EQ("openssl-kept-contexts", Pragma(byUs, kPassword, "PRAGMA cipher_provider"));
    {
        Using engines(Engines());
        EXPECT_EQ("openssl", Pragma(byUs, kPassword, "PRAGMA cipher_provider"));
        for (const wxString& path : {byUs, copy})
        {
            EXPECT_TRUE(Intact(path));
            auto database = db::Database::Open(path, kPassword);
            EXPECT_EQ(3000, Number(*database, "SELECT Count(*) FROM [Lines] WHERE [Name] LIKE 'Строка*'"));
            EXPECT_EQ(1000, Number(*database, "SELECT Count(*) FROM [Lines] WHERE [Amount] = ([ID] MOD 97) + 1.5"));
        }
        auto database = db::Database::Create(byEngine, kPassword);
        Fill(*database);
    }
    EXPECT_TRUE(Intact(byEngine));
    auto database = db::Database::Open(byEngine, kPassword);
    EXPECT_EQ(3000, Number(*database, "SELECT Count(*) FROM [Lines] WHERE [Name] >= 'Строка'"));
    database->Execute("DELETE FROM [Lines] WHERE [ID] > 1500");
    database->Execute("INSERT INTO [Lines] ([Name], [Amount]) VALUES ('после', 1)");
    database.reset();
    Using engines(Engines());
    EXPECT_TRUE(Intact(byEngine));
    EXPECT_EQ(1501, Number(*db::Database::Open(byEngine, kPassword), "SELECT Count(*) FROM [Lines]"));
}

// A file opened ahead on a thread that keeps its key: an open with another password does not take
// that key and fails, and the opens with the same password after it (the first taking the key)
// read the file.
TEST(PageCipher, AKeyDerivedAheadServesOneOpenWithTheSamePassword)
{
    dbtest::TempFolder folder;
    const wxString path = folder.File("ahead.mdb");
    Fill(*db::Database::Create(path, kPassword));
    for (const bool samePassword : {false, true})
    {
        std::thread ahead([&] {
            const db::KeyKeeping keeping;
            db::Database::Open(path, kPassword);
        });
        ahead.join();
        if (!samePassword)
            EXPECT_THROW(db::Database::Open(path, wxString(kPassword) + "x"), db::Exception);
        for (int open = 0; open < 2; ++open)
            EXPECT_EQ(3000, Number(*db::Database::Open(path, kPassword), "SELECT Count(*) FROM [Lines]"));
        db::ForgetKeptKeys();
    }
}

// A file whose link reaches a copy of it (a backup of the salon's own file: the same salt and
// password) is opened ahead: each of its keys is derived twice there, and the opens after it, which
// derive each twice too, take them or derive them, and never wait for one nobody derives.
TEST(PageCipher, KeysDerivedTwiceAheadNeverKeepAnOpenWaiting)
{
    dbtest::TempFolder folder;
    const wxString path = folder.File("salon.mdb");
    const wxString copy = folder.File("backup.mdb");
    Fill(*db::Database::Create(path, kPassword));
    ASSERT_TRUE(wxCopyFile(path, copy));
    db::Database::Open(path, kPassword)->CreateLinkedTable("lnk_Lines", copy, kPassword, "Lines");
    std::thread ahead([&] {
        const db::KeyKeeping keeping;
        db::Database::Open(path, kPassword);
    });
    ahead.join();
    const testsupport::ChildEnd end = testsupport::RunInChild([&] {
        for (int open = 0; open < 2; ++open)
            if (Number(*db::Database::Open(path, kPassword), "SELECT Count(*) FROM [lnk_Lines]") != 3000)
                return 1;
        return 0;
    });
    db::ForgetKeptKeys();
    EXPECT_FALSE(end.timedOut) << "an open waited for a key nobody derives";
    EXPECT_TRUE(end.exited && end.status == 0) << end.status << " " << end.signal;
}
