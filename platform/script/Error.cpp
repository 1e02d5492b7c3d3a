#include "platform/script/Error.h"

namespace script {

const wchar_t* const kRuntimeSource = L"VBScript runtime error";
const wchar_t* const kCompileSource = L"VBScript compilation error";

std::wstring StandardDescription(int number)
{
    switch (number)
    {
    case 5: return L"Invalid procedure call or argument";
    case 6: return L"Overflow";
    case 7: return L"Out of memory";
    case 9: return L"Subscript out of range";
    case 10: return L"This array is fixed or temporarily locked";
    case 11: return L"Division by zero";
    case 13: return L"Type mismatch";
    case 14: return L"Out of string space";
    case 28: return L"Out of stack space";
    case 35: return L"Sub or Function not defined";
    case 51: return L"Internal error";
    case 91: return L"Object variable not set";
    case 92: return L"For loop not initialized";
    case 94: return L"Invalid use of Null";
    case 424: return L"Object required";
    case 429: return L"ActiveX component can't create object";
    case 438: return L"Object doesn't support this property or method";
    case 440: return L"Automation error";
    case 445: return L"Object doesn't support this action";
    case 449: return L"Argument not optional";
    case 450: return L"Wrong number of arguments or invalid property assignment";
    case 451: return L"Object not a collection";
    case 500: return L"Variable is undefined";
    case 501: return L"Illegal assignment";
    case 505: return L"Invalid or unqualified reference";
    case 1001: return L"Out of memory";
    case 1002: return L"Syntax error";
    case 1003: return L"Expected ':'";
    case 1005: return L"Expected '('";
    case 1006: return L"Expected ')'";
    case 1010: return L"Expected identifier";
    case 1011: return L"Expected '='";
    case 1012: return L"Expected 'If'";
    case 1013: return L"Expected 'To'";
    case 1014: return L"Expected 'End'";
    case 1015: return L"Expected 'Function'";
    case 1016: return L"Expected 'Sub'";
    case 1017: return L"Expected 'Then'";
    case 1018: return L"Expected 'Wend'";
    case 1019: return L"Expected 'Loop'";
    case 1020: return L"Expected 'Next'";
    case 1021: return L"Expected 'Case'";
    case 1022: return L"Expected 'Select'";
    case 1023: return L"Expected expression";
    case 1024: return L"Expected statement";
    case 1025: return L"Expected end of statement";
    case 1026: return L"Expected integer constant";
    case 1027: return L"Expected 'While' or 'Until'";
    case 1028: return L"Expected 'While', 'Until' or end of statement";
    case 1029: return L"Expected 'With'";
    case 1031: return L"Invalid number";
    case 1032: return L"Invalid character";
    case 1033: return L"Unterminated string constant";
    case 1036: return L"Not supported by this script engine";
    case 1038: return L"'loop' without 'do'";
    case 1039: return L"Invalid 'exit' statement";
    case 1040: return L"Invalid 'for' loop control variable";
    case 1041: return L"Name redefined";
    case 1042: return L"Must be first statement on the line";
    case 1044: return L"Cannot use parentheses when calling a Sub";
    case 1045: return L"Expected literal constant";
    case 1046: return L"Expected 'In'";
    case 1055: return L"Unexpected 'Next'";
    default: return L"Unknown runtime error";
    }
}

namespace {

std::wstring WithDetail(int number, const std::wstring& detail)
{
    std::wstring text = StandardDescription(number);
    if (!detail.empty())
        text += L": '" + detail + L"'";
    return text;
}

} // namespace

ScriptError MakeError(int number, const std::wstring& detail)
{
    ScriptError error;
    error.number = number;
    error.scode = kLanguageFacility | static_cast<uint32_t>(number);
    error.description = WithDetail(number, detail);
    error.source = kRuntimeSource;
    return error;
}

void Raise(int number, const std::wstring& detail)
{
    throw MakeError(number, detail);
}

ScriptError MakeCompileError(int number, int line, int column, const std::wstring& detail)
{
    ScriptError error = MakeError(number, detail);
    error.source = kCompileSource;
    error.line = line;
    error.column = column;
    error.compile = true;
    return error;
}

ScriptError MakeScodeError(uint32_t scode, const std::wstring& description, const std::wstring& source)
{
    ScriptError error;
    error.scode = scode;
    if ((scode & 0xFFFF0000u) == kLanguageFacility)
        error.number = static_cast<int32_t>(scode & 0xFFFFu);
    else
        error.number = static_cast<int32_t>(scode);
    error.description = description;
    if (error.description.empty())
    {
        if (scode == 0x80070057u)
            error.description = L"The parameter is incorrect.";
        else if (scode == 0x80004005u)
            error.description = L"Unspecified error";
        else
            error.description = StandardDescription(error.number);
    }
    error.source = source.empty() ? std::wstring(kRuntimeSource) : source;
    return error;
}

ScriptError MakeRaisedError(int32_t number, const std::wstring& source, const std::wstring& description)
{
    ScriptError error;
    error.number = number;
    if (number > 0 && number <= 0xFFFF)
        error.scode = kLanguageFacility | static_cast<uint32_t>(number);
    else
        error.scode = static_cast<uint32_t>(number);
    error.description = description.empty() ? StandardDescription(number) : description;
    error.source = source.empty() ? std::wstring(kRuntimeSource) : source;
    return error;
}

} // namespace script
