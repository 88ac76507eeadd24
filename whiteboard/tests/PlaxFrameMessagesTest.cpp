// What reaches the whiteboard's frame from the module interface, in process
// under Wine: other members' boards whatever this member's own print limit,
// the data-operation right taken away in the middle of the member's work,
// and a record message that did not come from the interface.
#include <afxwin.h>

#include <gtest/gtest.h>

#include <objidl.h>
#include <gdiplus.h>

#include <string>
#include <thread>
#include <vector>

#include "BoardTestSupport.h"
#include "MainFrame.h"
#include "MyTabView.h"
#include "PlaxView.h"
#include "WhiteBoardImpl.h"
#include "resource.h"

#include "PlaxGuiSupport.h"

namespace {

// A filled rectangle of member 6 on the default page.
std::vector<uint8_t> Rectangle(uint32_t objectId, int32_t left, COLORREF colour)
{
  Fields f{};
  f[kMarker] = 2, f[kOperation] = kOpAdd, f[kObjectType] = kTypeRectangle, f[kObjectId] = objectId;
  f[kLeft] = uint32_t(left), f[kTop] = 100, f[kRight] = uint32_t(left + 100), f[kBottom] = 200;
  f[kPenWidthX] = f[kPenWidthY] = 1, f[kPenColour] = f[kBrushColour] = colour;
  std::vector<uint8_t> record(kHeaderSize);
  WriteHeader(record.data(), f);
  return record;
}

} // namespace

TEST(PlaxFrame, TheTabViewClipsItsSiblingsAndHasABorder)
{
  Board b(0x00010005, 0);
  const LONG_PTR style = ::GetWindowLongPtrW(b.whiteboard.Frame()->GetTabView()->GetSafeHwnd(), GWL_STYLE);
  EXPECT_EQ(style & (WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_BORDER),
            LONG_PTR(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_BORDER));
}

// The print page limit bounds what this member prints; another member's
// document, picture or screen capture comes as its sender's limit allowed.
TEST(PlaxFrame, BoardsOfOthersAreTakenWhateverThisMembersPrintLimit)
{
  for (const uint32_t limit : {100u, 0u}) {
    Board b(0x00010005, 0);
    b.whiteboard.SetMaxPrintPages(limit);
    const struct {
      uint32_t id;
      const char* name;
      uint32_t pages;
    } shared[] = {{6u << 16 | 1, "report.doc", 150}, {6u << 16 | 2, "photo.jpg", 1}, {6u << 16 | 3, "capture", 1}};
    for (const auto& s : shared) {
      const std::vector<uint8_t> record = BuildCreateBoard({s.id, s.name, s.pages, 1});
      ASSERT_TRUE(b.whiteboard.ReceiveAction(record.data(), uint32_t(record.size())));
    }
    ASSERT_TRUE(PumpPosted(b.Frame()));
    for (const auto& s : shared)
      EXPECT_EQ(b.Model().GetPageCount(s.id), s.pages) << s.name << " at a member whose limit is " << limit;
    EXPECT_EQ(b.whiteboard.Frame()->GetTabView()->Strip().GetCount(), 4) << "limit " << limit;
  }
}

