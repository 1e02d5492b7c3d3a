#pragma once

// The locale of the program, set from the environment before the toolkit starts (the toolkit
// reads the environment as it starts).
//
// Narrow texts of the program are UTF-8 and wx reads them through the character type of the C
// library: the environment is made to name a UTF-8 character type. The program speaks Russian
// whatever the desktop's language, and so do the toolkit's own windows (the file dialog's
// buttons, places and columns): their messages are taken in Russian where the toolkit ships
// them. The other categories stay as the user set them.
void PrepareProgramLocale();
