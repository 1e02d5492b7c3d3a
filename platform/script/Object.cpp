#include "platform/script/Object.h"

#include "platform/db/jet/JetText.h"
#include "platform/script/Error.h"

namespace script {

std::wstring FoldName(const std::wstring& name)
{
    std::wstring folded(name);
    for (wchar_t& c : folded)
        c = static_cast<wchar_t>(db::jet::ToLower(static_cast<char32_t>(c)));
    return folded;
}

int HostObject::Add(const wxString& name, Member member)
{
    const std::wstring folded = FoldName(name.ToStdWstring());
    member.name = name.ToStdWstring();
    auto found = m_ids.find(folded);
    if (found != m_ids.end())
    {
        m_members[found->second - 1] = std::move(member);
        return found->second;
    }
    m_members.push_back(std::move(member));
    const int id = static_cast<int>(m_members.size());
    m_ids.emplace(folded, id);
    return id;
}

HostObject& HostObject::AddMethod(const wxString& name, Method method)
{
    Member member;
    member.method = std::move(method);
    Add(name, std::move(member));
    return *this;
}

HostObject& HostObject::AddProperty(const wxString& name, Getter getter, Setter setter)
{
    Member member;
    member.getter = std::move(getter);
    member.setter = std::move(setter);
    Add(name, std::move(member));
    return *this;
}

HostObject& HostObject::SetDefault(const wxString& name)
{
    m_default = FindMember(FoldName(name.ToStdWstring()));
    return *this;
}

int HostObject::FindMember(const std::wstring& foldedName) const
{
    auto found = m_ids.find(foldedName);
    return found == m_ids.end() ? kNoMember : found->second;
}

Value HostObject::Invoke(int id, Invocation kind, Args& args)
{
    if (id == kDefaultMember)
        id = m_default;
    if (id < 1 || id > static_cast<int>(m_members.size()))
        Raise(kNoSuchMember);
    const Member& member = m_members[id - 1];
    if (member.method)
    {
        if (kind != Invocation::Get)
            Raise(kIllegalAssignment, member.name);
        return member.method(args);
    }
    if (kind == Invocation::Get)
    {
        if (args.Count() != 0)
            Raise(kWrongArgumentCount, member.name);
        return member.getter();
    }
    if (!member.setter)
        Raise(kIllegalAssignment, member.name);
    if (args.Count() != 1)
        Raise(kWrongArgumentCount, member.name);
    member.setter(args[0]);
    return Value();
}

Value InvokeMember(Object* object, int member, Invocation kind, Args& args)
{
    ObjectRef hold(object);
    try
    {
        return object->Invoke(member, kind, args);
    }
    catch (const HostError& error)
    {
        throw MakeScodeError(error.GetScode(), error.GetDescription().ToStdWstring(),
                             error.GetSource().empty() ? object->GetTypeName() : error.GetSource().ToStdWstring());
    }
}

} // namespace script
