#include "platform/script/ObjectTable.h"

#include "platform/script/Error.h"

#include <array>

namespace script {

namespace {

struct ObjectClass
{
    const wchar_t* progId; // folded
    ObjectRef (*create)();
};

// Our own objects by program id. A shipped script that needs one adds its row here.
const std::array<ObjectClass, 0> kObjectClasses = {};

const ObjectClass* Find(const wxString& progId)
{
    const std::wstring folded = FoldName(progId.ToStdWstring());
    for (const ObjectClass& c : kObjectClasses)
        if (folded == c.progId)
            return &c;
    return nullptr;
}

} // namespace

ObjectRef CreateObjectByProgId(const wxString& progId)
{
    const ObjectClass* found = Find(progId);
    if (!found)
        Raise(kCannotCreateObject, progId.ToStdWstring());
    return found->create();
}

bool IsObjectClassKnown(const wxString& progId)
{
    return Find(progId) != nullptr;
}

} // namespace script
