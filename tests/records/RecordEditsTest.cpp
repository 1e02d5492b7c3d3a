// The state of a record's unsaved edits without a window, on two connections to one file: two
// pages of one row, each showing two fields, written and read again by the model's rules while
// another workstation changes the row.
#include <map>

#include <gtest/gtest.h>

#include "RecordsDatabase.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "records/RecordEdits.h"
#include "tests/support/EveryOrder.h"

namespace {

// A record page of the model: the fields it shows, its controls, and its part of the edits. Like
// the program's pages, it writes every field it shows whatever the user touched.
struct FakePage
{
    FakePage(CRecordEdits& edits, std::vector<wxString> shown) : part(&edits), fields(std::move(shown)) {}

    void Load(db::Recordset& row)
    {
        part.BeginRead();
        part.Read(row);
        for (const wxString& field : fields)
            controls[field] = GetFieldString(row, field);
        part.EndRead();
    }
    void Type(CRecordEdits& edits, const wxString& field, const wxString& text)
    {
        controls[field] = text;
        part.NoteChange();
        edits.SetModified(true);
    }
    // The page's part of a save; refusedInput: the page refuses what was typed, refusal: the
    // check repeated inside the write refuses.
    CRecordEdits::PageWrite Writing(bool refusedInput = false, const wxString& refusal = wxString())
    {
        return {&part,
                [this, refusedInput](db::Recordset& r) {
                    if (refusedInput)
                        throw CUserException();
                    for (const wxString& field : fields)
                        r.SetFieldValue(field, ole::Variant(controls[field]));
                },
                [refusal](db::Recordset&) { return refusal; }};
    }
    void Write(db::Recordset& row, const wxString& refusal = wxString())
    {
        const CRecordEdits::PageWrite writing = Writing(false, refusal);
        part.Write(row, writing.fill, writing.recheck);
    }

    CRecordEdits::Page part;
    std::vector<wxString> fields;
    std::map<wxString, wxString> controls;
};

class RecordEditsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        base.Execute("CREATE TABLE [Cards] ([ID] COUNTER PRIMARY KEY, [A] TEXT(20), [B] TEXT(20), [C] TEXT(20), "
                     "[D] TEXT(20))");
        base.Execute("INSERT INTO [Cards] ([A], [B], [C], [D]) VALUES ('x', 'x', 'x', 'x')");
        base.Execute("INSERT INTO [Cards] ([A], [B], [C], [D]) VALUES ('a', 'b', 'c', 'd')");
        other = base.Get().OpenSecondConnection();
        row.Open(db::Recordset::OpenType::Dynaset, "SELECT * FROM [Cards] ORDER BY [ID]");
        row.MoveLast();
    }

    // What the page view does: the save writes the pages to write, then reads every page again;
    // a reading reads the pages that do not keep what they show.
    void SaveAll()
    {
        std::vector<CRecordEdits::PageWrite> writes;
        for (FakePage* page : {&first, &second})
            if (edits.IsToWrite(page->part))
                writes.push_back(page->Writing());
        CRecordEdits::Write(row, writes);
        edits.SetModified(false);
        ReadAll();
    }
    void ReadAll()
    {
        for (FakePage* page : {&first, &second})
            if (!page->part.KeepsOnReading(row))
                page->Load(row);
        if (!edits.AnyPageHoldsChange())
            edits.SetModified(false);
    }
    wxString StoredRow()
    {
        db::Recordset stored(base.Get());
        stored.Open(db::Recordset::OpenType::Snapshot, "SELECT * FROM [Cards] WHERE [ID]=2");
        return GetFieldString(stored, "A") + GetFieldString(stored, "B") + GetFieldString(stored, "C") +
               GetFieldString(stored, "D");
    }

    RecordsDatabase base;
    std::unique_ptr<db::Database> other;
    db::Recordset row{base.Get()};
    CRecordEdits edits;
    FakePage first{edits, {"A", "B"}};
    FakePage second{edits, {"C", "D"}};
};

