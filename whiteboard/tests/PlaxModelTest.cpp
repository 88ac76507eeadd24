// Boards, pages, tools and ids of one member's whiteboard, and two members
// whose records keep their boards equal.
#include <gtest/gtest.h>

#include "BoardTestSupport.h"
#include "Select.h"

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>

using namespace plaxtest;

TEST(PlaxModel, PageIsCentredWhenTheClientIsWideEnough)
{
  const struct {
    int32_t client;
    int32_t originX;
    int32_t totalWidth;
  } cases[] = {{1000, 50, 1000}, {980, 40, 980}, {910, 10, 920}};
  for (const auto& c : cases) {
    FakeWindow w;
    CPlaxModel model(&w);
    model.SetZoom(1.0f, c.client, 600);
    int32_t x = 0, y = 0;
    model.GetPageOrigin(x, y);
    EXPECT_EQ(x, c.originX) << c.client;
    EXPECT_EQ(y, 10);
    EXPECT_EQ(model.TotalWidth(), c.totalWidth);
    EXPECT_EQ(model.TotalHeight(), 1280);
  }
}

TEST(PlaxModel, NewObjectIdTakesTheSmallestFreeNumberOfTheMember)
{
  Member m(0x00010005);
  EXPECT_EQ(m.model.NewObjectId(), 0x50000u);
  m.model.SetTool(kToolLine);
  // The tool was made with id 0; drawing three lines uses 0, 1, 2.
  for (int i = 0; i < 4; ++i)
    m.Drag(10 + 10 * i, 10, 50 + 10 * i, 50);
  PageInfo* page = m.model.GetCurrentPage();
  ASSERT_EQ(page->objects.size(), 4u);
  ASSERT_TRUE(page->Remove(0x50002));
  EXPECT_EQ(m.model.NewObjectId(), 0x50002u);
  // Another member's objects do not take this member's numbers.
  std::vector<uint8_t> other = BuildBoardRecord(kOpAdd, 0, 0);
  Fields f = ReadHeader(m.callback.sent.back().data());
  f[kObjectId] = 0x60002;
  other.assign(72, 0);
  WriteHeader(other.data(), f);
  std::vector<uint8_t> line(m.callback.sent.back());
  std::copy(other.begin(), other.end(), line.begin());
  ASSERT_EQ(m.model.ApplyAction(line.data(), line.size()), ActionVerdict::kApply);
  ASSERT_NE(page->Find(0x60002), nullptr);
  EXPECT_EQ(m.model.NewObjectId(), 0x50002u);
}

TEST(PlaxModel, BoardNumbersAreNotUsedAgain)
{
  Member m(0x00010005);
  EXPECT_EQ(m.model.NextBoardNumber(), 1u);
  ASSERT_TRUE(m.model.AddBoard(0x50001, "one", 0, 1, true));
  ASSERT_TRUE(m.model.AddBoard(0x50002, "two", 0, 1, true));
  EXPECT_EQ(m.model.NextBoardNumber(), 3u);
  ASSERT_TRUE(m.model.DeleteBoard(0x50002, true));
  EXPECT_EQ(m.model.NextBoardNumber(), 3u);
  EXPECT_FALSE(m.model.AddBoard(0x50001, "again", 0, 1, false));
}

TEST(PlaxModel, PageImageBoardsNameTheirFilesAndAnnounceThem)
{
  Member m(0x00020007);
  m.model.SetPrintFolder("C:\\print");
  ASSERT_TRUE(m.model.AddBoard(0x70003, "doc", 1, 2, true));
  EXPECT_EQ(m.model.FindPage(0x70003, 1)->imagePath, "C:\\print\\7\\196609.jpg");
  ASSERT_EQ(m.callback.files.size(), 2u);
  EXPECT_EQ(m.callback.files[0], (std::pair<std::string, int>("196608.jpg", 196608)));
  EXPECT_EQ(m.callback.files[1], (std::pair<std::string, int>("196609.jpg", 196609)));
  ASSERT_EQ(m.callback.sent.size(), 1u);
  EXPECT_EQ(m.callback.sent[0].size(), 336u);
  ASSERT_TRUE(m.model.DeleteBoard(0x70003, true));
  // The pages' file ids: board number << 16 | page.
  EXPECT_EQ(m.callback.cancelled, (std::vector<int>{0x30000, 0x30001}));
}

TEST(PlaxModel, SwitchToAMissingPageChangesNothing)
{
  Member m(0x00010005);
  EXPECT_FALSE(m.model.SwitchPage(0, 1, true));
  EXPECT_FALSE(m.model.SwitchPage(9, 0, true));
  EXPECT_EQ(m.model.GetCurrentBoardId(), 0u);
  EXPECT_EQ(m.model.GetCurrentPageId(), 0u);
  EXPECT_TRUE(m.callback.sent.empty());
}

TEST(PlaxModel, SwitchIsAnnouncedOnlyWhenTheCallbackMayBroadcast)
{
  Member m(0x00010005);
  m.model.AddBoard(0x50001, "b", 0, 2, false);
  m.callback.chairman = false;
  ASSERT_TRUE(m.model.SwitchPage(0x50001, 1, true));
  EXPECT_TRUE(m.callback.sent.empty());
  m.callback.chairman = true;
  ASSERT_TRUE(m.model.SwitchPage(0x50001, 0, true));
  ASSERT_EQ(m.callback.sent.size(), 1u);
  EXPECT_EQ(m.callback.sent[0], BuildBoardRecord(kOpChange, 0x50001, 0));
  // Announcing does not ask.
  m.callback.chairman = false;
  m.model.AnnounceCurrentPage();
  EXPECT_EQ(m.callback.sent.size(), 2u);
}

