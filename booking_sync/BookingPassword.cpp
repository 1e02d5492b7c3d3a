#include "booking_sync/BookingPassword.h"

#include <array>
#include <memory>
#include <vector>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <wx/base64.h>

#include "app/AppConst.h"
#include "app/Secrets.h"

namespace {

const char kPrefix[] = "protected:1:";
const char kPasswordKey[] = "%ov_password%";
constexpr size_t kSaltSize = 16;
constexpr size_t kNonceSize = 12;
constexpr size_t kTagSize = 16;
constexpr size_t kKeySize = 32;
constexpr int kIterations = 20000;

using Key = std::array<unsigned char, kKeySize>;
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

bool DeriveKey(const unsigned char* salt, Key& key)
{
    // The purpose is part of the secret, so this key is never the one of another use of the
    // database key.
    const std::string secret = ("booking-service-password:" + GetDatabasePassword()).utf8_string();
    return PKCS5_PBKDF2_HMAC(secret.data(), static_cast<int>(secret.size()), salt, kSaltSize, kIterations,
                             EVP_sha256(), static_cast<int>(key.size()), key.data()) == 1;
}

CipherContext NewContext()
{
    return CipherContext(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
}

} // namespace

wxString ProtectBookingPassword(const wxString& password)
{
    if (password.empty())
        return wxString();
    const std::string plain = password.utf8_string();
    std::vector<unsigned char> sealed(kSaltSize + kNonceSize + plain.size() + kTagSize);
    unsigned char* salt = sealed.data();
    unsigned char* nonce = salt + kSaltSize;
    unsigned char* cipher = nonce + kNonceSize;
    unsigned char* tag = cipher + plain.size();
    Key key;
    CipherContext context = NewContext();
    int length = 0;
    if (RAND_bytes(salt, kSaltSize + kNonceSize) != 1 || !DeriveKey(salt, key) || !context ||
        EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce) != 1 ||
        EVP_EncryptUpdate(context.get(), cipher, &length, reinterpret_cast<const unsigned char*>(plain.data()),
                          static_cast<int>(plain.size())) != 1 ||
        EVP_EncryptFinal_ex(context.get(), cipher + length, &length) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, tag) != 1)
    {
        // Without a working cipher nothing is stored rather than the clear text.
        return wxString();
    }
    return kPrefix + wxBase64Encode(sealed.data(), sealed.size());
}

bool IsProtectedBookingPassword(const wxString& stored)
{
    return stored.StartsWith(kPrefix);
}

bool RevealBookingPassword(const wxString& stored, wxString& password)
{
    if (!IsProtectedBookingPassword(stored))
    {
        password = stored;
        return true;
    }
    size_t errorAt = 0;
    const wxString encoded = stored.Mid(sizeof kPrefix - 1);
    const wxMemoryBuffer sealed = wxBase64Decode(encoded, wxBase64DecodeMode_Strict, &errorAt);
    if (errorAt != 0 || sealed.GetDataLen() < kSaltSize + kNonceSize + kTagSize)
        return false;
    const unsigned char* salt = static_cast<const unsigned char*>(sealed.GetData());
    const unsigned char* nonce = salt + kSaltSize;
    const unsigned char* cipher = nonce + kNonceSize;
    const size_t cipherSize = sealed.GetDataLen() - kSaltSize - kNonceSize - kTagSize;
    std::array<unsigned char, kTagSize> tag;
    std::copy(cipher + cipherSize, cipher + cipherSize + kTagSize, tag.begin());
    std::vector<unsigned char> plain(cipherSize + 1);
    Key key;
    CipherContext context = NewContext();
    int length = 0;
    int finalLength = 0;
    if (!DeriveKey(salt, key) || !context ||
        EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce) != 1 ||
        EVP_DecryptUpdate(context.get(), plain.data(), &length, cipher, static_cast<int>(cipherSize)) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) != 1 ||
        EVP_DecryptFinal_ex(context.get(), plain.data() + length, &finalLength) != 1)
    {
        return false;
    }
    password = wxString::FromUTF8(reinterpret_cast<const char*>(plain.data()), length + finalLength);
    return true;
}

bool ProtectStoredBookingPassword(CAppConst& constants)
{
    const wxString stored = constants.GetConstant(kPasswordKey);
    if (stored.empty() || IsProtectedBookingPassword(stored))
        return true;
    const wxString sealed = ProtectBookingPassword(stored);
    return !sealed.empty() && constants.SetConstant(kPasswordKey, sealed, true);
}
