#pragma once
// Money as OLE automation keeps it: a 64-bit integer of ten-thousandths.

#include <cstdint>

#include <wx/string.h>

namespace ole {

class Currency
{
public:
    static constexpr int64_t kScale = 10000;

    Currency() = default;

    // Rounds to the nearest ten-thousandth (halves away from zero). Throws std::out_of_range for
    // NaN and for values beyond the type's range, rather than storing a wrong amount.
    static Currency FromDouble(double value);
    static Currency FromScaled(int64_t scaled);

    double ToDouble() const;
    int64_t GetScaled() const { return m_scaled; }

    // The Russian locale's number text: decimal comma, two decimals (rounded half away from
    // zero), no grouping: "1234,50", "-0,05".
    wxString Format() const;

    bool operator==(const Currency& other) const { return m_scaled == other.m_scaled; }
    bool operator!=(const Currency& other) const { return m_scaled != other.m_scaled; }
    bool operator<(const Currency& other) const { return m_scaled < other.m_scaled; }

private:
    int64_t m_scaled = 0;
};

} // namespace ole