TEST(PlaxModel, FirstObjectAfterAPageSwitchTakesAFreeIdOfTheNewPage)
{
  Member a(0x00010005), b(0x00010006);
  Join(a, b);
  a.model.AddBoard(0x50001, "b", 0, 2, true);
  a.model.SwitchPage(0x50001, 0, true);
  a.Drag(10, 10, 100, 100); // id 0x50000 on page 0
  a.Drag(20, 20, 100, 100); // id 0x50001 on page 0
  a.model.SwitchPage(0x50001, 1, true);
  a.Drag(30, 30, 100, 100);
  const PageInfo* page1 = a.model.FindPage(0x50001, 1);
  ASSERT_EQ(page1->objects.size(), 1u);
  EXPECT_EQ(page1->objects[0]->ObjectId(), 0x50000u);
  // The receiver took it: its board is equal.
  EXPECT_EQ(Summarize(b.model.FindPage(0x50001, 1)), Summarize(page1));
  EXPECT_EQ(Summarize(b.model.FindPage(0x50001, 0)), Summarize(a.model.FindPage(0x50001, 0)));
}

TEST(PlaxModel, PageSwitchEndsADrawingInProgress)
{
  Member m(0x00010005);
  m.model.AddBoard(0x50001, "b", 0, 1, false);
  int32_t ox = 0, oy = 0;
  m.model.GetPageOrigin(ox, oy);
  ASSERT_TRUE(m.model.MouseDown(kMouseLeft, ox + 5, oy + 5));
  ASSERT_TRUE(m.model.IsButtonDown());
  m.model.SwitchPage(0x50001, 0, false);
  EXPECT_FALSE(m.model.IsButtonDown());
  EXPECT_EQ(m.window.releases, 1);
  m.model.MouseUp(0, ox + 50, oy + 50);
  EXPECT_TRUE(m.callback.sent.empty());
}

TEST(PlaxModel, TwoMembersKeepEqualBoards)
{
  Member a(0x00010005), b(0x00010006);
  Join(a, b);
  b.model.SetZoom(1.3f, 700, 500);

  // Shapes and strokes of both members.
  a.model.SetColour(0x0000FF);
  a.model.SetLineWidth(3);
  a.Drag(10, 10, 200, 100);
  a.model.SetTool(kToolFilledEllipse);
  a.Drag(300, 300, 400, 350);
  b.model.SetTool(kToolHollowRect);
  b.Drag(50, 400, 250, 500);
  // A text.
  a.model.SetTool(kToolText);
  int32_t ox = 0, oy = 0;
  a.model.GetPageOrigin(ox, oy);
  a.model.MouseDown(kMouseLeft, ox + 500, oy + 600);
  a.window.editorText = u"minutes";
  a.window.editorRect = {ox + 498, oy + 600, ox + 650, oy + 620};
  a.model.MouseUp(0, ox + 500, oy + 600);
  EXPECT_EQ(Summarize(a.model.GetCurrentPage()).size(), 4u);
  EXPECT_EQ(Summarize(a.model.GetCurrentPage()), Summarize(b.model.GetCurrentPage()));

  // A move: select the ellipse and drag it by (40, 30).
  a.model.SetTool(kToolSelect);
  a.Drag(290, 290, 410, 360);
  a.callback.sent.clear();
  auto* select = dynamic_cast<CSelect*>(a.model.GetTool());
  ASSERT_NE(select, nullptr);
  ASSERT_TRUE(select->HasDragImage());
  a.Drag(350, 320, 390, 350);
  ASSERT_EQ(a.callback.sent.size(), 1u);
  EXPECT_EQ(ReadHeader(a.callback.sent[0].data())[kOperation], 2u);
  EXPECT_EQ(Summarize(a.model.GetCurrentPage()), Summarize(b.model.GetCurrentPage()));
  // A recolour of the selection reaches the other member too.
  a.model.SetColour(0x00FF00);
  EXPECT_EQ(Summarize(a.model.GetCurrentPage()), Summarize(b.model.GetCurrentPage()));

  // Erasing b's rectangle from a's side.
  a.model.SetTool(kToolEraser);
  a.Drag(40, 390, 60, 410);
  EXPECT_EQ(a.model.GetCurrentPage()->objects.size(), 3u);
  EXPECT_EQ(Summarize(a.model.GetCurrentPage()), Summarize(b.model.GetCurrentPage()));

  // A new board and a page switch follow on the other side.
  ASSERT_TRUE(a.model.AddBoard(0x50001, "plan", 0, 3, true));
  ASSERT_TRUE(a.model.SwitchPage(0x50001, 2, true));
  EXPECT_EQ(b.model.GetCurrentBoardId(), 0x50001u);
  EXPECT_EQ(b.model.GetCurrentPageId(), 2u);
  EXPECT_EQ(b.model.FindBoard(0x50001)->name, "plan");
  a.model.SetTool(kToolPen);
  a.Drag(100, 100, 300, 200);
  EXPECT_EQ(Summarize(a.model.GetCurrentPage()), Summarize(b.model.GetCurrentPage()));
  EXPECT_EQ(b.model.GetCurrentPage()->objects.size(), 1u);
}

