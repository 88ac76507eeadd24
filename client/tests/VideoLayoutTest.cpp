// The video panel's arrangement: the geometry of every layout, assigning,
// releasing, swapping, compaction and following the chairman's layout.
#include <gtest/gtest.h>

#include <vector>

#include "VideoLayout.h"

using namespace videolayout;

namespace {

constexpr int kNarrow = 1600;
constexpr int kWide = 1920;

Plan PlanOf(int mode, int w, int h, int screen = kNarrow)
{
  Plan plan;
  EXPECT_TRUE(PlanLayout(mode, w, h, screen, plan));
  return plan;
}

}  // namespace

TEST(VideoLayoutGeometry, FixedLayouts)
{
  struct Case { int mode; size_t count; std::vector<size_t> probe; std::vector<Rect> rects; };
  // A panel of 1000 x 600.
  const Case cases[] = {
    {0, 1, {0}, {{1, 1, 998, 598}}},
    {1, 2, {0, 1}, {{1, 150, 498, 298}, {501, 150, 498, 298}}},
    {2, 4, {0, 1, 2, 3}, {{1, 1, 498, 298}, {501, 1, 498, 298}, {1, 301, 498, 298}, {501, 301, 498, 298}}},
    {3, 9, {0, 4, 8}, {{1, 1, 331, 198}, {334, 201, 331, 198}, {667, 401, 331, 198}}},
    {4, 16, {0, 5, 15}, {{1, 1, 248, 148}, {251, 151, 248, 148}, {751, 451, 248, 148}}},
    {5, 8, {0, 3, 4, 7}, {{1, 1, 398, 298}, {401, 301, 398, 298}, {801, 1, 198, 148}, {801, 451, 198, 148}}},
    {6, 6, {0, 1, 2, 3, 5}, {{1, 1, 664, 398}, {667, 1, 331, 198}, {667, 201, 331, 198}, {1, 401, 331, 198}, {667, 401, 331, 198}}},
    {7, 8, {0, 1, 3, 4, 7}, {{1, 1, 748, 448}, {751, 1, 248, 148}, {751, 301, 248, 148}, {1, 451, 248, 148}, {751, 451, 248, 148}}},
  };
  for (const Case& c : cases) {
    const Plan plan = PlanOf(c.mode, 1000, 600);
    ASSERT_EQ(plan.cells.size(), c.count) << "mode " << c.mode;
    EXPECT_EQ(static_cast<int>(c.count), FixedWindowCount(c.mode));
    EXPECT_FALSE(plan.captionStrips);
    EXPECT_FALSE(plan.barShown);
    for (size_t k = 0; k < c.probe.size(); ++k) {
      const Rect& r = plan.cells[c.probe[k]];
      EXPECT_EQ(r, c.rects[k]) << "mode " << c.mode << " window " << c.probe[k] << ": " << r.x << "," << r.y
                               << " " << r.width << "x" << r.height;
    }
  }
}

TEST(VideoLayoutGeometry, ColumnOnANarrowScreen)
{
  // 1080 high: usable 1072; 1072 / 179 = 5 rest 177 > 59, so six windows of 178.
  const Plan plan = PlanOf(8, 220, 1080, kNarrow);
  ASSERT_EQ(plan.cells.size(), 6u);
  const int ys[] = {0, 178, 356, 534, 712, 890};
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(plan.cells[i].x, 7);
    EXPECT_EQ(plan.cells[i].y, ys[i]);
    EXPECT_EQ(plan.cells[i].width, 206);
    EXPECT_EQ(plan.cells[i].height, i == 5 ? 192 : 178);
  }
  EXPECT_TRUE(plan.captionStrips);
  EXPECT_TRUE(plan.barShown);
  EXPECT_EQ(plan.bar, (Rect{0, 0, 6, 1080}));
}

