#pragma once
// Automation objects of device drivers: an object is created by its ProgID or class identifier and
// driven by dispatch identifiers (property get and put, method call) with typed values. No driver
// of that kind exists on this platform, so the object classes are the emulators of this folder,
// registered under the names the drivers carry; a test registers an object of its own in their
// place for as long as it needs.

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

#include <wx/string.h>

#include "platform/ole/Variant.h"

namespace devices {

// A failure the object raises in place of a result, as an automation exception: which member was
// addressed and the object's description of what went wrong.
class AutomationError : public std::runtime_error
{
public:
    AutomationError(int member, const wxString& description);

    int GetMember() const { return m_member; }
    const wxString& GetDescription() const { return m_description; }

private:
    int m_member;
    wxString m_description;
};

// An automation object. Each call may raise AutomationError.
class Dispatch
{
public:
    virtual ~Dispatch() = default;

    virtual ole::Variant Get(int member) = 0;
    virtual void Put(int member, const ole::Variant& value) = 0;
    virtual ole::Variant Call(int member, const std::vector<ole::Variant>& arguments) = 0;
};

// Makes a new object of a class.
using ObjectClass = std::function<std::shared_ptr<Dispatch>()>;

// Creates an object of the class registered under the name (compared without regard to case);
// raises AutomationError (member 0) when no class has that name or the class makes nothing.
std::shared_ptr<Dispatch> CreateObject(const wxString& className);

// Puts a class under a name while the object lives and restores what was there before.
class ScopedObjectClass
{
public:
    ScopedObjectClass(const wxString& className, ObjectClass objectClass);
    ~ScopedObjectClass();
    ScopedObjectClass(const ScopedObjectClass&) = delete;
    ScopedObjectClass& operator=(const ScopedObjectClass&) = delete;

private:
    wxString m_name;
    ObjectClass m_previous;
};

} // namespace devices