TEST(PlaxModel, HostileRecordsLeaveThePageUnchanged)
{
  Member a(0x00010005), b(0x00010006);
  Join(a, b);
  a.Drag(10, 10, 200, 100);
  const auto before = Summarize(b.model.GetCurrentPage());
  ASSERT_EQ(before.size(), 1u);

  std::vector<uint8_t> stroke = a.callback.sent.back();
  std::vector<uint8_t> wide = stroke;
  WriteU32(wide.data() + 4 * kPenWidthX, 5000);
  WriteU32(wide.data() + 4 * kObjectId, 0x60009);
  std::vector<uint8_t> recolour(stroke.begin(), stroke.begin() + 72);
  WriteU32(recolour.data() + 4 * kOperation, kOpChange);
  WriteU32(recolour.data() + 4 * kBrushStyle, 3);
  std::vector<uint8_t> retype(stroke.begin(), stroke.begin() + 72);
  WriteU32(retype.data() + 4 * kOperation, kOpChange);
  WriteU32(retype.data() + 4 * kObjectType, kTypeRectangle);
  const std::vector<uint8_t> deleteDefault = BuildBoardRecord(kOpRemove, 0, 0);
  const std::vector<uint8_t> zeroPages = BuildCreateBoard({0x60001, "x", 0, 0});
  const std::vector<uint8_t> elsewhere = [&] {
    std::vector<uint8_t> r = stroke;
    WriteU32(r.data() + 4 * kBoardId, 0x123);
    WriteU32(r.data() + 4 * kObjectId, 0x60001);
    return r;
  }();

  for (const std::vector<uint8_t>* r : std::vector<const std::vector<uint8_t>*>{&wide, &recolour, &retype, &deleteDefault,
                        &zeroPages, &elsewhere}) {
    b.model.ApplyAction(r->data(), r->size());
    EXPECT_EQ(Summarize(b.model.GetCurrentPage()), before);
  }
  EXPECT_NE(b.model.FindBoard(0), nullptr);
  EXPECT_EQ(b.model.FindBoard(0x60001), nullptr);

  // The same object id again, with the stroke's points or with none, is
  // what a's whiteboard sends after its client restarted: the stroke held
  // here stays whole under a spare id of a, beside the new one.
  std::vector<uint8_t> emptyStroke(stroke.begin(), stroke.begin() + 72);
  for (const std::vector<uint8_t>* r : {&stroke, &emptyStroke}) {
    Member c(0x00010006);
    ASSERT_EQ(c.model.ApplyAction(stroke.data(), stroke.size()), ActionVerdict::kApply);
    ASSERT_EQ(c.model.ApplyAction(r->data(), r->size()), ActionVerdict::kApply);
    const auto now = Summarize(c.model.GetCurrentPage());
    ASSERT_EQ(now.size(), 2u);
    ObjectSummary kept = before[0];
    kept.fields[kObjectId] = 5u << 16 | kSpareObjectNumbers;
    EXPECT_EQ(now[0], kept);
    EXPECT_EQ(now[1].fields[kObjectId], 5u << 16);
    EXPECT_EQ(now[1].points.size(), r->size() == 72 ? 0u : before[0].points.size());
  }
}

TEST(PlaxModel, ReceivedScrollPercentagesAreClamped)
{
  Member m(0x00010005);
  m.model.SetZoom(1.0f, 500, 500); // total 920 x 1280
  EXPECT_EQ(m.model.ScrollFromPercent(50, true), 460);
  EXPECT_EQ(m.model.ScrollFromPercent(100, false), 1280);
  EXPECT_EQ(m.model.ScrollFromPercent(0xFFFFFFFF, true), 920);
  uint32_t x = 0, y = 0;
  m.model.ScrollPercent(460, 640, x, y);
  EXPECT_EQ(x, 50u);
  EXPECT_EQ(y, 50u);
}

TEST(PlaxModel, EraserClickWithoutMovementErasesWhatItTouches)
{
  Member m(0x00010005);
  m.model.SetTool(kToolFilledRect);
  m.Drag(100, 100, 200, 200);
  m.model.SetTool(kToolEraser);
  m.callback.sent.clear();
  int32_t ox = 0, oy = 0;
  m.model.GetPageOrigin(ox, oy);
  m.model.MouseDown(kMouseLeft, ox + 150, oy + 150);
  m.model.MouseUp(0, ox + 150, oy + 150);
  EXPECT_TRUE(m.model.GetCurrentPage()->objects.empty());
  ASSERT_EQ(m.callback.sent.size(), 1u);
  EXPECT_EQ(ReadHeader(m.callback.sent[0].data())[kOperation], 3u);
  // A colour change with the eraser erases nothing more.
  m.model.SetColour(0xFF);
  EXPECT_EQ(m.callback.sent.size(), 1u);
}

TEST(PlaxModel, SelectReleaseOverEmptySpaceSendsNothing)
{
  Member m(0x00010005);
  m.model.SetTool(kToolSelect);
  m.Drag(500, 500, 600, 600);
  EXPECT_TRUE(m.callback.sent.empty());
}

TEST(PlaxModel, ASelectionEndsWithTheSelectToolAndLaterColoursChangeOnlyTheNextTool)
{
  Member a(0x00010005), b(0x00010006);
  Join(a, b);
  a.model.SetTool(kToolFilledRect);
  a.Drag(100, 100, 200, 200);
  a.model.SetTool(kToolHollowEllipse);
  a.Drag(300, 100, 400, 200);
  a.model.SetTool(kToolSelect);
  a.Drag(90, 90, 410, 210);
  ASSERT_TRUE(a.model.GetCurrentPage()->objects[0]->IsSelected());

  // Another tool, then a colour and a width: what the member sees of the
  // shapes is what the other member sees.
  a.model.SetTool(kToolLine);
  a.model.SetColour(0x00FF00);
  a.model.SetLineWidth(7);
  for (const auto& object : a.model.GetCurrentPage()->objects)
    EXPECT_FALSE(object->IsSelected());
  EXPECT_EQ(Summarize(a.model.GetCurrentPage()), Summarize(b.model.GetCurrentPage()));
  EXPECT_EQ(a.model.GetCurrentPage()->objects[0]->GetFields(0)[kPenColour], 0u);
  // The colour and width are the line's.
  a.Drag(50, 500, 300, 600);
  ASSERT_EQ(b.model.GetCurrentPage()->objects.size(), 3u);
  EXPECT_EQ(b.model.GetCurrentPage()->objects[2]->GetFields(1)[kPenColour], 0x00FF00u);
  EXPECT_EQ(b.model.GetCurrentPage()->objects[2]->GetFields(1)[kPenWidthX], 7u);
  EXPECT_EQ(Summarize(a.model.GetCurrentPage()), Summarize(b.model.GetCurrentPage()));
}

