#pragma once
// The language's coercions between subtypes. Each raises the language's error when the value
// cannot be converted: Null where a value is needed is "Invalid use of Null" (94), a text that is
// no number "Type mismatch" (13), a number out of the target's range "Overflow" (6). An object
// stands for the value of its default member.
//
// Numbers are read and written in the C locale (a decimal point, no digit groups); dates are
// written as the system's Russian users read them ("05.03.2011 14:30:00").

#include "platform/script/Value.h"

#include <string>

namespace script {

// The value itself, the variable a reference points at, or an object's default value (Nothing
// raises "Object variable not set").
Value ToPrimitive(const Value& value);

double ToDouble(const Value& value);
// Halves round to the even neighbour, as CInt and CLng do.
int32_t ToLong(const Value& value);
int16_t ToInteger(const Value& value);
int64_t ToCurrency(const Value& value);
bool ToBoolean(const Value& value);
std::wstring ToText(const Value& value);
// CDate: a number is a day count, a text is read as a date.
double ToDate(const Value& value);
// The truth of an If or loop condition: Null and Empty are false.
bool IsTrue(const Value& value);

// A text as a number: blanks around it, a sign, digits with a point and an exponent, or &H and &O
// numbers.
bool ParseNumber(const std::wstring& text, double& number);
// The digits of an &H or &O number: an Integer up to 16 bits (&HFFFF is -1), a Long up to 32.
bool ParseRadixNumber(const std::wstring& digits, int radix, Value& number);
// A text as a date and time: "5.3.2011", "3/5/2011" (month first), "2011-03-05", optionally with
// a time ("14:30", "2:30:05 PM"), or a time alone.
bool ParseDate(const std::wstring& text, double& days);

std::wstring NumberText(double value);
std::wstring CurrencyText(int64_t scaled);
// The general date: the date alone at midnight, the time alone on day 0, else both.
std::wstring DateText(double days);

double RoundHalfEven(double value);
// A day number inside 1 January 100 ... 31 December 9999, or "Overflow".
double CheckDateRange(double days);
Value MakeCurrencyFromDouble(double value);

} // namespace script