TEST(VideoLayoutGeometry, ColumnCases)
{
  struct Case { int height, screen; size_t count; int cell, lastHeight, width; };
  const Case cases[] = {
    {1080, kWide, 5, 214, 226, 251},       // 1072 / 213 = 5 rest 7 <= 71
    {187, kNarrow, 1, 179, 189, 206},      // exactly one cell
    {246, kNarrow, 1, 238, 248, 206},      // rest 59 is not above the limit
    {247, kNarrow, 2, 119, 130, 206},      // rest 60 is
    {40, kNarrow, 1, 32, 42, 206},         // below one cell: one window over what there is
    {9, kNarrow, 1, 1, 11, 206},
    {5000, kNarrow, 16, 178, 4992 - 15 * 178 + 10, 206},  // capped at sixteen
  };
  for (const Case& c : cases) {
    const Plan plan = PlanOf(8, 220, c.height, c.screen);
    ASSERT_EQ(plan.cells.size(), c.count) << c.height;
    EXPECT_EQ(plan.cells[0].height, c.count == 1 ? c.lastHeight : c.cell) << c.height;
    EXPECT_EQ(plan.cells.back().height, c.lastHeight) << c.height;
    EXPECT_EQ(plan.cells.back().y, static_cast<int>(c.count - 1) * c.cell) << c.height;
    EXPECT_EQ(plan.cells[0].width, c.width);
  }
}

TEST(VideoLayoutGeometry, TinyAndEmptyPanels)
{
  // No usable height: no window, and nothing divides by a count of 0.
  for (int h : {1, 8}) {
    const Plan plan = PlanOf(8, 220, h);
    EXPECT_TRUE(plan.placed);
    EXPECT_TRUE(plan.cells.empty()) << h;
  }
  // Fixed layouts on a panel smaller than their frames: empty, not negative.
  const Plan tiny = PlanOf(4, 3, 1);
  for (const Rect& r : tiny.cells) {
    EXPECT_GE(r.width, 0);
    EXPECT_GE(r.height, 0);
  }
  // An empty panel places nothing and keeps the count.
  Table table;
  std::vector<Request> requests;
  ASSERT_TRUE(table.Arrange(8, 220, 1080, kNarrow, false, false, requests));
  EXPECT_EQ(table.Count(), 6);
  ASSERT_TRUE(table.Arrange(8, 0, 0, kNarrow, false, false, requests));
  EXPECT_EQ(table.Count(), 6);
  EXPECT_FALSE(table.IsVisible(0));
  // Unknown modes are refused.
  Plan plan;
  EXPECT_FALSE(PlanLayout(9, 100, 100, kNarrow, plan));
  EXPECT_FALSE(PlanLayout(-1, 100, 100, kNarrow, plan));
  EXPECT_FALSE(table.Arrange(9, 220, 1080, kNarrow, false, false, requests));
  EXPECT_EQ(table.Mode(), 8);
}

namespace {

Table SixteenWith(const std::vector<std::pair<int, int>>& placed)  // (index, member)
{
  Table t;
  std::vector<Request> requests;
  EXPECT_TRUE(t.Arrange(4, 800, 600, kNarrow, false, false, requests));
  for (const auto& p : placed)
    EXPECT_TRUE(t.Assign(p.first, p.second, 0, L"m" + std::to_wstring(p.second)));
  return t;
}

}  // namespace

TEST(VideoLayoutTable, AssignAndRelease)
{
  Table t = SixteenWith({});
  int at = -1;
  ASSERT_TRUE(t.Assign(-1, 100, 0, L"Alice", &at));
  EXPECT_EQ(at, 0);
  EXPECT_FALSE(t.Assign(-1, 100, 0, L"Alice"));  // shown already
  EXPECT_TRUE(t.Assign(-1, 100, 1, L"Alice [2]", &at));  // the second stream is another video
  EXPECT_EQ(at, 1);
  EXPECT_FALSE(t.Assign(1, 200, 0, L"Bob"));      // busy
  EXPECT_FALSE(t.Assign(16, 200, 0, L"Bob"));     // no such window
  EXPECT_TRUE(t.Assign(5, 200, 0, L"Bob"));
  EXPECT_EQ(t.At(5).caption, L"Bob");
  EXPECT_EQ(t.Find(200, 0), 5);

  int released = -1;
  EXPECT_TRUE(t.Release(200, 0, &released));
  EXPECT_EQ(released, 5);
  EXPECT_FALSE(t.At(5).occupied);
  EXPECT_EQ(t.At(5).memberId, -1);
  EXPECT_EQ(t.At(5).stream, -1);
  EXPECT_EQ(t.At(5).caption, kFreeCaption);
  EXPECT_FALSE(t.Release(200, 0));

  // A window beyond the count may not be assigned.
  std::vector<Request> requests;
  ASSERT_TRUE(t.Arrange(0, 800, 600, kNarrow, false, false, requests));
  EXPECT_FALSE(t.Assign(1, 300, 0, L"Carol"));
}

