#include "platform/ole/Variant.h"

#include <cassert>

namespace ole {

Variant::Variant(int16_t value) : m_type(VarType::I2) { m_value.i2 = value; }
Variant::Variant(int32_t value) : m_type(VarType::I4) { m_value.i4 = value; }
Variant::Variant(float value) : m_type(VarType::R4) { m_value.r4 = value; }
Variant::Variant(double value) : m_type(VarType::R8) { m_value.r8 = value; }
Variant::Variant(const Currency& value) : m_type(VarType::Currency) { m_value.cy = value.GetScaled(); }
Variant::Variant(bool value) : m_type(VarType::Bool) { m_value.b = value; }

Variant::Variant(const DateTime& value)
{
    if (value.IsValid())
    {
        m_type = VarType::Date;
        m_value.r8 = value.GetValue();
    }
    else
    {
        m_type = VarType::Null;
    }
}

Variant::Variant(const wxString& value) : m_type(VarType::Text), m_text(value.utf8_string()) {}

Variant Variant::FromUtf8(std::string utf8)
{
    Variant result;
    result.m_type = VarType::Text;
    result.m_text = std::move(utf8);
    return result;
}

Variant Variant::MakeNull()
{
    Variant result;
    result.m_type = VarType::Null;
    return result;
}

int16_t Variant::GetI2() const
{
    assert(m_type == VarType::I2);
    return m_type == VarType::I2 ? m_value.i2 : 0;
}

int32_t Variant::GetI4() const
{
    assert(m_type == VarType::I4);
    return m_type == VarType::I4 ? m_value.i4 : 0;
}

float Variant::GetR4() const
{
    assert(m_type == VarType::R4);
    return m_type == VarType::R4 ? m_value.r4 : 0.0f;
}

double Variant::GetR8() const
{
    assert(m_type == VarType::R8);
    return m_type == VarType::R8 ? m_value.r8 : 0.0;
}

Currency Variant::GetCurrency() const
{
    assert(m_type == VarType::Currency);
    return Currency::FromScaled(m_type == VarType::Currency ? m_value.cy : 0);
}

DateTime Variant::GetDate() const
{
    assert(m_type == VarType::Date);
    return DateTime(m_type == VarType::Date ? m_value.r8 : 0.0);
}

bool Variant::GetBool() const
{
    assert(m_type == VarType::Bool);
    return m_type == VarType::Bool && m_value.b;
}

wxString Variant::GetText() const
{
    assert(m_type == VarType::Text);
    return wxString::FromUTF8(m_text.data(), m_text.size());
}

const std::string& Variant::GetTextUtf8() const
{
    assert(m_type == VarType::Text);
    return m_text;
}

void Variant::Clear()
{
    m_type = VarType::Empty;
    m_value = {};
    m_text.clear();
}

bool Variant::operator==(const Variant& other) const
{
    if (m_type != other.m_type)
        return false;
    switch (m_type)
    {
    case VarType::Empty:
    case VarType::Null: return true;
    case VarType::I2: return m_value.i2 == other.m_value.i2;
    case VarType::I4: return m_value.i4 == other.m_value.i4;
    case VarType::R4: return m_value.r4 == other.m_value.r4;
    case VarType::R8:
    case VarType::Date: return m_value.r8 == other.m_value.r8;
    case VarType::Currency: return m_value.cy == other.m_value.cy;
    case VarType::Text: return m_text == other.m_text;
    case VarType::Bool: return m_value.b == other.m_value.b;
    }
    return false;
}

} // namespace ole
