#pragma once
// The form opener's templates answered by the wx document manager: templates in the order they
// were registered, each known by its document name (the type name of the form opener).

#include <functional>

#include "app/FormOpener.h"

class wxDocManager;
class wxDocTemplate;

class CDocManagerTemplates : public CFormTemplates
{
public:
    // Seeking a record is the record documents' business, above this library.
    using RecordFinder = std::function<bool(wxDocument* document, const wxString& criterion)>;

    explicit CDocManagerTemplates(wxDocManager& manager, RecordFinder findRecord = {});

    int FindTemplate(const wxString& typeName) override;
    wxDocument* OpenNew(int templateIndex, const wxString& filter) override;
    wxDocument* OpenOrActivate(int templateIndex) override;
    bool FindRecord(wxDocument* document, const wxString& criterion) override;
    wxDocument* OpenServiceCard(int cardNumber) override;

private:
    wxDocTemplate* GetTemplate(int index) const;

    wxDocManager& m_manager;
    RecordFinder m_findRecord;
};
