#pragma once
// Small text functions shared by every subsystem: printf-style formatting, string-table texts, a
// one-placeholder template, URL encodings, splitting of delimited lists and amounts of money in
// Russian words for printed documents.

#include <functional>
#include <vector>

#include <wx/string.h>

#include "app/CheckedFormat.h"

// The format filled printf-style (numbers in the C locale); a format whose conversions do not
// fit the values comes back as it stands.
template <typename... Args>
wxString FormatString(const wxString& format, const Args&... args)
{
    return FormatChecked(format, std::vector<FormatArg>{FormatArg(args)...});
}

// The string-table text of the id; empty when the table has no such id.
wxString LoadResourceString(unsigned id);

template <typename... Args>
wxString FormatResourceString(unsigned id, const Args&... args)
{
    return FormatChecked(LoadResourceString(id), std::vector<FormatArg>{FormatArg(args)...});
}

// The template with every "%1" replaced by the argument; any other "%x" pair vanishes, and so
// does a "%" at the very end.
wxString FormatWithArg1(const wxString& textTemplate, const wxString& argument);

// Percent-encoding of a whole URL: Latin letters, digits and . : & ? @ # = / stay, every other
// byte of the UTF-8 text becomes %XX.
wxString PercentEncode(const wxString& text);
// Form encoding of a value: Latin letters, digits and "." stay, a blank becomes "+", every other
// byte of the UTF-8 text becomes %XX.
wxString UrlEncodeForm(const wxString& text);

// Whether the text holds any of % * ! @ # $ ^ & (refused in articuls).
bool ContainsForbiddenChars(const wxString& text);

// Tokens are the non-empty runs between delimiter characters. Each is read as "%d" (0 when it
// holds no number) and appended.
void SplitToIntArray(std::vector<int>& values, const wxString& text, const wxString& delimiters);
// Each token trimmed of white space and appended.
void SplitToStringArray(std::vector<wxString>& values, const wxString& text, const wxString& delimiters);
// As SplitToStringArray, but a double-quoted run is one item, kept with its quotes, untrimmed; a
// doubled quote inside the run belongs to it.
void SplitQuotedToStringArray(std::vector<wxString>& values, const wxString& text,
                              const wxString& delimiters);

// The words of the last three digits of the text with the word of the group (0 roubles,
// 1 thousands, 2 millions, 3 milliards); the roubles' word only with the currency flag.
wxString NumberToWords(const wxString& digits, int group, bool currency);
// The amount in words: the amount text ("1234.50"; when empty, the number with two decimals),
// roubles and kopecks named for "RUR", "и 50/100 USD" after the whole units otherwise.
wxString AmountToWords(const wxString& amountText, double amount, const wxString& currencyCode);

// " Запись 3 из 10", the status bar text of a list's current record (counted from 1).
wxString FormatRecordPosition(int number, int count);
// Puts that text into pane 1 of the main frame's status bar (SetStatusText).
void ShowRecordPosition(int number, int count);
