#include <map>

#include <gtest/gtest.h>

#include "RecordsDatabase.h"
#include "app/ErrorReport.h"
#include "records/RecSpinCtrl.h"

namespace {

// The windows of the control as texts: the buddy and the bound controls by id.
class FakeFace : public CRecSpinFace
{
public:
    wxString GetBuddyText() override { return buddy; }
    void SetBuddyText(const wxString& text) override { buddy = text; }
    void FocusBuddySelectAll() override { ++focused; }
    void ShowBoundControl(int controlId, const wxString& text, long, bool) override
    {
        controls[controlId] = text;
    }
    void ClearBoundControl(int controlId, const wxString& clearedText) override
    {
        controls[controlId] = clearedText;
    }
    bool ChooseFromQuery(const wxString& dialogName, const wxString& sql, wxString& key) override
    {
        choices.push_back(dialogName + ": " + sql);
        key = chosenKey;
        return !chosenKey.empty();
    }

    wxString buddy;
    std::map<int, wxString> controls;
    std::vector<wxString> choices;
    wxString chosenKey;
    int focused = 0;
};

class CountingListener : public CRecSpinListener
{
public:
    void OnRecSpinChanged(CRecSpinCtrl*) override { ++calls; }
    int calls = 0;
};

class RecSpinTest : public testing::Test
{
protected:
    void SetUp() override
    {
        base.Execute("CREATE TABLE [Items] ([ID] COUNTER PRIMARY KEY, [Articul] TEXT(20), [Name] TEXT(50))");
        for (const char* sql : {
                 "INSERT INTO [Items] ([Articul], [Name]) VALUES ('A-1', 'Shampoo')",
                 "INSERT INTO [Items] ([Articul], [Name]) VALUES ('O''Neil', 'Brush')",
                 "INSERT INTO [Items] ([Articul], [Name]) VALUES ('X*1', 'Star')",
                 "INSERT INTO [Items] ([Articul], [Name]) VALUES ('X11', 'Eleven')",
                 "INSERT INTO [Items] ([Articul], [Name]) VALUES ('Z-2', 'Zed')",
             })
            base.Execute(sql);
        ASSERT_TRUE(spin.Open(&base.Get(), "SELECT [Articul], [Name], [ID] FROM [Items] ORDER BY [Articul]"));
        spin.SetFace(&face);
        spin.BindField(1, 101, "-");
        spin.SetBuddyClearedText("");
        spin.SetFindOptions("[Articul]={0}", "[Articul] LIKE {1}",
                            "SELECT [Articul] FROM [Items] WHERE [Articul] LIKE {1}", "ItemsChoice",
                            "not found", false);
        spin.AddListener(&listener);
    }

    bool Find(const wxString& typed)
    {
        face.buddy = typed;
        return spin.FindByCode();
    }

    RecordsDatabase base;
    CRecSpinCtrl spin;
    FakeFace face;
    CountingListener listener;
};

TEST_F(RecSpinTest, TypedCodesAreFoundAsLiterals)
{
    struct Case
    {
        const char* typed;
        bool found;
        const char* name;
    } cases[] = {
        {"O'Neil", true, "Brush"},          // exact, with an apostrophe
        {"Neil", true, "Brush"},            // one partial match
        {"x*", true, "Star"},               // the star is a character, not a wildcard
        {"' OR ''='", false, "-"},          // not criteria, just an unknown code
    };
    for (const Case& c : cases)
    {
        ClearRecentErrorReports();
        EXPECT_EQ(Find(c.typed), c.found) << c.typed;
        EXPECT_EQ(face.controls[101], c.name) << c.typed;
        EXPECT_TRUE(GetRecentErrorReports().empty()) << c.typed;
    }
    EXPECT_EQ(listener.calls, 4);
    EXPECT_EQ(CRecSpinCtrl::MakeCriteria("[Articul]={0} OR [Articul] LIKE {1}", "a'b|c?"),
              "[Articul]='a''b'&Chr(124)&'c?' OR [Articul] LIKE '*a''b'&Chr(124)&'c[?]*'");
}

TEST_F(RecSpinTest, AnUnknownCodeIsReportedAndClearsTheControls)
{
    ASSERT_TRUE(Find("A-1"));
    EXPECT_FALSE(Find("nothing"));
    const auto questions = base.Responder().GetQuestions();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].text, "not found");
    EXPECT_EQ(questions[0].style & ui::MB_ICONMASK, ui::MB_ICONEXCLAMATION);
    EXPECT_EQ(face.focused, 1);
    EXPECT_EQ(face.buddy, "");
    EXPECT_EQ(face.controls[101], "-");
}

TEST_F(RecSpinTest, SeveralMatchesGoThroughTheChoiceDialog)
{
    face.chosenKey = "X11";
    EXPECT_TRUE(Find("X"));
    ASSERT_EQ(face.choices.size(), 1u);
    EXPECT_EQ(face.choices[0], "ItemsChoice: SELECT [Articul] FROM [Items] WHERE [Articul] LIKE '*X*'");
    EXPECT_EQ(face.buddy, "X11");
    EXPECT_EQ(face.controls[101], "Eleven");

    face.chosenKey.clear(); // cancelled: cleared, and the same text is looked up again next time
    EXPECT_FALSE(Find("X"));
    EXPECT_EQ(face.controls[101], "-");
    EXPECT_TRUE(spin.IsTyped());
    EXPECT_EQ(listener.calls, 2);
}

TEST_F(RecSpinTest, AnUnchangedBuddyIsNotLookedUpAndAnEmptyOneClears)
{
    ASSERT_TRUE(Find("Z-2"));
    const int calls = listener.calls;
    EXPECT_TRUE(Find("Z-2"));
    EXPECT_EQ(listener.calls, calls);
    EXPECT_FALSE(Find(""));
    EXPECT_EQ(face.controls[101], "-");
    EXPECT_EQ(listener.calls, calls);
}

TEST_F(RecSpinTest, SteppingStopsAtTheEndsAndStillNotifies)
{
    db::Recordset* recordset = spin.GetRecordset();
    recordset->MoveFirst();
    spin.Step(-1);
    EXPECT_EQ(face.buddy, "A-1");
    EXPECT_EQ(listener.calls, 1);
    spin.SetStepDelta(1);
    spin.StepByLastDelta();
    EXPECT_EQ(face.buddy, "O'Neil");
    EXPECT_EQ(face.controls[101], "Brush");
    recordset->MoveLast();
    spin.Step(1);
    EXPECT_EQ(face.buddy, "Z-2");
    EXPECT_EQ(listener.calls, 3);

    ASSERT_TRUE(spin.Open(&base.Get(), "SELECT [Articul], [Name] FROM [Items] WHERE [ID]=0"));
    face.buddy = "kept";
    spin.Step(1);
    spin.Step(-1);
    EXPECT_EQ(face.buddy, "kept");
    EXPECT_EQ(listener.calls, 3);
}

TEST_F(RecSpinTest, OpenReportsAQueryThatFails)
{
    EXPECT_FALSE(spin.Open(&base.Get(), "SELECT * FROM [Nowhere]"));
    ASSERT_EQ(GetRecentErrorReports().size(), 1u);
    EXPECT_EQ(GetRecentErrorReports()[0].errorCode, "rec-spin-ctrl/cannot-exec-sql");
    EXPECT_FALSE(Find("A-1"));
}

} // namespace
