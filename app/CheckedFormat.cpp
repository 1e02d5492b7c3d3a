/*
 * Fills a printf-style format from arguments that carry their own kind. Apply walks the format,
 * copies plain text, has ParseConversion read each conversion and lets Fits compare it with the
 * next argument; FormatOne then writes the value. The directive given to snprintf is rebuilt from
 * the parsed parts, so the length letters of the original text never reach it. FormatChecked and
 * FormatFitsArgs share this one walk, the latter without output, and so they agree on which
 * formats are accepted.
 */
#include "app/CheckedFormat.h"

#include "platform/ole/CLocale.h"

#include <cstdio>

namespace {

using ole::CLocaleScope;

// Wider fields than this are no message's business; refusing them keeps the buffers small.
constexpr int kMaxFieldWidth = 4096;

enum class Length
{
    None,
    CharSize,   // hh
    ShortSize,  // h
    Other,      // l, ll, L, j, z, t, q: the argument's own width decides
};

// One parsed conversion. A width or precision of -1 means that none was given, which differs from
// a precision of 0.
struct Conversion
{
    std::string flags;
    int width = -1;
    int precision = -1;
    Length length = Length::None;
    char type = 0;
};

// Characters count as integers in both directions: 'A' under "%d" gives 65, and an int is accepted
// by "%c".
bool IsIntegerKind(FormatArg::Kind kind)
{
    return kind == FormatArg::Kind::Signed || kind == FormatArg::Kind::Unsigned ||
           kind == FormatArg::Kind::Char;
}

// Whatever is not listed is refused, which covers "%n" and also a "%" that follows a width, as in
// "%5%".
bool Fits(char type, FormatArg::Kind kind)
{
    switch (type)
    {
    case 'd': case 'i': case 'o': case 'u': case 'x': case 'X': case 'c':
        return IsIntegerKind(kind);
    case 'e': case 'E': case 'f': case 'F': case 'g': case 'G': case 'a': case 'A':
        return kind == FormatArg::Kind::Double;
    case 's':
        return kind == FormatArg::Kind::Text;
    case 'p':
        return kind == FormatArg::Kind::Pointer;
    default:
        return false;
    }
}

// Reads a number of the field at pos; false when it is too large.
bool ReadNumber(const wxString& format, size_t& pos, int& number)
{
    number = 0;
    while (pos < format.length() && format[pos] >= '0' && format[pos] <= '9')
    {
        number = number * 10 + int(format[pos].GetValue() - '0');
        // Tested after every digit, so the number cannot overflow however many digits follow: at
        // most 4096 * 10 + 9 = 40969 is reached before the refusal.
        if (number > kMaxFieldWidth)
            return false;
        ++pos;
    }
    return true;
}

// A width or precision given as "*" takes an int argument.
bool TakeStarArgument(const std::vector<FormatArg>& args, size_t& next, int& value)
{
    if (next >= args.size() || !IsIntegerKind(args[next].GetKind()))
        return false;
    // Cut to 32 bits, the size of the int that printf would read for "*".
    const int64_t raw = static_cast<int32_t>(args[next++].GetInteger());
    if (raw > kMaxFieldWidth || raw < -kMaxFieldWidth)
        return false;
    value = static_cast<int>(raw);
    return true;
}

// Parses the conversion that starts after the "%" at pos, taking "*" arguments; pos ends after it.
bool ParseConversion(const wxString& format, size_t& pos, const std::vector<FormatArg>& args,
                     size_t& next, Conversion& conversion)
{
    const size_t n = format.length();
    // "0" is taken here as a flag, which is why a width further down starts with 1 to 9.
    while (pos < n && wxString("-+ #0").Find(format[pos]) != wxNOT_FOUND)
        conversion.flags += static_cast<char>(format[pos++].GetValue());
    if (pos < n && format[pos] == '*')
    {
        ++pos;
        int width = 0;
        if (!TakeStarArgument(args, next, width))
            return false;
        // A negative "*" width means left alignment: "%*d" with -6 and 42 becomes flag "-" and
        // width 6, giving "42" and four spaces.
        if (width < 0)
        {
            conversion.flags += '-';
            width = -width;
        }
        conversion.width = width;
    }
    else if (pos < n && format[pos] >= '1' && format[pos] <= '9')
    {
        if (!ReadNumber(format, pos, conversion.width))
            return false;
        // "%1$s": arguments by position are not taken.
        if (pos < n && format[pos] == '$')
            return false;
    }
    if (pos < n && format[pos] == '.')
    {
        ++pos;
        if (pos < n && format[pos] == '*')
        {
            ++pos;
            int precision = 0;
            if (!TakeStarArgument(args, next, precision))
                return false;
            // A negative "*" precision counts as not given.
            conversion.precision = precision < 0 ? -1 : precision;
        }
        else if (!ReadNumber(format, pos, conversion.precision))
        {
            return false;
        }
    }
    if (pos < n && format[pos] == 'h')
    {
        ++pos;
        conversion.length = Length::ShortSize;
        if (pos < n && format[pos] == 'h')
        {
            ++pos;
            conversion.length = Length::CharSize;
        }
    }
    else if (format.compare(pos, 3, "I64") == 0 || format.compare(pos, 3, "I32") == 0)
    {
        pos += 3;
        conversion.length = Length::Other;
    }
    else
    {
        while (pos < n && wxString("lLqjztI").Find(format[pos]) != wxNOT_FOUND)
        {
            ++pos;
            conversion.length = Length::Other;
        }
    }
    // The text ended before a conversion letter, as with the last character of "100%"; the whole
    // format is then refused and shown as it stands.
    if (pos >= n)
        return false;
    const wxUniChar type = format[pos++];
    if (!type.IsAscii())
        return false;
    conversion.type = static_cast<char>(type.GetValue());
    return true;
}

wxString FormatNumber(const std::string& directive, long long value)
{
    CLocaleScope scope;
    char buffer[kMaxFieldWidth * 2 + 64];
    // The directive must match the type passed here, so FormatOne asks NumberSpec for "ll" with
    // integers. Width and precision are each at most 4096, which the buffer size allows for.
    const int length = std::snprintf(buffer, sizeof buffer, directive.c_str(), value);
    return length < 0 ? wxString() : wxString::FromUTF8(buffer);
}

wxString FormatNumber(const std::string& directive, unsigned long long value)
{
    CLocaleScope scope;
    char buffer[kMaxFieldWidth * 2 + 64];
    const int length = std::snprintf(buffer, sizeof buffer, directive.c_str(), value);
    return length < 0 ? wxString() : wxString::FromUTF8(buffer);
}

wxString FormatNumber(const std::string& directive, double value)
{
    CLocaleScope scope;
    // "%f" of a large double has up to 309 digits before the point.
    char buffer[kMaxFieldWidth * 2 + 400];
    const int length = std::snprintf(buffer, sizeof buffer, directive.c_str(), value);
    return length < 0 ? wxString() : wxString::FromUTF8(buffer);
}

wxString FormatPointer(const std::string& directive, const void* value)
{
    char buffer[kMaxFieldWidth + 64];
    const int length = std::snprintf(buffer, sizeof buffer, directive.c_str(), value);
    return length < 0 ? wxString() : wxString::FromUTF8(buffer);
}

wxString PadText(wxString text, const Conversion& conversion)
{
    // Precision shortens only "%s" texts, and it does so before padding: "%5.2s" with "abc" gives
    // three spaces and "ab". Padding is always made of spaces, since the "0" flag is not looked
    // at.
    if (conversion.type == 's' && conversion.precision >= 0 &&
        text.length() > size_t(conversion.precision))
        text.Truncate(size_t(conversion.precision));
    if (conversion.width > 0 && text.length() < size_t(conversion.width))
    {
        const wxString padding(' ', size_t(conversion.width) - text.length());
        text = conversion.flags.find('-') != std::string::npos ? text + padding : padding + text;
    }
    return text;
}

// Puts the directive together again with the length the caller's value needs: flag "-", width 6,
// precision 2 and type 'd' with "ll" give "%-6.2lld".
std::string NumberSpec(const Conversion& conversion, const char* length)
{
    std::string directive = "%" + conversion.flags;
    if (conversion.width >= 0)
        directive += std::to_string(conversion.width);
    if (conversion.precision >= 0)
        directive += "." + std::to_string(conversion.precision);
    return directive + length + conversion.type;
}

wxString FormatOne(const Conversion& conversion, const FormatArg& arg)
{
    const int64_t raw = arg.GetInteger();
    switch (conversion.type)
    {
    case 'd': case 'i':
    {
        // "h" and "hh" narrow the value as printf does: 300 under "%hhd" gives 44. Otherwise the
        // argument's own width decides, so an unsigned 4294967295 of 32 bits prints as -1.
        long long value = raw;
        if (conversion.length == Length::CharSize)
            value = static_cast<signed char>(raw);
        else if (conversion.length == Length::ShortSize)
            value = static_cast<short>(raw);
        else if (arg.GetBits() <= 32)
            value = static_cast<int32_t>(raw);
        return FormatNumber(NumberSpec(conversion, "ll"), value);
    }
    case 'o': case 'u': case 'x': case 'X':
    {
        // A negative int was widened to 64 bits when it was stored. Without the cut back to 32
        // bits, -1 under "%u" would print 18446744073709551615 instead of 4294967295.
        unsigned long long value = static_cast<uint64_t>(raw);
        if (conversion.length == Length::CharSize)
            value = static_cast<unsigned char>(raw);
        else if (conversion.length == Length::ShortSize)
            value = static_cast<unsigned short>(raw);
        else if (arg.GetBits() <= 32)
            value = static_cast<uint32_t>(raw);
        return FormatNumber(NumberSpec(conversion, "ll"), value);
    }
    case 'c':
        return PadText(wxString(wxUniChar(static_cast<wxUniChar::value_type>(raw))), conversion);
    case 's':
        return PadText(arg.GetText(), conversion);
    case 'p':
        return FormatPointer(NumberSpec(conversion, ""),
                             reinterpret_cast<const void*>(static_cast<uintptr_t>(raw)));
    default:
        // Only the floating-point letters arrive here, because Fits has refused everything else.
        return FormatNumber(NumberSpec(conversion, ""), arg.GetDouble());
    }
}

// Fills the format into out (when given); false when the format does not fit the arguments.
bool Apply(const wxString& format, const std::vector<FormatArg>& args, wxString* out)
{
    size_t next = 0;
    const size_t n = format.length();
    size_t pos = 0;
    while (pos < n)
    {
        const size_t percent = format.find('%', pos);
        if (percent == wxString::npos)
        {
            if (out)
                out->append(format, pos, wxString::npos);
            break;
        }
        // Plain text up to the percent sign is copied unchanged.
        if (out)
            out->append(format, pos, percent - pos);
        pos = percent + 1;
        if (pos < n && format[pos] == '%')
        {
            if (out)
                *out += '%';
            ++pos;
            continue;
        }
        Conversion conversion;
        // Arguments for "*" are taken during parsing, so they come before the value itself, in the
        // order printf expects.
        if (!ParseConversion(format, pos, args, next, conversion))
            return false;
        // Checked before the argument is read; "%s" with the number 5 ends here.
        if (next >= args.size() || !Fits(conversion.type, args[next].GetKind()))
            return false;
        const FormatArg& arg = args[next++];
        if (out)
            *out += FormatOne(conversion, arg);
    }
    return true;
}

} // namespace

wxString FormatChecked(const wxString& format, const std::vector<FormatArg>& args)
{
    wxString result;
    result.reserve(format.length() + 16 * args.size());
    // When Apply fails, result may already hold the beginning of the text; it is dropped and the
    // untouched format returned.
    if (!Apply(format, args, &result))
        return format;
    return result;
}

bool FormatFitsArgs(const wxString& format, const std::vector<FormatArg>& args)
{
    return Apply(format, args, nullptr);
}
