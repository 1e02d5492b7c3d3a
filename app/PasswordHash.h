#pragma once
// The stored form of a user's password in [Users].Password. Every component that writes or checks
// that column goes through these functions.
//
// Stored form: "pbkdf2-sha256$<iterations>$<salt, hex>$<hash, hex>" — PBKDF2-HMAC-SHA256 over the
// password's UTF-8 bytes with a random salt per password. The empty password has no stored form:
// its column is Null. Databases written before the hash hold the old scrambled form (hex digits
// only); it is still recognised, so that the next successful login can replace it.

#include <wx/string.h>

// The stored form of the password; the empty text for the empty password (stored as Null).
// Each call draws a new salt, so two calls never give the same text.
wxString HashPassword(const wxString& password);

enum class PasswordMatch
{
    None,
    Hashed,  // matched a stored hash
    Legacy,  // matched the old scrambled form: the caller stores HashPassword's form instead
};

// Compares the password with a stored value; a Null column is passed as the empty text.
PasswordMatch VerifyPassword(const wxString& password, const wxString& stored);

// Makes on the calling thread the comparison a VerifyPassword of the same password and stored
// value on another thread will make: that one takes its answer (waiting for it while it is
// made) instead of stretching the password again, so that a start can stretch it while other
// set-up runs. The work is the same; only its time and thread change. One answer is kept, until
// it is taken or forgotten.
void PrepareVerification(const wxString& password, const wxString& stored);
void ForgetPreparedVerification();

// The old scrambled form: each byte of the password in code page 1251, sign-extended, combined
// with a fixed constant and written as "%x". Only for recognising old values.
wxString LegacyScramblePassword(const wxString& password);
