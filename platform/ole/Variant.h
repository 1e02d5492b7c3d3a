#pragma once
// A value of one of the types the database and the program exchange, as an OLE VARIANT held them.

#include <cstdint>
#include <string>

#include <wx/string.h>

#include "platform/ole/Currency.h"
#include "platform/ole/DateTime.h"

namespace ole {

enum class VarType { Empty, Null, I2, I4, R4, R8, Currency, Date, Text, Bool };

class Variant
{
public:
    Variant() = default; // Empty
    Variant(int16_t value);
    Variant(int32_t value);
    Variant(float value);
    Variant(double value);
    Variant(const Currency& value);
    // A date that is null (or invalid, having no moment to keep) makes a Null variant.
    Variant(const DateTime& value);
    Variant(const wxString& value);
    Variant(bool value);
    // A string literal would otherwise silently become a bool, and a std::string would pass
    // through the C library's locale instead of UTF-8: use FromUtf8 or a wxString.
    Variant(const char*) = delete;
    Variant(const wchar_t*) = delete;
    Variant(const std::string&) = delete;

    static Variant FromUtf8(std::string utf8);
    static Variant MakeNull();

    VarType GetType() const { return m_type; }
    bool IsEmpty() const { return m_type == VarType::Empty; }
    bool IsNull() const { return m_type == VarType::Null; }

    // Raw getters: each is valid only for its own type (checked by assertion in debug builds;
    // otherwise the zero value of the type).
    int16_t GetI2() const;
    int32_t GetI4() const;
    float GetR4() const;
    double GetR8() const;
    Currency GetCurrency() const;
    DateTime GetDate() const;
    bool GetBool() const;
    wxString GetText() const;
    // Text is kept as UTF-8, so a field read from the database costs no conversion until
    // someone asks for a wxString.
    const std::string& GetTextUtf8() const;

    void Clear();

    // Same type and same value (texts byte for byte, dates by their day number).
    bool operator==(const Variant& other) const;
    bool operator!=(const Variant& other) const { return !(*this == other); }

private:
    VarType m_type = VarType::Empty;
    union
    {
        int16_t i2;
        int32_t i4;
        float r4;
        double r8;
        int64_t cy;
        bool b;
    } m_value{};
    std::string m_text;
};

} // namespace ole
