/* The engine's table of crypto operations and the few entry points of the engine that take it
   (none is in the engine's public header). The engine is compiled in platform/db/EngineUnit.c,
   which checks this copy against the engine's own definitions: an engine whose table, codes or
   entry points differ fails to build. C and C++. */
#ifndef VELMORA_DB_CIPHER_PROVIDER_H
#define VELMORA_DB_CIPHER_PROVIDER_H

#ifdef __cplusplus
extern "C" {
#endif

/* In the engine's own order: every page it reads or writes goes through `hmac` and `cipher`, a key
   through `kdf`; `next` is the engine's list of registered tables. */
typedef struct velmora_cipher_provider velmora_cipher_provider;
struct velmora_cipher_provider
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
    velmora_cipher_provider* next;
};

/* The engine's codes of the cipher's direction and of the HMAC (and PBKDF2) digests. */
enum
{
    VELMORA_CIPHER_DECRYPT = 0,
    VELMORA_CIPHER_ENCRYPT = 1,
    VELMORA_HMAC_SHA1 = 0,
    VELMORA_HMAC_SHA256 = 1,
    VELMORA_HMAC_SHA512 = 2
};

#ifndef VELMORA_ENGINE_UNIT /* the engine's unit has the engine's own declarations */
/* Makes the table the one that files opened from now on use; the engine owns it from then on. */
int sqlcipher_register_provider(velmora_cipher_provider* provider);
/* The engine's memory, which it wipes when it is given back. */
void* sqlcipher_malloc(unsigned long long size);
void sqlcipher_free(void* memory, unsigned long long size);
/* Fills the table with the engine's own operations over OpenSSL. */
int sqlcipher_openssl_setup(velmora_cipher_provider* provider);
#endif

#ifdef __cplusplus
}
#endif

#endif
