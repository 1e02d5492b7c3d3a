#pragma once
// The form opener's templates answered by the wx document manager: templates in the order they
// were registered, each known by its document name (the type name of the form opener).

#include "app/FormOpener.h"

class wxDocManager;
class wxDocTemplate;

class CDocManagerTemplates : public CFormTemplates
{
public:
    explicit CDocManagerTemplates(wxDocManager& manager);

    int FindTemplate(const wxString& typeName) override;
    wxDocument* OpenNew(int templateIndex, const wxString& filter) override;
    wxDocument* OpenOrActivate(int templateIndex) override;
    bool FindRecord(wxDocument* document, const wxString& criterion) override;
    wxDocument* OpenServiceCard(int cardNumber) override;

private:
    wxDocTemplate* GetTemplate(int index) const;

    wxDocManager& m_manager;
};
