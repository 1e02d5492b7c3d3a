#pragma once
// A driver library loaded at run time, its functions found by name.

#include <memory>

#include <wx/string.h>

namespace devices {

class SharedLibrary
{
public:
    // Loads the library; null, with the loader's reason in error, when it cannot be loaded.
    static std::unique_ptr<SharedLibrary> Load(const wxString& path, wxString* error = nullptr);
    // Unloads it.
    ~SharedLibrary();
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    const wxString& GetPath() const { return m_path; }

    // The exported function of that name, or null when the library has none.
    template <typename Function>
    Function* Find(const char* name) const
    {
        return reinterpret_cast<Function*>(FindSymbol(name));
    }
    void* FindSymbol(const char* name) const;

private:
    SharedLibrary(void* handle, const wxString& path) : m_handle(handle), m_path(path) {}

    void* m_handle;
    wxString m_path;
};

// The folder of the running program's file, where the drivers built with it lie.
wxString GetProgramFileFolder();

} // namespace devices
