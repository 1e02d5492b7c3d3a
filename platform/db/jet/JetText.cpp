#include "platform/db/jet/JetText.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace db::jet {

std::u32string DecodeUtf8(const char* text, size_t length)
{
    std::u32string out;
    DecodeUtf8(text, length, out);
    return out;
}

void DecodeUtf8(const char* text, size_t length, std::u32string& out)
{
    out.clear();
    out.reserve(length);
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const auto* end = p + length;
    while (p < end) {
        unsigned char c = *p;
        char32_t code;
        int extra;
        if (c < 0x80) { code = c; extra = 0; }
        else if ((c & 0xE0) == 0xC0) { code = c & 0x1F; extra = 1; }
        else if ((c & 0xF0) == 0xE0) { code = c & 0x0F; extra = 2; }
        else if ((c & 0xF8) == 0xF0) { code = c & 0x07; extra = 3; }
        else { out.push_back(0xFFFD); ++p; continue; }
        ++p;
        int i = 0;
        for (; i < extra && p < end && (*p & 0xC0) == 0x80; ++i, ++p)
            code = (code << 6) | (*p & 0x3F);
        out.push_back(i == extra ? code : 0xFFFD);
    }
}

void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::string EncodeUtf8(const std::u32string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text)
        AppendUtf8(out, c);
    return out;
}

namespace {

constexpr char32_t FoldedBeyondTable(char32_t c)
{
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3AB && c != 0x3A2) ||
        (c >= 0x410 && c <= 0x42F))
        return c + 0x20;
    if (c >= 0x400 && c <= 0x40F)
        return c + 0x50;
    if (((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177) || (c >= 0x460 && c <= 0x481) ||
         (c >= 0x48A && c <= 0x4BF) || (c >= 0x4D0 && c <= 0x52F)) && (c % 2 == 0))
        return c + 1;
    if (((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E) || (c >= 0x4C1 && c <= 0x4CE)) && (c % 2 == 1))
        return c + 1;
    if (c == 0x178)
        return 0xFF;
    return c;
}

constexpr char32_t FoldedSlowly(char32_t c)
{
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    return FoldedBeyondTable(c);
}

// Sort weights double the folded code point so that ё can sit between е and ж. Latin, Latin-1,
// Greek and Cyrillic up to U+045F — every letter a salon's names are written in — come from
// the table; the rest is worked out.
constexpr char32_t kTableEnd = 0x460;

struct FoldTable
{
    char16_t lower[kTableEnd] = {};
    uint16_t weight[kTableEnd] = {};
};

constexpr uint32_t WeightOfFolded(char32_t folded)
{
    return folded == 0x451 ? 0x435u * 2 + 1 : static_cast<uint32_t>(folded) * 2;
}

constexpr FoldTable MakeFoldTable()
{
    FoldTable table;
    for (char32_t c = 0; c < kTableEnd; ++c) {
        table.lower[c] = static_cast<char16_t>(FoldedSlowly(c));
        table.weight[c] = static_cast<uint16_t>(WeightOfFolded(FoldedSlowly(c)));
    }
    return table;
}

constexpr FoldTable kFold = MakeFoldTable();
static_assert(kFold.lower[0x401] == 0x451 && kFold.weight[0x401] == 0x435 * 2 + 1, "Ё sorts right after Е");
static_assert(WeightOfFolded(kTableEnd) <= 0xFFFF, "the table's weights fit in 16 bits");

inline uint32_t SortWeight(char32_t c)
{
    return c < kTableEnd ? kFold.weight[c] : WeightOfFolded(FoldedBeyondTable(c));
}

inline bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

} // namespace

char32_t ToLower(char32_t c)
{
    return c < kTableEnd ? kFold.lower[c] : FoldedBeyondTable(c);
}