TEST(PlaxModel, MovingThreeSelectedObjectsSendsThreeChanges)
{
  Member a(0x00010005), b(0x00010006);
  Join(a, b);
  a.model.SetTool(kToolFilledRect);
  a.Drag(100, 100, 150, 150);
  a.Drag(200, 100, 250, 150);
  a.Drag(300, 100, 350, 150);
  a.Drag(100, 600, 150, 650);  // not selected
  a.model.SetTool(kToolSelect);
  a.Drag(90, 90, 360, 160);
  a.callback.sent.clear();
  a.Drag(120, 120, 170, 320);
  ASSERT_EQ(a.callback.sent.size(), 3u);
  std::set<uint32_t> moved;
  for (const auto& record : a.callback.sent) {
    const Fields f = ReadHeader(record.data());
    EXPECT_EQ(f[kOperation], uint32_t(kOpChange));
    EXPECT_EQ(record.size(), 72u);
    // Moved by the drag: (50, 200), corrected by the drag image's margin.
    EXPECT_EQ(int32_t(f[kTop]), 300);
    moved.insert(f[kObjectId]);
  }
  EXPECT_EQ(moved, (std::set<uint32_t>{0x50000, 0x50001, 0x50002}));
  EXPECT_EQ(Summarize(a.model.GetCurrentPage()), Summarize(b.model.GetCurrentPage()));
}

TEST(PlaxModel, TextLeftInTheEditIsGivenUpWhenAnotherToolIsChosen)
{
  Member a(0x00010005), b(0x00010006);
  Join(a, b);
  int32_t ox = 0, oy = 0;
  a.model.GetPageOrigin(ox, oy);
  a.model.SetTool(kToolText);
  a.model.MouseDown(kMouseLeft, ox + 100, oy + 100);
  a.model.MouseUp(0, ox + 100, oy + 100);
  ASSERT_TRUE(a.window.editorShown);
  a.window.editorText = u"abandoned";
  a.model.SetTool(kToolLine);
  EXPECT_FALSE(a.window.editorShown);
  EXPECT_TRUE(a.window.editorText.empty());

  // The next click with the text tool begins a new text; nothing old is published.
  a.model.SetTool(kToolText);
  a.model.MouseDown(kMouseLeft, ox + 400, oy + 400);
  a.model.MouseUp(0, ox + 400, oy + 400);
  EXPECT_TRUE(a.callback.sent.empty());
  EXPECT_TRUE(a.window.editorShown);
  EXPECT_TRUE(b.model.GetCurrentPage()->objects.empty());
}

TEST(PlaxModel, TheSelectToolsCursorFollowsTheMouseWithTheButtonUp)
{
  Member m(0x00010005);
  m.model.SetTool(kToolFilledRect);
  m.Drag(100, 100, 200, 200);
  m.model.SetTool(kToolSelect);
  // The band ends outside the rectangle: the last point seen with the
  // button down lies outside the selection.
  m.Drag(90, 90, 300, 300);
  int32_t ox = 0, oy = 0;
  m.model.GetPageOrigin(ox, oy);
  EXPECT_EQ(m.model.CursorAt(ox + 150, oy + 150), CursorKind::kSizeAll);
  EXPECT_EQ(m.model.CursorAt(ox + 500, oy + 500), CursorKind::kArrow);
  EXPECT_EQ(m.model.CursorAt(ox + 120, oy + 180), CursorKind::kSizeAll);
}

// The drag image shows the selected objects where they are: after a zoom
// (a resize sets the zoom again) and after another member moves or erases
// one of them, the image and the selection follow the objects.
TEST(PlaxModel, TheSelectionFollowsItsObjectsWhenTheyMoveUnderIt)
{
  Member a(0x00010005), b(0x00010006);
  Join(a, b);
  a.model.SetTool(kToolFilledRect);
  a.Drag(100, 100, 200, 200);
  a.Drag(400, 100, 500, 200);
  a.model.SetTool(kToolSelect);
  a.Drag(90, 90, 510, 210);
  auto* select = dynamic_cast<CSelect*>(a.model.GetTool());
  ASSERT_NE(select, nullptr);
  ASSERT_TRUE(select->HasDragImage());
  const PageInfo* page = a.model.GetCurrentPage();
  ASSERT_EQ(page->objects.size(), 2u);
  CDrawBase* first = page->objects[0].get();
  CDrawBase* second = page->objects[1].get();
  // Where the image of the selection belongs: its objects' bounds grown by 10.
  auto expectImageOver = [&](const std::vector<CDrawBase*>& objects, const char* what) {
    Rect bounds = Normalized(objects[0]->CurrentRect());
    for (CDrawBase* o : objects) {
      const Rect r = Normalized(o->CurrentRect());
      bounds = {std::min(bounds.left, r.left), std::min(bounds.top, r.top), std::max(bounds.right, r.right),
                std::max(bounds.bottom, r.bottom)};
    }
    ASSERT_TRUE(select->HasDragImage()) << what;
    EXPECT_EQ(select->DragPosition(), (Point{bounds.left - 10, bounds.top - 10})) << what;
    EXPECT_EQ(a.window.imageBox, Inflated(bounds, 10, 10)) << what;
    EXPECT_EQ(a.window.imageObjects, objects.size()) << what;
    const Rect r = Normalized(objects.back()->CurrentRect());
    EXPECT_EQ(a.model.CursorAt((r.left + r.right) / 2, (r.top + r.bottom) / 2), CursorKind::kSizeAll) << what;
  };
  expectImageOver({first, second}, "as selected");

  a.model.SetZoom(0.5f, 700, 500);
  expectImageOver({first, second}, "after a zoom");

  // Bob moves the second rectangle by (0, 300) in his own selection.
  b.model.SetTool(kToolSelect);
  b.Drag(390, 90, 510, 210);
  b.Drag(450, 150, 450, 450);
  ASSERT_EQ(Normalized(second->SavedRect()).top, 400);
  expectImageOver({first, second}, "after another member's move");
  int32_t ox = 0, oy = 0;
  a.model.GetPageOrigin(ox, oy);
  EXPECT_EQ(a.model.CursorAt(ToScreen(450, 0.5f, ox), ToScreen(150, 0.5f, oy)), CursorKind::kArrow)
    << "where the moved rectangle was";

  // Bob erases the first rectangle.
  b.model.SetTool(kToolEraser);
  b.Drag(150, 150, 150, 150);
  ASSERT_EQ(page->objects.size(), 1u);
  expectImageOver({second}, "after another member's erasing");
}

