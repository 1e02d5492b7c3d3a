#pragma once
// The developer's tools that switch the database's texts between Russian and English through the
// translation table [MultilangValues]: collect the Russian texts of the columns that
// [TablesLocalization] lists, write the English ones (or the Russian where none) back, write the
// Russian ones back. Table and column names are checked against the database and bracketed; a
// row naming what the database lacks is reported and left out.

#include <wx/string.h>

namespace localisation {

// Whether the character is a letter of the Russian alphabet (ё and Ё included).
bool IsCyrillicLetter(wxUniChar c);
// Whether the text holds such a letter.
bool HasCyrillic(const wxString& text);

// The question before a text is replaced: the current text and the new one in double quotes,
// with "заменяется на" between them.
wxString ReplacementQuestion(const wxString& current, const wxString& replacement);

void CollectRussianTexts();
void ApplyEnglishTexts();
// confirmEach: each change asked first ("заменяется на").
void ApplyRussianTexts(bool confirmEach);

} // namespace localisation
