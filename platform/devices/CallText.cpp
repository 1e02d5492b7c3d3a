#include "platform/devices/CallText.h"

#include <charconv>

namespace devices {

std::string FormatDouble(double value)
{
    // The shortest text that reads back as the same double.
    char buffer[40];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, result.ptr);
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