TEST(PlaxModel, ChangingTheColourOrWidthWithTheEraserErasesNothing)
{
  // Objects under the eraser's rubber band: a drawing cut short by another
  // member's page turn leaves its rectangle in the tool, which the eraser
  // takes over.
  Member a(0x00010005), b(0x00010006);
  Join(a, b);
  ASSERT_TRUE(a.model.AddBoard(0x50001, "b", 0, 1, true));
  a.model.SetTool(kToolFilledRect);
  a.Drag(100, 100, 200, 200);
  a.Drag(150, 150, 300, 300);
  int32_t ox = 0, oy = 0;
  a.model.GetPageOrigin(ox, oy);
  ASSERT_TRUE(a.model.MouseDown(kMouseLeft, ox + 90, oy + 90));
  a.model.MouseMove(kMouseLeft, ox + 320, oy + 320);
  b.model.SwitchPage(0x50001, 0, true);
  b.model.SwitchPage(0, 0, true);
  ASSERT_FALSE(a.model.IsButtonDown());
  a.model.SetTool(kToolEraser);
  a.callback.sent.clear();
  const struct {
    const char* what;
    std::function<void()> change;
  } cases[] = {
    {"colour", [&] { a.model.SetColour(0xFF0000); }},
    {"width", [&] { a.model.SetLineWidth(5); }},
  };
  for (const auto& c : cases) {
    c.change();
    EXPECT_EQ(a.model.GetCurrentPage()->objects.size(), 2u) << c.what;
    EXPECT_TRUE(a.callback.sent.empty()) << c.what;
    EXPECT_EQ(b.model.FindPage(0, 0)->objects.size(), 2u) << c.what;
  }
  // The eraser still erases what its own band touches.
  a.Drag(120, 120, 130, 130);
  EXPECT_EQ(a.model.GetCurrentPage()->objects.size(), 1u);
  EXPECT_EQ(Summarize(a.model.GetCurrentPage()), Summarize(b.model.FindPage(0, 0)));
}

TEST(PlaxModel, BoardsOfOtherMembersAreHeldOnlyUpToALimit)
{
  Member m(0x00010005);
  // Member 6 makes boards of 100 pages until the pages held reach the limit.
  uint32_t number = 0;
  auto create = [&](uint32_t creator, uint32_t pages) {
    const std::vector<uint8_t> r = BuildCreateBoard({creator << 16 | ++number, "doc", pages, 1});
    return m.model.ApplyAction(r.data(), r.size());
  };
  for (uint32_t i = 0; i < kMaxPeerPages / 100; ++i)
    ASSERT_EQ(create(6, 100), ActionVerdict::kApply) << i;
  EXPECT_EQ(create(6, 1), ActionVerdict::kTooMany);
  // A record naming another creator, or this member, counts the same.
  EXPECT_EQ(create(7, 1), ActionVerdict::kTooMany);
  EXPECT_EQ(create(5, 1), ActionVerdict::kTooMany);
  EXPECT_EQ(m.model.Boards().size(), size_t(kMaxPeerPages / 100 + 1));
  // A board of member 6's fresh whiteboard that takes the id of one held
  // here is a board more: refused, and the held one keeps its id.
  const std::vector<uint8_t> again = BuildCreateBoard({6u << 16 | 1, "again", 1, 0});
  EXPECT_EQ(m.model.ApplyAction(again.data(), again.size()), ActionVerdict::kTooMany);
  EXPECT_EQ(m.model.FindBoard(6u << 16 | 1)->name, "doc");
  EXPECT_TRUE(m.window.renumbered.empty());
  // Once boards go, new ones are taken again.
  const std::vector<uint8_t> remove = BuildBoardRecord(kOpRemove, 6u << 16 | 1, 0);
  ASSERT_EQ(m.model.ApplyAction(remove.data(), remove.size()), ActionVerdict::kApply);
  EXPECT_EQ(create(6, 100), ActionVerdict::kApply);

  // Small boards: the number of boards is bounded too.
  Member n(0x00010005);
  for (uint32_t i = 0; i < kMaxPeerBoards; ++i) {
    const std::vector<uint8_t> r = BuildCreateBoard({6u << 16 | (i + 1), "b", 1, 0});
    ASSERT_EQ(n.model.ApplyAction(r.data(), r.size()), ActionVerdict::kApply) << i;
  }
  const std::vector<uint8_t> last = BuildCreateBoard({6u << 16 | 0xFFFF, "b", 1, 0});
  EXPECT_EQ(n.model.ApplyAction(last.data(), last.size()), ActionVerdict::kTooMany);
  // The member's own boards are its own to make.
  EXPECT_TRUE(n.model.AddBoard(5u << 16 | 1, "own", 0, 1, true));
}

