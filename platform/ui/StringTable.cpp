#include "platform/ui/StringTable.h"

#include <cstdlib>
#include <unordered_map>

// Generated at build time from resources/strings/velmora-strings.tsv.
extern const unsigned char g_velmoraStringTable[];
extern const unsigned long g_velmoraStringTableSize;

namespace ui {

namespace detail {

bool ParseStringTableLine(const std::string& line, unsigned& id, wxString& text)
{
    if (line.empty() || line[0] == '#')
        return false;
    const std::size_t tab = line.find('\t');
    if (tab == 0 || tab == std::string::npos)
        return false;
    for (std::size_t i = 0; i < tab; ++i)
        if (line[i] < '0' || line[i] > '9')
            return false;
    const unsigned long number = std::strtoul(line.substr(0, tab).c_str(), nullptr, 10);
    if (number > 0xFFFFFFFFul)
        return false;

    std::string utf8;
    utf8.reserve(line.size() - tab);
    std::size_t end = line.size();
    if (end > tab + 1 && line[end - 1] == '\r')
        --end;
    for (std::size_t i = tab + 1; i < end; ++i)
    {
        const char c = line[i];
        if (c == '\\' && i + 1 < end)
        {
            const char next = line[i + 1];
            if (next == 'n' || next == 't' || next == '\\')
            {
                utf8 += next == 'n' ? '\n' : next == 't' ? '\t' : '\\';
                ++i;
                continue;
            }
        }
        utf8 += c;
    }
    id = static_cast<unsigned>(number);
    text = wxString::FromUTF8(utf8.data(), utf8.size());
    return true;
}

} // namespace detail

namespace {

const std::unordered_map<unsigned, wxString>& Table()
{
    static const std::unordered_map<unsigned, wxString> table = [] {
        std::unordered_map<unsigned, wxString> result;
        const std::string all(reinterpret_cast<const char*>(g_velmoraStringTable),
                              g_velmoraStringTableSize);
        std::size_t start = 0;
        while (start < all.size())
        {
            std::size_t end = all.find('\n', start);
            if (end == std::string::npos)
                end = all.size();
            unsigned id = 0;
            wxString text;
            if (detail::ParseStringTableLine(all.substr(start, end - start), id, text))
                result[id] = text;
            start = end + 1;
        }
        return result;
    }();
    return table;
}

} // namespace

wxString LoadString(unsigned id)
{
    const auto& table = Table();
    const auto found = table.find(id);
    return found == table.end() ? wxString() : found->second;
}

} // namespace ui
