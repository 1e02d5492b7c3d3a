#pragma once
// The positions ([Jobs]) kept from the employee's work page: a position is added by its name (an
// existing name is chosen instead of added twice) and deleted only while no employee holds it.

#include <wx/string.h>

struct JobAddResult
{
    int id = -1;          // the position's number; -1 when nothing was added (the failure was shown)
    bool existed = false; // a position of that name was there already
};

// The position named so, added when there is none (a database failure is reported).
JobAddResult FindOrAddJob(const wxString& name);

// Whether any employee holds the position.
bool IsJobInUse(int jobId);

// Deletes the position unless an employee holds it ("emp/cannot-delete-position-linked"); true
// when it was deleted.
bool DeleteJob(int jobId);
