#pragma once
// The developer's tools that switch the database's texts between Russian and English through the
// translation table [MultilangValues]: collect the Russian texts of the columns that
// [TablesLocalization] lists, write the English ones (or the Russian where none) back, write the
// Russian ones back. Table and column names are checked against the database and bracketed; a
// row naming what the database lacks is reported and left out.

#include <wx/string.h>

namespace localisation {

// Whether the text holds a letter of the Russian alphabet (ё and Ё included).
bool HasCyrillic(const wxString& text);

void CollectRussianTexts();
void ApplyEnglishTexts();
// confirmEach: each change asked first ("заменяется на").
void ApplyRussianTexts(bool confirmEach);

} // namespace localisation
