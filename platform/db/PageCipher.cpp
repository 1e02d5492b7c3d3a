/*
 * Gives the SQLCipher engine its page encryption, page HMACs, key derivation and random bytes,
 * computed by OpenSSL. InstallPageCipher starts the engine and registers a table of the functions
 * here; the engine then has a FileState made for a file and passes it back with each page, so that
 * a context already keyed is reused instead of being keyed again. Key derivation uses no file
 * state but a store shared by the process: a thread that called KeepDerivedKeys(true) puts its
 * keys there, and other threads take them out, waiting for one still being derived.
 */
#include "platform/db/PageCipher.h"

#include "platform/db/MadeAhead.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include <pthread.h>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/params.h>
#include <openssl/rand.h>

#include <sqlcipher/sqlite3.h>

namespace db {
namespace detail {

namespace {

// The engine's codes of the HMAC (and PBKDF2) digests and of the cipher's direction.
constexpr int kSha1 = VELMORA_HMAC_SHA1;
constexpr int kSha256 = VELMORA_HMAC_SHA256;
constexpr int kSha512 = VELMORA_HMAC_SHA512;
// Sizes the per-digest arrays of FileState, which are indexed by the engine's digest code itself:
// each code must be below this.
constexpr int kDigests = 3;
constexpr int kEncrypt = VELMORA_CIPHER_ENCRYPT;
constexpr int kKeySize = 32;
constexpr int kBlockSize = 16;
// Hmac refuses a longer key, so a key it accepts fits its slot in FileState::macKey.
constexpr int kMaxMacKey = 64;
// Random bytes drawn at once for the initialisation vectors of the pages a file writes (48 a
// page): one call of the generator serves some eighty pages instead of one.
constexpr int kRandomStock = 4096;

// Counts the forks of the process: a child never uses random bytes its parent drew.
std::atomic<unsigned> g_forks{0};

// Null for a code that is not one of the three; Hmac relies on this to refuse it before using the
// code as an index.
const char* DigestName(int algorithm)
{
    switch (algorithm)
    {
    case kSha1: return "SHA1";
    case kSha256: return "SHA256";
    case kSha512: return "SHA512";
    default: return nullptr;
    }
}

int DigestSize(int algorithm)
{
    switch (algorithm)
    {
    case kSha1: return 20;
    case kSha256: return 32;
    case kSha512: return 64;
    default: return 0;
    }
}

// The PBKDF2 call takes a digest object, where the fetched HMAC takes the digest's name.
const EVP_MD* LegacyDigest(int algorithm)
{
    switch (algorithm)
    {
    case kSha1: return EVP_sha1();
    case kSha256: return EVP_sha256();
    case kSha512: return EVP_sha512();
    default: return nullptr;
    }
}

// The implementations, looked up in the library once per process (a lookup takes the library's
// locks and costs as much as the work on a page).
struct Algorithms
{
    // Each stays null when its lookup failed; Cipher and Hmac check for that and return an error.
    EVP_CIPHER* aes = nullptr;
    EVP_MAC* hmac = nullptr;
};

// The fork handler is registered in the same one-time step, so it counts each later fork once, in
// the child.
const Algorithms& Fetched()
{
    static Algorithms algorithms;
    static std::once_flag once;
    std::call_once(once, [] {
        pthread_atfork(nullptr, nullptr, [] { g_forks.fetch_add(1, std::memory_order_relaxed); });
        algorithms.aes = EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr);
        algorithms.hmac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    });
    return algorithms;
}

// What one open file keeps between its pages. The engine uses a file's codec from one thread at a
// time (under the connection's lock), and so this state too.
struct FileState
{
    // Index 0 decrypts and 1 encrypts. With a context for each, a file that alternates between
    // reading and writing pages does not set its key again at every turn.
    EVP_CIPHER_CTX* cipher[2] = {};
    unsigned char cipherKey[2][kKeySize] = {};
    bool cipherKeyed[2] = {};
    EVP_MAC_CTX* mac[kDigests] = {};
    unsigned char macKey[kDigests][kMaxMacKey] = {};
    int macKeySize[kDigests] = {};
    unsigned char random[kRandomStock] = {};
    // The unused bytes are the last randomLeft of the stock; 0 at the start makes the first
    // request draw one.
    int randomLeft = 0;
    unsigned randomForks = 0;
};

const char* ProviderName(void*)
{
    return "openssl-kept-contexts";
}

const char* ProviderVersion(void*)
{
    return OpenSSL_version(OPENSSL_VERSION);
}

int AddRandom(void*, const void* buffer, int length)
{
    // The entropy estimate of 0 mixes the bytes in without counting them as randomness.
    RAND_add(buffer, length, 0);
    return SQLITE_OK;
}

int Random(void* ctx, void* buffer, int length)
{
    auto* state = static_cast<FileState*>(ctx);
    auto* out = static_cast<unsigned char*>(buffer);
    // Requests above 1024 bytes, a quarter of the stock, go straight to the generator, as do calls
    // without a file state.
    if (!state || length < 0 || length > kRandomStock / 4)
        return RAND_bytes(out, length) == 1 ? SQLITE_OK : SQLITE_ERROR;
    const unsigned forks = g_forks.load(std::memory_order_relaxed);
    // A rest too short for the request is dropped: with 10 bytes left and 16 wanted, a whole new
    // stock is drawn. A changed fork count drops the rest too, since parent and child hold the
    // same bytes.
    if (state->randomLeft < length || state->randomForks != forks)
    {
        // Set before the draw, so that after a failed one the next call draws again instead of
        // serving what the buffer holds.
        state->randomLeft = 0;
        if (RAND_bytes(state->random, kRandomStock) != 1)
            return SQLITE_ERROR;
        state->randomLeft = kRandomStock;
        state->randomForks = forks;
    }
    // Bytes are served from the front: with 4096 left the first 16 come from offset 0, and with
    // 4080 left the next come from offset 16.
    unsigned char* taken = state->random + kRandomStock - state->randomLeft;
    std::memcpy(out, taken, length);
    OPENSSL_cleanse(taken, length); // each byte serves once
    state->randomLeft -= length;
    return SQLITE_OK;
}

// Computes the HMAC over `in` followed by `in2`, which may be null, and succeeds only when the
// whole digest was written.
int Hmac(void* ctx, int algorithm, const unsigned char* key, int keySize, const unsigned char* in, int inSize,
         const unsigned char* in2, int in2Size, unsigned char* out)
{
    auto* state = static_cast<FileState*>(ctx);
    const char* digest = DigestName(algorithm);
    if (!state || !in || !digest || keySize <= 0 || keySize > kMaxMacKey || !Fetched().hmac)
        return SQLITE_ERROR;
    EVP_MAC_CTX*& mac = state->mac[algorithm];
    if (!mac && !(mac = EVP_MAC_CTX_new(Fetched().hmac)))
        return SQLITE_ERROR;
    int ok;
    if (state->macKeySize[algorithm] == keySize && std::memcmp(state->macKey[algorithm], key, keySize) == 0)
        ok = EVP_MAC_init(mac, nullptr, 0, nullptr); // the same key: its prepared state is reused
    else
    {
        OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string("digest", const_cast<char*>(digest), 0),
                               OSSL_PARAM_construct_end()};
        // Cleared until the new key is in place. Since keySize is above 0 here, a size of 0
        // matches no key, and a failed init cannot pass for a keyed context.
        state->macKeySize[algorithm] = 0;
        ok = EVP_MAC_init(mac, key, keySize, params);
        if (ok)
        {
            std::memcpy(state->macKey[algorithm], key, keySize);
            state->macKeySize[algorithm] = keySize;
        }
    }
    size_t written = 0;
    ok = ok && EVP_MAC_update(mac, in, inSize) && (!in2 || EVP_MAC_update(mac, in2, in2Size)) &&
         EVP_MAC_final(mac, out, &written, DigestSize(algorithm));
    if (!ok)
    {
        // The context may have stopped halfway, so the next call sets key and digest anew.
        state->macKeySize[algorithm] = 0;
        return SQLITE_ERROR;
    }
    return written == static_cast<size_t>(DigestSize(algorithm)) ? SQLITE_OK : SQLITE_ERROR;
}

// Keys a thread derived ahead (KeepDerivedKeys) for an open of the same file soon after.
void WipeKey(std::vector<unsigned char>& key)
{
    WipeBytes(key.data(), key.size());
}

MadeAhead<std::vector<unsigned char>>& Kept()
{
    // At most 8 keys are held or being derived at once; beyond that a key is derived without being
    // kept.
    static MadeAhead<std::vector<unsigned char>> kept(8, WipeKey);
    return kept;
}

// Decides for each thread whether Kdf puts keys into the store or takes them from it.
thread_local bool t_keepKeys = false;

// The plain PBKDF2 computation, with workfactor as its iteration count; the store is not touched.
int Derive(int algorithm, const unsigned char* pass, int passSize, const unsigned char* salt, int saltSize,
           int workfactor, int keySize, unsigned char* key)
{
    const EVP_MD* digest = LegacyDigest(algorithm);
    if (!digest)
        return SQLITE_ERROR;
    return PKCS5_PBKDF2_HMAC(reinterpret_cast<const char*>(pass), passSize, salt, saltSize, workfactor, digest,
                             keySize, key) == 1
               ? SQLITE_OK
               : SQLITE_ERROR;
}

int Kdf(void*, int algorithm, const unsigned char* pass, int passSize, const unsigned char* salt, int saltSize,
        int workfactor, int keySize, unsigned char* key)
{
    if (passSize < 0 || saltSize < 0 || keySize <= 0)
        return SQLITE_ERROR;
    // The salt's size stands before the salt, so different inputs never give the same string: salt
    // "ab" with password "c" starts its tail with "2/", salt "a" with password "bc" with "1/".
    SecretBytes inputs{std::to_string(algorithm) + "/" + std::to_string(workfactor) + "/" + std::to_string(keySize) +
                       "/" + std::to_string(saltSize) + "/"};
    inputs.bytes.append(reinterpret_cast<const char*>(salt), static_cast<size_t>(saltSize));
    inputs.bytes.append(reinterpret_cast<const char*>(pass), static_cast<size_t>(passSize));
    if (!t_keepKeys)
    {
        bool taken = false;
        // Waits while another thread derives this very key. If that thread fails, or there is no
        // such key, nothing is taken and the key is derived here.
        Kept().Take(inputs.bytes, [&](const std::vector<unsigned char>& kept) {
            taken = kept.size() == static_cast<size_t>(keySize);
            if (taken)
                std::memcpy(key, kept.data(), kept.size());
        });
        return taken ? SQLITE_OK : Derive(algorithm, pass, passSize, salt, saltSize, workfactor, keySize, key);
    }
    // Derived for an open to come; one asking meanwhile waits for it.
    auto ticket = Kept().Reserve(inputs.bytes);
    const int result = Derive(algorithm, pass, passSize, salt, saltSize, workfactor, keySize, key);
    // On a failed derivation the ticket goes unkept at the return, which removes the piece and
    // wakes the waiting threads to derive for themselves.
    if (ticket && result == SQLITE_OK)
        ticket->Keep(std::vector<unsigned char>(key, key + keySize));
    return result;
}

int Cipher(void* ctx, int mode, const unsigned char* key, int keySize, const unsigned char* iv,
           const unsigned char* in, int inSize, unsigned char* out)
{
    auto* state = static_cast<FileState*>(ctx);
    // Padding is off, so only whole blocks can be processed.
    if (!state || keySize != kKeySize || inSize < 0 || inSize % kBlockSize != 0 || !Fetched().aes)
        return SQLITE_ERROR;
    const int direction = mode == kEncrypt ? 1 : 0;
    EVP_CIPHER_CTX*& cipher = state->cipher[direction];
    if (!cipher && !(cipher = EVP_CIPHER_CTX_new()))
        return SQLITE_ERROR;
    int ok;
    if (state->cipherKeyed[direction] && std::memcmp(state->cipherKey[direction], key, kKeySize) == 0)
        ok = EVP_CipherInit_ex2(cipher, nullptr, nullptr, iv, direction, nullptr); // the key schedule is kept
    else
    {
        state->cipherKeyed[direction] = false;
        // Without padding the output is as long as the input. With it, decryption would hold back
        // the last block and the size check below would fail.
        ok = EVP_CipherInit_ex2(cipher, Fetched().aes, key, iv, direction, nullptr) &&
             EVP_CIPHER_CTX_set_padding(cipher, 0);
        if (ok)
        {
            std::memcpy(state->cipherKey[direction], key, kKeySize);
            state->cipherKeyed[direction] = true;
        }
    }
    int written = 0;
    int last = 0;
    ok = ok && EVP_CipherUpdate(cipher, out, &written, in, inSize) && written == inSize &&
         EVP_CipherFinal_ex(cipher, out + written, &last) && last == 0;
    if (!ok)
    {
        // Forces a full init next time, as the context's state is unknown after a failure.
        state->cipherKeyed[direction] = false;
        return SQLITE_ERROR;
    }
    return SQLITE_OK;
}

const char* CipherName(void*)
{
    return OBJ_nid2sn(NID_aes_256_cbc);
}

int KeySize(void*)
{
    return kKeySize;
}

int IvSize(void*)
{
    return kBlockSize;
}

int BlockSize(void*)
{
    return kBlockSize;
}

int HmacSize(void*, int algorithm)
{
    return DigestSize(algorithm);
}

int ContextInit(void** ctx)
{
    // Done before the file can draw its random stock, so the fork handler is in place by then.
    Fetched();
    void* memory = sqlcipher_malloc(sizeof(FileState));
    if (!memory)
        return SQLITE_NOMEM;
    *ctx = new (memory) FileState();
    return SQLITE_OK;
}

int ContextFree(void** ctx)
{
    auto* state = static_cast<FileState*>(*ctx);
    if (!state)
        return SQLITE_OK;
    // Contexts are made on first use, so some may still be null, which OpenSSL's free functions
    // accept.
    for (EVP_CIPHER_CTX* cipher : state->cipher)
        EVP_CIPHER_CTX_free(cipher);
    for (EVP_MAC_CTX* mac : state->mac)
        EVP_MAC_CTX_free(mac);
    state->~FileState();
    sqlcipher_free(state, sizeof(FileState)); // wipes the kept keys
    *ctx = nullptr;
    return SQLITE_OK;
}

int FipsStatus(void*)
{
    return 0;
}

} // namespace

