#include "platform/devices/SharedLibrary.h"

#include <dlfcn.h>
#include <unistd.h>

#include <wx/filename.h>
#include <wx/filefn.h>

namespace devices {

std::unique_ptr<SharedLibrary> SharedLibrary::Load(const wxString& path, wxString* error)
{
    // RTLD_LOCAL: a driver's own symbols never stand in for the program's.
    void* handle = dlopen(path.utf8_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
    {
        if (error)
        {
            const char* reason = dlerror();
            *error = reason ? wxString::FromUTF8(reason) : wxString();
        }
        return nullptr;
    }
    return std::unique_ptr<SharedLibrary>(new SharedLibrary(handle, path));
}

SharedLibrary::~SharedLibrary()
{
    dlclose(m_handle);
}

void* SharedLibrary::FindSymbol(const char* name) const
{
    return dlsym(m_handle, name);
}

wxString GetProgramFileFolder()
{
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return wxGetCwd();
    return wxFileName(wxString::FromUTF8(path, size_t(length))).GetPath();
}

} // namespace devices
