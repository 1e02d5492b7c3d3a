#include "scripting/Scripter.h"

// The methods scripts call on "Scripter" come with the script object model; until then the item
// has no members of its own.
void CScripter::BindObjectModel(script::HostObject&) {}
