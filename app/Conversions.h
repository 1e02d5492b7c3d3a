#pragma once
// Conversions between the forms the program deals in: typed text, numbers, variants read from the
// database, dates, and the literal forms Jet SQL text needs. Every subsystem builds its SQL with
// these literals, so their exact output is part of the contract with the database.
// Numbers are written and read in the C locale whatever locale the user interface runs in.

#include <cstdint>
#include <string>

#include <wx/string.h>

#include "platform/ole/DateTime.h"
#include "platform/ole/Variant.h"

// Text and numbers

// The integer at the start of the text ("%d": leading blanks skipped, reading stops at the first
// character that does not fit); 0 when there is none. Values beyond int saturate.
int TextToInt(const wxString& text);
// The whole text (blanks around it ignored) as a decimal integer with an optional sign; false
// for anything else, an int's range exceeded included.
bool ParseWholeInt(const wxString& text, int& value);
// The same for a single-precision number ("%f").
float TextToFloat(const wxString& text);
wxString IntToText(int value);
wxString FormatIntText(int value);
// "%.14g": decimal point, at most 14 significant digits, no trailing zeros.
wxString DoubleToText(double value);
// A number typed into an edit: blanks around it allowed, a point or a comma as the decimal mark,
// an exponent allowed. False when the text is not one finite number (also when it is empty).
bool ParseNumberText(const wxString& text, double& value);
// The number printf-formatted with a format of one conversion such as "%0.2f" (C locale).
wxString FormatNumberText(const char* format, double value);
wxString BoolToText(bool value);
// A sum of money to whole kopecks, halves away from zero; what rounds to nothing is 0, never -0.
double RoundToKopecks(double amount);
// Rounds to multiples of step (a negative step -n rounds to multiples of 1/n), going up when the
// fraction reaches the threshold. Everything in single precision, as prices were always rounded.
// A step of 0 returns the value unchanged.
float RoundToStep(float value, int step, float threshold);
// The trailing number increased by one, zero-padded to keep the length: A0099 -> A0100, X -> X1.
wxString IncrementCodeNumber(const wxString& text);
wxString KeepChars(const wxString& text, const wxString& allowed);
// "5.50.4807" -> 5.5: major plus the minor digits as a decimal fraction.
double VersionTextToNumber(const wxString& text);
// The value after "key=" up to the next blank; empty when the key is not there.
wxString GetCommandLineValue(const wxString& commandLine, const wxString& key);

// Variants

// Empty and Null 0; integers as they are; floats, doubles and currency truncated toward zero;
// text read with "%i" (0x1A is hexadecimal, 017 octal); bool 1 or 0; dates 0.
int VariantToInt(const ole::Variant& value);
int OleVariantToInt(const ole::Variant& value);
bool OleVariantToBool(const ole::Variant& value);
// Empty and Null 0; numbers and currency as their value; text read with "%f" in single
// precision; bool 1 or 0; dates 0.
double VariantToDouble(const ole::Variant& value);
// Display text. Without a format: Empty and Null give nullText; integers "%d"; floats and
// doubles "%.15g"; currency its Russian money text; dates "%d %m %y"; text as stored; bool
// "True"/"False". A format (settings may hold one) is applied to numbers printf-style and to
// text as its "%s", to dates as a date pattern; its first conversion receives the value
// converted to the type that conversion names, so a format that does not match the value
// cannot misread memory.
wxString VariantToText(const ole::Variant& value, const wxString& nullText = wxString(),
                       const wxString& format = wxString());
// The same display text, without a format, as UTF-8 (for writers of large pages).
std::string VariantToTextUtf8(const ole::Variant& value, const std::string& nullText = std::string());
// The same text appended to out.
void AppendVariantTextUtf8(std::string& out, const ole::Variant& value, const char* nullText);
// Jet SQL literal of a variant. Empty and Null give the empty text (not Null); integers,
// floats, doubles and currency as numbers with a decimal point; dates "#%m/%d/%Y#"; text through
// SqlTextLiteral; bool True/False.
wxString VariantToSqlLiteral(const ole::Variant& value);

// Dates and times (a time alone stands on 30 December 1899)

ole::DateTime DatePart(const ole::DateTime& date);
ole::DateTime TimePart(const ole::DateTime& date);
void SplitDateTime(const ole::DateTime& dateTime, ole::DateTime& date, ole::DateTime& time);
ole::DateTime CombineDateTime(const ole::DateTime& date, const ole::DateTime& time);
// n months later (n may be negative); a day that the target month lacks becomes its last day;
// the time of day is dropped.
ole::DateTime AddMonths(const ole::DateTime& date, int months);
// The month's last day at 00:00; a date that is not valid gives day 0.
ole::DateTime LastDayOfMonth(const ole::DateTime& date);
// From the digits of the text: yyyymmddHHMM[SS]; fewer than 12 digits give day 0.
ole::DateTime ParseCompactDateTime(const wxString& text);
// "9:30", "0930"; an hour above 23 gives the status invalid.
ole::DateTime ParseTimeText(const wxString& text);
// Digit runs of the text go to the fields of the pattern's "%" parts in order ("%d.%m.%y"; "%Y"
// reads the year too); a year of one or two digits is one of this century; a date with a time of
// day keeps both. Throws std::invalid_argument when the text holds more numbers than the pattern
// has parts.
ole::DateTime ParseDateByPattern(const wxString& text, const wxString& pattern);
wxString FormatDateText(const ole::DateTime& date);
wxString FormatDateTimeText(const ole::DateTime& date, bool separated);
wxString FormatTimeText(const ole::DateTime& date, bool separated);
// Names come from the database ([WeekDays], 1 = Sunday; [Months]); empty when missing.
wxString WeekDayNameOfDate(const ole::DateTime& date, bool shortName);
wxString WeekDayName(int id, bool shortName);
wxString MonthName(int month);

// Jet SQL literals

// Null for the empty text; otherwise quoted, with quotes doubled and "|" written as Chr(124).
wxString SqlTextLiteral(const wxString& text);
// The LIKE pattern of the texts that contain the text: its own wildcards (*, ?, #, [) match only
// themselves.
wxString LikeContainsPattern(const wxString& text);
// #month/day/year#, time dropped; #-1/-1/-1# for a date that is not valid.
wxString SqlDateLiteral(const ole::DateTime& date);
wxString SqlTimeLiteral(const ole::DateTime& date);
wxString SqlDateTimeLiteral(const ole::DateTime& date);
wxString SqlBoolLiteral(bool value);
void ParseSqlDateLiteral(const wxString& literal, int& day, int& month, int& year);
ole::DateTime SqlDateLiteralToDate(const wxString& literal);

// Window placement and text encoding

// The eleven numbers of a saved window placement, in the order they are written.
struct WindowPlacement
{
    uint32_t length = sizeof(WindowPlacement);
    uint32_t flags = 0;
    uint32_t showCmd = 0;
    int32_t minPositionX = 0;
    int32_t minPositionY = 0;
    int32_t maxPositionX = 0;
    int32_t maxPositionY = 0;
    int32_t normalLeft = 0;
    int32_t normalTop = 0;
    int32_t normalRight = 0;
    int32_t normalBottom = 0;
};

wxString FormatWindowPlacement(const WindowPlacement& placement);
// Fields the text does not supply keep their values; length is set to the structure's size.
void ParseWindowPlacement(const wxString& text, WindowPlacement& placement);
std::string TextToUtf8(const wxString& text);
