#pragma once
// The clients journal as the program has it: its template, and the editor pages it makes.

#include <wx/docview.h>

#include "clients/ClientsDoc.h"

// The journal "Журнал клиентов" (F2).
void RegisterClientsTemplates(wxDocManager& manager);

// The document with the program's editor pages, as the journal and the service card's new-client
// button make it.
std::unique_ptr<CClientsDoc> MakeClientsDoc();
