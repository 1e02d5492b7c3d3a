#include "app/DaoComboBox.h"

#include <cstdint>

#include "app/AppDatabase.h"
#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

wxIMPLEMENT_DYNAMIC_CLASS(CDaoComboBox, wxOwnerDrawnComboBox);

namespace {

// Measuring the text of every item of a longer list (to size the box and its list to the widest)
// costs more than the reading of the list itself.
constexpr unsigned kMeasuredItems = 1000;

} // namespace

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
    // The box's own text control hands its keys to the box first.
    Bind(wxEVT_KEY_DOWN, &CDaoComboBox::OnKeyDown, this);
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
    m_pendingSql.clear();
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

void CDaoComboBox::FillOnDemand(const wxString& listSql, const wxString& itemSql)
{
    m_list.SetNumericKeys(true);
    m_pendingSql = listSql;
    m_itemSql = itemSql;
    ShowOnlyItem(-1, wxString());
}

void CDaoComboBox::EnsureFilled()
{
    if (IsFilled())
        return;
    const int chosen = GetSelection() == wxNOT_FOUND ? -1 : GetItemData(GetSelection());
    const wxString text = GetValue();
    const long insertion = GetInsertionPoint();
    const wxString sql = m_pendingSql;
    m_pendingSql.clear();
    const bool completing = m_completing;
    m_completing = true;
    Fill(sql);
    const bool chosenShown = chosen >= 0 && SelectByKey(chosen) && GetValue() == text;
    // What the user typed over the chosen item stays, as the typing left it.
    if (!chosenShown && !HasFlag(wxCB_READONLY))
    {
        SetSelection(wxNOT_FOUND);
        ChangeValue(text);
        SetInsertionPoint(insertion);
    }
    m_completing = completing;
}

void CDaoComboBox::ShowOnlyItem(int key, const wxString& text)
{
    // Emptying the list puts an empty text with an event, which must not read the list.
    const bool completing = m_completing;
    m_completing = true;
    Clear();
    if (key >= 0)
    {
        const int index = Append(text);
        SetClientData(index, reinterpret_cast<void*>(static_cast<intptr_t>(key)));
        SetSelection(index);
    }
    else
        ClearSelection();
    m_completing = completing;
}

void CDaoComboBox::ShowPopup()
{
    EnsureFilled();
    const int chosen = GetSelection();
    wxOwnerDrawnComboBox::ShowPopup();
    // The toolkit's list marks the first item with the box's text: of two clients of one name, the
    // one chosen stays chosen, and marked.
    if (chosen != wxNOT_FOUND && GetSelection() != chosen)
        GetVListBoxComboPopup()->SetSelection(chosen);
}

void CDaoComboBox::HidePopup(bool generateEvent)
{
    // The toolkit hands what the list marks on to the box as its text, which finds the first item
    // of that text again: the item marked is the one taken.
    const int marked = IsPopupShown() ? GetVListBoxComboPopup()->GetSelection() : wxNOT_FOUND;
    wxOwnerDrawnComboBox::HidePopup(generateEvent);
    if (marked != wxNOT_FOUND && GetSelection() != marked && GetString(marked) == GetValue())
        GetVListBoxComboPopup()->SetSelection(marked);
}

void CDaoComboBox::OnKeyDown(wxKeyEvent& event)
{
    event.Skip();
    if (IsFilled())
        return;
    // The keys that step through the list, and in a box nobody types into those that look a
    // letter up in it; Tab or the caret's keys leave the list unread.
    switch (event.GetKeyCode())
    {
    case WXK_UP:
    case WXK_DOWN:
    case WXK_PAGEUP:
    case WXK_PAGEDOWN:
    case WXK_NUMPAD_UP:
    case WXK_NUMPAD_DOWN:
    case WXK_NUMPAD_PAGEUP:
    case WXK_NUMPAD_PAGEDOWN:
        EnsureFilled();
        return;
    case WXK_HOME:
    case WXK_END:
        if (HasFlag(wxCB_READONLY))
            EnsureFilled();
        return;
    default:
        break;
    }
    const wxChar typed = event.GetUnicodeKey();
    if (HasFlag(wxCB_READONLY) && typed != WXK_NONE && typed > WXK_SPACE && !event.HasModifiers())
        EnsureFilled();
}

wxSize CDaoComboBox::DoGetBestSize() const
{
    if (GetCount() > kMeasuredItems)
        return wxComboCtrl::DoGetBestSize();
    return wxOwnerDrawnComboBox::DoGetBestSize();
}

wxCoord CDaoComboBox::OnMeasureItemWidth(size_t item) const
{
    // No width of its own: the list is as wide as the box.
    if (GetCount() > kMeasuredItems)
        return 0;
    return wxOwnerDrawnComboBox::OnMeasureItemWidth(item);
}

void CDaoComboBox::Refill()
{
    if (!IsFilled())
        return;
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
    if (!IsFilled())
    {
        if (GetCount() == 1 && GetItemData(0) == key)
        {
            SetSelection(0);
            return true;
        }
        wxString text;
        bool found = false;
        db::Database* database = m_database ? m_database : GetAppDatabase();
        try
        {
            if (!database)
                throw db::Exception(0, "No database is open.", m_itemSql);
            db::Recordset item(*database);
            item.Open(db::Recordset::OpenType::Snapshot, MakeSql(m_itemSql, IntToText(key)), db::ReadOnly);
            found = !item.IsEOF();
            if (found)
                text = VariantToText(item.GetFieldValue(1));
        }
        catch (const db::Exception& error)
        {
            ReportDaoError(error, "rec-combo/errors/in-populate", m_itemSql, __FILE__, __LINE__);
        }
        ShowOnlyItem(found ? key : -1, text);
        return found;
    }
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

bool CDaoComboBox::SelectKnownItem(int key, const wxString& text)
{
    if (IsFilled())
        return SelectByKey(key);
    ShowOnlyItem(key, text);
    return true;
}

bool CDaoComboBox::SelectByTextKey(const wxString& key)
{
    EnsureFilled();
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
    const wxString text = GetValue();
    if (!IsFilled())
    {
        if (text.empty())
            return -1;
        // Text of its own in a box whose list waits: the list tells which item it names.
        const_cast<CDaoComboBox*>(this)->EnsureFilled();
    }
    return FindItem(text, true);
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
    EnsureFilled();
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
