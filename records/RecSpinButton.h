#pragma once
// The window of a record spin control: a spin button whose buddy (an edit or the edit of a combo
// box) holds the code, with the query's other columns shown in controls of the same page. The
// behaviour is CRecSpinCtrl's; this class only reaches the windows.

#include <functional>

#include <wx/spinbutt.h>
#include <wx/weakref.h>

#include "app/DaoComboBox.h"
#include "records/RecSpinCtrl.h"

class CRecSpinButton : public wxSpinButton, public CRecSpinFace, public ComboSpinTarget
{
public:
    CRecSpinButton();
    CRecSpinButton(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize, long style = wxSP_VERTICAL);
    ~CRecSpinButton() override;

    CRecSpinCtrl& GetLogic() { return m_logic; }
    // The window holding the code; leaving it (or Enter in it) looks the code up.
    void SetBuddy(wxWindow* buddy);
    wxWindow* GetBuddy() const { return m_buddy.get(); }

    // Replaces the choice dialog for several matches (by default the common choice dialog laid
    // out under the dialog name): true with the chosen key.
    using Chooser = std::function<bool(wxWindow* parent, const wxString& dialogName,
                                       const wxString& sql, wxString& key)>;
    static void SetChooser(Chooser chooser);

    // CRecSpinFace
    wxString GetBuddyText() override;
    void SetBuddyText(const wxString& text) override;
    void FocusBuddySelectAll() override;
    void ShowBoundControl(int controlId, const wxString& text, long rowId, bool byId) override;
    void ClearBoundControl(int controlId, const wxString& clearedText) override;
    bool ChooseFromQuery(const wxString& dialogName, const wxString& sql, wxString& key) override;

    // ComboSpinTarget
    void GoToAndShow(const wxString& criterion, wxWindow* keep) override;
    void ClearBoundControls() override;

private:
    wxWindow* FindBoundControl(int controlId) const;
    void Wire();
    void OnSpin(wxSpinEvent& event);
    void OnBuddyLeft(wxFocusEvent& event);
    void OnBuddyEnter(wxCommandEvent& event);
    void OnBuddyText(wxCommandEvent& event);

    CRecSpinCtrl m_logic;
    wxWeakRef<wxWindow> m_buddy; // a sibling, which may go first
    bool m_settingBuddy = false;
};
