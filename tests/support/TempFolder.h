#pragma once
// A folder of its own under the system's temporary folder, removed with everything in it when
// the object goes.

#include <wx/string.h>

namespace testsupport {

class TempFolder
{
public:
    explicit TempFolder(const char* prefix = "velmora-test");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const wxString& GetPath() const { return m_path; }
    wxString File(const wxString& name) const { return m_path + "/" + name; }

private:
    wxString m_path;
};

} // namespace testsupport
