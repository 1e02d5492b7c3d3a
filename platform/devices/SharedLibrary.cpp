#include "platform/devices/SharedLibrary.h"

#include <dlfcn.h>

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

} // namespace devices
