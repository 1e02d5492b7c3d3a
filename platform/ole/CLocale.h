#pragma once

#include <clocale>
#include <locale.h>

namespace ole {

// The "C" locale, for formatting and reading numbers whatever LC_NUMERIC the program runs under.
inline locale_t CLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return locale;
}

// Switches the calling thread to the "C" locale for the life of the scope, for the standard
// functions that take no locale argument (printf and its family).
class CLocaleScope
{
public:
    CLocaleScope() : m_previous(uselocale(CLocale())) {}
    ~CLocaleScope() { uselocale(m_previous); }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    locale_t m_previous;
};

} // namespace ole
