#include "platform/devices/CallText.h"

#include <cstdio>
#include <cstdlib>

namespace devices {

std::string FormatDouble(double value)
{
    char buffer[40];
    for (int precision = 1; precision <= 17; ++precision)
    {
        std::snprintf(buffer, sizeof buffer, "%.*g", precision, value);
        if (std::strtod(buffer, nullptr) == value)
            break;
    }
    std::string text = buffer;
    // A double never reads like an integer.
    if (text.find_first_of(".eEn") == std::string::npos)
        text += ".0";
    return text;
}

std::string QuoteText(const wxString& text)
{
    std::string quoted = "\"";
    for (char c : text.utf8_string())
    {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

std::string FormatVariant(const ole::Variant& value)
{
    switch (value.GetType())
    {
    case ole::VarType::Empty:
        return "EMPTY";
    case ole::VarType::Null:
        return "NULL";
    case ole::VarType::I2:
        return std::to_string(value.GetI2()) + "s";
    case ole::VarType::I4:
        return std::to_string(value.GetI4());
    case ole::VarType::R4:
        return FormatDouble(value.GetR4()) + "f";
    case ole::VarType::R8:
        return FormatDouble(value.GetR8());
    case ole::VarType::Currency:
        return "CY(" + std::to_string(value.GetCurrency().GetScaled()) + ")";
    case ole::VarType::Date:
        return "DATE(" + FormatDouble(value.GetDate().GetValue()) + ")";
    case ole::VarType::Text:
        return QuoteText(value.GetText());
    case ole::VarType::Bool:
        return value.GetBool() ? "TRUE" : "FALSE";
    }
    return "?";
}

} // namespace devices
