#pragma once
// Text rules of the Jet engine as the program relied on them: comparisons that ignore case
// (Cyrillic included), the LIKE wildcards of Jet and the case changes of UCase/LCase.

#include <string>

namespace db::jet {

std::u32string DecodeUtf8(const char* text, size_t length);
// The same into `out`, keeping its storage: for a caller that decodes once a row.
void DecodeUtf8(const char* text, size_t length, std::u32string& out);
inline std::u32string DecodeUtf8(const std::string& text) { return DecodeUtf8(text.data(), text.size()); }
std::string EncodeUtf8(const std::u32string& text);
void AppendUtf8(std::string& out, char32_t c);

char32_t ToLower(char32_t c);
char32_t ToUpper(char32_t c);

// Negative, zero or positive as the JETTEXT collation orders the two texts: case is ignored,
// and Ё/ё sort right after Е/е as the Russian alphabet has them.
int CompareText(const char* a, size_t aLength, const char* b, size_t bLength);

// Bytes whose order (memcmp, a shorter run of equal bytes first) is the order CompareText gives
// the texts; texts it finds equal get equal bytes. Ends with a zero byte, below any character's
// but the zero character's, so that a key of several texts orders by the first, then the next.
void AppendSortKey(std::string& out, const char* text, size_t length);

// Jet's LIKE: * any run, ? one character, # one digit, [abc], [a-z], [!abc]; case is ignored.
bool LikeMatch(const std::u32string& text, const std::u32string& pattern);

} // namespace db::jet
