// What the record views decide without a window: the word for a count of selected rows, the sort
// direction of header clicks, the prefix search, list layouts and cell texts, the row cache over a
// real recordset, the picture control's layout, the tree filling order and the quick-find step.
#include <gtest/gtest.h>

#include <map>

#include "RecordsDatabase.h"
#include "app/ErrorReport.h"
#include "platform/db/Recordset.h"
#include "records/DialogLogic.h"
#include "records/ListLayout.h"
#include "records/ListLogic.h"
#include "records/PictureLayout.h"
#include "records/RecRowCache.h"
#include "records/TreeFill.h"

namespace {

// Decodes the bytes as UTF-8 explicitly, because building a wxString straight from a char pointer
// uses the locale's encoding and could spoil the Cyrillic literals.
wxString Text(const char* utf8)
{
    return wxString::FromUTF8(utf8);
}

TEST(SelectionCountWord, FollowsTheRussianPluralIncludingTheTeens)
{
    // The last two digits decide before the last one does. 111 ends in 1 but also in 11, so it
    // takes sel-rec-3, while 121 takes sel-rec-1. 1024 ends in 24, outside 11 to 14, so its 4
    // gives sel-rec-2.
    const std::map<long, const char*> cases = {
        {1, "sel-rec-1"},   {2, "sel-rec-2"},   {3, "sel-rec-2"},   {4, "sel-rec-2"},
        {5, "sel-rec-3"},   {10, "sel-rec-3"},  {11, "sel-rec-3"},  {12, "sel-rec-3"},
        {13, "sel-rec-3"},  {14, "sel-rec-3"},  {15, "sel-rec-3"},  {20, "sel-rec-3"},
        {21, "sel-rec-1"},  {22, "sel-rec-2"},  {101, "sel-rec-1"}, {111, "sel-rec-3"},
        {112, "sel-rec-3"}, {114, "sel-rec-3"}, {121, "sel-rec-1"}, {1011, "sel-rec-3"},
        {1024, "sel-rec-2"}};
    for (const auto& [count, word] : cases)
        EXPECT_EQ(GetSelectionCountWordKey(count), wxString("rec-list-view/") + word) << count;
}

TEST(SortDirection, SameColumnTogglesOtherColumnKeepsTheDirection)
{
    // The arguments are the order in force, the clicked field and the present direction. The
    // result starts with a space, so that appended to a field name it gives an order such as "Name
    // DESC".
    EXPECT_EQ(NextSortDirection("", "Name", ""), "");                  // first click: as it was
    EXPECT_EQ(NextSortDirection("Name", "Name", ""), " DESC");         // again: descending
    // Coming back from descending gives an explicit " ASC", not the empty string of the first
    // click. Both forms count as ascending, since the next click turns either into " DESC".
    EXPECT_EQ(NextSortDirection("Name DESC", "Name", " DESC"), " ASC"); // a third time: ascending
    EXPECT_EQ(NextSortDirection("Name ASC", "Name", " ASC"), " DESC");
    EXPECT_EQ(NextSortDirection("Name DESC", "Code", " DESC"), " DESC"); // another column keeps it
}

TEST(PrefixSearch, WrapsAndIgnoresCaseCyrillicIncluded)
{
    // The rows mix upper and lower case, so a match needs case folding that also works beyond
    // ASCII.
    const std::vector<wxString> rows = {Text("Борисова"), Text("анна"), Text("Вера"), Text("Аверина")};
    const auto textOf = [&](long row) { return rows[size_t(row)]; };
    EXPECT_EQ(FindRowByPrefix(4, 0, Text("АН"), textOf), 1);
    // Rows 1 and 3 both begin with this letter. The search from row 2 runs forward and meets row 3
    // before it would wrap round to row 1.
    EXPECT_EQ(FindRowByPrefix(4, 2, Text("а"), textOf), 3);
    // The only match is the row just before the start row: found after wrapping.
    EXPECT_EQ(FindRowByPrefix(4, 2, Text("ан"), textOf), 1);
    // A negative start row is accepted and the search still reaches row 0.
    EXPECT_EQ(FindRowByPrefix(4, -5, Text("Б"), textOf), 0);
    // The row has to begin with the whole search text. Row 0 is only the first part of it, which
    // is no match.
    EXPECT_EQ(FindRowByPrefix(4, 0, Text("Борисова Анна"), textOf), -1);
    EXPECT_EQ(FindRowByPrefix(0, 0, "x", textOf), -1);
}

TEST(TextShortening, EndsInDotsAndKeepsOneCharacter)
{
    // Every character counts as 10 pixels, so the three dots alone cost 30 and the expected cuts
    // can be worked out by hand.
    const auto measure = [](const wxString& text) { return int(text.length()) * 10; };
    EXPECT_EQ(ShortenTextToWidth("abcdef", 60, 0, measure), "abcdef");
    // One pixel short of the full 60. "abc..." would need 60 as well, so the cut goes on to
    // "ab..." at 50.
    EXPECT_EQ(ShortenTextToWidth("abcdef", 59, 0, measure), "ab...");
    // Even "a..." needs 40 pixels and does not fit in 5. The first character stays all the same,
    // so the result may be wider than asked.
    EXPECT_EQ(ShortenTextToWidth("abcdef", 5, 0, measure), "a...");
    // The fourth argument is taken off the width: 80 - 30 leaves 50, which "ab..." fills exactly.
    EXPECT_EQ(ShortenTextToWidth("abcdef", 80, 30, measure), "ab...");
}

TEST(ColumnFit, CutColumnsGrowWithinTheRoomAndNoneShrinks)
{
    const struct
    {
        const char* name;
        // The present widths are also the lower limit: a column whose content is narrower keeps
        // its width, as the 100 over a content of 90 does.
        std::vector<int> widths;
        // May be shorter than widths. A column without a measure stays as it is.
        std::vector<int> content;
        // The room is for all columns together. In the shared case 280 - 240 leaves 40 for a lack
        // of 80, so the columns get 25 and 15. When the room is below the present sum, nothing
        // changes.
        int room;
        std::vector<int> fitted;
    } cases[] = {
        {"room for all", {100, 80, 60}, {90, 130, 60}, 400, {100, 130, 60}},
        {"no room left", {100, 80, 60}, {90, 130, 90}, 240, {100, 80, 60}},
        // 50 and 30 lacking, 40 spare: each gets half of what it lacks.
        {"shared room", {100, 80, 60}, {150, 110, 20}, 280, {125, 95, 60}},
        {"list narrower than its columns", {100, 80}, {300, 300}, 150, {100, 80}},
        {"fewer measures than columns", {100, 80}, {200}, 400, {200, 80}},
    };
    for (const auto& item : cases)
        EXPECT_EQ(FitColumnWidths(item.widths, item.content, item.room), item.fitted) << item.name;
}

TEST(DetailRow, ShowsAsManyFieldsAsThereAreSubColumnsAndStopsAtTheRowsEdge)
{
    const auto measure = [](const wxString& text) { return int(text.length()) * 10; };
    const std::vector<wxString> captions = {Text("Услуга"), Text("Мастер")};
    // Turns each cell into "left+width text", so one comparison checks place and content. With the
    // row starting at 10, the cells stand at 10 + 2 = 12 and 12 + 200 = 212. The caption is part
    // of the text that gets cut: "Услуга:..." is ten characters and fills the 100 pixels exactly.
    auto texts = [](const std::vector<DetailCell>& cells) {
        std::vector<wxString> result;
        for (const DetailCell& cell : cells)
            result.push_back(wxString::Format("%d+%d %s", cell.left, cell.width, cell.text));
        return result;
    };
    // More fields than sub-columns: as many as there are sub-columns, 2 pixels in from the row.
    EXPECT_EQ(texts(LayoutDetailRow(Text("Стрижка\tАнна\t500"), captions, {200, 200}, 10, 1000, measure)),
              (std::vector<wxString>{Text("12+200 Услуга: Стрижка"), Text("212+200 Мастер: Анна")}));
    // A field wider than its sub-column is cut with "..."; fewer fields make fewer cells.
    EXPECT_EQ(texts(LayoutDetailRow(Text("Окрашивание волос"), captions, {100, 200}, 0, 1000, measure)),
              std::vector<wxString>{Text("2+100 Услуга:...")});
    // The next cell would start beyond the row's right edge.
    EXPECT_EQ(LayoutDetailRow(Text("Стрижка\tАнна"), captions, {200, 200}, 0, 150, measure).size(), 1u);
    // Without sub-columns there is nowhere to put a field, so the text yields no cells.
    EXPECT_TRUE(LayoutDetailRow(Text("Стрижка"), {}, {}, 0, 1000, measure).empty());
}

TEST(ListLayout, ItemsKeepTheirColumnsAndMissingOnesTakeDefaults)
{
    // The lists are matched by position, and an empty entry still holds its place. Names are
    // trimmed of the blanks around them. Formats are separated by "|" instead of commas, so the
    // three leading bars put the date format at column 3.
    const std::map<wxString, wxString> options = {
        {"ColFieldNames", "Code, NameForList ,Phones,Birthday,IsCasual"},
        {"ColDisplayNames", Text("Код,,Телефоны")},
        {"ColWidths", "70,,120"},
        {"ColFlags", "L,R,C,x"},
        {"ColFormats", "|||%d.%m.%Y|bool"},
        {"FindCol", "1"},
        {"OrderField", "NameForList"}};
    // An option that is not set reads as an empty string, and the layout then falls back on its
    // defaults.
    const CListLayout layout = ParseListLayout([&](const wxString& suffix) {
        const auto found = options.find(suffix);
        return found == options.end() ? wxString() : found->second;
    });
    // The field names alone set the number of columns; the captions, widths and flags here are all
    // shorter lists. The check is an ASSERT because the getters below index by column.
    ASSERT_EQ(layout.GetColumnCount(), 5);
    EXPECT_EQ(layout.GetFieldName(1), "NameForList");
    EXPECT_EQ(layout.GetTitle(0), Text("Код"));
    EXPECT_EQ(layout.GetTitle(1), "NameForList"); // an empty caption: the field name
    EXPECT_EQ(layout.GetTitle(4), "IsCasual");    // no caption at all
    EXPECT_EQ(layout.GetWidth(0), 70);
    // An empty width and one missing at the end of the list both give 100.
    EXPECT_EQ(layout.GetWidth(1), 100);
    EXPECT_EQ(layout.GetWidth(2), 120);
    EXPECT_EQ(layout.GetWidth(4), 100);
    EXPECT_EQ(layout.GetAlign(1), CListLayout::AlignRight);
    EXPECT_EQ(layout.GetAlign(2), CListLayout::AlignCentre);
    // The flag "x" is not a known one and falls back to left.
    EXPECT_EQ(layout.GetAlign(3), CListLayout::AlignLeft);
    EXPECT_EQ(layout.GetFormat(3), "%d.%m.%Y");
    EXPECT_EQ(layout.GetFormat(4), "bool");
    EXPECT_FALSE(layout.HasImages());
    EXPECT_EQ(layout.findColumn, 1);
    EXPECT_EQ(layout.orderField, "NameForList");

    // Images are recognised from the formats alone, so the answer is true even though no field
    // names are given and there are no columns.
    const CListLayout images = ParseListLayout([](const wxString& suffix) {
        return suffix == "ColFormats" ? wxString("image|") : wxString();
    });
    EXPECT_TRUE(images.HasImages());
    EXPECT_EQ(images.GetColumnCount(), 0);

    // A read that fails half-way keeps the columns and captions read before it.
    CListLayout partial;
    // ReadListLayout fills the caller's object in place, which is what lets the part already read
    // outlive the exception. The field names and captions therefore have to be read before the
    // widths.
    EXPECT_THROW(ReadListLayout(partial,
                                [&](const wxString& suffix) {
                                    if (suffix == "ColWidths")
                                        throw db::Exception(3024, "the options cannot be read");
                                    // at() throws std::out_of_range for a suffix not in the map,
                                    // so the expected db::Exception also shows that nothing
                                    // unlisted is asked for before the widths.
                                    return options.at(suffix);
                                }),
                 db::Exception);
    ASSERT_EQ(partial.GetColumnCount(), 5);
    EXPECT_EQ(partial.GetTitle(2), Text("Телефоны"));
    // The default, not the 120 from the options: the widths were never delivered.
    EXPECT_EQ(partial.GetWidth(2), 100);
}

TEST(ListCell, FormatsByTheColumnFormat)
{
    EXPECT_EQ(FormatListCell(ole::Variant(true), "bool", Text("Да"), Text("Нет")), Text("Да"));
    EXPECT_EQ(FormatListCell(ole::Variant(false), "bool", Text("Да"), Text("Нет")), Text("Нет"));
    // Null counts as false in a "bool" column.
    EXPECT_EQ(FormatListCell(ole::Variant::MakeNull(), "bool", Text("Да"), Text("Нет")), Text("Нет"));
    EXPECT_EQ(FormatListCell(ole::Variant(int32_t(3)), "image", "", ""), "3");
    // The type of the value decides how a "%" format is read: for a date "%d" is the day of the
    // month, for the integer below "%05d" is a zero-padded number.
    EXPECT_EQ(FormatListCell(ole::Variant(ole::DateTime(2011, 3, 5)), "%d.%m.%Y", "", ""), "05.03.2011");
    EXPECT_EQ(FormatListCell(ole::Variant(int32_t(42)), "", "", ""), "42");
    EXPECT_EQ(FormatListCell(ole::Variant(int32_t(42)), "%05d", "", ""), "00042");
}

class RowCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The counter starts at 1 while row positions start at 0, so the row at position n has the
        // ID n + 1 and the name made from n.
        m_db.Execute("CREATE TABLE [Rows] ([ID] COUNTER PRIMARY KEY, [Name] TEXT(50))");
        for (int i = 0; i < 500; ++i)
            m_db.Execute(wxString::Format("INSERT INTO [Rows] ([Name]) VALUES ('r%03d')", i));
        // Opened after the rows are inserted, and sorted by ID, so that positions follow the order
        // of insertion.
        m_recordset = std::make_unique<db::Recordset>(m_db.Get());
        m_recordset->Open(db::Recordset::OpenType::Dynaset, "SELECT * FROM [Rows] ORDER BY [ID]");
    }

    // The reader counts its calls, so m_reads tells how many rows were really taken from the
    // recordset and not from the cache.
    CRecRowCache::RowReader Reader()
    {
        return [this](db::Recordset& recordset) {
            ++m_reads;
            return std::vector<wxString>{recordset.GetFieldValue("Name").GetText()};
        };
    }

    // Declared before m_recordset, so it is destroyed after it: the recordset must not outlive its
    // database.
    RecordsDatabase m_db;
    std::unique_ptr<db::Recordset> m_recordset;
    int m_reads = 0;
};

