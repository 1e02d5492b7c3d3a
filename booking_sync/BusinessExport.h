#pragma once
// The business document that publishes the salon at the online booking service: its staff, the
// kinds of visit that can be booked, its clients and the working days of the previous, the
// current and the next month. Read-only towards the database.

#include <functional>

#include <wx/string.h>

#include "platform/ole/DateTime.h"

namespace db {
class Database;
}

// The serialised document (UTF-8 text with its declaration). today picks the three months;
// constants reads the named constants. Throws db::Exception when a query fails.
wxString BuildBusinessDocument(db::Database& database,
                               const std::function<wxString(const wxString&)>& constants,
                               const ole::DateTime& today);
