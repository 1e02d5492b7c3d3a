#pragma once
// VBA's Format for numbers and dates, as Jet queries call it. Numbers use the C locale's point;
// the date separator "/" and the names of months and days are the Russian locale's, as the
// system's users read them.

#include <string>

namespace db::jet {

// The text form Jet gives a number (CStr, & concatenation): no trailing zeros, up to 15 digits.
std::string NumberText(double value);

std::string FormatNumber(double value, const std::string& pattern);
std::string FormatDate(double oleDays, const std::string& pattern);
// Whether a pattern (a named one resolved) formats dates rather than numbers.
bool IsDatePattern(const std::string& pattern);
// Named formats ("Short Date", "Fixed", …) to their patterns; other text is returned as it is.
std::string ResolveNamedFormat(const std::string& pattern, bool& isGeneralDate);

} // namespace db::jet