TEST_F(RowCacheTest, ReadsAWindowAroundTheRowAndLeavesTheCurrentRowAlone)
{
    // Any row but the first will do; it has to be current again after the cache has moved about to
    // count and read.
    m_recordset->SetAbsolutePosition(7);
    CRecRowCache cache;
    ASSERT_EQ(cache.Reset(m_recordset.get()), 500);
    EXPECT_EQ(m_recordset->GetAbsolutePosition(), 7);

    const auto* row = cache.Fetch(*m_recordset, 300, Reader(), 100);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->at(0), "r300");
    // 100 rows on each side and the row itself: 200 to 400 makes 201.
    EXPECT_EQ(m_reads, 201);
    // GetRow only looks into the cache. A row outside the window gives null and is not read.
    EXPECT_EQ(cache.GetRow(199), nullptr);
    EXPECT_EQ(cache.GetRow(200)->at(0), "r200");
    EXPECT_EQ(cache.GetRow(400)->at(0), "r400");
    EXPECT_EQ(m_recordset->GetAbsolutePosition(), 7);

    // Rows already read are not read again; the window is clipped at both ends.
    cache.Fetch(*m_recordset, 450, Reader(), 100);
    // The window 350 to 550 ends at the last row, 499. Rows 350 to 400 are cached already, which
    // leaves 401 to 499, 99 rows.
    EXPECT_EQ(m_reads, 201 + 99);
    cache.Fetch(*m_recordset, 3, Reader(), 100);
    EXPECT_EQ(cache.GetRow(0)->at(0), "r000");
    // Around row 3 the window is 0 to 103, 104 rows, none of them cached. The earlier windows are
    // kept, so the counts add up to 404.
    EXPECT_EQ(cache.GetCachedRowCount(), 201 + 99 + 104);

    // The refreshed row is read again alone.
    m_reads = 0;
    m_db.Execute("UPDATE [Rows] SET [Name] = 'changed' WHERE [ID] = 301");
    // Edit works on the current row, so the position must be set first. Position 300 is the row
    // with ID 301.
    m_recordset->SetAbsolutePosition(300);
    m_recordset->Edit();
    m_recordset->SetFieldValue("Name", ole::Variant(wxString("changed")));
    m_recordset->Update();
    cache.Refresh(*m_recordset, 300, Reader());
    EXPECT_EQ(m_reads, 1);
    EXPECT_EQ(cache.GetRow(300)->at(0), "changed");
}

