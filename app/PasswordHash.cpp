#include "app/PasswordHash.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <wx/arrstr.h>
#include <wx/strconv.h>

#include "platform/db/MadeAhead.h"

namespace {

const char kScheme[] = "pbkdf2-sha256";
// The work factor of new hashes; stored hashes carry their own, so it may grow later.
constexpr int kIterations = 600000;
constexpr int kMaxIterations = 10000000;
constexpr size_t kSaltBytes = 16;
constexpr size_t kHashBytes = 32;
// The constant the old scrambled form was made with.
constexpr int32_t kLegacyScrambleKey = 0x5A3C;

std::string ToHex(const unsigned char* bytes, size_t count)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(count * 2);
    for (size_t i = 0; i < count; ++i)
    {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0x0F];
    }
    return text;
}

bool FromHex(const wxString& text, std::vector<unsigned char>& bytes)
{
    if (text.empty() || text.length() % 2 != 0)
        return false;
    bytes.clear();
    for (size_t i = 0; i < text.length(); i += 2)
    {
        int value = 0;
        for (size_t j = i; j < i + 2; ++j)
        {
            const wxUniChar c = text[j];
            int digit;
            if (c >= '0' && c <= '9')
                digit = int(c.GetValue() - '0');
            else if (c >= 'a' && c <= 'f')
                digit = int(c.GetValue() - 'a') + 10;
            else if (c >= 'A' && c <= 'F')
                digit = int(c.GetValue() - 'A') + 10;
            else
                return false;
            value = value * 16 + digit;
        }
        bytes.push_back(static_cast<unsigned char>(value));
    }
    return true;
}

std::vector<unsigned char> Derive(const wxString& password, const unsigned char* salt, size_t saltSize,
                                  int iterations, size_t size)
{
    const wxScopedCharBuffer utf8 = password.utf8_str();
    std::vector<unsigned char> hash(size);
    if (PKCS5_PBKDF2_HMAC(utf8.data(), static_cast<int>(utf8.length()), salt, static_cast<int>(saltSize),
                          iterations, EVP_sha256(), static_cast<int>(size), hash.data()) != 1)
        throw std::runtime_error("password hashing failed");
    return hash;
}

bool IsLegacyForm(const wxString& stored)
{
    for (const wxUniChar c : stored)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

} // namespace

wxString HashPassword(const wxString& password)
{
    if (password.empty())
        return wxString();
    unsigned char salt[kSaltBytes];
    if (RAND_bytes(salt, sizeof salt) != 1)
        throw std::runtime_error("no random salt for the password");
    const std::vector<unsigned char> hash = Derive(password, salt, sizeof salt, kIterations, kHashBytes);
    return wxString::Format("%s$%d$%s$%s", kScheme, kIterations, ToHex(salt, sizeof salt),
                            ToHex(hash.data(), hash.size()));
}

namespace {

// The one check worked out ahead (PrepareVerification), until a check of the same password
// against the same stored form takes it.
db::MadeAhead<PasswordMatch>& Prepared()
{
    static db::MadeAhead<PasswordMatch> prepared(1);
    return prepared;
}

// What names a check: the password and the stored form.
db::SecretBytes CheckInputs(const wxString& password, const wxString& stored)
{
    db::SecretBytes inputs;
    const wxScopedCharBuffer utf8 = password.utf8_str();
    inputs.bytes.assign(utf8.data(), utf8.length());
    inputs.bytes += '\0';
    inputs.bytes += stored.utf8_string();
    return inputs;
}

PasswordMatch Verify(const wxString& password, const wxString& stored);

} // namespace

void PrepareVerification(const wxString& password, const wxString& stored)
{
    auto ticket = Prepared().Reserve(CheckInputs(password, stored).bytes);
    if (!ticket)
        return;
    try
    {
        ticket->Keep(Verify(password, stored));
    }
    catch (const std::exception&)
    {
        // Given up: the check itself fails the same way when it is made.
    }
}

void ForgetPreparedVerification()
{
    Prepared().ForgetMade();
}

PasswordMatch VerifyPassword(const wxString& password, const wxString& stored)
{
    PasswordMatch match = PasswordMatch::None;
    if (Prepared().Take(CheckInputs(password, stored).bytes, [&](PasswordMatch prepared) { match = prepared; }))
        return match;
    return Verify(password, stored);
}

namespace {

PasswordMatch Verify(const wxString& password, const wxString& stored)
{
    if (stored.empty())
        return password.empty() ? PasswordMatch::Hashed : PasswordMatch::None;

    const wxArrayString parts = wxSplit(stored, '$', '\0');
    if (parts.size() == 4 && parts[0] == kScheme)
    {
        long iterations = 0;
        std::vector<unsigned char> salt, expected;
        if (!parts[1].ToLong(&iterations) || iterations < 1 || iterations > kMaxIterations ||
            !FromHex(parts[2], salt) || !FromHex(parts[3], expected))
            return PasswordMatch::None;
        const std::vector<unsigned char> actual =
            Derive(password, salt.data(), salt.size(), static_cast<int>(iterations), expected.size());
        return CRYPTO_memcmp(actual.data(), expected.data(), expected.size()) == 0
                   ? PasswordMatch::Hashed
                   : PasswordMatch::None;
    }

    if (IsLegacyForm(stored) && !password.empty())
    {
        const wxString scrambled = LegacyScramblePassword(password);
        if (!scrambled.empty() && scrambled == stored)
            return PasswordMatch::Legacy;
    }
    return PasswordMatch::None;
}

} // namespace

wxString LegacyScramblePassword(const wxString& password)
{
    if (password.empty())
        return wxString();
    wxCSConv cp1251("CP1251");
    const wxScopedCharBuffer bytes = password.mb_str(cp1251);
    // A password the old code page cannot write can have no old form.
    if (!bytes.data() || bytes.length() == 0)
        return wxString();
    wxString scrambled;
    for (size_t i = 0; i < bytes.length(); ++i)
    {
        const int32_t widened = static_cast<signed char>(bytes.data()[i]);
        scrambled += wxString::Format("%x", static_cast<unsigned>(widened ^ kLegacyScrambleKey));
    }
    return scrambled;
}
