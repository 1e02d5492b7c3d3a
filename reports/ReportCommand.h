#pragma once
// The text of a report command, "Name(arguments)", as menus, page links, page forms and the
// program's own code send it, and the readers of its parts. A link's text arrives URL-decoded;
// a form's fields arrive as a name→value map. Arguments are read by their type before anything
// uses them: identifiers and numbers as integers, booleans as True/False, dates as Jet date
// literals rebuilt from the date they name, record criteria as "Field=value" pairs rebuilt from
// their parts. Nothing here shows a window.

#include <functional>
#include <map>
#include <vector>

#include <wx/string.h>

#include "platform/ole/DateTime.h"

// The name→value map of a posted form: repeated names joined by ",".
using ReportFormValues = std::map<wxString, wxString>;

struct ReportCommandText
{
    // Every character before the first "(".
    wxString name;
    // The characters after the first "(" and before the last ")"; empty without a ")" after it.
    wxString rawArguments;
};

// False when the text is empty or holds no "(".
bool SplitReportCommand(const wxString& text, ReportCommandText& command);

// The argument list of the raw text: split at "," with double-quoted runs kept whole (with their
// quotes), other parts trimmed, empty parts dropped but a part of blanks between two commas kept
// as one empty argument.
std::vector<wxString> SplitReportArguments(const wxString& rawArguments);

// Whether the name holds the modifier anywhere (case counts).
bool HasCommandModifier(const wxString& name, const char* modifier);

// "%" and two hexadecimal digits give that byte, "+" a blank, everything else is copied; the
// bytes are read as UTF-8 (as Windows-1251 when they are not UTF-8). A "%" that is not followed
// by a hexadecimal digit and one more character stays a "%" (no zero byte ever enters a
// command); one followed by a single hexadecimal digit and another character gives that digit's
// byte and skips both.
wxString UrlDecode(const wxString& text);

// A posted form body ("a=1&b=2"): each part cut at its first "=", both sides URL-decoded, a
// repeated name gets ",", and the new value appended. A part without "=" is handed to badPart
// (when given) and skipped.
ReportFormValues ParseFormData(const wxString& body, const std::function<void(const wxString& part)>& badPart = {});

// The readers of typed arguments: true with the value when the whole text (blanks around it
// ignored) is of the type.
bool ParseIdArgument(const wxString& text, int& value);
// "True" or "False" in any case, also -1/1 and 0.
bool ParseBoolArgument(const wxString& text, bool& value);
// A Jet date literal "#m/d/y#" naming a valid date; the date it names.
bool ParseDateLiteralArgument(const wxString& text, ole::DateTime& date);
// Fourteen digits: year, month, day, hour, minute, second of a valid date and time; or twelve,
// without the second.
bool ParseCompactDateTimeArgument(const wxString& text, ole::DateTime& dateTime);
// A record criterion of "Field=value" pairs joined by AND, each field a name of letters, digits
// and "_" (square brackets allowed), each value a whole number or a text between quotes; the
// criterion rebuilt from its parts with the values as Jet literals, e.g. «ID=7».
bool ParseRecordCriterionArgument(const wxString& text, wxString& criterion);
// A table or field name: letters (Latin), digits and "_", not starting with a digit.
bool IsPlainSqlName(const wxString& text);
