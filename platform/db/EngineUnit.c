/* The database engine, compiled from its amalgamation in this one unit, and after it the checks
   that the layer's copy of the engine's crypto table (CipherProvider.h) is the engine's own: a
   member moved, added, dropped or retyped, a code renumbered or an entry point changed stops the
   build here instead of making a program that hands the engine the wrong functions. */
#include "sqlite3.c"

#include <stddef.h>

#define VELMORA_ENGINE_UNIT
#include "platform/db/CipherProvider.h"

#define VELMORA_SAME_TYPE(a, b) __builtin_types_compatible_p(__typeof__(a), __typeof__(b))
#define VELMORA_SAME_MEMBER(member)                                                                  \
    _Static_assert(offsetof(sqlcipher_provider, member) == offsetof(velmora_cipher_provider, member), \
                   "the engine's crypto table moved " #member);                                       \
    _Static_assert(VELMORA_SAME_TYPE(((sqlcipher_provider*)0)->member, ((velmora_cipher_provider*)0)->member), \
                   "the engine's crypto table changed the type of " #member)

_Static_assert(sizeof(sqlcipher_provider) == sizeof(velmora_cipher_provider),
               "the engine's crypto table has members the layer's copy lacks");
VELMORA_SAME_MEMBER(init);
VELMORA_SAME_MEMBER(shutdown);
VELMORA_SAME_MEMBER(get_provider_name);
VELMORA_SAME_MEMBER(add_random);
VELMORA_SAME_MEMBER(random);
VELMORA_SAME_MEMBER(hmac);
VELMORA_SAME_MEMBER(kdf);
VELMORA_SAME_MEMBER(cipher);
VELMORA_SAME_MEMBER(get_cipher);
VELMORA_SAME_MEMBER(get_key_sz);
VELMORA_SAME_MEMBER(get_iv_sz);
VELMORA_SAME_MEMBER(get_block_sz);
VELMORA_SAME_MEMBER(get_hmac_sz);
VELMORA_SAME_MEMBER(ctx_init);
VELMORA_SAME_MEMBER(ctx_free);
VELMORA_SAME_MEMBER(fips_status);
VELMORA_SAME_MEMBER(get_provider_version);
/* The list's link points at the engine's table in the one and at the copy in the other. */
_Static_assert(offsetof(sqlcipher_provider, next) == offsetof(velmora_cipher_provider, next),
               "the engine's crypto table moved next");
_Static_assert(VELMORA_SAME_TYPE(((sqlcipher_provider*)0)->next, sqlcipher_provider*),
               "the engine's crypto table changed the type of next");

_Static_assert(SQLCIPHER_DECRYPT == VELMORA_CIPHER_DECRYPT && SQLCIPHER_ENCRYPT == VELMORA_CIPHER_ENCRYPT,
               "the engine renumbered the cipher's directions");
_Static_assert(SQLCIPHER_HMAC_SHA1 == VELMORA_HMAC_SHA1 && SQLCIPHER_HMAC_SHA256 == VELMORA_HMAC_SHA256 &&
                   SQLCIPHER_HMAC_SHA512 == VELMORA_HMAC_SHA512 && SQLCIPHER_PBKDF2_HMAC_SHA1 == VELMORA_HMAC_SHA1 &&
                   SQLCIPHER_PBKDF2_HMAC_SHA256 == VELMORA_HMAC_SHA256 &&
                   SQLCIPHER_PBKDF2_HMAC_SHA512 == VELMORA_HMAC_SHA512,
               "the engine renumbered its digests");

/* The entry points, as CipherProvider.h declares them for the layer. */
_Static_assert(VELMORA_SAME_TYPE(sqlcipher_register_provider, int(sqlcipher_provider*)),
               "the engine changed sqlcipher_register_provider");
_Static_assert(VELMORA_SAME_TYPE(sqlcipher_malloc, void*(unsigned long long)), "the engine changed sqlcipher_malloc");
_Static_assert(VELMORA_SAME_TYPE(sqlcipher_free, void(void*, unsigned long long)), "the engine changed sqlcipher_free");
_Static_assert(VELMORA_SAME_TYPE(sqlcipher_openssl_setup, int(sqlcipher_provider*)),
               "the engine changed sqlcipher_openssl_setup");
