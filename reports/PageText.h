#pragma once
// A computed page's text gathered as UTF-8: the program's own formats filled printf-style, data
// appended as it stands or HTML-escaped. A page of a few thousand small pieces stays cheap.

#include <cstdarg>
#include <cstdio>
#include <string>

#include <wx/string.h>

#include "reports/ReportFlags.h"

class PageText
{
public:
    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        char buffer[1024];
        va_list args;
        va_start(args, format);
        va_list again;
        va_copy(again, args);
        const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
        va_end(args);
        if (length >= static_cast<int>(sizeof buffer))
        {
            // Longer than the buffer: formatted once more at its full length.
            const size_t start = m_text.size();
            m_text.resize(start + size_t(length) + 1);
            std::vsnprintf(&m_text[start], size_t(length) + 1, format, again);
            m_text.resize(start + size_t(length));
        }
        else if (length > 0)
            m_text.append(buffer, size_t(length));
        va_end(again);
    }
    void Put(const char* utf8) { m_text += utf8; }
    void Put(const std::string& utf8) { m_text += utf8; }
    void Put(const wxString& text) { m_text += text.utf8_string(); }
    void Escaped(const wxString& text) { AppendHtmlEscaped(m_text, text.utf8_string()); }
    void Escaped(const std::string& utf8) { AppendHtmlEscaped(m_text, utf8); }
    std::string& Text() { return m_text; }

private:
    std::string m_text;
};

