#pragma once

namespace db {
namespace detail {

// The engine's table of crypto operations, in the engine's own order: every page it reads or
// writes goes through `hmac` and `cipher`, a key through `kdf`.
struct CipherProvider
{
    int (*init)(void);
    void (*shutdown)(void);
    const char* (*get_provider_name)(void* ctx);
    int (*add_random)(void* ctx, const void* buffer, int length);
    int (*random)(void* ctx, void* buffer, int length);
    int (*hmac)(void* ctx, int algorithm, const unsigned char* hmac_key, int key_sz, const unsigned char* in,
                int in_sz, const unsigned char* in2, int in2_sz, unsigned char* out);
    int (*kdf)(void* ctx, int algorithm, const unsigned char* pass, int pass_sz, const unsigned char* salt,
               int salt_sz, int workfactor, int key_sz, unsigned char* key);
    int (*cipher)(void* ctx, int mode, const unsigned char* key, int key_sz, const unsigned char* iv,
                  const unsigned char* in, int in_sz, unsigned char* out);
    const char* (*get_cipher)(void* ctx);
    int (*get_key_sz)(void* ctx);
    int (*get_iv_sz)(void* ctx);
    int (*get_block_sz)(void* ctx);
    int (*get_hmac_sz)(void* ctx, int algorithm);
    int (*ctx_init)(void** ctx);
    int (*ctx_free)(void** ctx);
    int (*fips_status)(void* ctx);
    const char* (*get_provider_version)(void* ctx);
    CipherProvider* next; // the engine's list of registered tables
};

// The page cipher of this program: the same AES-256-CBC, HMAC and PBKDF2 of libcrypto that the
// engine's own operations use, so every page is the same, but the algorithms are looked up once
// per process and each open file keeps its cipher and MAC contexts with their keys between pages
// instead of making them anew for every page.
void FillPageCipher(CipherProvider& provider);

// Makes `provider` the one that files opened from now on use.
void UseCipherProvider(const CipherProvider& provider);

// Once per process, before the first file is opened: the page cipher above for every file.
void InstallPageCipher();

} // namespace detail
} // namespace db
