// The JETTEXT collation and the case folding, checked against the plain decode-and-weigh form
// they started as: every stored index and every sorted journal depends on the order staying put.

#include "platform/db/jet/JetText.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using db::jet::CompareText;

char32_t PlainToLower(char32_t c)
{
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? c + 32 : c;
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

char32_t PlainToUpper(char32_t c)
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

uint64_t PlainWeight(char32_t c)
{
    c = PlainToLower(c);
    if (c == 0x451)
        return 0x435ull * 2 + 1;
    return static_cast<uint64_t>(c) * 2;
}

bool PlainRead(const unsigned char*& p, const unsigned char* end, char32_t& code)
{
    if (p >= end)
        return false;
    unsigned char c = *p++;
    int extra;
    if (c < 0x80) { code = c; return true; }
    if ((c & 0xE0) == 0xC0) { code = c & 0x1F; extra = 1; }
    else if ((c & 0xF0) == 0xE0) { code = c & 0x0F; extra = 2; }
    else if ((c & 0xF8) == 0xF0) { code = c & 0x07; extra = 3; }
    else { code = 0xFFFD; return true; }
    for (int i = 0; i < extra; ++i) {
        if (p >= end || (*p & 0xC0) != 0x80) { code = 0xFFFD; return true; }
        code = (code << 6) | (*p++ & 0x3F);
    }
    return true;
}

int PlainCompare(const std::string& a, const std::string& b)
{
    const auto* pa = reinterpret_cast<const unsigned char*>(a.data());
    const auto* pb = reinterpret_cast<const unsigned char*>(b.data());
    const auto* ea = pa + a.size();
    const auto* eb = pb + b.size();
    for (;;) {
        char32_t ca, cb;
        bool hasA = PlainRead(pa, ea, ca);
        bool hasB = PlainRead(pb, eb, cb);
        if (!hasA || !hasB)
            return hasA ? 1 : (hasB ? -1 : 0);
        uint64_t wa = PlainWeight(ca), wb = PlainWeight(cb);
        if (wa != wb)
            return wa < wb ? -1 : 1;
    }
}

int Compare(const std::string& a, const std::string& b)
{
    return CompareText(a.data(), a.size(), b.data(), b.size());
}

// The order of the sort keys, the bytes a sort compares instead of the texts.
int KeyCompare(const std::string& a, const std::string& b)
{
    std::string keyA = "x", keyB = "x"; // appended after what came before
    db::jet::AppendSortKey(keyA, a.data(), a.size());
    db::jet::AppendSortKey(keyB, b.data(), b.size());
    const int compared = keyA.compare(keyB);
    return compared < 0 ? -1 : compared > 0 ? 1 : 0;
}

void ExpectSameOrder(const std::string& a, const std::string& b)
{
    EXPECT_EQ(Compare(a, b), PlainCompare(a, b)) << '"' << a << "\" vs \"" << b << '"';
    EXPECT_EQ(Compare(b, a), PlainCompare(b, a)) << '"' << b << "\" vs \"" << a << '"';
    EXPECT_EQ(Compare(a, b), KeyCompare(a, b)) << "sort keys of \"" << a << "\" vs \"" << b << '"';
}

struct OrderedPair
{
    const char* a;
    const char* b;
    int expected; // the sign the collation gives a against b
};

// The cases a faster comparison is most likely to get wrong, with the answer the users see.
const OrderedPair kTrickyPairs[] = {
    {"", "", 0},
    {"", "a", -1},
    {"", "\xD0\x90", -1},
    {"abc", "ABC", 0},
    {"Smith", "smithy", -1},
    {"Иванов", "ИВАНОВ", 0},
    {"иванов", "Иванова", -1},
    {"ёж", "ЁЖ", 0},
    {"ель", "ёж", -1},     // е before ё whatever follows
    {"ёж", "еж", 1},
    {"ёж", "жук", -1},     // ё before ж
    {"Ё", "е", 1},
    {"Ё", "ё", 0},
    {"ЁЛКА", "елка", 1},
    {"Ѐ", "ѐ", 0},
    {"Ђ", "ђ", 0},
    {"Џ", "џ", 0},
    {"я", "Ѐ", -1},         // ѐ folds above the basic alphabet
    {"Z", "а", -1},         // every Latin letter before Cyrillic
    {"z", "À", -1},
    {"Ab1", "aB2", -1},
    {"a10", "a9", -1},      // digits by character, not by number
    {"Морозова10", "морозова9", -1},
    {"Морозова1", "МОРОЗОВА1", 0},
    {"Морозова", "Морозова1", -1},
    {"Мороз ова", "Морозова", -1},
    {"Морозова", "МорозовА", 0},     // differs inside a character after a long shared stem
    {"Морозова Ёлка", "Морозова елка", 1},
    {"ABCDEFGHIJKLMNOPQ", "abcdefghijklmnopq", 0},
    {"12345678€", "12345678₽", -1},
    {"1234567\xD0\x90", "1234567\xD0\xB0", 0},
    {"abcd", "ABCé", -1},
    {"ÀÉÎ", "àéî", 0},
    {"Ÿ", "ÿ", 0},
    {"Ω", "ω", 0},
    {"Ā", "ā", 0},
    {"Ł", "ł", 0},
    {"Ź", "ź", 0},
    {"Ѣ", "ѣ", 0},
    {"Ӂ", "ӂ", 0},
    {"[", "a", -1},  // punctuation between Z and a sorts before every letter
    {"_", "A", -1},
    {"@", "a", -1},
    {"\x80", "\xEF\xBF\xBD", 0},           // a stray continuation byte reads as U+FFFD
    {"\xC3", "\xEF\xBF\xBD", 0},           // so does a cut sequence
    {"\xC3" "a", "\xEF\xBF\xBD" "A", 0},   // and the byte after it still counts
    {"\xD0\xD0\x90", "\xEF\xBF\xBD" "а", 0},
    {"\xFF", "\xEF\xBF\xBD", 0},
    {"\xF0\x9F\x98\x80", "\xEF\xBF\xBD", 1},
    {"\xF0\x9F\x98", "\xEF\xBF\xBD", 0},
    {"\xD0\x90\x80", "\xD0\xB0\xEF\xBF\xBD", 0},
    {"a\x80" "b", "A\x80" "B", 0},
    {"Иван\xD0", "Иван\xD0\xB0", 1},
    {"Иван\xD0", "Иван", 1},
    {"x\xE2\x82", "x\xE2\x82\xAC", 1},
};

TEST(JetTextTest, TrickyPairsKeepTheirOrder)
{
    for (const auto& pair : kTrickyPairs) {
        EXPECT_EQ(Compare(pair.a, pair.b), pair.expected) << '"' << pair.a << "\" vs \"" << pair.b << '"';
        ExpectSameOrder(pair.a, pair.b);
    }
    // A zero byte inside a value is a character like any other.
    ExpectSameOrder(std::string("ab\0c", 4), std::string("AB\0d", 4));
    ExpectSameOrder(std::string("ab\0", 3), "ab");
}

// Texts built from pieces that share prefixes, mix scripts and break UTF-8 at every point.
TEST(JetTextTest, RandomTextsKeepTheirOrder)
{
    const std::vector<std::string> pieces = {
        "a", "A", "z", "Z", "0", "9", " ", "_", "[", "е", "Е", "ё", "Ё", "ж", "Ж", "я", "Я", "а", "А",
        "Ѐ", "ѐ", "Џ", "џ", "Ѣ", "ѣ", "é", "É", "ÿ", "Ÿ", "ω", "Ω", "€", "😀", "\x80", "\xBF", "\xC3",
        "\xD0", "\xD1", "\xE2\x82", "\xF0\x9F", "\xF8", "\xFF", "Морозова", "морозова", "Mor",
    };
    std::mt19937 random(20261217);
    std::uniform_int_distribution<size_t> piece(0, pieces.size() - 1);
    std::uniform_int_distribution<int> length(0, 6);
    std::vector<std::string> texts;
    for (int i = 0; i < 400; ++i) {
        std::string text;
        for (int n = length(random); n > 0; --n)
            text += pieces[piece(random)];
        texts.push_back(text);
        if (!text.empty()) {
            // The same text cut short and with a case changed somewhere: shared prefixes.
            texts.push_back(text.substr(0, text.size() - 1));
            std::string changed = text;
            changed[random() % changed.size()] ^= 0x20;
            texts.push_back(changed);
        }
    }
    for (size_t i = 0; i < texts.size(); ++i)
        for (size_t j = 0; j < texts.size(); ++j)
        {
            const int compared = Compare(texts[i], texts[j]);
            ASSERT_EQ(compared, PlainCompare(texts[i], texts[j])) << '"' << texts[i] << "\" vs \"" << texts[j] << '"';
            ASSERT_EQ(compared, KeyCompare(texts[i], texts[j])) << "keys of \"" << texts[i] << "\" vs \"" << texts[j] << '"';
        }
}

TEST(JetTextTest, CaseChangesAgreeForEveryCodePoint)
{
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        ASSERT_EQ(db::jet::ToLower(c), PlainToLower(c)) << std::hex << static_cast<uint32_t>(c);
        ASSERT_EQ(db::jet::ToUpper(c), PlainToUpper(c)) << std::hex << static_cast<uint32_t>(c);
    }
}

} // namespace
