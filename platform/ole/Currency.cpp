#include "platform/ole/Currency.h"

#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace ole {

Currency Currency::FromDouble(double value)
{
    const double scaled = std::round(value * kScale);
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    if (!(scaled > -9223372036854775808.0 && scaled < 9223372036854775808.0))
        throw std::out_of_range("currency value out of range");
    return FromScaled(static_cast<int64_t>(scaled));
}

Currency Currency::FromScaled(int64_t scaled)
{
    Currency result;
    result.m_scaled = scaled;
    return result;
}

double Currency::ToDouble() const
{
    // Whole units and the fraction apart keep large amounts exact to the ten-thousandth.
    return static_cast<double>(m_scaled / kScale) + static_cast<double>(m_scaled % kScale) / kScale;
}

wxString Currency::Format() const
{
    const bool negative = m_scaled < 0;
    // Work on the magnitude in unsigned arithmetic: the most negative value has no positive twin.
    uint64_t magnitude = negative ? uint64_t(0) - static_cast<uint64_t>(m_scaled)
                                  : static_cast<uint64_t>(m_scaled);
    uint64_t cents = magnitude / 100;
    if (magnitude % 100 >= 50)
        ++cents;
    const bool showSign = negative && cents != 0;
    return wxString::Format("%s%llu,%02llu", showSign ? "-" : "",
                            static_cast<unsigned long long>(cents / 100),
                            static_cast<unsigned long long>(cents % 100));
}

} // namespace ole
