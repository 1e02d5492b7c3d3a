#include "app/DaoComboBox.h"

#include <cstdint>

#include "app/AppDatabase.h"
#include "app/Conversions.h"
#include "platform/db/Recordset.h"

wxIMPLEMENT_DYNAMIC_CLASS(CDaoComboBox, wxOwnerDrawnComboBox);

CDaoComboBox::CDaoComboBox()
{
    BindEvents();
}

CDaoComboBox::CDaoComboBox(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                           const wxSize& size, long style)
    : wxOwnerDrawnComboBox(parent, id, wxString(), pos, size, 0, nullptr, style)
{
    BindEvents();
}

void CDaoComboBox::BindEvents()
{
    Bind(wxEVT_TEXT, &CDaoComboBox::OnTextChanged, this);
    Bind(wxEVT_COMBOBOX, &CDaoComboBox::OnSelectionChanged, this);
    Bind(wxEVT_KILL_FOCUS, &CDaoComboBox::OnKillFocus, this);
}

void CDaoComboBox::DoSetValue(const wxString& value, int flags)
{
    wxOwnerDrawnComboBox::DoSetValue(value, flags);
    DropSelectionOfOtherText();
}

void CDaoComboBox::DropSelectionOfOtherText()
{
    if (HasFlag(wxCB_READONLY))
        return;
    const int selected = GetSelection();
    if (selected == wxNOT_FOUND || GetString(selected) == GetValue())
        return;
    // The selection alone goes: choosing "none" through SetSelection would empty the text too.
    EnsurePopupControl();
    GetVListBoxComboPopup()->SetSelection(wxNOT_FOUND);
}

void CDaoComboBox::Init(db::Database* database, bool numericKeys)
{
    m_database = database;
    m_list.SetNumericKeys(numericKeys);
}

void CDaoComboBox::Fill(const wxString& sql, bool addNullItem, const wxString& nullItemText)
{
    db::Database* database = m_database ? m_database : GetAppDatabase();
    Freeze();
    Clear();
    if (database)
    {
        m_list.Fill(*database, sql, addNullItem, nullItemText,
                    [this](const wxString& text, int data) {
                        const int index = Append(text);
                        SetClientData(index, reinterpret_cast<void*>(static_cast<intptr_t>(data)));
                        return index;
                    });
    }
    Thaw();
    if (m_list.GetNullItemIndex() >= 0)
        SetSelection(m_list.GetNullItemIndex());
    else
        ClearSelection();
}

void CDaoComboBox::Refill()
{
    const int nullIndex = m_list.GetNullItemIndex();
    const wxString nullText = nullIndex >= 0 ? GetString(nullIndex) : wxString();
    Fill(m_list.GetLastSql(), nullIndex >= 0, nullText);
}

int CDaoComboBox::GetItemData(int index) const
{
    return static_cast<int>(reinterpret_cast<intptr_t>(GetClientData(index)));
}

int CDaoComboBox::FindItem(const wxString& text, bool exact) const
{
    return FindListItem(static_cast<int>(GetCount()), [this](int index) { return GetString(index); }, text, exact);
}

bool CDaoComboBox::IsEditableDropDown() const
{
    return !HasFlag(wxCB_READONLY) && !HasFlag(wxCB_SIMPLE);
}

void CDaoComboBox::ClearSelection()
{
    SetSelection(wxNOT_FOUND);
    // GTK keeps the text of the item chosen before, also in a list the user cannot type into.
    ChangeValue(wxString());
}

bool CDaoComboBox::SelectByKey(int key)
{
    const unsigned count = GetCount();
    for (unsigned i = 0; i < count; ++i)
    {
        if (GetItemData(i) == key)
        {
            SetSelection(i);
            return true;
        }
    }
    ClearSelection();
    return false;
}

bool CDaoComboBox::SelectByTextKey(const wxString& key)
{
    const unsigned count = GetCount();
    for (unsigned i = 0; i < count; ++i)
    {
        if (m_list.HasTextKey(GetItemData(i), key))
        {
            SetSelection(i);
            return true;
        }
    }
    ClearSelection();
    return false;
}

int CDaoComboBox::GetCurrentIndex() const
{
    const int selected = GetSelection();
    if (selected != wxNOT_FOUND)
        return selected;
    if (HasFlag(wxCB_READONLY))
        return -1;
    return FindItem(GetValue(), true);
}

int CDaoComboBox::GetSelectedKey() const
{
    const int index = GetCurrentIndex();
    return index < 0 ? -1 : GetItemData(index);
}

wxString CDaoComboBox::GetSelectedTextKey() const
{
    const int index = GetCurrentIndex();
    return index < 0 ? wxString() : m_list.GetTextKey(GetItemData(index));
}

bool CDaoComboBox::IsItemChosen() const
{
    const int index = GetCurrentIndex();
    return index >= 0 && index != m_list.GetNullItemIndex();
}

void CDaoComboBox::SelectFromField(db::Recordset& recordset, const wxString& field)
{
    const ole::Variant value = recordset.GetFieldValue(field);
    if (value.IsNull() || value.IsEmpty())
    {
        if (m_list.GetNullItemIndex() >= 0)
            SetSelection(m_list.GetNullItemIndex());
        else
            ClearSelection();
    }
    else if (m_list.HasNumericKeys())
    {
        SelectByKey(VariantToInt(value));
    }
    else
    {
        SelectByTextKey(VariantToText(value));
    }
}

void CDaoComboBox::StoreToField(db::Recordset& recordset, const wxString& field) const
{
    const int index = GetCurrentIndex();
    m_list.StoreKey(recordset, field, index, index < 0 ? 0 : GetItemData(index));
}

void CDaoComboBox::LinkSpinCtrl(ComboSpinTarget* spin, const wxString& findFormat)
{
    m_spin = spin;
    m_spinFindFormat = findFormat;
}

void CDaoComboBox::MoveSpinToSelection()
{
    const int index = GetCurrentIndex();
    if (!m_spin || index < 0)
        return;
    m_spin->GoToAndShow(m_list.MakeFindCriterion(m_spinFindFormat, GetItemData(index)), this);
}

void CDaoComboBox::OnTextChanged(wxCommandEvent& event)
{
    event.Skip();
    if (m_completing || HasFlag(wxCB_READONLY))
        return;
    DropSelectionOfOtherText();
    const wxString typed = GetValue();
    const int found = FindItem(typed, false);
    if (found < 0)
        return;
    // Only typing forward completes: after a backspace the user wants fewer letters, not more.
    if (typed.length() > m_typedText.length())
    {
        m_completing = true;
        SetSelection(found);
        wxOwnerDrawnComboBox::SetSelection(static_cast<long>(typed.length()), -1L);
        m_completing = false;
    }
    m_typedText = typed;
}

void CDaoComboBox::OnSelectionChanged(wxCommandEvent& event)
{
    event.Skip();
    MoveSpinToSelection();
}

void CDaoComboBox::OnKillFocus(wxFocusEvent& event)
{
    event.Skip();
    if (!IsEditableDropDown() || !m_spin)
        return;
    if (FindItem(GetValue(), true) < 0)
        m_spin->ClearBoundControls();
    else
        MoveSpinToSelection();
}
