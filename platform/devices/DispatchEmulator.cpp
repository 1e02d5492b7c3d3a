#include "platform/devices/DispatchEmulator.h"

#include <cmath>

#include "platform/devices/CallText.h"

namespace devices {

namespace {

wxString TypeMismatch()
{
    return wxString::FromUTF8("несовпадение типа");
}

} // namespace

void DispatchEmulator::Record(std::string call, int member)
{
    m_calls.push_back(std::move(call));
    const auto error = m_errors.find(int(m_calls.size()));
    if (error != m_errors.end())
        Raise(member, error->second);
}

ole::Variant DispatchEmulator::Get(int member)
{
    Record("get " + std::to_string(member), member);
    const auto scripted = m_properties.find(member);
    if (scripted != m_properties.end())
        return scripted->second;
    return DoGet(member);
}

void DispatchEmulator::Put(int member, const ole::Variant& value)
{
    Record("put " + std::to_string(member) + " " + FormatVariant(value), member);
    DoPut(member, value);
}

ole::Variant DispatchEmulator::Call(int member, const std::vector<ole::Variant>& arguments)
{
    std::string call = "call " + std::to_string(member) + "(";
    for (size_t i = 0; i < arguments.size(); ++i)
        call += (i ? ", " : "") + FormatVariant(arguments[i]);
    Record(call + ")", member);

    const int occurrence = ++m_callCounts[member];
    const auto range = m_results.equal_range(member);
    for (auto scripted = range.first; scripted != range.second; ++scripted)
        if (scripted->second.occurrence == 0 || scripted->second.occurrence == occurrence)
            return ole::Variant(int32_t(scripted->second.result));
    return DoCall(member, arguments);
}

void DispatchEmulator::ScriptResult(int member, int result, int occurrence)
{
    m_results.emplace(member, ScriptedResult{result, occurrence});
}

void DispatchEmulator::ScriptProperty(int member, const ole::Variant& value)
{
    m_properties[member] = value;
}

void DispatchEmulator::ScriptError(int callNumber, const wxString& description)
{
    m_errors[callNumber] = description;
}

void DispatchEmulator::Raise(int member, const wxString& description)
{
    SetLastError(description);
    throw AutomationError(member, description);
}

bool DispatchEmulator::PrintOnTape(const wxString& device, const std::vector<wxString>& lines)
{
    m_tapeError.clear();
    if (m_tape.Print(device, lines, &m_tapeError))
        return true;
    SetLastError(m_tapeError);
    return false;
}

const ole::Variant& DispatchEmulator::Argument(int member, const std::vector<ole::Variant>& arguments,
                                               size_t index)
{
    if (index >= arguments.size())
        Raise(member, wxString::FromUTF8("не хватает аргументов"));
    return arguments[index];
}

int DispatchEmulator::IntArgument(int member, const std::vector<ole::Variant>& arguments, size_t index)
{
    return ToInt(member, Argument(member, arguments, index));
}

wxString DispatchEmulator::TextArgument(int member, const std::vector<ole::Variant>& arguments,
                                        size_t index)
{
    return ToText(member, Argument(member, arguments, index));
}

ole::Currency DispatchEmulator::CurrencyArgument(int member, const std::vector<ole::Variant>& arguments,
                                                 size_t index)
{
    const ole::Variant& value = Argument(member, arguments, index);
    if (value.GetType() != ole::VarType::Currency)
        Raise(member, TypeMismatch());
    return value.GetCurrency();
}

bool DispatchEmulator::BoolArgument(int member, const std::vector<ole::Variant>& arguments, size_t index)
{
    return ToBool(member, Argument(member, arguments, index));
}

int ToInt(int member, const ole::Variant& value)
{
    switch (value.GetType())
    {
    case ole::VarType::I2:
        return value.GetI2();
    case ole::VarType::I4:
        return value.GetI4();
    case ole::VarType::Bool:
        return value.GetBool() ? -1 : 0;
    case ole::VarType::R8:
        if (std::isfinite(value.GetR8()) && std::fabs(value.GetR8()) < 2147483647.0)
            return int(std::lround(value.GetR8()));
        break;
    default:
        break;
    }
    throw AutomationError(member, TypeMismatch());
}

double ToDouble(int member, const ole::Variant& value)
{
    switch (value.GetType())
    {
    case ole::VarType::I2:
        return value.GetI2();
    case ole::VarType::I4:
        return value.GetI4();
    case ole::VarType::R4:
        return value.GetR4();
    case ole::VarType::R8:
        return value.GetR8();
    case ole::VarType::Currency:
        return value.GetCurrency().ToDouble();
    default:
        throw AutomationError(member, TypeMismatch());
    }
}

bool ToBool(int member, const ole::Variant& value)
{
    if (value.GetType() == ole::VarType::Bool)
        return value.GetBool();
    return ToInt(member, value) != 0;
}

wxString ToText(int member, const ole::Variant& value)
{
    if (value.GetType() != ole::VarType::Text)
        throw AutomationError(member, TypeMismatch());
    return value.GetText();
}

} // namespace devices