char32_t ToUpper(char32_t c)
{
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') ? c - 32 : c;
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7) || (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2) ||
        (c >= 0x430 && c <= 0x44F))
        return c - 0x20;
    if (c >= 0x450 && c <= 0x45F)
        return c - 0x50;
    if (((c >= 0x101 && c <= 0x137) || (c >= 0x14B && c <= 0x177) || (c >= 0x461 && c <= 0x481) ||
         (c >= 0x48B && c <= 0x4BF) || (c >= 0x4D1 && c <= 0x52F)) && (c % 2 == 1))
        return c - 1;
    if (((c >= 0x13A && c <= 0x148) || (c >= 0x17A && c <= 0x17E) || (c >= 0x4C2 && c <= 0x4CE)) && (c % 2 == 0))
        return c - 1;
    if (c == 0xFF)
        return 0x178;
    return c;
}

namespace {

// One character as the collation reads it: a broken sequence is U+FFFD and ends before the
// first byte that cannot continue it. `p` is not at the end.
inline char32_t ReadUtf8(const unsigned char*& p, const unsigned char* end)
{
    unsigned char c = *p++;
    char32_t code;
    int extra;
    if (c < 0x80) return c;
    if ((c & 0xE0) == 0xC0 && p < end && IsContinuation(*p)) // Cyrillic, Latin-1, Greek
        return (static_cast<char32_t>(c & 0x1F) << 6) | (*p++ & 0x3F);
    if ((c & 0xE0) == 0xC0) { code = c & 0x1F; extra = 1; }
    else if ((c & 0xF0) == 0xE0) { code = c & 0x0F; extra = 2; }
    else if ((c & 0xF8) == 0xF0) { code = c & 0x07; extra = 3; }
    else return 0xFFFD;
    for (int i = 0; i < extra; ++i) {
        if (p >= end || !IsContinuation(*p))
            return 0xFFFD;
        code = (code << 6) | (*p++ & 0x3F);
    }
    return code;
}

inline unsigned char FoldAscii(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

} // namespace

// A sort of a journal calls this for every pair it weighs, so it decodes nothing it can skip:
// the bytes both texts share are passed over at once, ASCII is folded in place, and UTF-8 is
// read only where a byte above 0x7F differs. The order is the one character-by-character
// comparison of the folded weights gives.
int CompareText(const char* a, size_t aLength, const char* b, size_t bLength)
{
    const auto* pa = reinterpret_cast<const unsigned char*>(a);
    const auto* pb = reinterpret_cast<const unsigned char*>(b);
    const auto* ea = pa + aLength;
    const auto* eb = pb + bLength;

    size_t shared = 0;
    const size_t shorter = std::min(aLength, bLength);
    // Names in a journal often share a long stem, so the equal bytes are stepped over a word
    // at a time.
    for (uint64_t wordA, wordB; shared + sizeof wordA <= shorter; shared += sizeof wordA) {
        std::memcpy(&wordA, pa + shared, sizeof wordA);
        std::memcpy(&wordB, pb + shared, sizeof wordB);
        if (wordA != wordB)
            break;
    }
    while (shared < shorter && pa[shared] == pb[shared])
        ++shared;
    if (shared == aLength && shared == bLength)
        return 0;
    // Back to where a character starts in both texts: any byte that cannot continue a sequence
    // begins one, so equal bytes before it read as equal characters.
    auto startsHere = [](const unsigned char* p, const unsigned char* end) { return p == end || !IsContinuation(*p); };
    while (shared > 0 && !(startsHere(pa + shared, ea) && startsHere(pb + shared, eb)))
        --shared;
    pa += shared;
    pb += shared;

    for (;;) {
        if (pa == ea || pb == eb)
            return pa != ea ? 1 : (pb != eb ? -1 : 0);
        unsigned char ca = *pa, cb = *pb;
        if ((ca | cb) < 0x80) {
            ++pa;
            ++pb;
            if (ca != cb) {
                ca = FoldAscii(ca);
                cb = FoldAscii(cb);
                if (ca != cb)
                    return ca < cb ? -1 : 1;
            }
            continue;
        }
        uint32_t wa = SortWeight(ReadUtf8(pa, ea));
        uint32_t wb = SortWeight(ReadUtf8(pb, eb));
        if (wa != wb)
            return wa < wb ? -1 : 1;
    }
}

void AppendSortKey(std::string& out, const char* text, size_t length)
{
    // At most four bytes of key for each byte of text (a broken byte is U+FFFD), and the one
    // that ends it.
    const size_t start = out.size();
    out.resize(start + 4 * length + 1);
    auto* to = reinterpret_cast<unsigned char*>(&out[start]);
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const auto* end = p + length;
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            // ASCII weighs less than every other character: one byte, its folded self.
            *to++ = FoldAscii(c);
            ++p;
            continue;
        }
        const uint32_t weight = SortWeight(ReadUtf8(p, end));
        // Two bytes from 0x80 on for the weights of every alphabet in the table, four from 0xF0
        // beyond it, so the first byte keeps the three kinds apart in the right order.
        if (weight < 0x7000) {
            *to++ = static_cast<unsigned char>(0x80 + (weight >> 8));
            *to++ = static_cast<unsigned char>(weight & 0xFF);
        } else {
            *to++ = 0xF0;
            *to++ = static_cast<unsigned char>(weight >> 16);
            *to++ = static_cast<unsigned char>(weight >> 8 & 0xFF);
            *to++ = static_cast<unsigned char>(weight & 0xFF);
        }
    }
    *to++ = 0;
    out.resize(static_cast<size_t>(to - reinterpret_cast<unsigned char*>(&out[0])));
}

