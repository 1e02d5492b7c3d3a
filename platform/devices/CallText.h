#pragma once
// How the emulators write down the calls they receive, so that a test compares a whole sequence
// of calls with the exact type and value of every argument:
//   integers    7            doubles   7.0, 33.333333333333336 (the shortest text that reads back
//   BOOL        TRUE, FALSE            as the same double; always with a point or an exponent)
//   text        "Имя"        currency  CY(333333), the count of ten-thousandths
//   single-byte text: cp1251"Имя", the bytes read back as Windows-1251.

#include <string>

#include <wx/string.h>

#include "platform/ole/Variant.h"

namespace devices {

std::string FormatDouble(double value);
std::string QuoteText(const wxString& text);
std::string FormatVariant(const ole::Variant& value);

} // namespace devices
