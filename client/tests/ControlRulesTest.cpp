// The rules of the client's own controls: column specifications, how cells
// sort, owner-drawn menu item sizes and the collapsing bars' states.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ControlRules.h"
#include "FrameGeometry.h"
#include "PanelRules.h"

using namespace controlrules;

// The member-list specification holds two entries titled Blank; each still becomes its own column,
// in the order written, with its own width.
TEST(ColumnSpec, MemberListSpecificationGivesSixColumns)
{
  const auto columns = ParseColumnSpec(L"Name,124;Data,20;Blank,4;Speaking,20;Blank,4;Video,20;");
  ASSERT_EQ(columns.size(), 6u);
  const wchar_t* titles[] = {L"Name", L"Data", L"Blank", L"Speaking", L"Blank", L"Video"};
  const int widths[] = {124, 20, 4, 20, 4, 20};
  // The bound of 6 is safe only because the ASSERT_EQ above stops the test when the count differs.
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(columns[i].title, titles[i]);
    EXPECT_EQ(columns[i].width, widths[i]);
  }
}

// Each row pairs a specification with the widths expected from it. Together they cover the parsing
// rules: the final ";" is optional, and empty or comma-free text gives no columns. Parsing stops
// at the first entry without ",". A width that is not a number reads as 0. A width too large for
// the field is capped at 32767, not wrapped.
TEST(ColumnSpec, Cases)
{
  struct Case { const wchar_t* text; std::vector<int> widths; };
  const Case cases[] = {
    {L"Name,124;Data,20;", {124, 20}},
    {L"Name,124;Data,20", {124, 20}},       // last entry without ";"
    {L"", {}},
    {L"no comma at all", {}},
    {L"A,10;trailing", {10}},               // an entry without "," ends the list
    {L"A,x;B,7;", {0, 7}},                  // not a number reads as 0
    {L"A,99999999999999999999;", {32767}},  // too large is capped
  };
  for (const Case& c : cases) {
    const auto columns = ParseColumnSpec(c.text);
    std::vector<int> widths;
    for (const auto& col : columns)
      widths.push_back(col.width);
    // The failure message narrows each wide character to char through the iterator constructor.
    // That is enough for the ASCII texts in this table.
    EXPECT_EQ(widths, c.widths) << std::string(c.text, c.text + wcslen(c.text));
  }
}

namespace {

// This mirrors how a column is sorted: the order is chosen from the first cell, then the cells are
// stable-sorted with CompareCells. Descending flips the comparison instead of reversing the
// result, so equal cells keep their input order both ways. The cells must not be empty, since
// front() is read first.
std::vector<std::wstring> Sorted(std::vector<std::wstring> cells, bool ascending = true)
{
  const SortOrder order = SortOrderFor(cells.front());
  std::stable_sort(cells.begin(), cells.end(), [&](const std::wstring& a, const std::wstring& b) {
    const int r = CompareCells(order, a, b, nullptr);
    // Using r > 0 rather than !(r < 0) keeps the comparator a strict weak ordering, which
    // std::stable_sort requires.
    return ascending ? r < 0 : r > 0;
  });
  return cells;
}

}  // namespace

// Number needs every character to be a digit, so "12a" is Text. Date needs two-digit parts
// separated by "/", so "5/3/2014" and "05-03-2014" fall back to Text. Empty text is Text.
TEST(SortCells, OrderChosenByFirstRow)
{
  EXPECT_EQ(SortOrderFor(L"12"), SortOrder::Number);
  EXPECT_EQ(SortOrderFor(L"05/03/2014"), SortOrder::Date);
  EXPECT_EQ(SortOrderFor(L"5/3/2014"), SortOrder::Text);
  EXPECT_EQ(SortOrderFor(L"05-03-2014"), SortOrder::Text);
  EXPECT_EQ(SortOrderFor(L""), SortOrder::Text);
  EXPECT_EQ(SortOrderFor(L"12a"), SortOrder::Text);
}