TEST(VideoLayoutTable, MakeRoomOnlyWhenFull)
{
  Table t;
  std::vector<Request> requests;
  ASSERT_TRUE(t.Arrange(1, 800, 600, kNarrow, false, false, requests));
  Request close;
  EXPECT_FALSE(t.MakeRoom(close));
  ASSERT_TRUE(t.Assign(-1, 100, 0, L"a"));
  EXPECT_FALSE(t.MakeRoom(close));
  ASSERT_TRUE(t.Assign(-1, 200, 1, L"b"));
  ASSERT_TRUE(t.MakeRoom(close));
  EXPECT_EQ(close, (Request{Request::Close, 200, 1, -1, false}));
}

TEST(VideoLayoutTable, SwapKeepsPlacesAndMovesWindows)
{
  Table t = SixteenWith({{2, 100}});
  const int identity2 = t.At(2).identity;
  const int identity7 = t.At(7).identity;
  ASSERT_TRUE(t.Swap(2, 7));
  EXPECT_EQ(t.At(7).memberId, 100);
  EXPECT_EQ(t.At(7).identity, identity2);
  EXPECT_EQ(t.At(2).identity, identity7);
  EXPECT_FALSE(t.Swap(3, 4));   // both free: nothing
  EXPECT_FALSE(t.Swap(7, 7));
  EXPECT_FALSE(t.Swap(7, 16));
  // Windows are found under points of the panel (800 x 600, 4 x 4 of 200 x 150).
  EXPECT_EQ(t.WindowAt(10, 10), 0);
  EXPECT_EQ(t.WindowAt(650, 200), 7);
  EXPECT_EQ(t.WindowAt(0, 0), -1);  // the 1-pixel gap
}

TEST(VideoLayoutTable, CompactionFromSixteenToFour)
{
  Table t = SixteenWith({{1, 101}, {5, 105}, {9, 109}, {12, 112}, {14, 114}});
  std::vector<Request> requests;
  ASSERT_TRUE(t.Arrange(2, 800, 600, kNarrow, false, true, requests));
  EXPECT_EQ(t.Count(), 4);
  EXPECT_EQ(t.At(0).memberId, 101);  // each free place takes the first occupied beyond it
  EXPECT_EQ(t.At(1).memberId, 105);
  EXPECT_EQ(t.At(2).memberId, 109);
  EXPECT_EQ(t.At(3).memberId, 112);
  const std::vector<Request> expected = {{Request::Close, 114, 0, -1, false}};
  EXPECT_EQ(requests, expected);

  // With force the close requests carry it.
  Table u = SixteenWith({{10, 110}, {11, 111}});
  requests.clear();
  ASSERT_TRUE(u.Arrange(0, 800, 600, kNarrow, true, true, requests));
  EXPECT_EQ(u.At(0).memberId, 110);
  const std::vector<Request> forced = {{Request::Close, 111, 0, -1, true}};
  EXPECT_EQ(requests, forced);
}

TEST(VideoLayoutTable, RecordFollowsWindowOrder)
{
  Table t = SixteenWith({{3, 103}});
  ASSERT_TRUE(t.Swap(3, 0));
  const SyncLayout r = t.Record();
  EXPECT_EQ(r.mode, 4);
  EXPECT_EQ(r.memberIds[0], 103);
  EXPECT_EQ(r.streams[0], 0);
  EXPECT_EQ(r.memberIds[3], -1);
  EXPECT_EQ(r.streams[3], -1);
}

