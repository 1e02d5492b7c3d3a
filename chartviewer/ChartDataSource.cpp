#include "chartviewer/ChartDataSource.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{
int Sign(double value)
{
    return (value > 0) - (value < 0);
}

// A guard against a range so wide for its step that the ticks would never end.
constexpr int kMaximumTicks = 10000;
} // namespace

void ChartDataSource::Reset()
{
    m_maximum = 0.0;
    m_count = 0;
    m_positions.clear();
}

void ChartDataSource::Set(double maximum, double minimum, int count)
{
    m_maximum = maximum;
    m_minimum = minimum;
    m_count = count;
    m_positions.clear();
    Build();
}

void CategoryAxisSource::Build()
{
    for (int i = 1; i <= m_count; ++i)
        m_positions.push_back(i);
}

int TickExponent(double range)
{
    // The rounding to one digit decides the exponent (950 is "1e+03"), so let the
    // formatter round rather than taking a logarithm.
    char text[64] = {};
    std::to_chars(text, text + sizeof text - 1, range, std::chars_format::scientific, 0);
    const char* e = std::strchr(text, 'e');
    return (e ? std::atoi(e + 1) : 0) - 1;
}

void ValueAxisSource::Build()
{
    double maximum = m_maximum;
    double minimum = m_minimum;
    m_step = 0.0;
    if (!std::isfinite(maximum) || !std::isfinite(minimum))
        return;

    if (minimum * 100 / maximum > 83 && maximum != minimum)
    {
        // The axis starts a little below the smallest total. For negative totals that means a
        // larger magnitude: shrinking it would put the axis minimum above the data.
        minimum *= minimum < 0 ? 1.024 : 0.976;
    }
    else if (Sign(maximum) == Sign(minimum))
    {
        // Columns stand on zero. When every total is the same negative number, zero is
        // above them and becomes the top instead, so the axis never runs upside down.
        if (maximum < 0)
            maximum = 0;
        else
            minimum = 0;
    }

    const double range = maximum - minimum;
    const double rawStep = range / 9;
    int exponent = TickExponent(range);
    for (;;)
    {
        const double power = std::pow(10.0, exponent);
        if (power >= rawStep)
            m_step = power;
        else if (2 * power >= rawStep)
            m_step = 2 * power;
        else if (5 * power >= rawStep)
            m_step = 5 * power;
        else
        {
            ++exponent;
            continue;
        }
        break;
    }

    // Ticks are whole multiples of the step, counted rather than summed, so rounding
    // cannot drop the top tick.
    const double topIndex = std::ceil(maximum / m_step + 0.1);
    double bottomIndex = std::floor(minimum / m_step + 0.1);
    if (bottomIndex * m_step > minimum)
        bottomIndex -= 1;
    for (int i = 1; bottomIndex + i <= topIndex && i <= kMaximumTicks; ++i)
        m_positions.push_back((bottomIndex + i) * m_step);

    m_maximum = topIndex * m_step;
    m_minimum = bottomIndex * m_step;
}
