#include "app/EditEx.h"

#include <algorithm>

wxIMPLEMENT_DYNAMIC_CLASS(CEditEx, wxTextCtrl);

CEditEx::CEditEx()
{
    Bind(wxEVT_KEY_DOWN, &CEditEx::OnKeyDown, this);
}

CEditEx::CEditEx(wxWindow* parent, wxWindowID id, const wxString& value, const wxPoint& pos,
                 const wxSize& size, long style)
    : wxTextCtrl(parent, id, value, pos, size, style)
{
    Bind(wxEVT_KEY_DOWN, &CEditEx::OnKeyDown, this);
}

CEditEx* CEditEx::FindNextEditEx()
{
    wxWindow* parent = GetParent();
    if (!parent)
        return this;
    const wxWindowList& siblings = parent->GetChildren();
    const std::vector<wxWindow*> order(siblings.begin(), siblings.end());
    const auto self = std::find(order.begin(), order.end(), this);
    if (self == order.end())
        return this;
    const size_t start = static_cast<size_t>(self - order.begin());
    for (size_t step = 1; step < order.size(); ++step)
    {
        wxWindow* candidate = order[(start + step) % order.size()];
        auto* edit = dynamic_cast<CEditEx*>(candidate);
        if (edit && edit->IsEnabled() && edit->IsShown())
            return edit;
    }
    return this;
}

void CEditEx::OnKeyDown(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    if (key != WXK_RETURN && key != WXK_NUMPAD_ENTER)
    {
        event.Skip();
        return;
    }
    if (CEditEx* next = FindNextEditEx(); next != this)
        next->SetFocus();
    // A single-line edit has nothing to do with Enter; passing it on would press the dialog's
    // default button instead of moving on. A multi-line edit still takes its line break.
    if (IsMultiLine())
        event.Skip();
}
