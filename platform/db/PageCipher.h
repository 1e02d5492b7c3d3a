#pragma once

#include "platform/db/CipherProvider.h"

namespace db {
namespace detail {

// The engine's table of crypto operations (CipherProvider.h, checked against the engine's own
// definition when the engine is built).
using CipherProvider = velmora_cipher_provider;

// The page cipher of this program: the same AES-256-CBC, HMAC and PBKDF2 of libcrypto that the
// engine's own operations use, so every page is the same, but the algorithms are looked up once
// per process and each open file keeps its cipher and MAC contexts with their keys between pages
// instead of making them anew for every page. The engine's own operations make all of that anew
// for every page: its online copy of the five-year benchmark file took 14.8-15.0 s of processor
// with them against 8.4-9.4 s with this cipher (SQLCipher 4.14).
void FillPageCipher(CipherProvider& provider);

// Makes `provider` the one that files opened from now on use.
void UseCipherProvider(const CipherProvider& provider);

// Whether the keys this thread derives from now on are kept for one later derivation of the same
// key on another thread, which takes it instead (waiting for one still being derived).
void KeepDerivedKeys(bool keep);
// Wipes the kept keys that are done.
void ForgetDerivedKeys();

// Once per process, before the first file is opened: the page cipher above for every file.
void InstallPageCipher();

} // namespace detail
} // namespace db
