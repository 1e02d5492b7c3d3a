#pragma once
// The form of a master-detail document's header (a service card's, a transfer invoice's): a
// panel loaded from its XRC resource, whose controls carry their dialog ids as names, in the top
// pane of the form's frame. It follows the document's hints (CMasterFormListener): the master
// hint writes the controls into the header record (the save bit) or loads them from it. Each
// control shows the string-table text of its id as its tooltip. The service card's and the
// invoice's header views derive from it and move their own controls.

#include <wx/scrolwin.h>

#include "records/MasterRecDoc.h"

class CMasterRecView : public wxScrolledWindow, public CMasterFormListener
{
public:
    // form: the XRC name of the header's panel; the view listens to the document while it lives.
    CMasterRecView(wxWindow* parent, CMasterRecDoc& document, const wxString& form);
    ~CMasterRecView() override;

    // False when the form's resource could not be loaded (the view is then empty).
    bool IsLoaded() const { return m_form != nullptr; }
    wxWindow* GetForm() const { return m_form; }

    // Base: the controls' validators move their values (a refused value throws CUserException);
    // overrides write the header's fields.
    void SaveToRecord(db::Recordset& master) override;
    void LoadFromRecord(db::Recordset& master) override;

    // Gives every control whose name is a dialog id the string-table text of that id as tooltip.
    static void SetToolTipsFromStrings(wxWindow& form);

private:
    CMasterRecDoc& m_document;
    wxWindow* m_form = nullptr;
};