// A new board, a picture or a screen capture is one click, a document a few,
// and boards stay until somebody deletes them: in a long meeting of sixteen
// members, each keeping 48 boards of one page, with a hundred documents of
// the default 100 pages shared besides, every board is held.
TEST(PlaxModel, TheBoardsOfALongMeetingAreAllHeld)
{
  Member m(0x00010005);
  uint32_t held = 0;
  auto create = [&](uint32_t id, const char* name, uint32_t pages, uint32_t kind) {
    const std::vector<uint8_t> r = BuildCreateBoard({id, name, pages, kind});
    ++held;
    return m.model.ApplyAction(r.data(), r.size());
  };
  for (uint32_t member = 6; member < 22; ++member)
    for (uint32_t n = 1; n <= 48; ++n)
      ASSERT_EQ(create(member << 16 | n, "capture", 1, n % 2), ActionVerdict::kApply) << member << "/" << n;
  for (uint32_t n = 0; n < 100; ++n)
    ASSERT_EQ(create((6 + n % 16) << 16 | (200 + n), "doc", 100, 1), ActionVerdict::kApply) << n;
  EXPECT_EQ(m.model.Boards().size(), size_t(held + 1));
  EXPECT_EQ(m.model.GetPageCount(9u << 16 | 299), 100u);
}

TEST(PlaxModel, TheMembersOwnBoardsLeaveTheRoomForOthersBoardsAsItWas)
{
  const struct {
    const char* what;
    uint32_t boards;
    uint32_t pages;
  } cases[] = {
    {"as many own boards as others may make", kMaxPeerBoards, 1},
    {"own boards of as many pages as others may make", kMaxPeerPages / 100, 100},
  };
  for (const auto& c : cases) {
    Member m(0x00010005);
    for (uint32_t i = 1; i <= c.boards; ++i)
      ASSERT_TRUE(m.model.AddBoard(5u << 16 | i, "own", 1, c.pages, true)) << c.what << ", board " << i;
    const std::vector<uint8_t> r = BuildCreateBoard({6u << 16 | 1, "shared", 100, 1});
    EXPECT_EQ(m.model.ApplyAction(r.data(), r.size()), ActionVerdict::kApply) << c.what;
    EXPECT_EQ(m.model.GetPageCount(6u << 16 | 1), 100u) << c.what;
  }
}

// The engines relay every member's records; keeping a member without the
// data-operation right off the boards is its own whiteboard's part (the
// server decides who holds it): nothing it does may change a board then,
// and nothing begun before the right went may go out after.
TEST(PlaxModel, LosingTheRightEndsTheSelectionAndTheDrawing)
{
  Member a(0x00010005), b(0x00010006);
  Join(a, b);
  int32_t ox = 0, oy = 0;
  a.model.GetPageOrigin(ox, oy);

  // A selection made with the right.
  a.model.SetTool(kToolFilledRect);
  a.Drag(100, 100, 200, 200);
  a.Drag(300, 300, 400, 400);
  a.model.SetTool(kToolSelect);
  a.Drag(90, 90, 210, 210);
  ASSERT_TRUE(a.model.GetCurrentPage()->objects[0]->IsSelected());
  a.callback.sent.clear();
  a.model.SetOperateRight(false);
  for (const auto& object : a.model.GetCurrentPage()->objects)
    EXPECT_FALSE(object->IsSelected());
  const auto before = Summarize(a.model.GetCurrentPage());
  for (int i = 0; i < 2; ++i) {
    a.model.SetColour(0xFF0000);
    a.model.SetLineWidth(7);
  }
  EXPECT_TRUE(a.callback.sent.empty());
  EXPECT_EQ(Summarize(a.model.GetCurrentPage()), before);
  EXPECT_EQ(Summarize(b.model.GetCurrentPage()), before);
  // The tool takes the colour for what is drawn once the right is back.
  EXPECT_EQ(a.model.GetTool()->GetFields(0)[kPenColour], 0xFF0000u);
  a.model.SetOperateRight(true);

  // A stroke under way when the right goes ends there: no later drag
  // extends it, and the next stroke holds only its own points.
  a.model.SetTool(kToolPen);
  ASSERT_TRUE(a.model.MouseDown(kMouseLeft, ox + 500, oy + 500));
  a.model.MouseMove(kMouseLeft, ox + 520, oy + 560);
  a.window.releases = 0;
  a.model.SetOperateRight(false);
  EXPECT_FALSE(a.model.IsButtonDown());
  EXPECT_EQ(a.window.releases, 1);
  a.model.SetOperateRight(true);
  a.model.MouseMove(kMouseLeft, ox + 600, oy + 700);
  a.model.MouseUp(0, ox + 600, oy + 700);
  EXPECT_TRUE(a.callback.sent.empty());
  a.Drag(10, 10, 50, 30);
  ASSERT_EQ(a.callback.sent.size(), 1u);
  EXPECT_EQ(ReadStrokePoints(a.callback.sent[0].data(), a.callback.sent[0].size()),
            (std::vector<Point>{{10, 10}, {30, 20}, {50, 30}}));
  EXPECT_EQ(SummarizeById(a.model.GetCurrentPage()), SummarizeById(b.model.GetCurrentPage()));
}

namespace {

// What a member holds of its boards, page by page.
struct HeldPage {
  uint32_t board, page;
  std::string imagePath;
  std::vector<ObjectSummary> objects;
  bool operator==(const HeldPage& o) const
  {
    return board == o.board && page == o.page && imagePath == o.imagePath && objects == o.objects;
  }
};

std::vector<HeldPage> Held(const CPlaxModel& model)
{
  std::vector<HeldPage> out;
  for (const auto& board : model.Boards())
    for (const auto& page : board.second->pages)
      out.push_back({board.first, page.first, page.second->imagePath, SummarizeById(page.second.get())});
  return out;
}

// The same objects as `before`, each renumbered as `ids` says (old id to
// the one it is kept under) and standing on board `board`.
std::vector<ObjectSummary> Renumbered(std::vector<ObjectSummary> before, std::map<uint32_t, uint32_t> ids,
                                      uint32_t board)
{
  for (ObjectSummary& o : before) {
    if (ids.count(o.fields[kObjectId]))
      o.fields[kObjectId] = ids[o.fields[kObjectId]];
    o.fields[kBoardId] = board;
  }
  std::sort(before.begin(), before.end(), [](const ObjectSummary& a, const ObjectSummary& b) {
    return a.fields[kObjectId] < b.fields[kObjectId];
  });
  return before;
}

} // namespace