namespace {

bool IsDigit(char32_t c) { return c >= '0' && c <= '9'; }

// Matches one bracket class starting after '['; sets `next` past the closing ']'.
bool MatchClass(const std::u32string& pattern, size_t start, char32_t c, size_t& next, bool& ok)
{
    size_t i = start;
    bool negate = false;
    if (i < pattern.size() && pattern[i] == '!') {
        negate = true;
        ++i;
    }
    bool found = false;
    char32_t lc = ToLower(c);
    bool first = true;
    while (i < pattern.size() && (pattern[i] != ']' || first)) {
        first = false;
        char32_t lo = ToLower(pattern[i]);
        if (i + 2 < pattern.size() && pattern[i + 1] == '-' && pattern[i + 2] != ']') {
            char32_t hi = ToLower(pattern[i + 2]);
            if (lc >= lo && lc <= hi)
                found = true;
            i += 3;
        } else {
            if (lc == lo)
                found = true;
            ++i;
        }
    }
    if (i >= pattern.size()) {
        ok = false; // an unclosed class matches nothing, as Jet reports it invalid
        return false;
    }
    next = i + 1;
    ok = true;
    return found != negate;
}

// Whether pattern[p] (one position: a character, ?, # or a class) takes c; `next` is the
// position after it.
bool MatchOne(const std::u32string& pattern, size_t p, char32_t c, size_t& next)
{
    char32_t pc = pattern[p];
    if (pc == '?') {
        next = p + 1;
        return true;
    }
    if (pc == '#') {
        next = p + 1;
        return IsDigit(c);
    }
    if (pc == '[') {
        bool ok = false;
        bool matched = MatchClass(pattern, p + 1, c, next, ok);
        return ok && matched;
    }
    next = p + 1;
    return ToLower(pc) == ToLower(c);
}

} // namespace

// Greedy with a return to the last star: time grows with text × pattern, never exponentially,
// whatever a user types into a filter.
bool LikeMatch(const std::u32string& text, const std::u32string& pattern)
{
    size_t t = 0, p = 0;
    size_t starP = std::u32string::npos, starT = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starT = t;
            continue;
        }
        size_t next = 0;
        if (p < pattern.size() && MatchOne(pattern, p, text[t], next)) {
            p = next;
            ++t;
            continue;
        }
        if (starP == std::u32string::npos)
            return false;
        p = starP + 1;
        t = ++starT;
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}


} // namespace db::jet
