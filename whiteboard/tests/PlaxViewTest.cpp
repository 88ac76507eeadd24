// The whiteboard's windows in process under Wine: the frame made through
// the module interface, drawing with the mouse on the view (pixels of what
// was drawn), received records through the frame's queue, and two
// whiteboards joined through their callbacks showing the same objects.
#include <afxwin.h>

#include <gtest/gtest.h>

#include <objidl.h>
#include <gdiplus.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "BoardTestSupport.h"
#include "MainFrame.h"
#include "MyTabView.h"
#include "NavigationDlg.h"
#include "resource.h"
#include "PlaxView.h"
#include "ScreenCapture.h"
#include "Select.h"
#include "Screenshot.h"
#include "WhiteBoardImpl.h"

#include "PlaxGuiSupport.h"

TEST(PlaxView, FrameStartsWithTheDefaultBoardAndThePen)
{
  // A new frame is checked before SetReady: its title, board 0 as current, and the pen as both the
  // model's tool and the frame's marked tool. Then come the docking bars, the rebar band and the
  // tool tips. Only after the ready call are the pen's fields read, to show width 3 and red.
  Board b(0x00010005, 0);
  ASSERT_TRUE(::IsWindow(b.Frame()));
  // Sixteen wide characters hold "Plax" and its terminator; GetWindowTextW cuts a longer title to
  // 15 characters, so a longer title fails the compare instead of overrunning the buffer.
  wchar_t title[16] = {};
  ::GetWindowTextW(b.Frame(), title, 16);
  EXPECT_STREQ(title, L"Plax");
  ASSERT_NE(b.Model().FindBoard(0), nullptr);
  EXPECT_EQ(b.Model().GetCurrentBoardId(), 0u);
  EXPECT_EQ(b.Model().GetToolCommand(), uint32_t(kToolPen));
  EXPECT_EQ(b.whiteboard.Frame()->MarkedTool(), uint32_t(kToolPen));
  // The frame takes no system-wide Alt+F4 from the other programs.
  EXPECT_FALSE(::UnregisterHotKey(b.Frame(), 10001));
  // Docking on every side, no client edge, and the navigation bar's band
  // in its light blue.
  for (UINT side : {AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_LEFT, AFX_IDW_DOCKBAR_RIGHT, AFX_IDW_DOCKBAR_BOTTOM})
    EXPECT_NE(::GetDlgItem(b.Frame(), int(side)), nullptr) << std::hex << side;
  // Only the client-edge bit is masked on the frame, while the view's whole extended style must be
  // zero, so any extended bit set on the view fails the check.
  EXPECT_EQ(::GetWindowLongW(b.Frame(), GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0);
  EXPECT_EQ(::GetWindowLongW(b.ViewWindow(), GWL_EXSTYLE), 0);
  HWND rebar = ::GetDlgItem(b.Frame(), AFX_IDW_REBAR);
  ASSERT_NE(rebar, nullptr);
  // Only RBBIM_COLORS and RBBIM_CHILD are asked for, so only clrFore, clrBack and hwndChild are
  // filled; RB_GETBANDINFOW reads band 0, which must hold the navigation dialog.
  REBARBANDINFOW band = {};
  band.cbSize = sizeof band;
  band.fMask = RBBIM_COLORS | RBBIM_CHILD;
  ASSERT_TRUE(::SendMessageW(rebar, RB_GETBANDINFOW, 0, reinterpret_cast<LPARAM>(&band)));
  EXPECT_EQ(band.hwndChild, b.whiteboard.Frame()->Navigation().GetSafeHwnd());
  // A COLORREF is 0x00BBGGRR, so 0xFFEFD6 is RGB(214, 239, 255); the band's back and fore colours
  // must both be this one value.
  EXPECT_EQ(band.clrBack, COLORREF(0xFFEFD6));
  EXPECT_EQ(band.clrFore, COLORREF(0xFFEFD6));
  // Every button of the toolbar has its tool tip.
  HWND bar = b.whiteboard.Frame()->ToolBar().GetSafeHwnd();
  // Ids 32771 to 32790 are scanned, and TB_COMMANDTOINDEX returns -1 for an id with no button.
  // Gaps in the range are therefore skipped, and only real buttons are asked for a tip.
  for (UINT id = 32771; id <= 32790; ++id) {
    if (::SendMessageW(bar, TB_COMMANDTOINDEX, id, 0) < 0)
      continue;
    // The notification is built by hand as a tool tip control would send it, with the toolbar as
    // sender and the button id as idFrom. It goes to the frame, whose handler must fill lpszText;
    // a null or empty text fails for that id.
    NMTTDISPINFOW tip = {};
    tip.hdr.hwndFrom = bar;
    tip.hdr.idFrom = id;
    tip.hdr.code = TTN_GETDISPINFOW;
    ::SendMessageW(b.Frame(), WM_NOTIFY, id, reinterpret_cast<LPARAM>(&tip));
    EXPECT_TRUE(tip.lpszText && tip.lpszText[0]) << "no tool tip for " << id;
  }
  // Ready: pen, width 3, red.
  b.whiteboard.SetReady(0);
  // SetReady's effect reaches the model only through messages posted to the frame, so they are
  // pumped before the tool's fields are read.
  ASSERT_TRUE(PumpPosted(b.Frame()));
  // As a COLORREF, 0x0000FF is RGB(255, 0, 0), the red the pickers start on.
  const Fields& f = b.Model().GetTool()->GetFields(0);
  EXPECT_EQ(f[kPenWidthX], 3u);
  EXPECT_EQ(f[kPenColour], 0x0000FFu);
}

TEST(PlaxView, ShapesDrawnWithTheMouseShowInTheirColours)
{
  Board b(0x00010005, 0);
  CPlaxView* v = b.View();
  // Tool, colour and width stay set until changed. Width 5, set for the line, is still in force
  // until it is set back to 3 for the hollow rectangle.
  v->SetTool(kToolFilledRect);
  v->SetColour(RGB(255, 0, 0));
  b.Drag(100, 100, 200, 160);
  v->SetTool(kToolFilledEllipse);
  v->SetColour(RGB(0, 0, 255));
  b.Drag(300, 100, 400, 200);
  v->SetTool(kToolLine);
  v->SetColour(RGB(0, 160, 0));
  v->SetLineWidth(5);
  b.Drag(100, 300, 400, 300);
  v->SetTool(kToolHollowRect);
  v->SetColour(RGB(0, 0, 0));
  v->SetLineWidth(3);
  b.Drag(100, 400, 300, 500);

  ASSERT_EQ(b.Model().GetCurrentPage()->objects.size(), 4u);
  EXPECT_EQ(b.PixelAt(150, 130), RGB(255, 0, 0)) << "inside the filled rectangle";
  EXPECT_EQ(b.PixelAt(350, 150), RGB(0, 0, 255)) << "centre of the filled ellipse";
  // (305, 105) lies inside the ellipse's dragged box (300..400, 100..200) but in its corner,
  // outside the inscribed ellipse. White there shows an ellipse was drawn, not its box.
  EXPECT_EQ(b.PixelAt(305, 105), RGB(255, 255, 255)) << "box corner outside the ellipse";
  EXPECT_EQ(b.PixelAt(250, 300), RGB(0, 160, 0)) << "on the line";
  // y 400 is the top edge of the hollow rectangle dragged from (100, 400), so the width-3 border
  // covers it, while (200, 450) inside stays white.
  EXPECT_EQ(b.PixelAt(200, 400), RGB(0, 0, 0)) << "hollow rectangle's border";
  EXPECT_EQ(b.PixelAt(200, 450), RGB(255, 255, 255)) << "inside the hollow rectangle";
  // The margins are grey.
  const POINT corner = b.Client(0, 0);
  // Client(0, 0) is where the page's origin lands in the view's client area; three pixels left of
  // it is outside the page.
  EXPECT_EQ(PrintedPixel(b.ViewWindow(), corner.x - 3, corner.y + 50), RGB(128, 128, 128));

  ::RedrawWindow(b.Frame(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  // The forced redraw and the pump make the frame paint before the picture is saved. Only the
  // save's success is checked; the file is left in the binary folder.
  PumpPosted(b.Frame());
  const std::wstring path = BinFolder() + L"plax_shapes.png";
  EXPECT_TRUE(kivtest::SaveScreenshotPng(b.Frame(), path.c_str()));
}

TEST(PlaxView, ZoomKeepsThePageCentredAndScalesTheDrawing)
{
  // A red rectangle at (100..200, 100..160) is drawn at full size, then the zoom drops to 50 %.
  // The page must shrink, stay centred, and carry the drawing with it.
  Board b(0x00010005, 0);
  b.View()->SetTool(kToolFilledRect);
  b.View()->SetColour(RGB(255, 0, 0));
  b.Drag(100, 100, 200, 160);
  b.View()->SetZoomPercent(50);
  EXPECT_FLOAT_EQ(b.Model().GetZoom(), 0.5f);
  // At zoom 0.5 the page is 450 wide, half of the 900 that the saved picture test reads at full
  // size.
  EXPECT_EQ(b.Model().PageWidth(), 450);
  RECT client;
  ::GetClientRect(b.ViewWindow(), &client);
  int32_t ox = 0, oy = 0;
  b.Model().GetPageOrigin(ox, oy);
  // The origin centres the page by integer division: a client 1000 wide gives (1000 - 450) / 2 =
  // 275.
  EXPECT_EQ(ox, (client.right - 450) / 2);
  // The probes use the same coordinates as the drag, so 190 falls inside the rectangle's 100..200
  // and 210 outside it only if the drawing scaled along with the page.
  EXPECT_EQ(b.PixelAt(190, 150), RGB(255, 0, 0));
  EXPECT_EQ(b.PixelAt(210, 150), RGB(255, 255, 255));
}

TEST(PlaxView, ReceivedRecordsAreAppliedInOrderFromAnotherThread)
{
  Board b(0x00010005, 0);
  // Null data or a zero length is refused with false, before any record is read.
  EXPECT_FALSE(b.whiteboard.ReceiveAction(nullptr, 72));
  const std::vector<uint8_t> empty(72, 0);
  EXPECT_FALSE(b.whiteboard.ReceiveAction(empty.data(), 0));

  // Add a rectangle, then recolour it: in the other order the change would
  // find nothing to change.
  Fields f{};
  // The change record is written from the same fields as the add, so it carries the same object id
  // and type. Only the operation (1 to 2) and the colours differ, which makes it aim at the object
  // just added.
  f[kMarker] = 2, f[kOperation] = 1, f[kObjectType] = kTypeRectangle, f[kObjectId] = 0x60000;
  f[kLeft] = 100, f[kTop] = 100, f[kRight] = 200, f[kBottom] = 200;
  f[kPenWidthX] = f[kPenWidthY] = 1, f[kPenColour] = f[kBrushColour] = RGB(255, 0, 0);
  std::vector<uint8_t> add(72), change(72);
  WriteHeader(add.data(), f);
  f[kOperation] = 2, f[kPenColour] = f[kBrushColour] = RGB(0, 0, 255);
  WriteHeader(change.data(), f);
  // The thread stands in for the engine. Joining it before the pump ensures both records were
  // handed over, and since one thread hands them over in order, the add is applied before the
  // change.
  std::thread engine([&] {
    EXPECT_TRUE(b.whiteboard.ReceiveAction(add.data(), 72));
    EXPECT_TRUE(b.whiteboard.ReceiveAction(change.data(), 72));
  });
  engine.join();
  ASSERT_TRUE(PumpPosted(b.Frame()));
  const PageInfo* page = b.Model().GetCurrentPage();
  // One object, not two: the change altered the added rectangle instead of adding another.
  ASSERT_EQ(page->objects.size(), 1u);
  EXPECT_EQ(page->objects[0]->GetFields(1)[kPenColour], uint32_t(RGB(0, 0, 255)));
  EXPECT_EQ(b.PixelAt(150, 150), RGB(0, 0, 255));
}

TEST(PlaxView, WithoutTheRightTheViewTakesNoMouse)
{
  Board b(0x00010005, 0);
  // The right is withdrawn twice, to show that a repeated withdrawal leaves the tab view disabled
  // rather than toggling it back.
  b.whiteboard.SetOperateRight(false);
  b.whiteboard.SetOperateRight(false);
  // The change in right reaches the tab view only through posted messages, so each call is
  // followed by a pump before the enabled state is read.
  ASSERT_TRUE(PumpPosted(b.Frame()));
  HWND tabView = b.whiteboard.Frame()->GetTabView()->GetSafeHwnd();
  EXPECT_FALSE(::IsWindowEnabled(tabView));
  b.whiteboard.SetOperateRight(true);
  ASSERT_TRUE(PumpPosted(b.Frame()));
  EXPECT_TRUE(::IsWindowEnabled(tabView));
}

TEST(PlaxView, TwoWhiteboardsShowTheSameObjects)
{
  // Each callback's peer is the other whiteboard, so a record either side sends is received by the
  // other. Bob views at 80 %, so agreement cannot depend on both sides sharing one zoom.
  Board alice(0x00010005, 0), bob(0x00010006, 780);
  alice.callback.peer = &bob.whiteboard;
  bob.callback.peer = &alice.whiteboard;
  bob.View()->SetZoomPercent(80);

  alice.View()->SetTool(kToolFilledRoundRect);
  alice.View()->SetColour(RGB(255, 128, 0));
  alice.Drag(50, 50, 250, 150);
  bob.View()->SetTool(kToolPen);
  bob.View()->SetColour(RGB(128, 0, 128));
  bob.View()->SetLineWidth(4);
  bob.Drag(100, 300, 500, 400);
  alice.View()->SetTool(kToolHollowEllipse);
  alice.View()->SetColour(RGB(0, 0, 255));
  alice.Drag(400, 50, 600, 250);
  // Both frames are pumped, since each side applies the other's records only from its own queue.
  ASSERT_TRUE(PumpPosted(alice.Frame()));
  ASSERT_TRUE(PumpPosted(bob.Frame()));
  EXPECT_EQ(SummarizeById(alice.Model().GetCurrentPage()).size(), 3u);
  EXPECT_EQ(SummarizeById(alice.Model().GetCurrentPage()), SummarizeById(bob.Model().GetCurrentPage()));

  // Bob erases the ellipse; Alice moves the rounded rectangle.
  bob.View()->SetTool(kToolEraser);
  // The eraser's short drag, from (395, 145) to (405, 155), crosses the left point (400, 150) of
  // the ellipse drawn in the box 400..600 by 50..250.
  bob.Drag(395, 145, 405, 155);
  alice.View()->SetTool(kToolSelect);
  // The rubber band (40, 40)..(260, 160) encloses the rounded rectangle at 50..250 by 50..150. The
  // next drag starts inside it at (150, 100) and ends at (170, 500), moving it by (20, 400) to
  // 70..270 by 450..550, which holds the probe (150, 500).
  alice.Drag(40, 40, 260, 160);
  alice.Drag(150, 100, 170, 500);
  ASSERT_TRUE(PumpPosted(alice.Frame()));
  ASSERT_TRUE(PumpPosted(bob.Frame()));
  // Two objects remain: the moved rectangle and Bob's stroke, the ellipse having been erased.
  ASSERT_EQ(alice.Model().GetCurrentPage()->objects.size(), 2u);
  EXPECT_EQ(SummarizeById(alice.Model().GetCurrentPage()), SummarizeById(bob.Model().GetCurrentPage()));
  EXPECT_EQ(bob.PixelAt(150, 500), RGB(255, 128, 0)) << "the moved shape where Alice put it";
  EXPECT_EQ(bob.PixelAt(150, 100), RGB(255, 255, 255)) << "nothing left where it was";

  // A new board with three pages, a switch to its last page and a stroke there.
  ASSERT_TRUE(alice.View()->AddBoard(0x50001, L"新建白板", 0, 3, true));
  // Page index 2 is the last of the three pages, counted from 0. Bob must follow both the board
  // and the page, and the default board's first page must still agree on both sides.
  ASSERT_TRUE(alice.View()->SwitchPage(0x50001, 2, true));
  alice.View()->SetTool(kToolLine);
  alice.Drag(10, 10, 300, 300);
  ASSERT_TRUE(PumpPosted(bob.Frame()));
  EXPECT_EQ(bob.Model().GetCurrentBoardId(), 0x50001u);
  EXPECT_EQ(bob.Model().GetCurrentPageId(), 2u);
  EXPECT_EQ(bob.Model().GetPageCount(0x50001), 3u);
  EXPECT_EQ(SummarizeById(alice.Model().GetCurrentPage()), SummarizeById(bob.Model().GetCurrentPage()));
  EXPECT_EQ(SummarizeById(alice.Model().FindPage(0, 0)), SummarizeById(bob.Model().FindPage(0, 0)));

  // Scroll positions go out from the timer once they change.
  ::SendMessageW(alice.ViewWindow(), WM_VSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), 0);
  // The position is sent only when the view's scroll timer fires, so the test pumps until the
  // count rises instead of checking right after the scroll message.
  ASSERT_TRUE(PumpUntil([&] { return alice.callback.scrolls > 0; }));
}

TEST(PlaxView, TabsFollowTheBoards)
{
  std::vector<std::wstring> boxes;
  int answer = IDNO;
  // The hook records each box's text and returns `answer`, which starts as IDNO so the first
  // delete confirmation is declined. The previous hook is put back at the end.
  AfxMessageBoxHook previous = AfxSetMessageBoxHook([&](HWND, const CString& text, const CString&, UINT) {
    boxes.push_back(text.GetString());
    return answer;
  });
  Board alice(0x00010005, 0), bob(0x00010006, 780);
  alice.callback.peer = &bob.whiteboard;
  bob.callback.peer = &alice.whiteboard;
  CMyTabView* tabs = alice.whiteboard.Frame()->GetTabView();
  TabCtrl& strip = tabs->Strip();
  ASSERT_EQ(strip.GetCount(), 1);
  EXPECT_EQ(std::wstring(strip.GetTabText(strip.GetTab(0)).GetString()), L"默认白板");

  // Before the engine says ready, no new board.
  tabs->OnButtonMenuClicked(&strip, CRect());
  // Before SetReady, the new-board button brings up exactly one box and adds no tab.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], L"系统还没有完成初始化工作,请稍后再试!");
  EXPECT_EQ(strip.GetCount(), 1);

  alice.whiteboard.SetReady(0);
  bob.whiteboard.SetReady(0);
  ASSERT_TRUE(PumpPosted());
  tabs->OnButtonMenuClicked(&strip, CRect());
  ASSERT_TRUE(PumpPosted());
  // After both sides are ready, the button adds a second tab, selects it and switches to it. The
  // first board made this way takes id 0x50001 here and in the later tests.
  ASSERT_EQ(strip.GetCount(), 2);
  EXPECT_EQ(std::wstring(strip.GetTabText(strip.GetTab(1)).GetString()), L"新建白板");
  EXPECT_EQ(strip.GetSel(), strip.GetTab(1));
  EXPECT_EQ(alice.Model().GetCurrentBoardId(), 0x50001u);
  // Bob got the board as a tab and followed the switch.
  TabCtrl& bobStrip = bob.whiteboard.Frame()->GetTabView()->Strip();
  // Bob gets the new board as a tab of the same name and follows the switch, through the records
  // Alice sends to him.
  ASSERT_EQ(bobStrip.GetCount(), 2);
  EXPECT_EQ(std::wstring(bobStrip.GetTabText(bobStrip.GetTab(1)).GetString()), L"新建白板");
  EXPECT_EQ(bob.Model().GetCurrentBoardId(), 0x50001u);

  // Drawing there, then choosing the first tab again.
  alice.View()->SetTool(kToolFilledRect);
  // A rectangle is drawn on the new board just before the tab switch. The switch must leave no
  // mouse capture and no pressed-button state behind from that drag.
  alice.Drag(100, 100, 200, 200);
  tabs->OnTabSelected(&strip, strip.GetTab(0));
  ASSERT_TRUE(PumpPosted());
  EXPECT_EQ(alice.Model().GetCurrentBoardId(), 0u);
  EXPECT_EQ(::GetCapture(), nullptr) << "a tab switch leaves no mouse capture";
  EXPECT_FALSE(alice.Model().IsButtonDown());
  ::RedrawWindow(alice.Frame(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  ASSERT_TRUE(PumpPosted());
  const std::wstring path = BinFolder() + L"plax_tabs.png";
  EXPECT_TRUE(kivtest::SaveScreenshotPng(alice.Frame(), path.c_str()));

  // The default board is never deleted; another is, when the user says yes.
  const CRect first = strip.GetTabRect(strip.GetTab(0));
  // Each click lands 5 pixels inside the tab's top-right corner. On the default board's tab it
  // only brings up the refusal box; on the other tab it asks for confirmation.
  tabs->OnLButtonClick(&strip, strip.GetTab(0), CPoint(first.right - 5, first.top + 5));
  EXPECT_EQ(boxes.back(), L"无法删除系统默认的白板!");
  const CRect second = strip.GetTabRect(strip.GetTab(1));
  tabs->OnLButtonClick(&strip, strip.GetTab(1), CPoint(second.right - 5, second.top + 5));
  EXPECT_EQ(boxes.back(), L"您确定要删除此白板或文档吗?");
  EXPECT_EQ(strip.GetCount(), 2) << "answered no";
  // With the answer now IDYES, the same click deletes the board. After pumping, both sides have
  // one tab left and neither can find board 0x50001.
  answer = IDYES;
  tabs->OnLButtonClick(&strip, strip.GetTab(1), CPoint(second.right - 5, second.top + 5));
  ASSERT_TRUE(PumpPosted());
  EXPECT_EQ(strip.GetCount(), 1);
  EXPECT_EQ(alice.Model().FindBoard(0x50001), nullptr);
  EXPECT_EQ(bobStrip.GetCount(), 1);
  EXPECT_EQ(bob.Model().FindBoard(0x50001), nullptr);
  AfxSetMessageBoxHook(previous);
}

TEST(PlaxView, NavigationBarTurnsThePagesOfTheBoard)
{
  Board b(0x00030005, 0);
  CMyTabView* tabs = b.whiteboard.Frame()->GetTabView();
  CNavigationDlg& nav = b.whiteboard.Frame()->Navigation();
  HWND pages = ::GetDlgItem(nav.GetSafeHwnd(), IDC_NAV_PAGES);
  // Before the extra board, the page list holds one entry. After a five-page board is added and
  // shown, it holds five, and entry index 1 reads as page 2 of 5.
  EXPECT_EQ(::SendMessageW(pages, CB_GETCOUNT, 0, 0), 1);
  ASSERT_TRUE(tabs->AddBoardTab(0x50001, L"plan", 0, 5, false));
  ASSERT_TRUE(tabs->SwitchTo(0x50001, 0, false));
  ASSERT_EQ(::SendMessageW(pages, CB_GETCOUNT, 0, 0), 5);
  wchar_t text[64] = {};
  ::SendMessageW(pages, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(text));
  EXPECT_STREQ(text, L"   第 2 / 5 页");

  // Each press sends the navigation dialog the BN_CLICKED command a real button click would send.
  auto press = [&](int id) { ::SendMessageW(nav.GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); };
  // On page 0, previous stays at 0. Last goes to 4 and moves the page list's selection with it;
  // next on 4 stays at 4; previous then gives 3, and first returns to 0.
  press(IDC_NAV_PREVIOUS);
  EXPECT_EQ(b.Model().GetCurrentPageId(), 0u) << "nothing before the first page";
  press(IDC_NAV_LAST);
  EXPECT_EQ(b.Model().GetCurrentPageId(), 4u);
  EXPECT_EQ(::SendMessageW(pages, CB_GETCURSEL, 0, 0), 4);
  press(IDC_NAV_NEXT);
  EXPECT_EQ(b.Model().GetCurrentPageId(), 4u) << "nothing after the last page";
  press(IDC_NAV_PREVIOUS);
  EXPECT_EQ(b.Model().GetCurrentPageId(), 3u);
  press(IDC_NAV_FIRST);
  EXPECT_EQ(b.Model().GetCurrentPageId(), 0u);

  // Choosing a zoom entry zooms the view.
  HWND zoom = ::GetDlgItem(nav.GetSafeHwnd(), IDC_NAV_ZOOM);
  // The zoom list starts on index 5. CB_SETCURSEL sends no notification, so the CBN_SELCHANGE is
  // sent by hand; index 2 must give zoom 0.7.
  EXPECT_EQ(::SendMessageW(zoom, CB_GETCURSEL, 0, 0), 5);
  ::SendMessageW(zoom, CB_SETCURSEL, 2, 0);
  ::SendMessageW(nav.GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(IDC_NAV_ZOOM, CBN_SELCHANGE), LPARAM(zoom));
  EXPECT_FLOAT_EQ(b.Model().GetZoom(), 0.7f);

  ::RedrawWindow(b.Frame(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  ASSERT_TRUE(PumpPosted());
  const std::wstring path = BinFolder() + L"plax_navigation.png";
  EXPECT_TRUE(kivtest::SaveScreenshotPng(b.Frame(), path.c_str()));

  // The page buttons are drawn from their skins: the first-page button's
  // bar and face (pixels of the picture, which is drawn 1:1 on 18 x 18).
  HWND first = ::GetDlgItem(nav.GetSafeHwnd(), IDC_NAV_FIRST);
  // BS_TYPEMASK isolates the button type, which must be owner-drawn for the skin to be painted.
  EXPECT_EQ(::GetWindowLongW(first, GWL_STYLE) & BS_TYPEMASK, BS_OWNERDRAW);
  // The skin is drawn 1:1 on an 18 x 18 button, so column 4 falls on the |< bar and column 2 on
  // the face beside it.
  EXPECT_EQ(PrintedPixel(first, 4, 8), RGB(30, 60, 140)) << "the bar of |<";
  EXPECT_EQ(PrintedPixel(first, 2, 8), RGB(226, 236, 254)) << "the face";

  // Placement in a bar 600 pixels wide.
  ::SetWindowPos(nav.GetSafeHwnd(), nullptr, 0, 0, 600, 26, SWP_NOZORDER | SWP_NOMOVE);
  // After the dialog is widened to 600 by 26, each control's screen rectangle is mapped into the
  // dialog. The page list must sit at x 250 and the zoom list at x 535.
  RECT r;
  ::GetWindowRect(pages, &r);
  ::MapWindowPoints(nullptr, nav.GetSafeHwnd(), reinterpret_cast<POINT*>(&r), 2);
  EXPECT_EQ(r.left, 250);
  ::GetWindowRect(zoom, &r);
  ::MapWindowPoints(nullptr, nav.GetSafeHwnd(), reinterpret_cast<POINT*>(&r), 2);
  EXPECT_EQ(r.left, 535);
}

TEST(PlaxView, ToolBarChoosesToolsColoursAndWidths)
{
  Board b(0x00010005, 0);
  CPlaxToolBar& bar = b.whiteboard.Frame()->ToolBar();
  ASSERT_TRUE(::IsWindow(bar.GetSafeHwnd()));
  // TB_ISBUTTONCHECKED returns nonzero only for a checked button.
  auto checked = [&](UINT id) { return ::SendMessageW(bar.GetSafeHwnd(), TB_ISBUTTONCHECKED, id, 0) != 0; };
  EXPECT_TRUE(checked(kToolPen));

  // A tool button's command reaches the view through the frame.
  ::SendMessageW(bar.GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(kToolFilledEllipse, BN_CLICKED), 0);
  // One command moves both the model's tool and the toolbar's check: the ellipse button is now
  // checked and the pen's check is cleared.
  EXPECT_EQ(b.Model().GetToolCommand(), uint32_t(kToolFilledEllipse));
  EXPECT_TRUE(checked(kToolFilledEllipse));
  EXPECT_FALSE(checked(kToolPen));

  // The pickers: 9 widths, 28 colours; index 13 is pure blue.
  CColourPickerCB& colours = bar.ColourPicker();
  // Selections 5 and 2 are the start values, red and width 3. Colour index 13 is 0xFF0000, which
  // as a COLORREF is pure blue.
  CColourPickerCB& widths = bar.WidthPicker();
  ASSERT_EQ(colours.GetCount(), 28);
  ASSERT_EQ(widths.GetCount(), 9);
  EXPECT_EQ(colours.GetCurSel(), 5);
  EXPECT_EQ(widths.GetCurSel(), 2);
  // SetCurSel sends no notification, so a WM_COMMAND with CBN_SELCHANGE and the picker's window in
  // lParam stands in for the user's choice.
  colours.SetCurSel(13);
  ::SendMessageW(bar.GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(ID_PLAX_COLOUR, CBN_SELCHANGE), LPARAM(colours.GetSafeHwnd()));
  // The chosen colour reaches the current tool's brush colour as well.
  EXPECT_EQ(b.Model().GetTool()->GetFields(0)[kBrushColour], 0xFF0000u);
  widths.SetCurSel(6);
  ::SendMessageW(bar.GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(ID_PLAX_WIDTH, CBN_SELCHANGE), LPARAM(widths.GetSafeHwnd()));
  // Width index 6 gives 7, just as index 2 gave 3: for these two choices the width is the index
  // plus one.
  EXPECT_EQ(b.Model().GetTool()->GetFields(0)[kPenWidthX], 7u);

  b.Drag(100, 100, 300, 250);
  // The filled ellipse in the box 100..300 by 100..250 has its centre at (200, 175), which must be
  // blue.
  EXPECT_EQ(b.PixelAt(200, 175), RGB(0, 0, 255));
  ::SendMessageW(bar.GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(kToolText, BN_CLICKED), 0);
  ::RedrawWindow(b.Frame(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  ASSERT_TRUE(PumpPosted());
  const std::wstring path = BinFolder() + L"plax_toolbar.png";
  EXPECT_TRUE(kivtest::SaveScreenshotPng(b.Frame(), path.c_str()));

  // The pickers draw their values: the colour picker's face is the chosen
  // blue, the width picker's a line through its middle.
  RECT face;
  ::GetClientRect(colours.GetSafeHwnd(), &face);
  // Column 20 at half the client height lies on the picker's face, where the chosen colour is
  // painted.
  EXPECT_EQ(PrintedPixel(colours.GetSafeHwnd(), 20, face.bottom / 2), RGB(0, 0, 255));
  ::GetClientRect(widths.GetSafeHwnd(), &face);
  const COLORREF line = PrintedPixel(widths.GetSafeHwnd(), 20, face.bottom / 2);
  EXPECT_TRUE(line == RGB(0, 0, 0) || line == RGB(128, 128, 128)) << std::hex << line;

  // Opened, the colour picker shows each of its colours as a swatch.
  static const COLORREF kColours[28] = {
    0x000000, 0xFFFFFF, 0x808080, 0xC0C0C0, 0x000080, 0x0000FF, 0x008080, 0x00FFFF, 0x008000, 0x00FF00,
    0x808000, 0xFFFF00, 0x800000, 0xFF0000, 0x800080, 0xFF00FF, 0x348080, 0x80FFFF, 0x343400, 0x80FF00,
    0xFF8000, 0xFFFF80, 0x803400, 0xFF8080, 0xFF0034, 0x8000FF, 0x003480, 0x3480FF};
  ::SendMessageW(colours.GetSafeHwnd(), CB_SHOWDROPDOWN, TRUE, 0);
  // GetComboBoxInfo gives the drop-down list's own window, which is probed and later checked to
  // hide again.
  COMBOBOXINFO info = {};
  info.cbSize = sizeof info;
  ASSERT_TRUE(::GetComboBoxInfo(colours.GetSafeHwnd(), &info));
  ASSERT_TRUE(::IsWindowVisible(info.hwndList));
  RECT list;
  ::GetClientRect(info.hwndList, &list);
  int shown = 0;
  // For each of the 28 colours, the item's rectangle in the list is fetched. Items scrolled out of
  // the list's client area are skipped; the centre pixel of every visible swatch must equal its
  // kColours entry.
  for (int i = 0; i < 28; ++i) {
    RECT item;
    if (::SendMessageW(info.hwndList, LB_GETITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(&item)) == LB_ERR ||
        item.bottom > list.bottom || item.top < 0)
      continue;
    ++shown;
    EXPECT_EQ(PrintedPixel(info.hwndList, (item.left + item.right) / 2, (item.top + item.bottom) / 2), kColours[i])
      << "colour " << i;
  }
  // At least 20 of the 28 swatches must be visible at once, so the list is not cut down to a few
  // rows.
  EXPECT_GE(shown, 20) << "most of the list shows at once";
  ::RedrawWindow(info.hwndList, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_TRUE(kivtest::SaveScreenshotPng(b.Frame(), (BinFolder() + L"plax_pickers.png").c_str()));
  ::SendMessageW(colours.GetSafeHwnd(), CB_SHOWDROPDOWN, FALSE, 0);
  EXPECT_FALSE(::IsWindowVisible(info.hwndList));
}

TEST(PlaxView, SavedPictureIsThePageAtFullSize)
{
  std::vector<std::wstring> boxes;
  // The hook records each box and answers IDOK. A successful save must show no box; the failing
  // save at the end must show exactly one.
  AfxMessageBoxHook previous = AfxSetMessageBoxHook([&](HWND, const CString& text, const CString&, UINT) {
    boxes.push_back(text.GetString());
    return IDOK;
  });
  Board b(0x00010005, 0);
  b.View()->SetTool(kToolFilledRect);
  b.View()->SetColour(RGB(255, 0, 0));
  b.Drag(100, 100, 200, 160);
  // The zoom is set to 70 % before the save. The file must still hold the page at full size, and
  // the zoom must be back at 0.7 afterwards.
  b.View()->SetZoomPercent(70);

  wchar_t temp[MAX_PATH];
  ::GetTempPathW(MAX_PATH, temp);
  // The process id in the name keeps test runs that share the temp folder from using the same
  // file.
  const std::wstring path = std::wstring(temp) + L"plax_saved_" + std::to_wstring(::GetCurrentProcessId()) + L".bmp";
  ASSERT_TRUE(b.View()->SavePictureTo(path.c_str()));
  EXPECT_FLOAT_EQ(b.Model().GetZoom(), 0.7f) << "the zoom comes back";
  EXPECT_TRUE(boxes.empty());

  HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  std::vector<uint8_t> bmp(::GetFileSize(file, nullptr));
  DWORD got = 0;
  ::ReadFile(file, bmp.data(), DWORD(bmp.size()), &got, nullptr);
  ::CloseHandle(file);
  ::DeleteFileW(path.c_str());
  // 54 bytes are the 14-byte file header plus the 40-byte info header. u32 and u16 read
  // little-endian fields at those header offsets.
  ASSERT_GE(bmp.size(), 54u);
  auto u32 = [&](size_t at) { return uint32_t(bmp[at]) | uint32_t(bmp[at + 1]) << 8 | uint32_t(bmp[at + 2]) << 16 | uint32_t(bmp[at + 3]) << 24; };
  auto u16 = [&](size_t at) { return uint32_t(bmp[at]) | uint32_t(bmp[at + 1]) << 8; };
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(bmp[1], 'M');
  const uint32_t bits = u16(28);
  // The byte count per pixel follows the bit count at offset 28, and any other depth counts as 1.
  // At 32 bits the file size at offset 2 is 900 * 1260 * 4 + 54 = 4536054.
  const uint32_t bytes = bits == 16 ? 2 : bits == 24 ? 3 : bits == 32 ? 4 : 1;
  EXPECT_EQ(u32(2), 900u * 1260u * bytes + 54u);
  EXPECT_EQ(u32(10), 54u);
  EXPECT_EQ(u32(14), 40u);
  EXPECT_EQ(int32_t(u32(18)), 900);
  // A negative height marks rows stored top-down, so row 0 is the page's top and the pixel reader
  // indexes y * 900 + x without flipping. Offset 26 is the planes count and offset 30 the
  // compression, 0 for none.
  EXPECT_EQ(int32_t(u32(22)), -1260);
  EXPECT_EQ(u16(26), 1u);
  EXPECT_EQ(u32(30), 0u);
  ASSERT_EQ(bmp.size(), 900u * 1260u * bytes + 54u);
  ASSERT_EQ(bytes, 4u) << "the test reads 32-bit pixels (the display is 24-bit deep)";
  auto pixel = [&](int x, int y) {
    const uint8_t* p = bmp.data() + 54 + (size_t(y) * 900 + size_t(x)) * 4;
    // Each pixel is stored as blue, green, red and a fourth byte, hence the reversed order in RGB.
    return RGB(p[2], p[1], p[0]);
  };
  // The rectangle dragged at page (100..200, 100..160) appears at those same coordinates in the
  // file, unaffected by the 70 % zoom.
  EXPECT_EQ(pixel(150, 130), RGB(255, 0, 0)) << "the rectangle at its page position";
  EXPECT_EQ(pixel(250, 130), RGB(255, 255, 255));
  EXPECT_EQ(pixel(0, 0), RGB(255, 255, 255)) << "no margin";
  EXPECT_EQ(pixel(899, 1259), RGB(255, 255, 255)) << "no shadow";

  // A drive and folder that cannot be written make the save return false and bring up one failure
  // box.
  EXPECT_FALSE(b.View()->SavePictureTo(L"Z:\\no such folder\\x\\page.bmp"));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], L"保存图片失败!");
  AfxSetMessageBoxHook(previous);
}

// A page saved while a selection is up is the page as its objects draw it:
// neither the selection's drag image nor its dotted frames are part of it.
TEST(PlaxView, APageSavedWithASelectionIsThePageAlone)
{
  Board b(0x00010005, 0);
  b.View()->SetTool(kToolFilledRect);
  b.View()->SetColour(RGB(255, 0, 0));
  b.Drag(100, 100, 200, 160);
  b.View()->SetZoomPercent(80);
  wchar_t temp[MAX_PATH];
  ::GetTempPathW(MAX_PATH, temp);
  const std::wstring path = std::wstring(temp) + L"plax_selected_" + std::to_wstring(::GetCurrentProcessId()) + L".bmp";
  // The helper returns an empty vector when the save fails. Otherwise it reads the file back whole
  // and deletes it, so each call starts from no file.
  auto saved = [&] {
    std::vector<uint8_t> bmp;
    if (!b.View()->SavePictureTo(path.c_str()))
      return bmp;
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    bmp.resize(::GetFileSize(file, nullptr));
    DWORD got = 0;
    ::ReadFile(file, bmp.data(), DWORD(bmp.size()), &got, nullptr);
    ::CloseHandle(file);
    ::DeleteFileW(path.c_str());
    return bmp;
  };
  const std::vector<uint8_t> plain = saved();
  // The size pins the file to 32-bit pixels at 900 by 1260, which the pixel reader below relies
  // on.
  ASSERT_EQ(plain.size(), 900u * 1260u * 4u + 54u) << "the test reads 32-bit pixels";

  b.View()->SetTool(kToolSelect);
  // The rubber band 90..210 by 90..170 encloses the rectangle. The cast confirms the current tool
  // is the select tool and that it now holds a drag image.
  b.Drag(90, 90, 210, 170);
  auto* select = dynamic_cast<CSelect*>(b.Model().GetTool());
  ASSERT_NE(select, nullptr);
  ASSERT_TRUE(select->HasDragImage());
  const std::vector<uint8_t> withSelection = saved();
  ASSERT_EQ(withSelection.size(), plain.size());
  auto pixel = [](const std::vector<uint8_t>& bmp, int x, int y) {
    const uint8_t* p = bmp.data() + 54 + (size_t(y) * 900 + size_t(x)) * 4;
    return RGB(p[2], p[1], p[0]);
  };
  EXPECT_EQ(pixel(withSelection, 150, 130), RGB(255, 0, 0));
  // The frame would lie 2 pixels and half the pen above the rectangle.
  for (int y = 88; y < 99; ++y)
    EXPECT_EQ(pixel(withSelection, 150, y), RGB(255, 255, 255)) << "no dotted frame at y " << y;
  // Every pixel's three colour bytes are compared from offset 54 in steps of 4, skipping the
  // fourth byte; each pixel that differs is counted.
  size_t differing = 0;
  for (size_t i = 54; i < plain.size(); i += 4)
    differing += std::memcmp(&plain[i], &withSelection[i], 3) != 0;
  EXPECT_EQ(differing, 0u) << "pixels that differ from the page saved without a selection";
  // Saving must leave the selection up and the zoom at 0.8 as they were.
  EXPECT_TRUE(select->HasDragImage()) << "the selection stays up";
  EXPECT_FLOAT_EQ(b.Model().GetZoom(), 0.8f);
}

TEST(PlaxView, APageSavedOnADisplayOfFewerThan16BitsCarriesItsColourTable)
{
  // Half red, half white, as the page is drawn: a bitmap like the screen's.
  HDC screen = ::GetDC(nullptr);
  // The bitmap is made compatible with the screen, filled white, and its left half painted red. It
  // is deselected again before being handed to PageBitmapFile.
  HDC mem = ::CreateCompatibleDC(screen);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 900, 10);
  HGDIOBJ old = ::SelectObject(mem, bitmap);
  ::PatBlt(mem, 0, 0, 900, 10, WHITENESS);
  HBRUSH red = ::CreateSolidBrush(RGB(255, 0, 0));
  const RECT left = {0, 0, 450, 10};
  ::FillRect(mem, &left, red);
  ::DeleteObject(red);
  ::SelectObject(mem, old);
  // Whether the display depth given is 1, 4 or 8, the file holds 8-bit pixels after a 256-entry
  // table: 54 + 1024 + 900 * 10 = 10078 bytes. 900 is a multiple of 4, so no row is padded.
  for (int bits : {1, 4, 8}) {
    std::vector<uint8_t> file;
    ASSERT_EQ(PageBitmapFile(screen, bitmap, 900, 10, bits, file), BitmapFileResult::kWritten) << bits;
    auto u32 = [&](size_t at) { return uint32_t(file[at]) | uint32_t(file[at + 1]) << 8 | uint32_t(file[at + 2]) << 16 | uint32_t(file[at + 3]) << 24; };
    auto u16 = [&](size_t at) { return uint32_t(file[at]) | uint32_t(file[at + 1]) << 8; };
    ASSERT_EQ(file.size(), 54u + 256u * 4u + 900u * 10u) << bits;
    EXPECT_EQ(u32(2), file.size());
    EXPECT_EQ(u32(10), 54u + 1024u) << "the pixels follow the colour table";
    EXPECT_EQ(u16(28), 8u);
    EXPECT_EQ(int32_t(u32(22)), -10);
    // Each pixel is an index into the table, which holds its colour.
    auto colour = [&](int x, int y) {
      // The pixels start at 54 + 1024 = 1078, one index byte each. Each table entry at 54 + 4 *
      // index holds blue, green and red, in that order.
      const uint8_t index = file[1078 + size_t(y) * 900 + size_t(x)];
      const uint8_t* entry = file.data() + 54 + 4 * size_t(index);
      return RGB(entry[2], entry[1], entry[0]);
    };
    EXPECT_EQ(colour(100, 5), RGB(255, 0, 0)) << bits;
    EXPECT_EQ(colour(800, 5), RGB(255, 255, 255)) << bits;
  }
  ::DeleteObject(bitmap);
  ::DeleteDC(mem);
  ::ReleaseDC(nullptr, screen);
}

TEST(PlaxView, PenAndEraserShowTheirOwnCursorsOverThePage)
{
  Board b(0x00010005, 0);
  // LoadCursorW returns a shared cursor, so loading the same resource here yields the handle the
  // view sets and the two compare equal.
  HCURSOR pen = ::LoadCursorW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kPenCursorId));
  HCURSOR eraser = ::LoadCursorW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kEraserCursorId));
  ASSERT_NE(pen, nullptr);
  ASSERT_NE(eraser, nullptr);
  // The cursor is placed over page point (200, 200), and WM_SETCURSOR is sent as a mouse move over
  // the client area would send it. GetCursor then returns what the view chose.
  POINT p = b.Client(200, 200);
  ::ClientToScreen(b.ViewWindow(), &p);
  ::SetCursorPos(p.x, p.y);
  auto shown = [&] {
    ::SendMessageW(b.ViewWindow(), WM_SETCURSOR, WPARAM(b.ViewWindow()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    return ::GetCursor();
  };
  b.View()->SetTool(kToolPen);
  EXPECT_EQ(shown(), pen);
  b.View()->SetTool(kToolEraser);
  EXPECT_EQ(shown(), eraser);
  b.View()->SetTool(kToolLine);
  EXPECT_EQ(shown(), ::LoadCursorW(nullptr, IDC_CROSS));
}

TEST(PlaxView, ScrollPositionsGoOutOnceAndComeInClamped)
{
  Board b(0x00010005, 0);
  // Dispatches this thread's messages until the view's scroll timer has
  // ticked `count` more times.
  auto tick = [&](int count) {
    // Messages are counted as WM_TIMER to the view before they are dispatched. The loop gives up
    // after 20 seconds, and the unsigned tick subtraction stays right across the counter's wrap.
    int seen = 0;
    const DWORD start = ::GetTickCount();
    while (seen < count && ::GetTickCount() - start < 20000) {
      MSG msg;
      while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        seen += msg.message == WM_TIMER && msg.hwnd == b.ViewWindow();
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
      }
      // While the count is short, the thread waits up to 50 ms for any input instead of spinning.
      if (seen < count)
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
    return seen >= count;
  };
  // The page as it opens, at the top: nothing to tell anybody.
  ASSERT_TRUE(tick(3));
  // Three ticks at the top with nothing sent: an unchanged starting place is never reported.
  EXPECT_EQ(b.callback.scrolls, 0);
  // Scrolled down, the place goes out once however long it stays.
  ::SendMessageW(b.ViewWindow(), WM_VSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), 0);
  // Three ticks after one page down yield a single report. Its first member stays 0, while the
  // second becomes positive after the vertical scroll.
  ASSERT_TRUE(tick(3));
  ASSERT_EQ(b.callback.positions.size(), 1u);
  EXPECT_EQ(b.callback.positions[0].first, 0);
  EXPECT_GT(b.callback.positions[0].second, 0);
  // Announcing sends the page at once and the place again at the next tick.
  b.callback.sent.clear();
  // Announcing at once sends a record equal to BuildBoardRecord(kOpChange, 0, 0), and the next
  // tick repeats the unchanged place. That gives a second report equal to the first.
  b.whiteboard.AnnounceCurrentPage();
  ASSERT_TRUE(PumpPosted());
  ASSERT_EQ(b.callback.sent.size(), 1u);
  EXPECT_EQ(b.callback.sent[0], BuildBoardRecord(kOpChange, 0, 0));
  ASSERT_TRUE(tick(2));
  ASSERT_EQ(b.callback.positions.size(), 2u);
  EXPECT_EQ(b.callback.positions[1], b.callback.positions[0]);
  // Back at the top: that is a change too.
  ::SendMessageW(b.ViewWindow(), WM_VSCROLL, MAKEWPARAM(SB_TOP, 0), 0);
  // Scrolling back to the top is reported as (0, 0), since it differs from the last place sent.
  ASSERT_TRUE(tick(2));
  ASSERT_EQ(b.callback.positions.size(), 3u);
  EXPECT_EQ(b.callback.positions[2], std::make_pair(0, 0));

  // A received position beyond 100 % is the end of the page, not past it.
  RECT client;
  ::GetClientRect(b.ViewWindow(), &client);
  // The client area must be shorter than the page's total height, or there would be no room to
  // scroll.
  ASSERT_LT(client.bottom, b.Model().TotalHeight());
  // A received 5000 is clamped to the last position Windows allows, nMax - nPage + 1. The received
  // 50 lands at half the total height; a total of 1300 would give 650.
  b.whiteboard.SetScrollPosition(0, 5000);
  ASSERT_TRUE(PumpPosted());
  SCROLLINFO info = {};
  info.cbSize = sizeof(info);
  info.fMask = SIF_ALL;
  ::GetScrollInfo(b.ViewWindow(), SB_VERT, &info);
  EXPECT_EQ(info.nPos, info.nMax - int(info.nPage) + 1) << "at the end";
  b.whiteboard.SetScrollPosition(0, 50);
  ASSERT_TRUE(PumpPosted());
  EXPECT_EQ(b.View()->GetScrollPosition().y, int(b.Model().TotalHeight() / 2));
}

TEST(PlaxView, TextLeftInTheEditWhenAnotherToolIsChosenIsGivenUp)
{
  Board b(0x00010005, 0);
  // The id travels in the low word of wParam with a zero lParam, as a menu or accelerator command
  // would reach the frame.
  auto command = [&](UINT id) { ::SendMessageW(b.Frame(), WM_COMMAND, id, 0); };
  command(kToolText);
  // A drag that starts and ends on one point is a single click, which opens the text tool's edit
  // box.
  b.Drag(100, 100, 100, 100);
  HWND editor = ::FindWindowExW(b.ViewWindow(), nullptr, L"EDIT", nullptr);
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(::IsWindowVisible(editor));
  ::SendMessageW(editor, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"abandoned"));
  // Choosing another tool hides the edit box and empties it, without publishing the typed text.
  command(kToolLine);
  EXPECT_FALSE(::IsWindowVisible(editor));
  EXPECT_EQ(::GetWindowTextLengthW(editor), 0) << "the edit box is empty";

  // The next click with the text tool opens an empty edit box where it is.
  command(kToolText);
  // The next click opens the same edit box again, empty and with nothing sent. Its left edge lies
  // 2 pixels left of the click and its top on the click's row.
  b.Drag(400, 400, 400, 400);
  ASSERT_TRUE(PumpPosted());
  EXPECT_TRUE(b.callback.sent.empty()) << "nothing published";
  EXPECT_TRUE(b.Model().GetCurrentPage()->objects.empty());
  EXPECT_TRUE(::IsWindowVisible(editor));
  EXPECT_EQ(::GetWindowTextLengthW(editor), 0);
  RECT at;
  ::GetWindowRect(editor, &at);
  ::MapWindowPoints(nullptr, b.ViewWindow(), reinterpret_cast<POINT*>(&at), 2);
  const POINT click = b.Client(400, 400);
  EXPECT_EQ(at.left, click.x - 2);
  EXPECT_EQ(at.top, click.y);
}

TEST(PlaxView, TheSelectToolShowsTheMoveCursorOverTheSelectionWithTheButtonUp)
{
  Board b(0x00010005, 0);
  b.View()->SetTool(kToolFilledRect);
  b.Drag(100, 100, 200, 200);
  b.View()->SetTool(kToolSelect);
  // The rubber band ends outside the rectangle it selects.
  b.Drag(90, 90, 300, 300);
  // The rubber band 90..300 encloses the rectangle at 100..200, and the button is released at
  // (300, 300), outside it. The cursor is then sampled with the button up at three points.
  auto shownAt = [&](int x, int y) {
    POINT p = b.Client(x, y);
    ::ClientToScreen(b.ViewWindow(), &p);
    ::SetCursorPos(p.x, p.y);
    ::SendMessageW(b.ViewWindow(), WM_SETCURSOR, WPARAM(b.ViewWindow()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    return ::GetCursor();
  };
  EXPECT_EQ(shownAt(150, 150), ::LoadCursorW(nullptr, IDC_SIZEALL)) << "over the selection";
  EXPECT_EQ(shownAt(400, 400), ::LoadCursorW(nullptr, IDC_ARROW)) << "beside it";
  EXPECT_EQ(shownAt(190, 110), ::LoadCursorW(nullptr, IDC_SIZEALL)) << "over it again";
}

TEST(PlaxView, DeletingTheOnlyOtherBoardWhileOnItShowsTheDefaultBoard)
{
  int answer = IDYES;
  AfxMessageBoxHook previous = AfxSetMessageBoxHook([&](HWND, const CString&, const CString&, UINT) { return answer; });
  Board alice(0x00010005, 0), bob(0x00010006, 780);
  alice.callback.peer = &bob.whiteboard;
  bob.callback.peer = &alice.whiteboard;
  alice.whiteboard.SetReady(0);
  ASSERT_TRUE(PumpPosted());
  // A red rectangle on the default board, then a new board with a blue one.
  alice.View()->SetTool(kToolFilledRect);
  alice.View()->SetColour(RGB(255, 0, 0));
  alice.Drag(100, 100, 200, 200);
  CMyTabView* tabs = alice.whiteboard.Frame()->GetTabView();
  TabCtrl& strip = tabs->Strip();
  // The new-board button makes board 0x50001 and switches to it. A blue rectangle drawn at the
  // same place covers (150, 150) on this board only.
  tabs->OnButtonMenuClicked(&strip, CRect());
  ASSERT_TRUE(PumpPosted());
  ASSERT_EQ(alice.Model().GetCurrentBoardId(), 0x50001u);
  alice.View()->SetColour(RGB(0, 0, 255));
  alice.Drag(100, 100, 200, 200);
  ASSERT_TRUE(PumpPosted());
  ASSERT_EQ(bob.Model().GetCurrentBoardId(), 0x50001u);
  ASSERT_EQ(alice.PixelAt(150, 150), RGB(0, 0, 255));

  // Alice deletes it from its tab while she is on it.
  const CRect second = strip.GetTabRect(strip.GetTab(1));
  // Deleting the board that is shown falls back to tab 0 and board 0, page 0. The page list's
  // selected entry reads page 1 of 1, and the red of the default board shows again.
  tabs->OnLButtonClick(&strip, strip.GetTab(1), CPoint(second.right - 5, second.top + 5));
  ASSERT_TRUE(PumpPosted());
  ASSERT_EQ(strip.GetCount(), 1);
  EXPECT_EQ(strip.GetSel(), strip.GetTab(0));
  EXPECT_EQ(alice.Model().GetCurrentBoardId(), 0u);
  EXPECT_EQ(alice.Model().GetCurrentPageId(), 0u);
  HWND pages = ::GetDlgItem(alice.whiteboard.Frame()->Navigation().GetSafeHwnd(), IDC_NAV_PAGES);
  wchar_t text[64] = {};
  ::SendMessageW(pages, CB_GETLBTEXT, WPARAM(::SendMessageW(pages, CB_GETCURSEL, 0, 0)), reinterpret_cast<LPARAM>(text));
  EXPECT_STREQ(text, L"   第 1 / 1 页");
  EXPECT_EQ(alice.PixelAt(150, 150), RGB(255, 0, 0)) << "the default board's page shows";
  // Bob lost the board too and shows the default board.
  EXPECT_EQ(bob.Model().FindBoard(0x50001), nullptr);
  // The deletion reaches Bob too, who also falls back to the default board and its red rectangle.
  EXPECT_EQ(bob.Model().GetCurrentBoardId(), 0u);
  EXPECT_EQ(bob.PixelAt(150, 150), RGB(255, 0, 0));
  AfxSetMessageBoxHook(previous);
}

// A member deleting a board nobody is looking at moves nobody: the chairman
// presenting the third page of a deck stays there, and so do the others
// following him.
TEST(PlaxView, DeletingABoardThatIsNotShownLeavesThePageAsItIs)
{
  AfxMessageBoxHook previous = AfxSetMessageBoxHook([&](HWND, const CString&, const CString&, UINT) { return IDYES; });
  Board alice(0x00010005, 0), bob(0x00010006, 780);
  alice.callback.peer = &bob.whiteboard;
  bob.callback.peer = &alice.whiteboard;
  bob.callback.chairman = false;
  CMyTabView* aliceTabs = alice.whiteboard.Frame()->GetTabView();
  CMyTabView* bobTabs = bob.whiteboard.Frame()->GetTabView();
  // Alice adds a three-page deck and shows its last page. Bob follows her, and then adds a board
  // of his own, which Alice receives.
  ASSERT_TRUE(aliceTabs->AddBoardTab(0x50001, L"deck", 0, 3, true));
  ASSERT_TRUE(aliceTabs->SwitchTo(0x50001, 2, true));
  ASSERT_TRUE(bobTabs->AddBoardTab(0x60001, L"scratch", 0, 1, true));
  ASSERT_TRUE(PumpPosted());
  ASSERT_EQ(bob.Model().GetCurrentBoardId(), 0x50001u);
  ASSERT_EQ(bob.Model().GetCurrentPageId(), 2u);
  ASSERT_NE(alice.Model().FindBoard(0x60001), nullptr);
  alice.callback.sent.clear();
  bob.callback.sent.clear();

  // Bob deletes his scratch board (as from its tab), Alice gets the deletion.
  ASSERT_EQ(bobTabs->Strip().GetCount(), 3);
  // Bob has three tabs: the default board, the deck and his board. Deleting his board must leave
  // both sides on the deck's third page, with two tabs, tab 1 selected, and page index 2 in the
  // list.
  ASSERT_TRUE(bobTabs->DeleteBoardTab(0x60001, true));
  // Everything posted so far, the deletion among it, has been handled.
  ASSERT_TRUE(PumpPosted());
  ASSERT_EQ(alice.Model().FindBoard(0x60001), nullptr);
  ASSERT_EQ(bob.Model().FindBoard(0x60001), nullptr);
  for (Board* b : {&alice, &bob}) {
    EXPECT_EQ(b->Model().GetCurrentBoardId(), 0x50001u);
    EXPECT_EQ(b->Model().GetCurrentPageId(), 2u);
    TabCtrl& strip = b->whiteboard.Frame()->GetTabView()->Strip();
    EXPECT_EQ(strip.GetCount(), 2);
    EXPECT_EQ(strip.GetSel(), strip.GetTab(1));
    HWND pages = ::GetDlgItem(b->whiteboard.Frame()->Navigation().GetSafeHwnd(), IDC_NAV_PAGES);
    EXPECT_EQ(::SendMessageW(pages, CB_GETCURSEL, 0, 0), 2);
  }
  // Nobody announced a page: Bob sent his deletion alone, Alice nothing.
  ASSERT_EQ(bob.callback.sent.size(), 1u);
  // The sent lists were cleared after setup, so only what followed the deletion counts: one remove
  // record from Bob and nothing from Alice.
  EXPECT_EQ(ReadHeader(bob.callback.sent[0].data())[kOperation], uint32_t(kOpRemove));
  EXPECT_TRUE(alice.callback.sent.empty());
  AfxSetMessageBoxHook(previous);
}

TEST(PlaxView, ScreenCaptureBecomesAPageImageBoard)
{
  wchar_t temp[MAX_PATH];
  ::GetTempPathW(MAX_PATH, temp);
  const std::wstring folder = std::wstring(temp) + L"plax_capture_" + std::to_wstring(::GetCurrentProcessId());
  char ansiFolder[MAX_PATH];
  ::WideCharToMultiByte(CP_ACP, 0, folder.c_str(), -1, ansiFolder, MAX_PATH, nullptr, nullptr);
  Board b(0x00010005, 0);
  b.whiteboard.SetPrintFolder(ansiFolder);
  ::SetWindowPos(b.Frame(), HWND_TOPMOST, 0, 0, 760, 700, SWP_SHOWWINDOW);
  // The frame is made topmost at the screen's corner at 760 by 700, so the red rectangle is on
  // screen when it is captured.
  b.View()->SetTool(kToolFilledRect);
  b.View()->SetColour(RGB(255, 0, 0));
  b.Drag(100, 100, 300, 260);
  ::RedrawWindow(b.Frame(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  ASSERT_TRUE(PumpPosted());
  POINT red = b.Client(200, 180);
  ::ClientToScreen(b.ViewWindow(), &red);

  // Not before the whiteboard is ready, and never without the right.
  b.whiteboard.SetOperateRight(false);
  // Without the right, sharing makes no board and shows no box. With the right but before
  // SetReady, it shows one information box and still makes no board.
  b.whiteboard.ShareScreen();
  ASSERT_TRUE(PumpPosted());
  EXPECT_EQ(b.Model().Boards().size(), 1u);
  b.whiteboard.SetOperateRight(true);
  std::vector<std::pair<std::wstring, UINT>> boxes;
  AfxMessageBoxHook previous = AfxSetMessageBoxHook([&](HWND, const CString& text, const CString&, UINT type) {
    boxes.emplace_back(text.GetString(), type);
    return IDOK;
  });
  b.whiteboard.ShareScreen();
  ASSERT_TRUE(PumpPosted());
  AfxSetMessageBoxHook(previous);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].first, L"系统还没有完成初始化工作,请稍后再试!");
  EXPECT_EQ(boxes[0].second & MB_ICONMASK, UINT(MB_ICONINFORMATION));
  EXPECT_EQ(b.Model().Boards().size(), 1u);
  b.whiteboard.SetReady(0);
  b.callback.sent.clear();
  b.whiteboard.ShareScreen();
  ASSERT_TRUE(PumpPosted());

  const std::wstring image = folder + L"\\5\\65536.jpg";
  // The captured image must exist as a file under the print folder, at the path built above.
  EXPECT_NE(::GetFileAttributesW(image.c_str()), INVALID_FILE_ATTRIBUTES);
  ASSERT_NE(b.Model().FindBoard(0x50001), nullptr);
  EXPECT_EQ(b.Model().FindBoard(0x50001)->kind, 1u);
  EXPECT_EQ(b.Model().GetCurrentBoardId(), 0x50001u);
  ASSERT_FALSE(b.callback.sent.empty());
  // The first record sent is the 336-byte board creation, which declares a kind-1 board with one
  // page.
  EXPECT_EQ(b.callback.sent[0].size(), 336u) << "the board is announced";
  const BoardCreation created = ReadCreateBoard(b.callback.sent[0].data());
  EXPECT_EQ(created.kind, 1u);
  EXPECT_EQ(created.pageCount, 1u);

  // The page shows the screen, scaled to the page's width: the red shape is there.
  const double scale = std::min(900.0, double(::GetSystemMetrics(SM_CXSCREEN))) / ::GetSystemMetrics(SM_CXSCREEN);
  const COLORREF seen = b.PixelAt(int(red.x * scale), int(red.y * scale));
  // Bounds are used rather than an exact red, since the pixel comes from a scaled capture.
  EXPECT_GT(GetRValue(seen), 200);
  EXPECT_LT(GetGValue(seen), 60);
  EXPECT_LT(GetBValue(seen), 60);
  ::RedrawWindow(b.Frame(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  ASSERT_TRUE(PumpPosted());
  const std::wstring shot = BinFolder() + L"plax_capture.png";
  // The file is removed first and then the two folders, innermost first, because RemoveDirectoryW
  // removes only empty folders.
  EXPECT_TRUE(kivtest::SaveScreenshotPng(b.Frame(), shot.c_str()));
  ::DeleteFileW(image.c_str());
  ::RemoveDirectoryW((folder + L"\\5").c_str());
  ::RemoveDirectoryW(folder.c_str());
}