// Member 6's client restarts (or it leaves and comes back): its fresh
// whiteboard numbers its objects and boards from the start again. What it
// draws and makes then reaches member 5 whole, its moves, erasures and
// deletes meet only its new things, and what member 5 held of it before
// stays as it was, kept under spare ids of member 6 with its page images.
TEST(PlaxModel, AMemberWhoseWhiteboardStartsAfreshReachesTheOthersWithoutTouchingWhatTheyHold)
{
  Member a(0x00010005);
  auto b = std::make_unique<Member>(0x00010006);
  Join(a, *b);
  a.model.SetPrintFolder("print");
  b->model.SetPrintFolder("print");
  const uint32_t doc = 6u << 16 | 1;

  // Before: member 6 draws a rectangle and a stroke on the default board
  // and shares a document of two pages with a line on its first.
  b->model.SetTool(kToolFilledRect);
  b->Drag(10, 10, 100, 100);
  b->model.SetTool(kToolPen);
  b->Drag(200, 200, 300, 260);
  ASSERT_TRUE(b->model.AddBoard(doc, "plan", 1, 2, true));
  ASSERT_TRUE(b->model.SwitchPage(doc, 0, true));
  b->model.SetTool(kToolLine);
  b->Drag(50, 50, 400, 60);
  ASSERT_TRUE(a.model.SwitchPage(0, 0, false));
  a.model.SetTool(kToolHollowEllipse);
  a.Drag(500, 500, 600, 600);
  ASSERT_EQ(Held(a.model), Held(b->model));
  const std::vector<ObjectSummary> defaultBefore = SummarizeById(a.model.FindPage(0, 0));
  const std::vector<ObjectSummary> docBefore = SummarizeById(a.model.FindPage(doc, 0));
  ASSERT_EQ(defaultBefore.size(), 3u);
  ASSERT_EQ(docBefore.size(), 1u);

  // Member 6 comes back with an empty whiteboard and does it all again,
  // elsewhere on the page.
  b = std::make_unique<Member>(0x00010006);
  Join(a, *b);
  b->model.SetPrintFolder("print");
  b->model.SetTool(kToolFilledRect);
  b->Drag(20, 700, 120, 800);
  b->model.SetTool(kToolPen);
  b->Drag(400, 900, 500, 1000);
  ASSERT_TRUE(b->model.AddBoard(doc, "memo", 1, 1, true));
  ASSERT_TRUE(b->model.SwitchPage(doc, 0, true));
  b->model.SetTool(kToolLine);
  b->Drag(60, 600, 500, 650);

  // Member 5 holds member 6's new things under the ids member 6 gave them,
  // on the board it made anew.
  const uint32_t keptDoc = 6u << 16 | kBoardNumbers;
  ASSERT_NE(a.model.FindBoard(keptDoc), nullptr);
  EXPECT_EQ(a.model.FindBoard(doc)->name, "memo");
  EXPECT_EQ(a.model.GetPageCount(doc), 1u);
  EXPECT_EQ(SummarizeById(a.model.FindPage(doc, 0)), SummarizeById(b->model.FindPage(doc, 0)));
  EXPECT_EQ(a.model.FindPage(doc, 0)->imagePath, b->model.FindPage(doc, 0)->imagePath);
  // What it held before is unchanged but for the ids it is kept under.
  EXPECT_EQ(a.model.FindBoard(keptDoc)->name, "plan");
  EXPECT_EQ(a.model.GetPageCount(keptDoc), 2u);
  EXPECT_EQ(SummarizeById(a.model.FindPage(keptDoc, 0)), Renumbered(docBefore, {}, keptDoc));
  EXPECT_EQ(a.window.renumbered, (std::vector<std::pair<uint32_t, uint32_t>>{{doc, keptDoc}}));
  // The old document's pages take their images to the names of its id.
  const std::vector<std::pair<std::string, std::string>> moves = {
    {a.model.PageImagePath(doc, 0), a.model.PageImagePath(keptDoc, 0)},
    {a.model.PageImagePath(doc, 1), a.model.PageImagePath(keptDoc, 1)}};
  EXPECT_EQ(a.window.movedImages, moves);
  EXPECT_EQ(a.model.FindPage(keptDoc, 1)->imagePath, a.model.PageImagePath(keptDoc, 1));
  const uint32_t spare = 6u << 16 | kSpareObjectNumbers;
  std::vector<ObjectSummary> expected =
    Renumbered(defaultBefore, {{6u << 16, spare}, {6u << 16 | 1, spare | 1}}, 0);
  for (const ObjectSummary& o : SummarizeById(b->model.FindPage(0, 0)))
    expected.push_back(o);
  std::sort(expected.begin(), expected.end(), [](const ObjectSummary& x, const ObjectSummary& y) {
    return x.fields[kObjectId] < y.fields[kObjectId];
  });
  EXPECT_EQ(SummarizeById(a.model.FindPage(0, 0)), expected);

  // Member 6 erases its new line and drops the board; it moves its new
  // rectangle. Only its new things change at member 5.
  b->model.SetTool(kToolEraser);
  b->Drag(250, 620, 260, 630);
  ASSERT_TRUE(b->model.FindPage(doc, 0)->objects.empty());
  EXPECT_TRUE(a.model.FindPage(doc, 0)->objects.empty());
  EXPECT_EQ(SummarizeById(a.model.FindPage(keptDoc, 0)), Renumbered(docBefore, {}, keptDoc));
  ASSERT_TRUE(b->model.DeleteBoard(doc, true));
  EXPECT_EQ(a.model.FindBoard(doc), nullptr);
  ASSERT_NE(a.model.FindBoard(keptDoc), nullptr);
  ASSERT_TRUE(b->model.SwitchPage(0, 0, false));
  b->model.SetTool(kToolSelect);
  b->Drag(10, 690, 130, 810);
  b->Drag(70, 750, 370, 750);
  const std::vector<ObjectSummary> moved = SummarizeById(b->model.FindPage(0, 0));
  ASSERT_EQ(moved[0].fields[kObjectId], 6u << 16);
  ASSERT_NE(moved[0].fields[kLeft], 20u);
  std::vector<ObjectSummary> atA = SummarizeById(a.model.FindPage(0, 0));
  ASSERT_EQ(atA.size(), 5u);
  EXPECT_EQ(atA[0], defaultBefore[0]) << "member 5's own ellipse";
  EXPECT_EQ(std::vector<ObjectSummary>(atA.begin() + 1, atA.begin() + 3), moved) << "member 6's new things";
  EXPECT_EQ(std::vector<ObjectSummary>(atA.begin() + 3, atA.end()),
            Renumbered({defaultBefore[1], defaultBefore[2]}, {{6u << 16, spare}, {6u << 16 | 1, spare | 1}}, 0))
    << "what member 5 held of member 6 before";

  // Member 5 moves one of the kept objects: the record names its spare id,
  // which a third member holding the same boards kept it under too.
  ASSERT_TRUE(a.model.SwitchPage(0, 0, false));
  a.model.SetTool(kToolSelect);
  a.Drag(5, 5, 105, 105);
  b->callback.sent.clear();
  a.callback.sent.clear();
  a.Drag(50, 50, 80, 50);
  ASSERT_EQ(a.callback.sent.size(), 1u);
  EXPECT_EQ(ReadHeader(a.callback.sent[0].data())[kObjectId], spare);
}

