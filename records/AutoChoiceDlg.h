#pragma once
// Lets the user pick one or several rows of a query shown in a record list whose query, key
// column and layout are kept in [Options] under the dialog's options name.

#include <memory>
#include <vector>

#include <wx/dialog.h>

class CAutoRecListView;
class CRecordsetDoc;

class CAutoChoiceDlg : public wxDialog
{
public:
    // An empty query is read from [Options] (options name + "Query").
    CAutoChoiceDlg(const wxString& optionsName, const wxString& query, wxWindow* parent);
    ~CAutoChoiceDlg() override;

    void SetTitle(const wxString& title) override;
    // A find criterion ("ID=5") on which the list is positioned when the dialog opens.
    void SetFindCriteria(const wxString& criteria) { m_findCriteria = criteria; }

    // After OK: the first selected row's key (empty when none) and all of them in list order.
    wxString GetSelectedKey() const { return m_key; }
    std::vector<wxString> GetSelectedKeys() const { return m_keys; }

    CAutoRecListView* GetListView() const { return m_list; }
    int GetKeyColumn() const { return m_keyColumn; }

    bool TransferDataToWindow() override;

private:
    // A layout wider than the resource's list widens the dialog, up to the screen's width.
    void WidenToTheColumns();
    void OnOK(wxCommandEvent& event);

    wxString m_optionsName;
    wxString m_query;
    wxString m_title;
    wxString m_findCriteria;
    int m_keyColumn = 0;
    std::unique_ptr<CRecordsetDoc> m_document;
    CAutoRecListView* m_list = nullptr;
    wxString m_key;
    std::vector<wxString> m_keys;
    bool m_opened = false;
};
