// What reaches the whiteboard's frame from the module interface, in process
// under Wine: other members' boards whatever this member's own print limit,
// the data-operation right taken away in the middle of the member's work,
// and a record message that did not come from the interface.
#include <afxwin.h>

#include <gtest/gtest.h>

#include <objidl.h>
#include <gdiplus.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "BoardTestSupport.h"
#include "ImportPatch.h"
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

// The frame's wake-up post fails as it does when the window thread's queue
// is full (Wine's queues never are).
using PostFunction = BOOL(WINAPI*)(HWND, UINT, WPARAM, LPARAM);
PostFunction g_post = nullptr;
std::atomic<bool> g_wakeUpsFail{false};

BOOL WINAPI FailingWakeUps(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  if (g_wakeUpsFail && message == WM_PLAX_ACTION) {
    ::SetLastError(ERROR_NOT_ENOUGH_QUOTA);
    return FALSE;
  }
  return g_post(window, message, wParam, lParam);
}

std::vector<uint32_t> ObjectIds(const PageInfo* page)
{
  std::vector<uint32_t> ids;
  for (const auto& object : page->objects)
    ids.push_back(object->ObjectId());
  return ids;
}

} // namespace

// The posted-message limit is the whole window thread's: a record whose
// wake-up cannot be posted is applied all the same, in its order, by a
// wake-up still waiting or, with none, by the frame itself.
TEST(PlaxFrame, ARecordWhoseWakeUpCannotBePostedIsAppliedAllTheSame)
{
  Board b(0x00010005, 0);
  kivtest::ImportPatch patch(::GetModuleHandleW(nullptr), "user32.dll", "PostMessageW",
                             reinterpret_cast<void*>(&FailingWakeUps));
  ASSERT_TRUE(patch.Applied());
  g_post = reinterpret_cast<PostFunction>(patch.Original());
  const std::vector<uint8_t> first = Rectangle(6u << 16, 100, RGB(255, 0, 0));
  const std::vector<uint8_t> second = Rectangle(6u << 16 | 1, 300, RGB(0, 0, 255));
  const std::vector<uint8_t> third = Rectangle(6u << 16 | 2, 500, RGB(0, 255, 0));
  std::thread engine([&] {
    EXPECT_TRUE(b.whiteboard.ReceiveAction(first.data(), uint32_t(first.size()))) << "its wake-up waits";
    g_wakeUpsFail = true;
    EXPECT_TRUE(b.whiteboard.ReceiveAction(second.data(), uint32_t(second.size())));
    g_wakeUpsFail = false;
  });
  engine.join();
  ASSERT_TRUE(PumpPosted(b.Frame()));
  EXPECT_EQ(ObjectIds(b.Model().GetCurrentPage()), (std::vector<uint32_t>{6u << 16, 6u << 16 | 1}));

  // No wake-up waits now.
  g_wakeUpsFail = true;
  std::thread([&] { EXPECT_TRUE(b.whiteboard.ReceiveAction(third.data(), uint32_t(third.size()))); }).join();
  const bool applied = PumpUntil([&] { return b.Model().GetCurrentPage()->objects.size() == 3; });
  g_wakeUpsFail = false;
  ASSERT_TRUE(applied);
  EXPECT_EQ(ObjectIds(b.Model().GetCurrentPage()), (std::vector<uint32_t>{6u << 16, 6u << 16 | 1, 6u << 16 | 2}));
  EXPECT_EQ(b.PixelAt(550, 150), RGB(0, 255, 0));
}

// The engine may go once it has destroyed its whiteboard, while the client
// still shows the frame: the frame then calls the engine's callback no more.
TEST(PlaxFrame, AFrameLeftAfterItsInterfaceIsDestroyedCallsTheEngineNoMore)
{
  auto* whiteboard = new CWhiteBoardImpl;
  RelayCallback callback;
  whiteboard->SetLocalId(0x00010005);
  whiteboard->SetCallback(&callback);
  const HWND frame = static_cast<HWND>(whiteboard->GetWindowHandle());
  ::SetWindowPos(frame, HWND_TOP, 0, 0, 760, 700, SWP_SHOWWINDOW);
  const HWND view = whiteboard->Frame()->GetView()->GetSafeHwnd();
  // Made after it, so that its scroll timer ticks after the first one's.
  Board marker(0x00010006, 780);
  ASSERT_TRUE(PumpPosted());
  delete whiteboard;
  callback.scrolls = 0;
  marker.callback.scrolls = 0;
  ::SendMessageW(view, WM_VSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), 0);
  ::SendMessageW(marker.ViewWindow(), WM_VSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), 0);
  ASSERT_GT(::GetScrollPos(view, SB_VERT), 0);
  // The later marker: the other frame reports its new position twice.
  ASSERT_TRUE(PumpUntil([&] { return marker.callback.scrolls >= 1; }));
  ::SendMessageW(marker.ViewWindow(), WM_VSCROLL, MAKEWPARAM(SB_TOP, 0), 0);
  ASSERT_TRUE(PumpUntil([&] { return marker.callback.scrolls >= 2; }));
  EXPECT_EQ(callback.scrolls, 0);
  ::DestroyWindow(frame);
}

// The client may destroy the frame's window before the engine lets go of
// its whiteboard: what the engine still calls finds no frame and is refused.
TEST(PlaxFrame, AnInterfaceWhoseFrameIsGoneTakesNothing)
{
  auto* whiteboard = new CWhiteBoardImpl;
  const HWND frame = static_cast<HWND>(whiteboard->GetWindowHandle());
  ASSERT_TRUE(::DestroyWindow(frame));
  ASSERT_FALSE(::IsWindow(frame));
  EXPECT_EQ(whiteboard->Frame(), nullptr);
  const std::vector<uint8_t> record = Rectangle(6u << 16, 100, RGB(255, 0, 0));
  std::thread([&] { EXPECT_FALSE(whiteboard->ReceiveAction(record.data(), uint32_t(record.size()))); }).join();
  whiteboard->SetLocalId(0x00010005);
  whiteboard->SetPrintFolder("C:\\print");
  whiteboard->SetMaxPrintPages(10);
  whiteboard->SetCallback(nullptr);
  whiteboard->Refresh(0);
  delete whiteboard;
  ASSERT_TRUE(PumpPosted());
}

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
