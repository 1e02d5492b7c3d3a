/*
 * Keeps a client's photo file and its stored name in step. Storing copies the chosen file first,
 * then reads the old name, writes the new one and last deletes the old file; removing clears the
 * name before the file goes. In both, a reader and a writer passed in do the database part, and a
 * failed write ends the work before any deletion.
 */
#include "clients/ClientPhoto.h"

#include <filesystem>
#include <system_error>

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/MessageText.h"
#include "platform/ui/MessageBox.h"

namespace {

wxString ImageFolder(const wxString& programFolder)
{
    wxFileName folder = wxFileName::DirName(programFolder);
    folder.AppendDir("img");
    return folder.GetPath();
}

// Whether the two paths are one file (a file system that ignores letter case holds
// clients_photo_1.JPG and clients_photo_1.jpg as one).
bool IsSameFile(const wxString& first, const wxString& second)
{
    // The error_code overload returns false instead of throwing when a file cannot be examined,
    // for example an old photo that is already gone.
    std::error_code error;
    return std::filesystem::equivalent(std::filesystem::path(first.utf8_string()),
                                       std::filesystem::path(second.utf8_string()), error);
}

} // namespace

wxString GetClientPhotoPath(const wxString& programFolder, const wxString& storedName)
{
    // Names written on another system may use either separator.
    const size_t slash = storedName.find_last_of("/\\");
    // Of "old\img/clients_photo_17.jpg" only "clients_photo_17.jpg" is kept; a name ending in a
    // separator leaves nothing and so gives an empty path.
    const wxString name = slash == wxString::npos ? storedName : storedName.Mid(slash + 1);
    if (name.empty() || name == "." || name == "..")
        return wxString();
    return ImageFolder(programFolder) + wxFILE_SEP_PATH + name;
}

wxString MakeClientPhotoName(int clientId, const wxString& sourcePath)
{
    return wxString::Format("clients_photo_%ld.%s", static_cast<long>(clientId), wxFileName(sourcePath).GetExt());
}

bool WriteClientPhotoName(int clientId, const wxString& name)
{
    return ExecSql("UPDATE Clients SET Photo={0} WHERE ID={1}", SqlTextLiteral(name), IntToText(clientId));
}

wxString ReadClientPhotoName(int clientId)
{
    return QueryString("SELECT Photo FROM Clients WHERE ID={0}", IntToText(clientId));
}

bool StoreClientPhoto(const wxString& programFolder, int clientId, const wxString& sourcePath,
                      const ClientPhotoWriter& write, const ClientPhotoReader& read)
{
    const wxString newName = MakeClientPhotoName(clientId, sourcePath);
    const wxString newPath = GetClientPhotoPath(programFolder, newName);
    const wxString folder = ImageFolder(programFolder);
    if (!wxDirExists(folder))
        wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    bool copied = false;
    if (!newPath.empty() && wxFileExists(sourcePath))
    {
        // The failure is told in the program's own words.
        wxLogNull quiet;
        copied = wxCopyFile(sourcePath, newPath, true);
    }
    if (!copied)
    {
        ui::MessageBox(GetMessageText("common/errors/copy-file"), wxString(), ui::MB_OK | ui::MB_ICONSTOP);
        return false;
    }
    // Must be read before the write below replaces it, or the old file could no longer be found.
    const wxString oldName = read(clientId);
    if (!write(clientId, newName))
        return false;
    const wxString oldPath = GetClientPhotoPath(programFolder, oldName);
    // Replacing clients_photo_17.jpg by a .png leaves two files, so the old one goes. An equal
    // path, or one differing only in letter case where the file system ignores it, is the photo
    // just copied and must stay.
    if (!oldPath.empty() && oldPath != newPath && !IsSameFile(oldPath, newPath) && wxFileExists(oldPath))
        wxRemoveFile(oldPath);
    return true;
}

bool RemoveClientPhoto(const wxString& programFolder, int clientId, const ClientPhotoWriter& write,
                       const ClientPhotoReader& read)
{
    const wxString oldName = read(clientId);
    if (oldName.empty())
        return true;
    if (!write(clientId, wxString()))
        return false;
    const wxString oldPath = GetClientPhotoPath(programFolder, oldName);
    if (!oldPath.empty() && wxFileExists(oldPath))
        wxRemoveFile(oldPath);
    return true;
}