// Member 6 shared a picture board; its fresh whiteboard shares one under
// the same id. Each picture travels as a file on another channel than its
// board's record and may come before or after it; the file of either life
// comes to the same name. Whatever the order, member 5's old board keeps
// the old picture and the new board shows the new one.
TEST(PlaxModel, TheOldAndTheNewPictureOfABoardIdStayApartInEveryOrder)
{
  const uint32_t board = 6u << 16 | 1, kept = 6u << 16 | kBoardNumbers;
  const char* orders[] = {
    "board picture | board picture", "board picture | picture board", "picture board | board picture",
    "picture board | picture board"};
  for (const char* order : orders) {
    SCOPED_TRACE(order);
    Member m(0x00010005);
    m.model.SetPrintFolder("print");
    const std::string name = m.model.PageImagePath(board, 0);
    const char* content = "old";
    for (const char* at = order; *at; ++at) {
      if (*at == '|') {
        content = "new";
      } else if (std::strncmp(at, "board", 5) == 0) {
        const std::vector<uint8_t> r = BuildCreateBoard({board, content, 1, 1});
        ASSERT_EQ(m.model.ApplyAction(r.data(), r.size()), ActionVerdict::kApply);
        at += 4;
      } else if (std::strncmp(at, "picture", 7) == 0) {
        // The engine stores the file whole under its name, then says so.
        m.window.files[name] = content;
        m.model.PageImageArrived(1u << 16);
        at += 6;
      }
    }
    ASSERT_NE(m.model.FindBoard(kept), nullptr);
    EXPECT_EQ(m.model.FindBoard(kept)->name, "old");
    EXPECT_EQ(m.model.FindBoard(board)->name, "new");
    EXPECT_EQ(m.model.FindPage(board, 0)->imagePath, name);
    EXPECT_EQ(m.model.FindPage(kept, 0)->imagePath, m.model.PageImagePath(kept, 0));
    EXPECT_EQ(m.window.files[name], "new");
    EXPECT_EQ(m.window.files[m.model.PageImagePath(kept, 0)], "old");
  }
}

// A record of this member's own earlier whiteboard, on its way as this one
// started, comes after this one made the same ids: this member's things stay
// as they are and the earlier ones are kept under spare ids, the ones the
// others keep them under.
TEST(PlaxModel, ARecordOfTheMembersOwnEarlierWhiteboardIsKeptBesideWhatItHolds)
{
  Member m(0x00010005);
  m.model.SetTool(kToolFilledRect);
  m.Drag(10, 10, 100, 100);
  ASSERT_TRUE(m.model.AddBoard(5u << 16 | 1, "mine", 0, 1, true));
  const std::vector<HeldPage> before = Held(m.model);

  std::vector<uint8_t> line(72, 0);
  const uint32_t fields[18] = {2, 1, 1, 0, 0, 5u << 16, 300, 300, 400, 400, 0, 1, 1, 0, 0, 0, 0, 0};
  std::memcpy(line.data(), fields, sizeof fields);
  ASSERT_EQ(m.model.ApplyAction(line.data(), line.size()), ActionVerdict::kApply);
  const std::vector<uint8_t> board = BuildCreateBoard({5u << 16 | 1, "earlier", 1, 0});
  ASSERT_EQ(m.model.ApplyAction(board.data(), board.size()), ActionVerdict::kApply);

  std::vector<HeldPage> now = Held(m.model);
  ASSERT_EQ(now.size(), 3u);
  EXPECT_EQ(now[1], before[1]) << "this member's board";
  EXPECT_EQ(now[2].board, 5u << 16 | kBoardNumbers);
  EXPECT_EQ(m.model.FindBoard(5u << 16 | kBoardNumbers)->name, "earlier");
  ASSERT_EQ(now[0].objects.size(), 2u);
  EXPECT_EQ(now[0].objects[0], before[0].objects[0]) << "this member's rectangle";
  EXPECT_EQ(now[0].objects[1].fields[kObjectId], 5u << 16 | kSpareObjectNumbers);
  EXPECT_EQ(now[0].objects[1].fields[kLeft], 300u);
  EXPECT_TRUE(m.window.renumbered.empty());
}
