#pragma once
// Errors of scripts: the language's own run-time and compilation errors by their numbers, and
// the status codes objects raise. A status code 800A xxxx is the language's error xxxx; every
// other code reaches Err.Number as itself, read as a signed number.

#include <cstdint>
#include <string>

namespace script {

constexpr uint32_t kLanguageFacility = 0x800A0000u;

// The run-time errors the engine raises.
enum ErrorNumber : int
{
    kInvalidCall = 5,
    kOverflow = 6,
    kOutOfMemory = 7,
    kSubscriptOutOfRange = 9,
    kArrayFixed = 10,
    kDivisionByZero = 11,
    kTypeMismatch = 13,
    kOutOfStack = 28,
    kObjectNotSet = 91,
    kInvalidNull = 94,
    kObjectRequired = 424,
    kCannotCreateObject = 429,
    kNoSuchMember = 438,
    kWrongArgumentCount = 450,
    kNotACollection = 451,
    kVariableUndefined = 500,
    kIllegalAssignment = 501,
    kUnqualifiedReference = 505,
};

// The compilation errors.
enum CompileErrorNumber : int
{
    kSyntaxError = 1002,
    kExpectedColon = 1003,
    kExpectedOpenParen = 1005,
    kExpectedCloseParen = 1006,
    kExpectedIdentifier = 1010,
    kExpectedEquals = 1011,
    kExpectedIf = 1012,
    kExpectedTo = 1013,
    kExpectedEnd = 1014,
    kExpectedFunction = 1015,
    kExpectedSub = 1016,
    kExpectedThen = 1017,
    kExpectedWend = 1018,
    kExpectedLoop = 1019,
    kExpectedNext = 1020,
    kExpectedCase = 1021,
    kExpectedSelect = 1022,
    kExpectedExpression = 1023,
    kExpectedStatement = 1024,
    kExpectedEndOfStatement = 1025,
    kExpectedInteger = 1026,
    kExpectedWhileUntil = 1027,
    kExpectedWhileUntilOrEnd = 1028,
    kExpectedWith = 1029,
    kInvalidNumber = 1031,
    kInvalidCharacter = 1032,
    kUnterminatedString = 1033,
    // What the language has and this program leaves out (a number the language does not use).
    kUnsupportedConstruct = 1036,
    kLoopWithoutDo = 1038,
    kInvalidExit = 1039,
    kInvalidForVariable = 1040,
    kNameRedefined = 1041,
    kMustBeFirstStatement = 1042,
    kCannotUseParentheses = 1044,
    kExpectedLiteral = 1045,
    kExpectedIn = 1046,
    kUnexpectedNext = 1055,
};

// One failure. `line` and `column` count from 0; -1 until the statement that failed is known.
struct ScriptError
{
    int32_t number = 0;   // Err.Number
    uint32_t scode = 0;   // the status code
    std::wstring description;
    std::wstring source;
    int line = -1;
    int column = -1;
    bool compile = false;
};

// The language's error with its standard description, followed by ": 'detail'" when a detail
// (the name involved) is given.
ScriptError MakeError(int number, const std::wstring& detail = std::wstring());
[[noreturn]] void Raise(int number, const std::wstring& detail = std::wstring());
ScriptError MakeCompileError(int number, int line, int column, const std::wstring& detail = std::wstring());

// The error an object raised with a status code.
ScriptError MakeScodeError(uint32_t scode, const std::wstring& description, const std::wstring& source);

// Err.Raise: numbers 1 to 65535 are the language's own (its description when none is given);
// other numbers are status codes.
ScriptError MakeRaisedError(int32_t number, const std::wstring& source, const std::wstring& description);

std::wstring StandardDescription(int number);

extern const wchar_t* const kRuntimeSource;
extern const wchar_t* const kCompileSource;

// Unwinds a script that a host stopped or that ran past its step budget: no error handler of the
// script catches it.
struct ScriptAbort
{
    bool byHost = false; // the host's user asked to stop it, rather than the step budget ran out
};

} // namespace script