TEST(SortCells, Cases)
{
  struct Case { std::vector<std::wstring> in; bool ascending; std::vector<std::wstring> out; };
  // Numbers compare by their digits rather than as machine integers, so "007" sorts first and the
  // 30-digit value last. The dates sort by year, so 01/12/2013 comes first. Within 2014 the middle
  // pair decides (03, 03, 04), and the first pair breaks the tie between 05/03 and 09/03. In the
  // mixed case the first cell "3" picks Number, and "x", which is not a number, goes last.
  const Case cases[] = {
    {{L"12", L"9", L"10", L"100"}, true, {L"9", L"10", L"12", L"100"}},
    {{L"12", L"9", L"10", L"100"}, false, {L"100", L"12", L"10", L"9"}},
    // Longer than any machine integer, and leading zeros.
    {{L"12", L"123456789012345678901234567890", L"99999999999999999999", L"007"},
     true, {L"007", L"12", L"99999999999999999999", L"123456789012345678901234567890"}},
    // Year, then the middle pair, then the first pair.
    {{L"05/03/2014", L"01/12/2013", L"09/03/2014", L"01/04/2014"},
     true, {L"01/12/2013", L"05/03/2014", L"09/03/2014", L"01/04/2014"}},
    {{L"bob", L"alice", L"carol"}, true, {L"alice", L"bob", L"carol"}},
    {{L"bob", L"alice", L"carol"}, false, {L"carol", L"bob", L"alice"}},
    // Cells not of the column's form come last.
    {{L"3", L"x", L"1"}, true, {L"1", L"3", L"x"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Sorted(c.in, c.ascending), c.out);
}

// The width is 8 pixels per unit of text length plus 32; a length of 4 gives 64. A nested popup
// also gets the extra 32, while a menu-bar item does not (4 gives 32). Commands and bar items are
// 20 high, and a separator is 1 high.
TEST(MenuItems, Measuring)
{
  EXPECT_EQ(MeasureMenuItem(32843, 4).height, 20);
  EXPECT_EQ(MeasureMenuItem(32843, 4).width, 4 * 8 + 32);
  EXPECT_EQ(MeasureMenuItem(kNestedPopup, 6).width, 6 * 8 + 32);
  EXPECT_EQ(MeasureMenuItem(kSeparator, 0).height, 1);
  // A menu-bar item is 32 pixels narrower than a command with the same text.
  EXPECT_EQ(MeasureMenuItem(kMenuBarItem, 4).width, MeasureMenuItem(32843, 4).width - 32);
  EXPECT_EQ(MeasureMenuItem(kMenuBarItem, 4).height, 20);
}

// Kind 0 toggles state 0 and 1. Kind 1 moves 2 to 3 to collapse and 3 to 2 to expand. Kind 2 uses
// the same two states the other way round, so 3 to 2 collapses. An unknown kind such as 7 leaves
// the state as given and reports None.
TEST(CollapsingBar, StatesAndActions)
{
  struct Case { int kind, state, next; BarAction action; };
  const Case cases[] = {
    {0, 0, 1, BarAction::CollapseChat}, {0, 1, 0, BarAction::ExpandChat},
    {1, 2, 3, BarAction::CollapseLeft}, {1, 3, 2, BarAction::ExpandLeft},
    {2, 3, 2, BarAction::CollapseRight}, {2, 2, 3, BarAction::ExpandRight},
    {7, 0, 0, BarAction::None},
  };
  for (const Case& c : cases) {
    const BarToggle t = ToggleBar(c.kind, c.state);
    EXPECT_EQ(t.state, c.next) << c.kind << "/" << c.state;
    EXPECT_EQ(t.action, c.action) << c.kind << "/" << c.state;
  }
}

// The centre zone is the middle of the length ±8, inclusive: for 200 that is 92 through 108.
TEST(CollapsingBar, CentreZoneAndArrow)
{
  EXPECT_TRUE(InBarCentreZone(200, 100));
  EXPECT_TRUE(InBarCentreZone(200, 92));
  EXPECT_TRUE(InBarCentreZone(200, 108));
  EXPECT_FALSE(InBarCentreZone(200, 91));
  EXPECT_FALSE(InBarCentreZone(200, 109));

  // For a horizontal bar 14 high, state 0 puts the base at y 0 and the tip at y 13 (height − 1),
  // with a base 16 wide. State 1 mirrors it. For a vertical bar 6 wide, state 2 puts the tip at x
  // 0 with a base 18 tall, and state 3 puts the tip at x 5 (width − 1).
  ArrowPoint p[3];
  BarArrow(200, 14, 0, p);  // chat shown: pointing down
  EXPECT_EQ(p[0].y, 0);
  EXPECT_EQ(p[2].y, 13);
  EXPECT_EQ(p[1].x - p[0].x, 16);
  BarArrow(200, 14, 1, p);  // chat collapsed: pointing up
  EXPECT_EQ(p[0].y, 13);
  EXPECT_EQ(p[2].y, 0);
  BarArrow(6, 300, 2, p);   // left, 18 wide
  EXPECT_EQ(p[2].x, 0);
  EXPECT_EQ(p[1].y - p[0].y, 18);
  BarArrow(6, 300, 3, p);   // right
  EXPECT_EQ(p[2].x, 5);
}

// Screens narrower than 1920 use a created width of 214 and a column of 212; from 1920 up they use
// 259 and 257. The wide right bar is the screen minus the column, e.g. 1600 − 212 = 1388 and 1920
// − 257 = 1663. Mode 8 shows only a narrow right column. Mode 2 shows a left bar of column width
// and a right bar filling the rest.
TEST(FrameGeometry, ScreenWidthBranches)
{
  using namespace framegeometry;
  struct Case { int screen, created, column, wideRight; };
  const Case cases[] = {{1600, 214, 212, 1388}, {1919, 214, 212, 1707}, {1920, 259, 257, 1663}, {2560, 259, 257, 2303}};
  for (const Case& c : cases) {
    EXPECT_EQ(LeftBarCreatedWidth(c.screen), c.created) << c.screen;
    EXPECT_EQ(ColumnWidth(c.screen), c.column) << c.screen;
    EXPECT_EQ(RightBarWidth(c.screen, true), c.column) << c.screen;
    EXPECT_EQ(RightBarWidth(c.screen, false), c.wideRight) << c.screen;
    const SideBars column = SideBarsForMode(8, c.screen);
    EXPECT_TRUE(column.rightNarrow);
    EXPECT_FALSE(column.showLeft);
    EXPECT_EQ(column.rightWidth, c.column);
    const SideBars wide = SideBarsForMode(2, c.screen);
    EXPECT_FALSE(wide.rightNarrow);
    EXPECT_TRUE(wide.showLeft);
    EXPECT_EQ(wide.rightWidth, c.wideRight);
    EXPECT_EQ(wide.leftWidth, c.column);
  }
}

TEST(FrameGeometry, SplitAndPanel)
{
  using namespace framegeometry;
  // 1000 gives 666, two thirds truncated. The collapsed row is 14 less than the height (700 gives
  // 686). Tracking for a height of 1000 stops from 672 on.
  EXPECT_EQ(UpperRowHeight(1000), 666);
  EXPECT_EQ(CollapsedUpperRowHeight(700), 686);
  EXPECT_TRUE(SplitterMayTrack(671, 1000));
  EXPECT_FALSE(SplitterMayTrack(672, 1000));

  // A panel 207 x 900: c = 900 - 207 + 7 = 700, e = (207 - 19) / 2 = 94.
  const ControlPanelLayout l = LayoutControlPanel(207, 900);
  // Working from c = 700 and e = 94: speak sits at x 4 and is e wide, and dataRight starts at 4 +
  // 94 + 4 = 102. The bar is the panel's last 6 columns (x 201) over the full height. Local video
  // starts at c + 23 = 723 and runs to the bottom, 900 − 723 = 177 high.
  EXPECT_EQ(l.header, (Rect{2, 0, 197, 25}));
  EXPECT_EQ(l.list, (Rect{2, 25, 197, 535}));
  EXPECT_EQ(l.filter, (Rect{2, 563, 175, 20}));
  EXPECT_EQ(l.filterIcon, (Rect{178, 563, 20, 20}));
  EXPECT_EQ(l.speak, (Rect{4, 592, 94, 23}));
  EXPECT_EQ(l.dataRight, (Rect{102, 592, 94, 23}));
  EXPECT_EQ(l.audioSettings, (Rect{102, 646, 94, 23}));
  EXPECT_EQ(l.micSlider, (Rect{28, 678, 172, 18}));
  EXPECT_EQ(l.speakerIcon, (Rect{8, 700, 20, 20}));
  EXPECT_EQ(l.bar, (Rect{201, 0, 6, 900}));
  EXPECT_EQ(l.localVideo, (Rect{0, 723, 200, 177}));
  // Passing true makes the member column 20 narrower.
  EXPECT_EQ(MemberColumnWidth(207, false), 123);
  EXPECT_EQ(MemberColumnWidth(207, true), 103);

  // The module area ends 32 above the bottom (500 − 32 = 468). Tab n starts at x n × 90 and y 470.
  // The full-screen button sits 32 in from the right edge, at 768.
  const TabLayout t = LayoutTabs(800, 500);
  EXPECT_EQ(t.module, (Rect{0, 0, 800, 468}));
  EXPECT_EQ(t.tabs[0], (Rect{0, 470, 90, 30}));
  EXPECT_EQ(t.tabs[5], (Rect{450, 470, 90, 30}));
  EXPECT_EQ(t.fullScreen, (Rect{768, 473, 28, 26}));
}

TEST(PanelMeters, PicturesByLevel)
{
  using panelrules::MeterPicture;
  struct Case { unsigned level; int mic, speaker; };
  // Levels fall into bands: 0, 1–3, 4–7 and 8 or more, with 200 still in the last band. Each band
  // has one picture id for the microphone and one for the speaker.
  const Case cases[] = {{0, 205, 203}, {1, 206, 204}, {3, 206, 204}, {4, 220, 222},
                        {7, 220, 222}, {8, 221, 223}, {9, 221, 223}, {200, 221, 223}};
  for (const Case& c : cases) {
    EXPECT_EQ(MeterPicture(true, false, c.level), c.mic) << c.level;
    EXPECT_EQ(MeterPicture(false, false, c.level), c.speaker) << c.level;
  }
  // With the second argument true, the level is ignored and each device gets its own picture.
  EXPECT_EQ(MeterPicture(true, true, 5), 224);
  EXPECT_EQ(MeterPicture(false, true, 5), 225);
}

// The result is 100 − idle × 100 / (kernel + user). For example, idle 2×10^7 of a total of 8×10^7
// gives 75. A zero total gives −1 instead of dividing.
TEST(StatusBand, ProcessorUseIn64Bits)
{
  using panelrules::ProcessorUse;
  EXPECT_EQ(ProcessorUse(0, 0, 0), -1);
  EXPECT_EQ(ProcessorUse(50, 100, 0), 50);
  EXPECT_EQ(ProcessorUse(100, 100, 0), 0);
  // Eight cores busy for a second: 8 x 10^7 units of 100 ns each in kernel
  // and user time; 32 bits would overflow multiplying by 100.
  EXPECT_EQ(ProcessorUse(0, 40000000ull, 40000000ull), 100);
  EXPECT_EQ(ProcessorUse(20000000ull, 40000000ull, 40000000ull), 75);
  EXPECT_EQ(ProcessorUse(90, 50, 0), 0);  // idle above the total is clamped
}