// The engines relay every member's records, and a member's own whiteboard
// is what keeps it off the boards without the right: a selection
// recoloured or a stroke finished after the right went must not go out.
TEST(PlaxFrame, LosingTheRightEndsTheSelectionAndTheDrawing)
{
  Board alice(0x00010005, 0), bob(0x00010006, 780);
  alice.callback.peer = &bob.whiteboard;
  bob.callback.peer = &alice.whiteboard;
  CPlaxToolBar& bar = alice.whiteboard.Frame()->ToolBar();
  auto command = [&](UINT id, UINT code, HWND from) {
    ::SendMessageW(bar.GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(id, code), LPARAM(from));
  };
  auto colour = [&](int index) {
    bar.ColourPicker().SetCurSel(index);
    command(ID_PLAX_COLOUR, CBN_SELCHANGE, bar.ColourPicker().GetSafeHwnd());
  };
  auto setRight = [&](bool granted) {
    alice.whiteboard.SetOperateRight(granted);
    ASSERT_TRUE(PumpPosted(alice.Frame()));
  };

  command(kToolFilledRect, BN_CLICKED, nullptr);
  colour(0);  // black
  alice.Drag(100, 100, 200, 200);
  ASSERT_TRUE(PumpPosted(bob.Frame()));
  ASSERT_EQ(bob.PixelAt(150, 150), RGB(0, 0, 0));

  // Alice selects the rectangle, then loses the right.
  command(kToolSelect, BN_CLICKED, nullptr);
  alice.Drag(90, 90, 210, 210);
  ASSERT_TRUE(alice.Model().GetCurrentPage()->objects[0]->IsSelected());
  setRight(false);
  EXPECT_FALSE(alice.Model().GetCurrentPage()->objects[0]->IsSelected());
  alice.callback.sent.clear();
  colour(13);  // blue, twice: the second would send what the first selected
  colour(13);
  ASSERT_TRUE(PumpPosted(bob.Frame()));
  EXPECT_TRUE(alice.callback.sent.empty());
  EXPECT_EQ(alice.PixelAt(150, 150), RGB(0, 0, 0));
  EXPECT_EQ(bob.PixelAt(150, 150), RGB(0, 0, 0));
  setRight(true);

  // A stroke under way when the right goes is not finished by a later drag.
  command(kToolPen, BN_CLICKED, nullptr);
  HWND view = alice.ViewWindow();
  const POINT start = alice.Client(400, 100), on = alice.Client(450, 150), later = alice.Client(500, 400);
  ::SendMessageW(view, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(start.x, start.y));
  ::SendMessageW(view, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(on.x, on.y));
  setRight(false);
  setRight(true);
  alice.callback.sent.clear();
  ::SendMessageW(view, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(later.x, later.y));
  ::SendMessageW(view, WM_LBUTTONUP, 0, MAKELPARAM(later.x, later.y));
  ASSERT_TRUE(PumpPosted(bob.Frame()));
  EXPECT_TRUE(alice.callback.sent.empty());
  EXPECT_EQ(alice.Model().GetCurrentPage()->objects.size(), 1u);
  // The next stroke holds its own points only.
  alice.Drag(600, 100, 700, 120);
  ASSERT_TRUE(PumpPosted(bob.Frame()));
  ASSERT_EQ(alice.callback.sent.size(), 1u);
  EXPECT_EQ(ReadStrokePoints(alice.callback.sent[0].data(), alice.callback.sent[0].size()).size(), 3u);
  EXPECT_EQ(SummarizeById(alice.Model().GetCurrentPage()), SummarizeById(bob.Model().GetCurrentPage()));
}

// WM_USER+100 carries, from the module interface, a new[] copy of a record
// and its length. Anybody may post that message to the frame: the frame
// reads nothing a message carries, only its own queue of copies.
TEST(PlaxFrame, ARecordMessageFromOutsideTheInterfaceDoesNothing)
{
  Board b(0x00010005, 0);
  const std::vector<uint8_t> forged = Rectangle(6u << 16, 100, RGB(0, 0, 255));
  const std::vector<uint8_t> marker = Rectangle(6u << 16 | 1, 400, RGB(255, 0, 0));
  std::thread outside([&] {
    const HWND frame = b.Frame();
    EXPECT_TRUE(::PostMessageW(frame, WM_USER + 100, WPARAM(forged.data()), LPARAM(forged.size())));
    EXPECT_TRUE(::PostMessageW(frame, WM_USER + 100, WPARAM(0x1234), LPARAM(72)));
    EXPECT_TRUE(::PostMessageW(frame, WM_USER + 100, 0, LPARAM(-1)));
  });
  outside.join();
  // A record through the interface after them shows that they were handled.
  ASSERT_TRUE(b.whiteboard.ReceiveAction(marker.data(), uint32_t(marker.size())));
  ASSERT_TRUE(PumpUntil([&] { return b.Model().GetCurrentPage()->objects.size() == 1; }));
  ASSERT_TRUE(PumpPosted(b.Frame()));
  ASSERT_EQ(b.Model().GetCurrentPage()->objects.size(), 1u);
  EXPECT_EQ(b.Model().GetCurrentPage()->objects[0]->ObjectId(), 6u << 16 | 1);
  EXPECT_EQ(b.PixelAt(450, 150), RGB(255, 0, 0));
  EXPECT_EQ(b.PixelAt(150, 150), RGB(255, 255, 255));
  EXPECT_EQ(forged, Rectangle(6u << 16, 100, RGB(0, 0, 255))) << "the sender's memory is its own";
}
