#include "platform/devices/Automation.h"

#include "platform/devices/AtolEmulator.h"
#include "platform/devices/MercuryEmulator.h"

namespace devices {

namespace {

// The classes this system has, by lower-case name: the emulated drivers, each printing on a tape
// of its own in the user's data folder.
std::map<wxString, ObjectClass>& Classes()
{
    static std::map<wxString, ObjectClass> classes = {
        {wxString(atol::kProgId).Lower(),
         [] { return std::make_shared<AtolEmulator>(Tape(DefaultTapePath("kkm-atol-tape.txt"))); }},
        {wxString(mercury::kClassId).Lower(),
         [] { return std::make_shared<MercuryEmulator>(Tape(DefaultTapePath("kkm-mercury-tape.txt"))); }},
    };
    return classes;
}

} // namespace

AutomationError::AutomationError(int member, const wxString& description)
    : std::runtime_error(description.utf8_string()), m_member(member), m_description(description)
{
}

std::shared_ptr<Dispatch> CreateObject(const wxString& className)
{
    const auto found = Classes().find(className.Lower());
    std::shared_ptr<Dispatch> object;
    if (found != Classes().end() && found->second)
        object = found->second();
    if (!object)
        throw AutomationError(0, wxString::FromUTF8("класс не зарегистрирован: ") + className);
    return object;
}

ScopedObjectClass::ScopedObjectClass(const wxString& className, ObjectClass objectClass)
    : m_name(className.Lower())
{
    ObjectClass& slot = Classes()[m_name];
    m_previous = std::move(slot);
    slot = std::move(objectClass);
}

ScopedObjectClass::~ScopedObjectClass()
{
    Classes()[m_name] = std::move(m_previous);
}

} // namespace devices
