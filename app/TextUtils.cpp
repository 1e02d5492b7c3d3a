/*
 * Splits delimited text, fills small templates and spells amounts in Russian words, handing
 * string-table and URL work to the ui and net layers. The list splitters share one tokenizer and
 * append to the caller's vector without clearing it. AmountToWords cuts its text into whole units
 * and kopecks, then has NumberToWords spell one group of three digits at a time, lowest first,
 * putting each higher group in front. The word tables are UTF-8 and pass through U before they are
 * joined.
 */
#include "app/TextUtils.h"

#include "app/Conversions.h"
#include "app/StatusLine.h"
#include "platform/net/Http.h"
#include "platform/ui/StringTable.h"

namespace {

wxString U(const char* utf8)
{
    return wxString::FromUTF8(utf8);
}

// The non-empty runs between delimiter characters.
std::vector<wxString> Tokens(const wxString& text, const wxString& delimiters)
{
    // Neighbouring delimiters give no empty token: "a,,b" split at "," yields "a" and "b".
    std::vector<wxString> tokens;
    wxString current;
    for (const wxUniChar c : text)
    {
        if (delimiters.Find(c) != wxNOT_FOUND)
        {
            if (!current.empty())
                tokens.push_back(current);
            current.clear();
        }
        else
        {
            current += c;
        }
    }
    if (!current.empty())
        tokens.push_back(current);
    return tokens;
}

wxString TrimBlanks(const wxString& text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == wxString::npos)
        return wxString();
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The digit of the character, or -1 for anything else (an absent digit).
int DigitAt(const wxString& digits, size_t fromEnd)
{
    // Positions count from 1 at the right end; without this test the unsigned subtraction below
    // would wrap for a short text.
    if (digits.length() < fromEnd)
        return -1;
    const wxUniChar c = digits[digits.length() - fromEnd];
    return c >= '0' && c <= '9' ? int(c.GetValue() - '0') : -1;
}

// The values index the columns of kGroupWords, so their order must match the word order there.
enum WordForm
{
    FormOne,
    FormFew,
    FormMany,
};

const char* const kUnits[] = {"ноль", "один", "два", "три", "четыре",
                              "пять", "шесть", "семь", "восемь", "девять"};
const char* const kTeens[] = {"десять",       "одиннадцать",  "двенадцать", "тринадцать",
                              "четырнадцать", "пятнадцать",   "шестнадцать", "семнадцать",
                              "восемнадцать", "девятнадцать"};
// The first two entries only hold places: a tens digit of 0 adds no word, and 1 is spelt from
// kTeens.
const char* const kTens[] = {"",          "",           "двадцать",   "тридцать",  "сорок",
                             "пятьдесят", "шестьдесят", "семьдесят", "восемьдесят", "девяносто"};
const char* const kHundreds[] = {"",         "сто",     "двести",   "триста",    "четыреста",
                                 "пятьсот", "шестьсот", "семьсот", "восемьсот", "девятьсот"};
const char* const kGroupWords[4][3] = {
    {"рубль", "рубля", "рублей"},
    {"тысяча", "тысячи", "тысяч"},
    {"миллион", "миллиона", "миллионов"},
    {"миллиард", "миллиарда", "миллиардов"},
};

// Puts a word and a blank in front of the words, dropping a lone "ноль".
void PutInFront(wxString& words, const char* word)
{
    // With 20 the units left "ноль" in words, which must not follow "двадцать"; with 25 "пять"
    // stays behind it.
    words = U(word) + " " + (words == U(kUnits[0]) ? wxString() : words);
}

} // namespace

wxString LoadResourceString(unsigned id)
{
    return ui::LoadString(id);
}

wxString FormatWithArg1(const wxString& textTemplate, const wxString& argument)
{
    // The argument is copied as it is and not scanned again, so a "%1" inside it survives.
    wxString result;
    const size_t n = textTemplate.length();
    for (size_t i = 0; i < n; ++i)
    {
        const wxUniChar c = textTemplate[i];
        if (c != '%')
        {
            result += c;
            continue;
        }
        if (i + 1 < n && textTemplate[i + 1] == '1')
            result += argument;
        // Skips the character after the percent sign, whichever it was; "a%%b" therefore gives
        // "ab".
        ++i;
    }
    return result;
}

wxString PercentEncode(const wxString& text)
{
    // The percent sign is not among the kept characters, so text that is already encoded gets
    // encoded a second time.
    return wxString::FromUTF8(net::PercentEncode(text.utf8_string(), ".:&?@#=/", false));
}

wxString UrlEncodeForm(const wxString& text)
{
    return wxString::FromUTF8(net::UrlEncodeForm(text.utf8_string()));
}

bool ContainsForbiddenChars(const wxString& text)
{
    return text.find_first_of("%*!@#$^&") != wxString::npos;
}

void SplitToIntArray(std::vector<int>& values, const wxString& text, const wxString& delimiters)
{
    for (const wxString& token : Tokens(text, delimiters))
        values.push_back(TextToInt(token));
}

void SplitToStringArray(std::vector<wxString>& values, const wxString& text, const wxString& delimiters)
{
    // Taken by value because Trim changes the string in place. A token of blanks alone is not
    // dropped but appended as an empty string, which keeps later items in position.
    for (wxString token : Tokens(text, delimiters))
        values.push_back(token.Trim(true).Trim(false));
}

