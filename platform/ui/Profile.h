#pragma once
// The user's profile: per-user settings kept between runs (the database path, the recent files).
// The vendor "Tarnel Software" and the application "Velmora" name it: the registry key on Windows,
// a file under the user's config folder elsewhere. VELMORA_PROFILE names another file, and a test
// can point a profile at a file of its own.

#include <wx/config.h>
#include <wx/string.h>

#include <memory>

namespace ui {

class Profile
{
public:
    // The user's profile, or the file VELMORA_PROFILE names.
    Profile();
    // A profile kept in that file (created when first written).
    explicit Profile(const wxString& filePath);
    ~Profile();
    Profile(const Profile&) = delete;
    Profile& operator=(const Profile&) = delete;

    wxString GetString(const wxString& section, const wxString& key,
                       const wxString& defaultValue = wxString()) const;
    void SetString(const wxString& section, const wxString& key, const wxString& value);
    long GetInt(const wxString& section, const wxString& key, long defaultValue = 0) const;
    void SetInt(const wxString& section, const wxString& key, long value);

    // Each Set writes the file at once, as the registry took each value; Flush is for the
    // framework's own writes through GetConfig.
    bool Flush();

    // Where a file profile lives (empty for the registry).
    wxString GetFilePath() const { return m_filePath; }

    // For the framework's own users of a configuration (the recent-file list).
    wxConfigBase& GetConfig() { return *m_config; }

    static wxString DefaultFilePath();

private:
    wxString m_filePath;
    std::unique_ptr<wxConfigBase> m_config;
};

// The program's profile, made on first use (so a test that sets VELMORA_PROFILE first gets its own).
Profile& GetProfile();
// Forgets the program's profile (written first); the next GetProfile makes it again.
void ResetProfile();

} // namespace ui
