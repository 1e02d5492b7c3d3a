#include "tests/support/TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include <wx/filename.h>

namespace testsupport {

TempFolder::TempFolder(const char* prefix)
{
    // mkdtemp makes the folder under a name nobody else holds, in one step.
    std::string pattern = wxFileName::GetTempDir().utf8_string() + "/" + prefix + "-XXXXXX";
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder");
    m_path = wxString::FromUTF8(pattern);
}

TempFolder::~TempFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_path.utf8_string(), ignored);
}

} // namespace testsupport
