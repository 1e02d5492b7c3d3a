#pragma once
// The program's dates in the toolkit's date controls and back.

#include <wx/datetime.h>

#include "platform/ole/DateTime.h"

namespace ui {

// An invalid or null date shows as today.
wxDateTime ToWxDateTime(const ole::DateTime& date);
// The day a picker gives, with the time of day that `keep` had (midnight when it had none): a
// picker changes the day, never the time.
ole::DateTime FromWxDate(const wxDateTime& day, const ole::DateTime& keep);

} // namespace ui
