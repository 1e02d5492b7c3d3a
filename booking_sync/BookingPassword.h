#pragma once
// The password of the salon's account at the online booking service ("%ov_password%" of
// [Constants]) is stored protected: "protected:1:" followed by base64 of a random salt, a random
// nonce, the AES-256-GCM cipher text of the password's UTF-8 bytes and the tag. The key is derived
// (PBKDF2-HMAC-SHA256 over the salt) from the database file's key, which every workstation that
// opens the file knows, so each of them can sign in while the password shows nowhere: not in the
// table, not where a page or script expands the constant, not in a copied table. The clear
// password lives only in memory while the sign-in request is made.

#include <wx/string.h>

class CAppConst;

// The protected form; the empty text stays empty. Each call draws a new salt and nonce.
wxString ProtectBookingPassword(const wxString& password);

bool IsProtectedBookingPassword(const wxString& stored);

// The clear password of a stored value. A value that is not protected yet (typed straight into
// the table) is taken as it stands. False when a protected value cannot be read: another
// database key, or a damaged text.
bool RevealBookingPassword(const wxString& stored, wxString& password);

// Replaces a password stored in the clear by its protected form, in the store and in [Constants];
// the program does this as it starts. False when writing it failed (reported).
bool ProtectStoredBookingPassword(CAppConst& constants);
