#pragma once
// The objects a script may create by program id: CreateObject, and the host's own object creation,
// look them up here. Scripts reach only the program's own objects, never outside automation
// servers, files or programs; the table holds none yet, so every program id fails with "ActiveX
// component can't create object" (429).

#include "platform/script/Object.h"

#include <wx/string.h>

namespace script {

// A new object of the program id (compared without case); raises error 429 naming the id.
ObjectRef CreateObjectByProgId(const wxString& progId);

// Whether the table has the program id.
bool IsObjectClassKnown(const wxString& progId);

} // namespace script
