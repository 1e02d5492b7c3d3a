#pragma once
// Objects a script reaches: the host binds its own through this interface (an object with named
// members that take and give Values and fail with a status code), and the engine's Err object is
// one as well. Member names compare without regard to case.

#include "platform/script/Value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <wx/string.h>

namespace script {

// How a member is reached.
enum class Invocation
{
    Get,    // a method call or a property read: obj.Name, obj.Name(args), Name args
    Put,    // obj.Name(args) = value; the value comes last among the arguments
    PutRef, // Set obj.Name(args) = object
};

// The arguments of one call, left to right. A left-out argument (F(a, , c)) is Missing, and so is
// any argument past the last one given.
class Args
{
public:
    Args(Value* values, size_t count) : m_values(values), m_count(count), m_missing(Value::MakeMissing()) {}
    size_t Count() const { return m_count; }
    const Value& operator[](size_t i) const { return i < m_count ? m_values[i] : m_missing; }
    Value& operator[](size_t i)
    {
        if (i < m_count)
            return m_values[i];
        m_missing = Value::MakeMissing();
        return m_missing;
    }
    // Whether argument i was given (present and not left out).
    bool Has(size_t i) const { return i < m_count && !m_values[i].IsMissing(); }

private:
    Value* m_values;
    size_t m_count;
    Value m_missing;
};

// Walks a collection for For Each.
class Enumerator
{
public:
    virtual ~Enumerator() = default;
    // The next element, or false at the end.
    virtual bool Next(Value& element) = 0;
};

class Object
{
public:
    static constexpr int kNoMember = -1;
    // The member used where the object stands for a value (x = obj, obj(1), MsgBox obj).
    static constexpr int kDefaultMember = 0;

    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

    void AddRef() { ++m_refs; }
    void Release()
    {
        if (--m_refs == 0)
            delete this;
    }

    // What TypeName gives for it.
    virtual std::wstring GetTypeName() const = 0;
    // The id of a member, or kNoMember. The engine passes the name already in lower case
    // (FoldName); ids are positive except kDefaultMember.
    virtual int FindMember(const std::wstring& foldedName) const = 0;
    // Runs a member. Raises ScriptError (or HostError) on failure.
    virtual Value Invoke(int member, Invocation kind, Args& args) = 0;
    // An enumerator for For Each, or null when the object is no collection.
    virtual std::unique_ptr<Enumerator> NewEnum() { return nullptr; }

private:
    int m_refs = 0;
};

// A counted reference to an object.
class ObjectRef
{
public:
    ObjectRef() = default;
    ObjectRef(Object* object) : m_object(object)
    {
        if (m_object)
            m_object->AddRef();
    }
    ObjectRef(const ObjectRef& other) : ObjectRef(other.m_object) {}
    ObjectRef& operator=(const ObjectRef& other)
    {
        ObjectRef copy(other);
        std::swap(m_object, copy.m_object);
        return *this;
    }
    ~ObjectRef()
    {
        if (m_object)
            m_object->Release();
    }
    Object* Get() const { return m_object; }
    Object* operator->() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    Object* m_object = nullptr;
};

// The status codes hosts raise most.
constexpr uint32_t E_INVALIDARG_SCODE = 0x80070057u;
constexpr uint32_t E_FAIL_SCODE = 0x80004005u;

// What a host member throws to fail the call with a status code; the script sees it as a run-time
// error (Err.Number is the code as a signed number) unless it handles errors itself.
class HostError
{
public:
    explicit HostError(uint32_t scode, wxString description = wxString(), wxString source = wxString())
        : m_scode(scode), m_description(std::move(description)), m_source(std::move(source))
    {
    }
    uint32_t GetScode() const { return m_scode; }
    const wxString& GetDescription() const { return m_description; }
    const wxString& GetSource() const { return m_source; }

private:
    uint32_t m_scode;
    wxString m_description;
    wxString m_source;
};

// An object whose members are functions the host registers by name: the usual way to bind a
// host's methods and properties.
class HostObject : public Object
{
public:
    using Method = std::function<Value(Args&)>;
    using Getter = std::function<Value()>;
    using Setter = std::function<void(const Value&)>;

    explicit HostObject(wxString typeName) : m_typeName(typeName.ToStdWstring()) {}

    // A method (also reached by a property read without arguments). A name given twice replaces
    // the earlier member.
    HostObject& AddMethod(const wxString& name, Method method);
    // A property; without a setter it is read-only (an assignment raises "Illegal assignment").
    HostObject& AddProperty(const wxString& name, Getter getter, Setter setter = {});
    // The member that stands for the object's value.
    HostObject& SetDefault(const wxString& name);

    std::wstring GetTypeName() const override { return m_typeName; }
    int FindMember(const std::wstring& foldedName) const override;
    Value Invoke(int member, Invocation kind, Args& args) override;

private:
    struct Member
    {
        std::wstring name;
        Method method;
        Getter getter;
        Setter setter;
    };
    int Add(const wxString& name, Member member);

    std::wstring m_typeName;
    std::vector<Member> m_members; // id - 1
    std::unordered_map<std::wstring, int> m_ids;
    int m_default = kNoMember;
};

// Runs a member of an object, turning a HostError it throws into the script's error (its source
// the object's type name when the error names none).
Value InvokeMember(Object* object, int member, Invocation kind, Args& args);

// Names of variables, procedures and members compare without regard to case, Cyrillic included.
std::wstring FoldName(const std::wstring& name);

} // namespace script