TEST_F(RowCacheTest, NothingIsReadWhileTheRecordIsEditedAndEmptySetsHaveNoRows)
{
    CRecRowCache cache;
    cache.Reset(m_recordset.get());
    m_recordset->SetAbsolutePosition(10);
    m_recordset->Edit();
    // Reading the window would mean leaving the row being edited, so Fetch returns null without
    // calling the reader, and the edit stays open.
    EXPECT_EQ(cache.Fetch(*m_recordset, 250, Reader()), nullptr);
    EXPECT_EQ(m_reads, 0);
    EXPECT_EQ(m_recordset->GetEditMode(), db::Recordset::EditMode::Edit);
    m_recordset->CancelUpdate();

    db::Recordset empty(m_db.Get());
    empty.Open(db::Recordset::OpenType::Dynaset, "SELECT * FROM [Rows] WHERE [ID] < 0");
    EXPECT_EQ(cache.Reset(&empty), 0);
    EXPECT_EQ(cache.Reset(nullptr), 0);
    // After a reset to no rows even row 0 is out of range, and Fetch returns null.
    EXPECT_EQ(cache.Fetch(empty, 0, Reader()), nullptr);
}

TEST(PictureLayout, ModesPlaceTheBitmapAtTheTopLeft)
{
    // Expected rectangles for the same picture under each mode. Modes 4 and 6 keep the proportions
    // with the smaller ratio, 100 / 200 = 0.5, giving 100 × 50; 3 and 8 fill the area; 0 and 9 are
    // outside the range and act as mode 2.
    struct Case
    {
        int mode;
        CPictureRect expected;
    };
    // A picture of 200 × 100 in a client area of 100 × 100.
    const Case cases[] = {
        {2, {0, 0, 200, 100}}, {3, {0, 0, 100, 100}}, {4, {0, 0, 100, 50}},
        {5, {0, 0, 200, 100}}, {6, {0, 0, 100, 50}},  {7, {0, 0, 200, 100}},
        {8, {0, 0, 100, 100}}, {0, {0, 0, 200, 100}}, {9, {0, 0, 200, 100}},
    };
    for (const Case& c : cases)
    {
        // The zooms are both input and output, so each case starts again from 1.0 and cannot
        // inherit the factor of the one before.
        double zoomX = 1.0, zoomY = 1.0;
        EXPECT_EQ(ComputePictureTarget(c.mode, 100, 100, 200, 100, zoomX, zoomY), c.expected) << c.mode;
    }
    double zoomX = 1.0, zoomY = 1.0;
    ComputePictureTarget(6, 100, 100, 200, 100, zoomX, zoomY);
    EXPECT_DOUBLE_EQ(zoomX, 0.5);
    // Mode 1 uses the zoom the last fitting mode left.
    EXPECT_EQ(ComputePictureTarget(1, 100, 100, 200, 100, zoomX, zoomY), (CPictureRect{0, 0, 100, 50}));
    // A client area without width, or a picture without size, gives an empty rectangle, so no
    // ratio is formed from a zero.
    EXPECT_TRUE(ComputePictureTarget(6, 0, 100, 200, 100, zoomX, zoomY).IsEmpty());
    EXPECT_TRUE(ComputePictureTarget(6, 100, 100, 0, 0, zoomX, zoomY).IsEmpty());
    EXPECT_EQ(NormalizePictureMode(0), 2);
    EXPECT_EQ(NormalizePictureMode(9), 2);
}

