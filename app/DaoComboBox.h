#pragma once
// A combo box filled from a query: the key of each item in the query's first column, its text in
// the second. It selects by key or from a recordset field, writes the chosen key back into a
// field, completes typed text in editable combos, and can move a linked record spin control to
// the chosen record. Dialog resources make one with subclass="CDaoComboBox" on a
// wxOwnerDrawnComboBox.
//
// The list is the toolkit's generic one, drawn only for the rows in view: a native GTK drop-down
// slows down with every item it holds, so that a file's hundred thousand clients took minutes to
// fill it, where this one takes a fraction of a second.
//
// A list too long to read whenever a page opens (a chain's hundred thousand clients) is filled on
// demand: the box holds the chosen item alone, its text read by key, until the user opens the list
// or types into the box; then the whole list is read once.

#include <vector>

#include <wx/odcombo.h>

#include "app/DaoComboList.h"

namespace db {
class Database;
class Recordset;
}

// What the combo asks of the record spin control linked to it.
class ComboSpinTarget
{
public:
    virtual ~ComboSpinTarget() = default;
    // Go to the record the criterion finds and show it in the bound controls, except `keep`.
    virtual void GoToAndShow(const wxString& criterion, wxWindow* keep) = 0;
    // Empty the controls bound to the spin control (typed text that matches no item).
    virtual void ClearBoundControls() = 0;
};

class CDaoComboBox : public wxOwnerDrawnComboBox
{
public:
    CDaoComboBox();
    CDaoComboBox(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize, long style = 0);

    void SetDatabase(db::Database* database) { m_database = database; }
    void Init(db::Database* database, bool numericKeys);

    // Refills the list from the query; selects the null item when one is asked for.
    void Fill(const wxString& sql, bool addNullItem = false,
              const wxString& nullItemText = wxString());
    // Fills again with the last query, keeping the null item with the text it shows now.
    void Refill();
    // Reads the list only when it is first needed (numeric keys, no null item): the list query the
    // first time the user opens the list, types into the box or steps it with the keys; until then
    // selecting a key reads that item alone with the item query, in which "{0}" is the key.
    void FillOnDemand(const wxString& listSql, const wxString& itemSql);
    // Whether the whole list has been read (always, unless it is filled on demand).
    bool IsFilled() const { return m_pendingSql.empty(); }
    // Reads the list waiting to be read; the chosen item and the typed text stay.
    void EnsureFilled();

    bool SelectByKey(int key);
    // Selects the item of the key whose text the caller has read already (the row of a linked spin
    // control): a list waiting to be read is not read for it.
    bool SelectKnownItem(int key, const wxString& text);
    bool SelectByTextKey(const wxString& key);
    // The selected item; in an editable combo without a selection, the item whose text equals the
    // typed text without regard to case; -1 when none.
    int GetCurrentIndex() const;
    int GetSelectedKey() const;
    wxString GetSelectedTextKey() const;
    bool IsItemChosen() const;

    void SelectFromField(db::Recordset& recordset, const wxString& field);
    void StoreToField(db::Recordset& recordset, const wxString& field) const;

    // The find format turns a key into the spin control's criterion: "%s" stands for the key as
    // a Jet literal ("ID=%s", "[Articul]=%s").
    void LinkSpinCtrl(ComboSpinTarget* spin, const wxString& findFormat);

    const DaoComboList& GetList() const { return m_list; }

    void ShowPopup() override;
    void HidePopup(bool generateEvent = false) override;


protected:
    void DoSetValue(const wxString& value, int flags) override;
    // A long list is not measured item by item: the box keeps the width its page gives it.
    wxSize DoGetBestSize() const override;
    wxCoord OnMeasureItemWidth(size_t item) const override;

private:
    void BindEvents();
    // Text of its own in an editable combo is no longer the chosen item, as in the native list.
    void DropSelectionOfOtherText();
    int GetItemData(int index) const;
    // The first item whose text is (exact) or begins with the text, letters in any case.
    int FindItem(const wxString& text, bool exact) const;
    bool IsEditableDropDown() const;
    void ClearSelection();
    // Until the list is read: the chosen item alone, or no item.
    void ShowOnlyItem(int key, const wxString& text);
    void OnKeyDown(wxKeyEvent& event);
    void MoveSpinToSelection();
    void OnTextChanged(wxCommandEvent& event);
    void OnSelectionChanged(wxCommandEvent& event);
    void OnKillFocus(wxFocusEvent& event);

    DaoComboList m_list;
    db::Database* m_database = nullptr;
    wxString m_spinFindFormat;
    ComboSpinTarget* m_spin = nullptr;
    wxString m_typedText;
    bool m_completing = false;
    // The queries of a list waiting to be read; the list query is empty once it is read.
    wxString m_pendingSql;
    wxString m_itemSql;

    wxDECLARE_DYNAMIC_CLASS(CDaoComboBox);
};
