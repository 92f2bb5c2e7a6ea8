/*
 * Checks how stored column layouts are read, saved and round-tripped through the test database.
 * Layout rows come out per table, either the visible ones only or all of them, and
 * BuildLayoutColumns turns them into fields, titles and widths. SaveLayout writes a screen's
 * column order and widths back. SaveLayoutRows stores the layout dialog's grid Dataset as a single
 * all-or-nothing write. The last two tests rely on the ReaderType rows the fixture's database
 * already holds.
 */
#include "TestDb.h"

#include "data/Dataset.h"
#include "data/Layouts.h"

namespace shop::test {
namespace {

using LayoutsTest = DbTest;

TEST_F(LayoutsTest, ColumnsTakeTitleAndWidthFromTheFirstRowTheirNameBegins) {
    // Five rows for table 'T': Name is hidden (IsVisible 0) and only Code is marked as key (IsKey
    // -1), so four columns show and Code is the key field.
    db.exec("insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, IsKey, "
            "IsVisible, TableOrder)"
            " values ('T', 'CodeSet', '集号', 50, 0, -1, 1), ('T', 'Code', '编号', 90, -1, -1, 2),"
            " ('T', 'Name', '名称', 150, 0, 0, 3), ('T', 'SortCodes', '小类', 60, 0, -1, 4),"
            " ('T', 'Sortcode', '大类', 70, 0, -1, 5)");
    // Asked for as lower-case "t", the rows stored under 'T' still come back, and the hidden Name
    // row is left out, giving four.
    const auto shown = LayoutRows(db, "t", true);
    ASSERT_EQ(shown.size(), 4u);
    const auto cols = BuildLayoutColumns(shown);
    struct Expect {
        const char* field;
        const char* title;
        int width;
    };
    // "Code" begins "CodeSet", which comes first: Code takes its title and width. Likewise Sortcode.
    const Expect expect[] = {
        {"CodeSet", "集号", 50}, {"Code", "集号", 50}, {"SortCodes", "小类", 60}, {"Sortcode", "小类", 60}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(cols[i].field, expect[i].field);
        EXPECT_EQ(cols[i].title, expect[i].title) << expect[i].field;
        EXPECT_EQ(cols[i].width, expect[i].width) << expect[i].field;
    }
    EXPECT_EQ(LayoutKeyField(db, "T"), "Code");
    EXPECT_FALSE(LayoutKeyField(db, "None"));
    // An unknown form gives an empty result, not an error, from both ModuleLayoutKey and
    // LayoutKeyField.
    EXPECT_EQ(ModuleLayoutKey(db, "FrmReaderTypeData"), "ReaderType");
    EXPECT_FALSE(ModuleLayoutKey(db, "FrmNothing"));
    const auto bill = ModuleLayouts(db, "FrmBillBorrow");
    ASSERT_EQ(bill.size(), 2u);
    EXPECT_EQ(bill[0], std::make_pair(std::string("Borrowinfo"), true));
    EXPECT_EQ(bill[1], std::make_pair(std::string("DetailBorrow"), false));
}

TEST_F(LayoutsTest, SavedScreenOrderAndWidthsComeBack) {
    const auto before = LayoutRows(db, "ReaderType", true);
    ASSERT_GE(before.size(), 3u);
    // Screen: the visible columns reversed, each 10 px wider.
    std::vector<std::pair<std::string, int>> screen;
    // Reversing the visible rows gives an order unlike the stored one, so the check below proves
    // the order was written rather than merely kept.
    for (auto it = before.rbegin(); it != before.rend(); ++it) {
        screen.emplace_back(it->columnsCode, it->columnsLength + 10);
    }
    // Hidden rows are counted before the save: writing only the screen's columns must neither drop
    // them nor make them visible.
    const auto hiddenBefore = LayoutRows(db, "ReaderType", false).size() - before.size();
    ASSERT_TRUE(SaveLayout(db, "ReaderType", screen));
    const auto after = BuildLayoutColumns(LayoutRows(db, "ReaderType", true));
    ASSERT_EQ(after.size(), screen.size());
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].field, screen[i].first);
        EXPECT_EQ(after[i].width, screen[i].second);
    }
    EXPECT_EQ(LayoutRows(db, "ReaderType", false).size() - after.size(), hiddenBefore);
}

// The layout dialog's grid: every change is stored at once, or none is.
TEST_F(LayoutsTest, TheDialogsChangesAreStoredTogetherOrNotAtAll) {
    const auto before = LayoutRows(db, "ReaderType", false);
    ASSERT_GE(before.size(), 2u);
    // Changes two rows of one grid, posting each; the posts leave both changes pending until
    // SaveLayoutRows writes them.
    auto edit = [&](Dataset& rows) {
        rows.first();
        rows.setField("IsVisible", !before[0].isVisible);
        rows.setField("ColumnsName", "新标题");
        rows.post();
        rows.next();
        rows.setField("ColumnsLength", before[1].columnsLength + 40);
        rows.post();
    };
    // The second row's write fails: the first row's change is not stored either, and the grid's
    // changes stay pending for another try.
    db.exec("create trigger NoWidth before update on TableStructure when old.Id = " +
            std::to_string(before[1].id) + " begin select raise(abort, 'width refused'); end");
    Dataset rows = OpenLayoutRows(db, "ReaderType");
    edit(rows);
    auto saved = SaveLayoutRows(db, rows);
    ASSERT_FALSE(saved);
    EXPECT_NE(saved.error().display().find("width refused"), std::string::npos);
    // The failed save leaves no open transaction behind, so the next write on this connection is
    // not caught up in it.
    EXPECT_FALSE(db.inTransaction());
    const auto unchanged = LayoutRows(db, "ReaderType", false);
    EXPECT_EQ(unchanged[0].columnsName, before[0].columnsName);
    EXPECT_EQ(unchanged[0].isVisible, before[0].isVisible);
    EXPECT_EQ(unchanged[1].columnsLength, before[1].columnsLength);
    EXPECT_TRUE(rows.hasPendingChanges());

    db.exec("drop trigger NoWidth");
    ASSERT_TRUE(SaveLayoutRows(db, rows)) << "the same changes, once the fault is gone";
    EXPECT_FALSE(rows.hasPendingChanges());
    const auto after = LayoutRows(db, "ReaderType", false);
    EXPECT_EQ(after[0].columnsName, "新标题");
    EXPECT_EQ(after[0].isVisible, !before[0].isVisible);
    EXPECT_EQ(after[1].columnsLength, before[1].columnsLength + 40);
}

} // namespace
} // namespace shop::test
