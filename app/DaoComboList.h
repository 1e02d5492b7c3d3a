#pragma once
// The items of a query-filled combo box without the window: the query's first column is the key
// of an item and the second its text. In numeric mode an item's data is its integer key; in
// text-key mode the keys are kept here and an item's data is its key's index.

#include <functional>
#include <vector>

#include <wx/string.h>

namespace db {
class Database;
class Recordset;
}

class DaoComboList
{
public:
    static constexpr long kMaxItems = 100000;

    // Adds an item to the control and gives the index it got there (a sorted control may put it
    // anywhere).
    using AddItem = std::function<int(const wxString& text, int data)>;

    explicit DaoComboList(bool numericKeys = true) : m_numericKeys(numericKeys) {}

    void SetNumericKeys(bool numericKeys) { m_numericKeys = numericKeys; }
    bool HasNumericKeys() const { return m_numericKeys; }

    // Adds the null item when asked (data 0, or the index of an empty key), then one item per row
    // of the query, the first kMaxItems rows only; the rest are read and left out. A database
    // failure is reported with the SQL and leaves the items added so far. The control is emptied
    // by the caller first.
    void Fill(db::Database& database, const wxString& sql, bool addNullItem,
              const wxString& nullItemText, const AddItem& add);

    // The control index of the null item, -1 when there is none.
    int GetNullItemIndex() const { return m_nullItemIndex; }
    const wxString& GetNullItemText() const { return m_nullItemText; }
    const wxString& GetLastSql() const { return m_lastSql; }

    // The text key of an item's data; empty out of range.
    wxString GetTextKey(int data) const;
    // The key as text: the number in numeric mode, the text key otherwise.
    wxString GetKeyText(int data) const;
    // The linked spin control's criterion for an item: every "%s" of the find format ("ID=%s",
    // "[Articul]=%s") replaced by the key as a Jet literal, the number in numeric mode and the
    // quoted text (Null for an empty one) in text-key mode, so no key can change the criterion.
    wxString MakeFindCriterion(const wxString& findFormat, int data) const;
    // In text-key mode, whether the item's data stands for the key (exact, case-sensitive).
    bool HasTextKey(int data, const wxString& key) const;

    // Writes the chosen item's key into the field, or Null when no item or the null item is chosen.
    // Database failures pass to the caller.
    void StoreKey(db::Recordset& recordset, const wxString& field, int itemIndex, int data) const;

private:
    bool m_numericKeys;
    std::vector<wxString> m_textKeys;
    int m_nullItemIndex = -1;
    wxString m_nullItemText;
    wxString m_lastSql;
};

// The list box's searches over the items' texts, without regard to case: from the item after
// `after`, wrapping round, so the item `after` itself is tried last. Exact: the whole text must
// match; otherwise the item must begin with it. -1 when none does.
int FindListItem(const std::vector<wxString>& items, const wxString& text, bool exact,
                 int after = 0);
// The same over `count` items that `itemAt` gives one by one (a list's own, not copied first).
int FindListItem(int count, const std::function<wxString(int)>& itemAt, const wxString& text, bool exact,
                 int after = 0);
