#pragma once
// Dates between the layer's OLE form and the toolkit's pickers.

#include <wx/datetime.h>

#include "platform/ole/DateTime.h"

namespace ui {

// The same moment; a date that is not valid gives today (a picker always shows a date).
wxDateTime ToWxDateTime(const ole::DateTime& date);
// The day of the picker at 00:00; an invalid picker value gives the null date.
ole::DateTime FromWxDate(const wxDateTime& date);
// The day a picker gives, with the time of day that `keep` had (midnight when it had none): a
// picker changes the day, never the time.
ole::DateTime FromWxDate(const wxDateTime& day, const ole::DateTime& keep);

} // namespace ui
