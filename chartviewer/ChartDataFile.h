// The chart data file: its grammar, its encodings and its numbers.
#pragma once

#include "chartviewer/ChartData.h"

#include <string>

// Appends the fields of line split at any character of separators, each trimmed of white
// space. A run of separators is one separator, so empty fields never appear; a field of
// blanks stays as an empty text.
void SplitTokens(std::vector<wxString>& array, const wxString& line, const wxString& separators);

// A leading decimal number in the C locale, or 0 when the text does not start with one.
// Only digits, a point and an exponent count: "inf", "nan" and "0x10" are not numbers here,
// and neither is a number too large for a double.
double ChartTextToNumber(const wxString& field);

// Files are UTF-8; one that is not valid UTF-8 is an older file in Windows-1251.
wxString DecodeChartText(const std::string& bytes);

// Reads the whole grammar from decoded text. Never fails: missing lines read as empty.
ChartData ParseChartData(const wxString& text);

// Whether the bytes can be a chart data file: text, and not nothing at all. A binary file or an
// empty one would open as an empty chart titled with whatever its first bytes are.
bool IsChartDataText(const std::string& bytes);

// Reads the file at path into data. On failure data is left as it was and error says why, in
// the user's words, naming the file.
bool ReadChartDataFile(const wxString& path, ChartData& data, wxString& error);