// The user changes A on the first page and C on the second, the other workstation B and D, and the
// pages are read again (a hint) and saved in between, in every order: the last save stores the
// user's two and the other's two, and each reading keeps what the user typed.
TEST_F(RecordEditsTest, EachSideKeepsTheFieldsItChangedInEveryOrder)
{
    enum Action
    {
        First,
        Second,
        Other,
        Reading,
        Save,
    };
    const auto name = [](Action action) {
        const char* const names[] = {"first", "second", "other", "reading", "save"};
        return names[action];
    };
    for (const std::vector<Action>& order : testsupport::EveryOrder<Action>({First, Second, Other, Reading, Save}))
    {
        SCOPED_TRACE(testsupport::OrderName(order, name));
        other->Execute("UPDATE [Cards] SET [A]='a', [B]='b', [C]='c', [D]='d' WHERE [ID]=2");
        row.Requery();
        row.MoveLast();
        edits.SetModified(false);
        first.Load(row);
        second.Load(row);
        bool typed = false;
        for (Action action : order)
        {
            switch (action)
            {
            case First:
                first.Type(edits, "A", "A1");
                typed = true;
                break;
            case Second: second.Type(edits, "C", "C1"); break;
            case Other: other->Execute("UPDATE [Cards] SET [B]='B2', [D]='D2' WHERE [ID]=2"); break;
            case Reading: ReadAll(); break;
            case Save: SaveAll(); break;
            }
            // A reading keeps what was typed, a save stores it and shows it.
            EXPECT_EQ(first.controls["A"], typed ? "A1" : "a") << name(action);
        }
        const bool saving = edits.IsModified();
        SaveAll();
        const bool typedFirst = std::count(order.begin(), order.end(), First) > 0;
        const bool typedSecond = std::count(order.begin(), order.end(), Second) > 0;
        const bool stored = std::count(order.begin(), order.end(), Other) > 0;
        EXPECT_EQ(StoredRow(), wxString(typedFirst ? "A1" : "a") + (stored ? "B2" : "b") + (typedSecond ? "C1" : "c") +
                                   (stored ? "D2" : "d"));
        EXPECT_FALSE(edits.IsModified());
        if (saving)
            EXPECT_EQ(first.controls["B"] + second.controls["D"], stored ? "B2D2" : "bd") << "shown as stored";
    }
}