namespace {

SyncLayout Sync(int mode, const std::vector<std::pair<int, int>>& entries)  // (member, stream) by index
{
  SyncLayout s;
  s.mode = mode;
  s.memberIds.fill(-1);
  s.streams.fill(-1);
  for (size_t i = 0; i < entries.size(); ++i) {
    s.memberIds[i] = entries[i].first;
    s.streams[i] = entries[i].second;
  }
  return s;
}

}  // namespace

TEST(VideoLayoutSync, SwapsRatherThanReopens)
{
  Table t = SixteenWith({{0, 100}, {1, 200}});
  std::vector<Request> requests;
  ASSERT_TRUE(t.Synchronise(Sync(4, {{200, 0}, {100, 0}}), 800, 600, kNarrow, requests));
  EXPECT_EQ(t.At(0).memberId, 200);
  EXPECT_EQ(t.At(1).memberId, 100);
  EXPECT_TRUE(requests.empty());
}

TEST(VideoLayoutSync, OpensWhatIsMissingAndClosesWhatIsInTheWay)
{
  Table t = SixteenWith({{0, 100}, {1, 200}});
  std::vector<Request> requests;
  // Window 0 should show 300 (not shown anywhere); 100 is wanted at 2, so it
  // moves there; window 1 should be empty.
  ASSERT_TRUE(t.Synchronise(Sync(4, {{300, 0}, {-1, -1}, {100, 0}}), 800, 600, kNarrow, requests));
  EXPECT_EQ(t.At(2).memberId, 100);
  const std::vector<Request> expected = {
    {Request::Open, 300, 0, 0, true},
    {Request::Close, 200, 0, -1, true},
  };
  EXPECT_EQ(requests, expected);
}

TEST(VideoLayoutSync, OccupiedWindowNotWantedIsClosedBeforeTheOpen)
{
  Table t = SixteenWith({{0, 100}});
  std::vector<Request> requests;
  ASSERT_TRUE(t.Synchronise(Sync(4, {{300, 1}}), 800, 600, kNarrow, requests));
  const std::vector<Request> expected = {
    {Request::Close, 100, 0, -1, true},
    {Request::Open, 300, 1, 0, true},
  };
  EXPECT_EQ(requests, expected);
}

TEST(VideoLayoutSync, ModeChangeRearrangesWithForce)
{
  Table t = SixteenWith({{0, 100}, {6, 106}});
  std::vector<Request> requests;
  ASSERT_TRUE(t.Synchronise(Sync(0, {{106, 0}}), 800, 600, kNarrow, requests));
  EXPECT_EQ(t.Mode(), 0);
  EXPECT_EQ(t.Count(), 1);
  // Compaction kept 100 in the one window and closed 106; the record then
  // asks for 106 in place of 100.
  const std::vector<Request> expected = {
    {Request::Close, 106, 0, -1, true},
    {Request::Close, 100, 0, -1, true},
    {Request::Open, 106, 0, 0, true},
  };
  EXPECT_EQ(requests, expected);
}

TEST(VideoLayoutSync, UnknownModeAndBadStreamsAreIgnored)
{
  Table t = SixteenWith({{0, 100}});
  std::vector<Request> requests;
  EXPECT_FALSE(t.Synchronise(Sync(12, {{300, 0}}), 800, 600, kNarrow, requests));
  EXPECT_EQ(t.Mode(), 4);
  EXPECT_EQ(t.At(0).memberId, 100);
  EXPECT_TRUE(requests.empty());

  // Stream 7 names no video of a member: that entry changes nothing.
  ASSERT_TRUE(t.Synchronise(Sync(4, {{300, 7}}), 800, 600, kNarrow, requests));
  EXPECT_EQ(t.At(0).memberId, 100);
  EXPECT_TRUE(requests.empty());
}

TEST(VideoLayoutSync, EmptyEntryMovesTheMemberToAFreeWindow)
{
  Table t = SixteenWith({{0, 100}});
  std::vector<Request> requests;
  // Index 0 should be empty, index 1 shows 100: the swap does it all.
  ASSERT_TRUE(t.Synchronise(Sync(4, {{-1, -1}, {100, 0}}), 800, 600, kNarrow, requests));
  EXPECT_FALSE(t.At(0).occupied);
  EXPECT_EQ(t.At(1).memberId, 100);
  EXPECT_TRUE(requests.empty());
}
