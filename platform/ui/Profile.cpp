#include "platform/ui/Profile.h"

#include <wx/file.h>
#include <wx/fileconf.h>
#include <wx/filefn.h>
#include <wx/sstream.h>
#include <wx/wfstream.h>
#include <wx/filename.h>
#include <wx/utils.h>

namespace ui {

namespace {

const char* const kVendor = "Tarnel Software";
const char* const kApplication = "Velmora";

wxString EntryPath(const wxString& section, const wxString& key)
{
    return "/" + section + "/" + key;
}

// A configuration file read from and written to one path. Made from a stream, because the
// library's file-name constructor asks the application's standard paths, which a program without
// an application object (a test, the database build) does not have. Written whole to a temporary
// file and renamed, so a crash never leaves half a profile.
class ProfileFile : public wxFileConfig
{
public:
    ProfileFile(wxInputStream& in, const wxString& path) : wxFileConfig(in), m_path(path) {}

    bool Flush(bool /*currentOnly*/ = false) override
    {
        // wxFileConfig does not make the folder it writes into.
        wxFileName::Mkdir(wxFileName(m_path).GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        const wxString temporary = m_path + ".new";
        {
            // Readable by its owner only: the profile holds passwords of devices and databases.
            if (wxFileExists(temporary))
                wxRemoveFile(temporary);
            wxFile file;
            if (!file.Create(temporary, true, wxS_IRUSR | wxS_IWUSR))
                return false;
            wxFileOutputStream out(file);
            if (!out.IsOk() || !Save(out) || !out.Close())
                return false;
        }
        return wxRenameFile(temporary, m_path, true);
    }

private:
    wxString m_path;
};

std::unique_ptr<wxConfigBase> OpenFile(const wxString& path)
{
    std::unique_ptr<wxFileConfig> config;
    if (wxFileExists(path))
    {
        wxFileInputStream in(path);
        config = std::make_unique<ProfileFile>(in, path);
    }
    else
    {
        wxStringInputStream empty(wxString{});
        config = std::make_unique<ProfileFile>(empty, path);
    }
    // Values are kept as typed: no environment variables expanded, no escapes written.
    config->SetExpandEnvVars(false);
    return config;
}

std::unique_ptr<Profile> g_profile;

} // namespace

wxString Profile::DefaultFilePath()
{
    wxString fromEnvironment;
    if (wxGetEnv("VELMORA_PROFILE", &fromEnvironment) && !fromEnvironment.empty())
        return fromEnvironment;
#ifdef __WINDOWS__
    return wxString();
#else
    wxString folder;
    if (!wxGetEnv("XDG_CONFIG_HOME", &folder) || folder.empty())
        folder = wxGetHomeDir() + "/.config";
    return folder + "/" + kVendor + "/" + kApplication + ".conf";
#endif
}

Profile::Profile() : m_filePath(DefaultFilePath())
{
    if (m_filePath.empty())
        m_config = std::make_unique<wxConfig>(kApplication, kVendor);
    else
        m_config = OpenFile(m_filePath);
}

Profile::Profile(const wxString& filePath) : m_filePath(filePath), m_config(OpenFile(filePath)) {}

// Nothing is written here: every Set wrote at once, and the program's profile outlives the library
// (it is destroyed with the static objects, when wx can no longer convert a file name), so the
// owner of framework writes through GetConfig calls Flush before it exits.
Profile::~Profile() = default;

wxString Profile::GetString(const wxString& section, const wxString& key,
                            const wxString& defaultValue) const
{
    wxString value;
    return m_config->Read(EntryPath(section, key), &value) ? value : defaultValue;
}

void Profile::SetString(const wxString& section, const wxString& key, const wxString& value)
{
    m_config->Write(EntryPath(section, key), value);
    m_config->Flush();
}

long Profile::GetInt(const wxString& section, const wxString& key, long defaultValue) const
{
    // Parsed here: the library's own reading reports a text value as an error to the user.
    wxString text;
    long value = 0;
    if (!m_config->Read(EntryPath(section, key), &text) || !text.Trim().Trim(false).ToCLong(&value))
        return defaultValue;
    return value;
}

void Profile::SetInt(const wxString& section, const wxString& key, long value)
{
    m_config->Write(EntryPath(section, key), value);
    m_config->Flush();
}

bool Profile::Flush()
{
    return m_config->Flush();
}

Profile& GetProfile()
{
    if (!g_profile)
        g_profile = std::make_unique<Profile>();
    return *g_profile;
}

void ResetProfile()
{
    if (g_profile)
        g_profile->Flush();
    g_profile.reset();
}

} // namespace ui