void SplitQuotedToStringArray(std::vector<wxString>& values, const wxString& text,
                              const wxString& delimiters)
{
    // Each round splits the text before the next quote, then takes the quoted run whole: a,"b,c",d
    // split at "," gives a, then "b,c" with its quotes, then d.
    size_t pos = 0;
    const size_t n = text.length();
    while (pos <= n)
    {
        const size_t open = text.find('"', pos);
        const wxString outside = text.substr(pos, open == wxString::npos ? wxString::npos : open - pos);
        SplitToStringArray(values, TrimBlanks(outside), delimiters);
        if (open == wxString::npos)
            break;
        // A doubled quote inside the run is a quote of its text.
        size_t close = text.find('"', open + 1);
        // Jumps over both quotes of a doubled pair and looks for the next one; ends at a single
        // quote or with npos when the run is never closed.
        while (close != wxString::npos && close + 1 < n && text[close + 1] == '"')
            close = text.find('"', close + 2);
        if (close == wxString::npos)
        {
            // What follows an unmatched quote is read as outside text.
            SplitToStringArray(values, TrimBlanks(text.substr(open + 1)), delimiters);
            break;
        }
        values.push_back(text.substr(open, close - open + 1));
        pos = close + 1;
    }
}

wxString NumberToWords(const wxString& digits, int group, bool currency)
{
    // Keeps the group inside the four rows of kGroupWords.
    if (group < 0 || group > 3)
        return wxString();
    const int units = DigitAt(digits, 1);
    const int tens = DigitAt(digits, 2);
    const int hundreds = DigitAt(digits, 3);
    const wxString zero = U(kUnits[0]);

    wxString words = zero;
    WordForm form = FormMany;
    // Numbers ending in 10 to 19 take one word for both digits and keep FormMany: 11 gives
    // "одиннадцать рублей", not "рубль".
    if (tens == 1)
    {
        if (units >= 0)
            words = U(kTeens[units]);
    }
    else
    {
        if (units >= 1)
        {
            // "тысяча" is feminine, so 1 and 2 need their own words here: "одна тысяча", "две
            // тысячи".
            if (group == 1 && units <= 2)
                words = units == 1 ? U("одна") : U("две");
            else
                words = U(kUnits[units]);
            form = units == 1 ? FormOne : units <= 4 ? FormFew : FormMany;
        }
        if (tens >= 2)
            PutInFront(words, kTens[tens]);
    }
    if (hundreds >= 1)
        PutInFront(words, kHundreds[hundreds]);

    // Three zeros below higher digits are not spelt: "1000" in group 0 gives just "рублей" with
    // the currency flag, whereas a plain "0" still gives "ноль рублей".
    const bool nothing = words == zero && digits.length() > 3;
    if (group == 0 && !currency)
        return nothing ? wxString() : words;
    if (nothing)
        return group == 0 ? U(kGroupWords[0][FormMany]) : wxString();
    return words + " " + U(kGroupWords[group][form]);
}

wxString AmountToWords(const wxString& amountText, double amount, const wxString& currencyCode)
{
    const bool roubles = currencyCode.CmpNoCase("RUR") == 0;
    const wxString text = amountText.empty() ? wxString::FromCDouble(amount, 2) : amountText;

    // A point is looked for first, and a comma counts only when there is none.
    int separator = text.Find('.');
    if (separator == wxNOT_FOUND)
        separator = text.Find(',');
    wxString whole = separator == wxNOT_FOUND ? text : text.Left(size_t(separator));
    wxString kopecks = separator == wxNOT_FOUND ? wxString() : text.Mid(size_t(separator) + 1);
    // Padded to two digits, so "5" after the separator means 50 kopecks and reading kopecks[1]
    // below stays in range.
    if (kopecks.empty())
        kopecks = "00";
    else if (kopecks.length() == 1)
        kopecks += "0";

    wxString kopecksPart;
    if (roubles)
    {
        // The tens digit 1 is tested first: 11 takes "копеек" although 21 takes "копейка"; 22
        // takes "копейки".
        const wxUniChar second = kopecks[1];
        if (kopecks[0] == '1')
            kopecksPart = kopecks + U(" копеек");
        else if (second == '1')
            kopecksPart = kopecks + U(" копейка");
        else if (second >= '2' && second <= '4')
            kopecksPart = kopecks + U(" копейки");
        else
            kopecksPart = kopecks + U(" копеек");
    }
    else
    {
        kopecksPart = U(" и ") + kopecks + "/100 " + currencyCode;
    }

    wxString result = NumberToWords(whole, 0, roubles) + " " + kopecksPart;
    // For "1234567" group 0 has read 567; the loop cuts to "1234" and reads 234 as thousands, cuts
    // to "1" for the millions, then stops because no more than three digits remain.
    for (int group = 1; group <= 3 && whole.length() > 3; ++group)
    {
        whole.RemoveLast(3);
        result = NumberToWords(whole, group, roubles) + " " + result;
    }
    return result;
}

wxString FormatRecordPosition(int number, int count)
{
    return FormatString(U(" Запись %d из %d"), number, count);
}

void ShowRecordPosition(int number, int count)
{
    SetStatusText(FormatRecordPosition(number, count));
}
