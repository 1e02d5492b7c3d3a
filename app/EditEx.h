#pragma once
// An edit in which Enter moves the focus to the next edit of its kind among its siblings, round to
// the first; with no other, the focus stays. Dialog resources make one with subclass="CEditEx" on
// a wxTextCtrl.

#include <wx/textctrl.h>

class CEditEx : public wxTextCtrl
{
public:
    CEditEx();
    CEditEx(wxWindow* parent, wxWindowID id, const wxString& value = wxString(),
            const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
            long style = 0);

    // The next enabled, shown CEditEx after this one among its siblings, wrapping round; this one
    // when there is no other.
    CEditEx* FindNextEditEx();

private:
    void OnKeyDown(wxKeyEvent& event);

    wxDECLARE_DYNAMIC_CLASS(CEditEx);
};