// Only fills the table; the engine sees none of it until UseCipherProvider registers it.
void FillPageCipher(CipherProvider& provider)
{
    // No set-up is needed here, as the algorithms are looked up on first use.
    provider.init = nullptr;
    provider.shutdown = nullptr;
    provider.get_provider_name = ProviderName;
    provider.add_random = AddRandom;
    provider.random = Random;
    provider.hmac = Hmac;
    provider.kdf = Kdf;
    provider.cipher = Cipher;
    provider.get_cipher = CipherName;
    provider.get_key_sz = KeySize;
    provider.get_iv_sz = IvSize;
    provider.get_block_sz = BlockSize;
    provider.get_hmac_sz = HmacSize;
    provider.ctx_init = ContextInit;
    provider.ctx_free = ContextFree;
    provider.fips_status = FipsStatus;
    provider.get_provider_version = ProviderVersion;
}

// Registers a copy, so the caller's table may be a local variable.
void UseCipherProvider(const CipherProvider& provider)
{
    // The engine owns the registered table and keeps it on its list until it shuts down.
    auto* copy = static_cast<CipherProvider*>(sqlcipher_malloc(sizeof(CipherProvider)));
    if (!copy)
        return;
    *copy = provider;
    sqlcipher_register_provider(copy);
}

// Holds for the calling thread until changed. While it is on, that thread derives every key
// itself, even one already in the store.
void KeepDerivedKeys(bool keep)
{
    t_keepKeys = keep;
}

// A key still being derived is not touched and enters the store when it is done.
void ForgetDerivedKeys()
{
    Kept().ForgetMade();
}

// Later calls do nothing, and a call made during the first waits until the table is registered.
void InstallPageCipher()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // The engine registers its own table as it starts; this one comes after it.
        sqlite3_initialize();
        CipherProvider provider{};
        FillPageCipher(provider);
        UseCipherProvider(provider);
    });
}

} // namespace detail
} // namespace db
