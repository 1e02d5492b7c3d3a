#include "app/MessageText.h"

wxString GetMessageText(const wxString& key)
{
    // Until the message table is read at start-up, every key stands for itself.
    return key;
}
