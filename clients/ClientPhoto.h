#pragma once
// Client photos: files in the folder "img" of the program folder, named "clients_photo_<ID>.<ext>"
// with the extension of the file the user chose; [Clients].Photo holds the name alone.

#include <functional>

#include <wx/string.h>

// The file of a stored Photo name inside the program folder's "img": only the name's last part
// counts, so that no stored name reaches outside the folder. Empty for an empty name.
wxString GetClientPhotoPath(const wxString& programFolder, const wxString& storedName);

// The name a chosen file gets for the client: "clients_photo_17.JPG" for photo.JPG.
wxString MakeClientPhotoName(int clientId, const wxString& sourcePath);

// Writes the client's Photo; false when the statement failed (reported).
using ClientPhotoWriter = std::function<bool(int clientId, const wxString& name)>;
bool WriteClientPhotoName(int clientId, const wxString& name);
// The client's stored Photo name.
wxString ReadClientPhotoName(int clientId);

// Reads the client's Photo.
using ClientPhotoReader = std::function<wxString(int clientId)>;

// Copies the chosen file into "img" under the client's photo name (a file of that name is
// replaced), writes the name, and only then deletes the file of the old name, unless it is the
// file just written. A failed copy ("common/errors/copy-file") or write changes nothing else.
// True when the client has the new photo.
bool StoreClientPhoto(const wxString& programFolder, int clientId, const wxString& sourcePath,
                      const ClientPhotoWriter& write = WriteClientPhotoName,
                      const ClientPhotoReader& read = ReadClientPhotoName);

// Clears the client's Photo and then deletes its file. False when the write failed.
bool RemoveClientPhoto(const wxString& programFolder, int clientId,
                       const ClientPhotoWriter& write = WriteClientPhotoName,
                       const ClientPhotoReader& read = ReadClientPhotoName);