TEST(PictureKind, ComesFromTheNameWithBitmapFirst)
{
    // Both extensions occur in the name, and the bitmap wins.
    EXPECT_EQ(GetPictureKind("photo.jpeg.bmp"), CPictureKind::Bitmap);
    EXPECT_EQ(GetPictureKind("/a/Photo.JPG"), CPictureKind::Jpeg);
    EXPECT_EQ(GetPictureKind("x.jpeg"), CPictureKind::Jpeg);
    EXPECT_EQ(GetPictureKind("x.ico"), CPictureKind::Icon);
    EXPECT_EQ(GetPictureKind("x.gif"), CPictureKind::Gif);
    // An extension with no name before it is not taken as a picture.
    EXPECT_EQ(GetPictureKind(".bmp"), CPictureKind::Unknown);
    EXPECT_EQ(GetPictureKind("photo"), CPictureKind::Unknown);
    EXPECT_EQ(GetPictureKind("photo.png"), CPictureKind::Unknown);
}

TEST(TreeFill, ParentsComeFirstRowsOnceAndLoopsEndAtTheRoot)
{
    RecordsDatabase database;
    database.Execute("CREATE TABLE [Tree] ([Pos] LONG, [ID] LONG, [ParentID] LONG, [Name] TEXT(50), "
                     "[Filter] TEXT(50), [Image] LONG)");
    // The child comes before its parent and grandparent, and once more later. Rows 6 and 7 name
    // each other as parent, and 99 and -1 name no row at all.
    const char* rows[] = {
        "1, 3, 2, 'child', 'f3', 4",  "2, 2, 1, 'parent', 'f2', 2", "3, 1, 0, 'root', 'f1', 0",
        "4, 3, 2, 'child', 'f3', 4",  "5, 5, 99, 'orphan', 'f5', 0", "6, 6, 7, 'loop a', '', 0",
        "7, 7, 6, 'loop b', '', 0",   "8, 8, -1, 'other root', '', 0"};
    for (const char* row : rows)
        database.Execute(wxString("INSERT INTO [Tree] VALUES (") + row + ")");
    db::Recordset recordset(database.Get());
    recordset.Open(db::Recordset::OpenType::Dynaset, "SELECT * FROM [Tree] ORDER BY [Pos]", db::ReadOnly);

    std::vector<std::pair<int, int>> added; // (id, parent id as placed)
    // Maps a handle back to its row ID, so the parent passed to the callback can be recorded as an
    // ID.
    std::map<CTreeItemHandle, int> ids;
    std::vector<CTreeRow> kept;
    int next = 1;
    FillTreeFromRecordset(recordset, wxString(), [&](CTreeItemHandle parent, const CTreeRow& row) {
        // Handles are plain running numbers that are never dereferenced. They start at 1 because a
        // null handle means the row goes to the root.
        const auto handle = reinterpret_cast<CTreeItemHandle>(static_cast<intptr_t>(next++));
        ids[handle] = row.id;
        added.emplace_back(row.id, parent ? ids[parent] : 0);
        kept.push_back(row);
        return handle;
    });
    // Row 3 pulls in 1 and 2 before itself, and its repeat is skipped. Row 6 asks for 7 first; 7
    // leads back to 6, still unplaced, so 7 goes to the root and 6 under it. The orphan goes to
    // the root too.
    const std::vector<std::pair<int, int>> expected = {{1, 0}, {2, 1}, {3, 2}, {5, 0},
                                                       {7, 0}, {6, 7}, {8, 0}};
    EXPECT_EQ(added, expected);
    EXPECT_EQ(kept[2].filter, "f3");
    EXPECT_EQ(kept[2].image, 4);

    // With a filter format the filter is made of the ID.
    std::vector<wxString> filters;
    // The same recordset is filled from again without being reopened, so the result must not
    // depend on where the first pass left it.
    FillTreeFromRecordset(recordset, "ID=%s", [&](CTreeItemHandle, const CTreeRow& row) {
        filters.push_back(row.filter);
        return reinterpret_cast<CTreeItemHandle>(static_cast<intptr_t>(row.id));
    });
    ASSERT_FALSE(filters.empty());
    // Row 1 is placed first, as before, and its stored filter "f1" gives way to the formatted one.
    EXPECT_EQ(filters.front(), "ID=1");
}

