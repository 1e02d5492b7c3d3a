#pragma once
// The single-byte code page in which the older device drivers take and give their texts.

#include <string>

#include <wx/string.h>

namespace devices {

// A character the code page lacks becomes "?", so the text keeps its length.
std::string ToCp1251(const wxString& text);
// The same without replacing: false, with the index of the first character the code page lacks.
bool ToCp1251Exactly(const wxString& text, std::string& bytes, size_t& at);
// Every byte has its character but 0x98, which has none and becomes U+FFFD.
wxString FromCp1251(const std::string& bytes);

} // namespace devices