// The pages of one save are one change: whatever stops one page, on whichever page, nothing of
// the save is stored, every page keeps what the user typed, the page that stopped it is named, and
// the set shows the row as stored. A field typed back to what was read (C) is no change, whatever
// the other workstation made of it: the second page's conflict is D's.
TEST_F(RecordEditsTest, WhateverStopsOnePageNothingOfTheSaveIsStored)
{
    enum Stop
    {
        Conflict,     // the other workstation changed a field the page changed
        RefusedInput, // the page refuses what was typed, before anything is written
        Recheck,      // the check repeated inside the write refuses
        Deleted,      // the other workstation deleted the row
    };
    const struct
    {
        const char* name;
        Stop stop;
        bool onFirst;
    } cases[] = {
        {"conflict on the first page", Conflict, true},   {"conflict on the second page", Conflict, false},
        {"input refused on the second page", RefusedInput, false},
        {"recheck refused on the second page", Recheck, false},
        {"row deleted", Deleted, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        base.Execute("DELETE FROM [Cards] WHERE [ID]>1");
        base.Execute("INSERT INTO [Cards] ([ID], [A], [B], [C], [D]) VALUES (2, 'a', 'b', 'c', 'd')");
        row.Requery();
        row.MoveLast();
        edits.SetModified(false);
        first.Load(row);
        second.Load(row);
        first.Type(edits, "A", "A1");
        first.Type(edits, "B", "B1");
        second.Type(edits, "C", "c");
        second.Type(edits, "D", "D1");
        FakePage& stopping = c.onFirst ? first : second;
        wxString stored = "abcd";
        if (c.stop == Conflict)
        {
            other->Execute(c.onFirst ? "UPDATE [Cards] SET [A]='A2', [C]='C2' WHERE [ID]=2"
                                     : "UPDATE [Cards] SET [C]='C2', [D]='D2' WHERE [ID]=2");
            stored = c.onFirst ? "A2bC2d" : "abC2D2";
        }
        if (c.stop == Deleted)
            other->Execute("DELETE FROM [Cards] WHERE [ID]=2");
        std::vector<CRecordEdits::PageWrite> writes;
        for (FakePage* page : {&first, &second})
            writes.push_back(page == &stopping ? page->Writing(c.stop == RefusedInput, c.stop == Recheck ? "no" : "")
                                               : page->Writing());
        CRecordEdits::Page* failed = nullptr;
        const int code = [&] {
            try
            {
                CRecordEdits::Write(row, writes, &failed);
            }
            catch (const CUserException&)
            {
                return -1;
            }
            catch (const db::Exception& error)
            {
                return int(error.GetCode());
            }
            return 0;
        }();
        const int expected = c.stop == Conflict ? db::kErrorWriteConflict
                             : c.stop == Deleted ? db::kErrorRecordDeleted
                                                 : -1;
        EXPECT_EQ(code, expected);
        EXPECT_EQ(failed, &stopping.part);
        EXPECT_EQ(row.GetEditMode(), db::Recordset::EditMode::None);
        EXPECT_EQ(edits.TakeRefusal(), c.stop == Recheck ? "no" : "");
        EXPECT_TRUE(first.part.HoldsChange());
        EXPECT_TRUE(second.part.HoldsChange());
        if (c.stop == Deleted)
        {
            EXPECT_EQ(base.Count("SELECT Count(*) FROM [Cards] WHERE [ID]=2"), 0);
            continue;
        }
        EXPECT_EQ(StoredRow(), stored);
        EXPECT_EQ(GetFieldString(row, "A") + GetFieldString(row, "B") + GetFieldString(row, "C") +
                      GetFieldString(row, "D"),
                  stored)
            << "the set shows the row as stored";
    }
}

// A check repeated inside the write refuses it: nothing is stored, the refusal waits for the
// transaction's end, and the page keeps its change.
TEST_F(RecordEditsTest, ARefusalInsideTheWriteStoresNothing)
{
    first.Load(row);
    first.Type(edits, "A", "A1");
    EXPECT_THROW(first.Write(row, "no"), CUserException);
    row.CancelUpdate();
    EXPECT_EQ(edits.TakeRefusal(), "no");
    EXPECT_EQ(StoredRow(), "abcd");
    EXPECT_TRUE(first.part.HoldsChange());
}

// The edits' end ends every page's change; a modified document whose change no page holds writes
// every page, and a detail page is never written.
TEST_F(RecordEditsTest, WhoWritesFollowsWhoChanged)
{
    first.Load(row);
    second.Load(row);
    edits.SetModified(true);
    EXPECT_TRUE(edits.IsToWrite(first.part));
    EXPECT_TRUE(edits.IsToWrite(second.part));
    first.Type(edits, "A", "A1");
    EXPECT_TRUE(edits.IsToWrite(first.part));
    EXPECT_FALSE(edits.IsToWrite(second.part));
    EXPECT_TRUE(first.part.KeepsOnReading(row));
    row.MoveFirst();
    EXPECT_FALSE(first.part.KeepsOnReading(row)) << "another row is current";
    row.MoveLast();
    second.part.SetDetail(true);
    second.Type(edits, "C", "C1");
    EXPECT_FALSE(second.part.HoldsChange());
    EXPECT_FALSE(edits.IsToWrite(second.part));
    edits.SetModified(false);
    EXPECT_FALSE(first.part.HoldsChange());
    EXPECT_FALSE(edits.AnyPageHoldsChange());
}

} // namespace