TEST(QuickFind, ALetterThatMatchesNothingIsTakenBack)
{
    const std::vector<wxString> rows = {"Anna", "Boris", "Bella"};
    const auto search = [&](long start, const wxString& prefix) {
        return FindRowByPrefix(3, start, prefix, [&](long row) { return rows[size_t(row)]; });
    };
    // The arguments are the text before the key, the text after it, the current row and the
    // search. Row -1 means nothing is selected yet.
    CFindFastStep step = FindFastStep("", "B", -1, search);
    EXPECT_EQ(step.row, 1);
    EXPECT_EQ(step.text, "B");
    step = FindFastStep("B", "Be", 1, search);
    // The longer text no longer fits "Boris", so the selection moves on to "Bella".
    EXPECT_EQ(step.row, 2);
    step = FindFastStep("Be", "Bex", 2, search);
    EXPECT_TRUE(step.restored);
    EXPECT_EQ(step.text, "Be");
    // The failed letter leaves the selection where it was, along with the text.
    EXPECT_EQ(step.row, 2);
    step = FindFastStep("", "x", -1, search);
    EXPECT_EQ(step.row, -1);
}

TEST(ChoiceKeys, FirstSelectedAndAllInListOrder)
{
    const auto keyOf = [](long row) { return wxString::Format("k%ld", row); };
    // The single key is that of the first selected row, and the list keeps the order of the row
    // numbers given.
    CChosenKeys chosen = CollectChosenKeys({2, 5, 7}, keyOf);
    EXPECT_EQ(chosen.key, "k2");
    EXPECT_EQ(chosen.keys, (std::vector<wxString>{"k2", "k5", "k7"}));
    chosen = CollectChosenKeys({}, keyOf);
    EXPECT_TRUE(chosen.key.empty());
    EXPECT_TRUE(chosen.keys.empty());
}

TEST(ChoiceOptions, QueryAndKeyColumnComeFromOptions)
{
    // The Options table comes with the database: the test inserts into it without creating it.
    RecordsDatabase database;
    database.Execute("INSERT INTO [Options] ([Name], [Value]) VALUES ('PickQuery', 'SELECT 1')");
    database.Execute("INSERT INTO [Options] ([Name], [Value]) VALUES ('PickKeyCol', '2')");
    EXPECT_EQ(GetChoiceQuery("Pick", ""), "SELECT 1");
    // A query given by the caller wins over the option, which is used only when the argument is
    // empty.
    EXPECT_EQ(GetChoiceQuery("Pick", "SELECT 2"), "SELECT 2");
    EXPECT_EQ(GetChoiceKeyColumn("Pick"), 2);
    // With no such option the key column is 0.
    EXPECT_EQ(GetChoiceKeyColumn("Other"), 0);
}

} // namespace
