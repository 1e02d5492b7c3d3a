#pragma once
// printf-style formatting for format texts that may come from outside the program (the message
// table of the database, the string table). Each argument records its kind, and the format is
// applied only when each of its conversions takes an argument of a fitting kind; otherwise the
// format text is the result, as it stands. A broken text in the database therefore shows up as a
// wrong text on screen and never reads memory that was not passed.
//
// Numbers are written in the C locale, whatever LC_NUMERIC the program runs under.

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include <wx/string.h>

class FormatArg
{
public:
    enum class Kind
    {
        Signed,
        Unsigned,
        Double,
        Char,
        Text,
        Pointer,
    };

    template <typename T, std::enable_if_t<std::is_integral_v<T> && std::is_signed_v<T> &&
                                               !std::is_same_v<T, char> && !std::is_same_v<T, wchar_t>,
                                           int> = 0>
    FormatArg(T value)
        : m_kind(Kind::Signed), m_integer(static_cast<int64_t>(value)), m_bits(sizeof(T) * 8)
    {
    }
    template <typename T, std::enable_if_t<std::is_integral_v<T> && std::is_unsigned_v<T> &&
                                               !std::is_same_v<T, bool> && !std::is_same_v<T, char> &&
                                               !std::is_same_v<T, wchar_t> && !std::is_same_v<T, char16_t> &&
                                               !std::is_same_v<T, char32_t>,
                                           int> = 0>
    FormatArg(T value)
        : m_kind(Kind::Unsigned), m_integer(static_cast<int64_t>(static_cast<uint64_t>(value))),
          m_bits(sizeof(T) * 8)
    {
    }
    template <typename T, std::enable_if_t<std::is_enum_v<T>, int> = 0>
    FormatArg(T value) : FormatArg(static_cast<std::underlying_type_t<T>>(value))
    {
    }
    // printf promotes bool to int.
    FormatArg(bool value) : m_kind(Kind::Signed), m_integer(value ? 1 : 0), m_bits(32) {}
    template <typename T, std::enable_if_t<std::is_floating_point_v<T>, int> = 0>
    FormatArg(T value) : m_kind(Kind::Double), m_double(static_cast<double>(value))
    {
    }
    FormatArg(char value)
        : m_kind(Kind::Char), m_integer(static_cast<unsigned char>(value)), m_bits(32)
    {
    }
    FormatArg(wchar_t value) : m_kind(Kind::Char), m_integer(static_cast<int64_t>(value)), m_bits(32)
    {
    }
    FormatArg(const wxUniChar& value) : m_kind(Kind::Char), m_integer(value.GetValue()), m_bits(32) {}
    FormatArg(const wxUniCharRef& value) : FormatArg(wxUniChar(value)) {}

    FormatArg(const wxString& value) : m_kind(Kind::Text), m_text(value) {}
    FormatArg(const wxCStrData& value) : m_kind(Kind::Text), m_text(value.AsString()) {}
    // Narrow texts of the program are UTF-8.
    FormatArg(const char* value)
        : m_kind(Kind::Text), m_text(value ? wxString::FromUTF8(value) : wxString("(null)"))
    {
    }
    FormatArg(const std::string& value)
        : m_kind(Kind::Text), m_text(wxString::FromUTF8(value.data(), value.size()))
    {
    }
    FormatArg(const wchar_t* value)
        : m_kind(Kind::Text), m_text(value ? wxString(value) : wxString("(null)"))
    {
    }
    FormatArg(const std::wstring& value) : m_kind(Kind::Text), m_text(value) {}

    template <typename T, std::enable_if_t<!std::is_same_v<std::remove_cv_t<T>, char> &&
                                               !std::is_same_v<std::remove_cv_t<T>, wchar_t>,
                                           int> = 0>
    FormatArg(T* value)
        : m_kind(Kind::Pointer),
          m_integer(static_cast<int64_t>(reinterpret_cast<uintptr_t>(value))),
          m_bits(sizeof(void*) * 8)
    {
    }

    Kind GetKind() const { return m_kind; }
    int64_t GetInteger() const { return m_integer; }
    // The width of the integer type the value was passed as (32 for int, 64 for long long).
    int GetBits() const { return m_bits; }
    double GetDouble() const { return m_double; }
    const wxString& GetText() const { return m_text; }

private:
    Kind m_kind;
    int64_t m_integer = 0;
    int m_bits = 32;
    double m_double = 0.0;
    wxString m_text;
};

// The format with its conversions filled from the arguments, or the format unchanged when a
// conversion is malformed, positional or "%n", takes an argument of another kind, or has no
// argument left. Arguments beyond the last conversion are ignored, as printf ignores them.
wxString FormatChecked(const wxString& format, const std::vector<FormatArg>& args);

// Whether FormatChecked would fill the format from arguments of these kinds.
bool FormatFitsArgs(const wxString& format, const std::vector<FormatArg>& args);
