#pragma once
// The developer's tools for the report definitions and the message table: the Russian phrases
// of the reports made messages under "re/msg/" (the reports then name them as macros "%key%"),
// the texts of the messages taken from another database file, and the components renumbered.

#include <functional>
#include <optional>

#include <wx/string.h>

namespace reporttools {

// Gives the report components the IDs 20, 40, 60, … in the order of their present IDs, in one
// transaction and in two steps (first out of the way, then to their places), so that no ID meets
// one still in use. False, with nothing changed, after a database failure (reported).
bool RenumberReportComponents();

// The Latin key of a Russian phrase: letters by their Latin sounds ("Имя клиента" gives
// "imya_klienta"), blanks and marks by "_" and the short names below; other characters kept.
wxString TransliterateRussian(const wxString& text);

// Whether the text is made only of Russian letters and the characters " .,;'_-()" (an empty one
// is).
bool IsPlainRussianText(const wxString& text);

// Each part of the text enclosed by the opening character and its closing one ("[" "]", '"' '"',
// "'" "'", ">" "<") that holds a Russian letter gives a phrase: the part without the characters
// at its ends that are neither Russian letters nor the bracket facing inwards. With plainOnly a
// phrase that is not plain Russian text is left alone. Each phrase becomes a message
// "re/msg/<key>" (the existing one with the same text, or a new one whose key is made unique by
// the suffixes 2, 3, 4, … added one after another), and exactly the enclosed occurrence is
// replaced by "%key%". A text with an opening character and no closing one after it is not
// looked at beyond it.
wxString LocalizeQuotedTexts(const wxString& text, wxUniChar opening, bool plainOnly);

// LocalizeQuotedTexts over every value of one column of a table that holds a Russian letter:
// "[" (any phrase), then the double quote, the single quote and ">" (plain phrases only). A
// database failure ends the pass with the common report ("Не вышло").
void LocalizeColumnTexts(const wxString& table, const wxString& column);

// The component SQL and the reports' HTML before and after the body; then the named constants
// are read again, so that the reports show the new macros' texts at once.
void LocalizeReportTexts();

// The password of the other file, asked under a title and a prompt; nothing after Cancel.
using PasswordAsker = std::function<std::optional<wxString>(const wxString& title, const wxString& prompt)>;

// The link of the message import to the other file's messages (a killed import leaves it).
extern const char* const kImportedMessagesLink;

// The message import as the developer starts it: the file chosen, its password asked (Cancel
// says "scripter/transport/stopped"), then ImportMessagesFrom.
void ImportMessages(const PasswordAsker& askPassword);

// Takes the texts of the messages of this database from the table [Messages] of the file at path
// (opened with the password; without one, with the application's own key or else as a file
// without a key), through the link
// "MessagesNew": a message the other file has no Russian text for is named and skipped; a changed
// Russian text is asked for ("заменяется на"; No clears this message's English text); an empty
// English text is named and taken over. The link goes however the import ends, so that the
// file's password does not stay in this database. False when the file could not be linked or the
// import ended at a database failure (reported); true after "Готово.".
bool ImportMessagesFrom(const wxString& path, const wxString& password);

} // namespace reporttools
