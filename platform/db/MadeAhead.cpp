/*
 * Wipes secrets through OpenSSL's cleansing call, skipping null or empty memory.
 */
#include "platform/db/MadeAhead.h"

#include <openssl/crypto.h>

namespace db {

void WipeBytes(void* data, size_t size)
{
    if (data && size > 0)
        OPENSSL_cleanse(data, size);
}

} // namespace db
