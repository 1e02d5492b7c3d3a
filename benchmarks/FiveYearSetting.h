#pragma once
// The five-year file as the benchmark programs find it, and the copies of it they change: the
// file is $VELMORA_FIVE_YEAR_FILE, made when missing at scale $VELMORA_FIVE_YEAR_SCALE (1 unless
// set) from the demonstration database of $VELMORA_RUN_DIR (about 400 MB at scale 1, kept for
// the next run). Nothing ever writes to the file itself.

#include <wx/string.h>

namespace bench {

// The folder of the built program with its demonstration database.
wxString RunDir();

// The five-year file, made first when it is missing.
const wxString& FiveYearPath();

// A copy of the five-year file that this run may change; gone when the program ends.
wxString FiveYearScratchCopy(const char* prefix);

// A copy as the program's first start on it leaves it: with the shipped indexes that the file of
// an earlier generator lacks.
wxString FiveYearStartedCopy(const char* prefix);

} // namespace bench
