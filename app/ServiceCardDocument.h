#pragma once
// What the form opener asks of the older client-service document (template "Cervice"), which is
// built above the core: whether it edits a stored card and which, and loading a card into it.

#include <wx/string.h>

class IServiceCardDocument
{
public:
    virtual ~IServiceCardDocument() = default;

    virtual bool IsEditMode() const = 0;
    virtual int GetNumber() const = 0;
    virtual void OpenServiceCardForEdit(int number, int unused) = 0;
};

// The path that opens the stored card of that number in the older client-service window
// (the document's OnOpenDocument loads it for editing; no new card number is taken).
inline wxString ServiceCardPath(int number)
{
    return wxString::Format("Number=%d", number);
}
