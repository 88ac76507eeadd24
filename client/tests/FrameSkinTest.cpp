// The frame's skins on screen: the title bar tiles its picture across and
// shows its buttons' pictures (the close button red under the cursor); the
// data tabs show their pictures, the checked tab its down picture, and the
// full-screen button its other picture while the full-screen window is
// open; the side bars tile their picture below their page; the member
// list's header draws its items on the bar picture with the sort mark's
// picture; the collapsing bars tile the splitter pictures beside the
// program; the menu bar holds its picture; the control panel's buttons,
// header, filter mark and level meters show their pictures by state and
// level; the status band's hidden network button holds its picture. The colours checked here are
// those res/make_skins.py draws at these places.
#include <afxwin.h>

#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "ChatDlg.h"
#include "ClientMessages.h"
#include "ClientTestSupport.h"
#include "ControlPanelDlg.h"
#include "FakeKIVProtocol.h"
#include "FullScreenDialog.h"
#include "MainFrame.h"
#include "MainView.h"
#include "MenuDlg.h"
#include "ProtocolCallback.h"
#include "Screenshot.h"
#include "SortListCtrl.h"
#include "StatusDialog.h"
#include "TabDlg.h"
#include "TelescopicBar.h"
#include "TitleBar.h"
#include "VideoPanelDlg.h"

namespace {

using namespace clienttest;

// The pictures' colours.
constexpr COLORREF kBorder = RGB(60, 80, 140);
constexpr COLORREF kNormal = RGB(176, 200, 240);
constexpr COLORREF kOver = RGB(206, 224, 250);
constexpr COLORREF kDown = RGB(240, 246, 255);
constexpr COLORREF kCornerMark = RGB(46, 64, 94);
constexpr COLORREF kTitleButton = RGB(40, 70, 140);
constexpr COLORREF kCloseHot = RGB(200, 50, 40);
constexpr COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kTabMarks[6] = {RGB(0, 150, 70),  RGB(30, 110, 220), RGB(230, 140, 0),
                               RGB(150, 90, 40), RGB(180, 40, 160), RGB(200, 40, 40)};

// Row r of the side bars' tile (bitmap 129, 29 rows).
COLORREF TileRow(int r) { return RGB(140 - 2 * r, 170 - 2 * r, 230 - 2 * r); }
bool IsTileColour(COLORREF c)
{
  const int r = GetRValue(c);
  return r >= 84 && r <= 140 && (140 - r) % 2 == 0 && GetGValue(c) == r + 30 && GetBValue(c) == r + 90;
}
// Row y of the title picture (bitmap 183), lifted in its first column.
COLORREF TitleRow(int y, int lift) { return RGB(70 - 2 * y + lift, 110 - 2 * y + lift, 190 - 3 * y + lift); }

class SkinEngine : public FakeKIVProtocol
{
public:
  bool IsLayoutChangeAllowed() override { return true; }
  int GetSpeechInputLevel(unsigned* level) override
  {
    *level = micLevel;
    return 0;
  }
  int GetSpeechOutputLevel(unsigned* level) override
  {
    *level = speakerLevel;
    return 0;
  }
  unsigned micLevel = 0, speakerLevel = 0;
  int GetConferenceInfo(ConferenceRecord* info) override
  {
    info->name = "例会";
    info->conferenceMode = 1;
    return 0;
  }
};

int TestScreenWidth() { return 1600; }
int TestScreenHeight() { return 900; }
RECT TestWorkArea() { return {0, 0, 1600, 900}; }

// A pixel of the window's client area as the screen shows it.
COLORREF At(CWnd& window, int x, int y)
{
  POINT p = {x, y};
  ::ClientToScreen(window.m_hWnd, &p);
  HDC screen = ::GetDC(nullptr);
  const COLORREF c = ::GetPixel(screen, p.x, p.y);
  ::ReleaseDC(nullptr, screen);
  return c;
}

void Paint(CWnd& window)
{
  window.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

// What a window paints reaches the screen a little later: wait until the
// pixel shows the colour (or the deadline passes; the checks that follow
// then tell what is wrong).
void Settle(CWnd& window, int x, int y, COLORREF expected)
{
  PumpUntil([&] { return At(window, x, y) == expected; });
}

class FrameSkins : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ::OleInitialize(nullptr);
    AfxInitRichEdit2();
    CVideoPanelDlg::ScreenWidth = TestScreenWidth;
    CMainView::ScreenHeight = TestScreenHeight;
    CMainFrame::WorkArea = TestWorkArea;
    m_frame = std::make_unique<CMainFrame>(&m_engine, &m_sink);
    m_frame->SetQuitOnDestroy(false);
    ASSERT_TRUE(m_frame->Create(CRect(0, 0, 1600, 900)));
    m_frame->ShowWindow(SW_SHOW);
    m_frame->RecalcLayout();
    Paint(*m_frame);
    Settle(m_frame->TitleBar(), 645, 1, TitleRow(1, 0));
  }
  void TearDown() override
  {
    m_frame.reset();
    CVideoPanelDlg::ScreenWidth = m_savedWidth;
    CMainView::ScreenHeight = m_savedHeight;
    CMainFrame::WorkArea = m_savedWork;
  }

  SkinEngine m_engine;
  CProtocolCallback m_sink;
  std::unique_ptr<CMainFrame> m_frame;
  int (*m_savedWidth)() = CVideoPanelDlg::ScreenWidth;
  int (*m_savedHeight)() = CMainView::ScreenHeight;
  RECT (*m_savedWork)() = CMainFrame::WorkArea;
};

TEST_F(FrameSkins, TitleBarTilesItsPictureAndSkinsItsButtons)
{
  CTitleBar& title = m_frame->TitleBar();
  CRect client;
  title.GetClientRect(&client);
  EXPECT_EQ(client.Height(), 27);  // the title picture's height
  Paint(title);
  Settle(title, 645, 1, TitleRow(1, 0));
  // Copy after copy across the bar: the lighter first column every 32 pixels.
  for (int x : {640, 960, 1280})
    for (int y : {1, 13, 25}) {
      EXPECT_EQ(At(title, x, y), TitleRow(y, 8)) << x << "," << y;
      EXPECT_EQ(At(title, x + 5, y), TitleRow(y, 0)) << x << "," << y;
    }

  CxSkinButton& minimise = title.MinimiseButton();
  CxSkinButton& close = title.CloseButton();
  CRect button;
  close.GetClientRect(&button);
  EXPECT_EQ(button.Size(), CSize(20, 21));
  EXPECT_EQ(At(minimise, 3, 3), kTitleButton);
  EXPECT_EQ(At(minimise, 7, 14), kWhite);  // the minimise bar
  EXPECT_EQ(At(close, 3, 3), kTitleButton);
  EXPECT_EQ(At(close, 6, 6), kWhite);  // the cross
  // Under the cursor the close button turns red, and back when it leaves.
  close.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  close.UpdateWindow();
  Settle(close, 3, 3, kCloseHot);
  EXPECT_EQ(At(close, 3, 3), kCloseHot);
  EXPECT_EQ(At(minimise, 3, 3), kTitleButton);
  close.SendMessage(WM_MOUSELEAVE);
  close.UpdateWindow();
  Settle(close, 3, 3, kTitleButton);
  EXPECT_EQ(At(close, 3, 3), kTitleButton);
}

TEST_F(FrameSkins, DataTabsShowTheirPicturesAndTheCheckedTabDown)
{
  CTabDlg* tabs = m_frame->DataTabs();
  ASSERT_NE(tabs, nullptr);
  auto expectShown = [&](int shown) {
    Paint(*tabs);
    Settle(tabs->Button(shown), 85, 5, kDown);
    Settle(tabs->Button(shown == 0 ? 1 : 0), 85, 5, kNormal);
    for (int i = 0; i < 6; ++i) {
      CTabButton& b = tabs->Button(i);
      CRect r;
      b.GetClientRect(&r);
      EXPECT_EQ(r.Size(), CSize(90, 30));
      EXPECT_EQ(At(b, 0, 0), kBorder) << "tab " << i;
      EXPECT_EQ(At(b, 85, 5), i == shown ? kDown : kNormal) << "tab " << i;
      EXPECT_EQ(At(b, 9, 14), kTabMarks[i]) << "tab " << i;
      EXPECT_EQ(tabs->IsDlgButtonChecked(CTabDlg::TabButton(i)), i == shown ? BST_CHECKED : BST_UNCHECKED);
    }
  };
  expectShown(0);
  m_frame->MainView()->SendMessage(WM_DATA_LAYOUT, 3, 1);
  expectShown(3);

  // Under the cursor: the over picture.
  CTabButton& browsing = tabs->Button(1);
  browsing.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(40, 10));
  browsing.UpdateWindow();
  Settle(browsing, 85, 5, kOver);
  EXPECT_EQ(At(browsing, 85, 5), kOver);
  browsing.SendMessage(WM_MOUSELEAVE);
  browsing.UpdateWindow();
  Settle(browsing, 85, 5, kNormal);
  EXPECT_EQ(At(browsing, 85, 5), kNormal);
}

// Two pixels of what the skinned button draws in its normal state (drawn
// off screen: the full-screen window may not have reached the screen yet
// when the probe runs).
std::pair<COLORREF, COLORREF> Drawn(CxSkinButton& button, POINT a, POINT b)
{
  CRect r;
  button.GetClientRect(&r);
  HDC screen = ::GetDC(nullptr);
  HDC memory = ::CreateCompatibleDC(screen);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, r.Width(), r.Height());
  ::ReleaseDC(nullptr, screen);
  HGDIOBJ old = ::SelectObject(memory, bitmap);
  DRAWITEMSTRUCT item = {};
  item.CtlType = ODT_BUTTON;
  item.itemAction = ODA_DRAWENTIRE;
  item.hwndItem = button.m_hWnd;
  item.hDC = memory;
  item.rcItem = r;
  button.DrawItem(&item);
  const std::pair<COLORREF, COLORREF> pixels(::GetPixel(memory, a.x, a.y), ::GetPixel(memory, b.x, b.y));
  ::SelectObject(memory, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  return pixels;
}

// Reads the full-screen button while the tab dialog is shown full screen,
// then closes that window.
struct FullScreenProbe
{
  static CTabDlg* tabs;
  static bool seen;
  static COLORREF corner, inner;
  static void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD)
  {
    if (tabs == nullptr || tabs->FullScreen() == nullptr)
      return;
    ::KillTimer(nullptr, id);
    if (!seen) {
      const auto pixels = Drawn(tabs->FullScreenButton(), {3, 3}, {9, 8});
      corner = pixels.first;
      inner = pixels.second;
      seen = true;
    }
    tabs->FullScreen()->PostMessage(WM_CLOSE);
  }
};
CTabDlg* FullScreenProbe::tabs = nullptr;
bool FullScreenProbe::seen = false;
COLORREF FullScreenProbe::corner = 0;
COLORREF FullScreenProbe::inner = 0;

TEST_F(FrameSkins, FullScreenButtonShowsWhereItLeadsTo)
{
  CTabDlg* tabs = m_frame->DataTabs();
  CxSkinButton& button = tabs->FullScreenButton();
  CRect r;
  button.GetClientRect(&r);
  EXPECT_EQ(r.Size(), CSize(28, 26));
  Paint(button);
  Settle(button, 3, 3, kCornerMark);
  // Corner marks pointing out: into full screen.
  EXPECT_EQ(At(button, 3, 3), kCornerMark);
  EXPECT_EQ(At(button, 9, 8), kNormal);

  FullScreenProbe::tabs = tabs;
  FullScreenProbe::seen = false;
  ::SetTimer(nullptr, 0, 50, &FullScreenProbe::Tick);
  tabs->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TAB_FULL_SCREEN, BN_CLICKED), reinterpret_cast<LPARAM>(button.m_hWnd));
  FullScreenProbe::tabs = nullptr;
  ASSERT_TRUE(FullScreenProbe::seen);
  // While open: the marks pulled in, back out.
  EXPECT_EQ(FullScreenProbe::corner, kNormal);
  EXPECT_EQ(FullScreenProbe::inner, kCornerMark);
  EXPECT_EQ(tabs->FullScreen(), nullptr);
  EXPECT_EQ(Drawn(button, {3, 3}, {9, 8}), std::make_pair(kCornerMark, kNormal));
}

TEST_F(FrameSkins, SideBarsTileTheirPictureBelowThePage)
{
  for (CDockPageBar* bar : {static_cast<CDockPageBar*>(&m_frame->LeftBar()),
                            static_cast<CDockPageBar*>(&m_frame->RightBar())}) {
    CRect client;
    bar->GetClientRect(&client);
    Paint(*bar);
    Settle(*bar, 1, client.bottom - 4, TileRow((client.bottom - 4) % 29));
      // The page leaves 5 rows of the client area; its last 2 lie below the window.
    for (int y = client.bottom - 5; y < client.bottom - 2; ++y)
      for (int x : {1, 100, 200})
        EXPECT_EQ(At(*bar, x, y), TileRow(y % 29)) << x << "," << y;
  }
  // The video column across the screen: the panels' blue beside the tile.
  ASSERT_TRUE(m_frame->VideoPanel()->ChangeLayout(2));
  CDockPageBar& right = m_frame->RightBar();
  CRect client;
  right.GetClientRect(&client);
  ASSERT_GT(client.Width(), 600);
  Paint(right);
  const int y = client.bottom - 4;
  Settle(right, 600, y, RGB(108, 136, 211));
  EXPECT_EQ(At(right, 259, y), TileRow(y % 29));
  EXPECT_EQ(At(right, 260, y), RGB(108, 136, 211));
  EXPECT_EQ(At(right, 600, y), RGB(108, 136, 211));
  ASSERT_TRUE(m_frame->VideoPanel()->ChangeLayout(8));
}

TEST_F(FrameSkins, MemberListHeaderDrawsItsItemsOnTheBarPicture)
{
  CSortHeaderCtrl& header = m_frame->ControlPanelDlg()->Members().Header();
  CRect item;
  ASSERT_TRUE(header.GetItemRect(0, &item));
  // The display's cursor may rest on the header (other programs' tests move
  // it): away with it, and no item hot, so that each shows its picture.
  ::SetCursorPos(0, 0);
  header.SendMessage(WM_CANCELMODE);
  ASSERT_EQ(header.HotColumn(), -1);
  Paint(header);
  const int x = item.right - 8;
  PumpUntil([&] { return IsTileColour(At(header, x, item.top + 1)); });
  // Right of the title, top to bottom: the whole tile stretched over the item.
  for (int y = item.top + 1; y < item.bottom - 1; ++y)
    EXPECT_TRUE(IsTileColour(At(header, x, y))) << y << ": " << std::hex << At(header, x, y);
  EXPECT_GE(GetRValue(At(header, x, item.top + 1)), 130);
  EXPECT_LE(GetRValue(At(header, x, item.bottom - 2)), 100);

  // The sort mark's pictures at the item's right edge: a white triangle on
  // the tile's first row, pointing up for ascending, down for descending.
  const int side = item.Height() - 2;
  const CRect mark(item.right - 1 - side, item.top + 1, item.right - 1, item.bottom - 1);
  auto whites = [&](bool upperHalf) {
    int n = 0;
    const int mid = mark.top + mark.Height() / 2;
    for (int y = upperHalf ? mark.top : mid; y < (upperHalf ? mid : mark.bottom); ++y)
      for (int px = mark.left; px < mark.right; ++px)
        n += At(header, px, y) == kWhite ? 1 : 0;
    return n;
  };
  header.SetSortMark(0, 1);
  Paint(header);
  PumpUntil([&] { return whites(false) > whites(true); });
  EXPECT_EQ(At(header, mark.left + 1, mark.top + 1), TileRow(0));
  const int upTop = whites(true), upBottom = whites(false);
  EXPECT_GT(upBottom, upTop);  // the apex above, the wide base below
  header.SetSortMark(0, -1);
  Paint(header);
  PumpUntil([&] { return whites(true) > whites(false); });
  EXPECT_EQ(At(header, mark.left + 1, mark.top + 1), TileRow(0));
  const int downTop = whites(true), downBottom = whites(false);
  EXPECT_GT(downTop, downBottom);
  EXPECT_TRUE(kivtest::SaveScreenshotPng(m_frame->m_hWnd, L"frame_skins.png"));
}

TEST_F(FrameSkins, CollapsingBarsTileTheSplitterPictures)
{
  // skin\HSplitter.bmp across the chat's bar, skin\VSplitter.bmp down the
  // columns' bars: the body colour, and a darker notch where each copy starts
  // (the picture is stretched over the bar's other direction, so only the
  // body is exact).
  const COLORREF body = RGB(170, 205, 245);
  CTelescopicBar* chat = m_frame->ChatWindow()->Bar();
  ASSERT_NE(chat, nullptr);
  CRect r;
  chat->GetClientRect(&r);
  ASSERT_GT(r.Width(), 400);
  Paint(*chat);
  const int y = r.Height() / 2;
  Settle(*chat, 37, y, body);
  for (int x : {32, 64, 96}) {
    EXPECT_EQ(At(*chat, x + 5, y), body) << x;
    EXPECT_LT(GetRValue(At(*chat, x, y)), 160) << x;
  }
  for (CTelescopicBar* column : {m_frame->ControlPanelDlg()->Bar(), m_frame->VideoPanel()->Bar()}) {
    ASSERT_NE(column, nullptr);
    column->GetClientRect(&r);
    ASSERT_GT(r.Height(), 200);
    Paint(*column);
    const int x = r.Width() / 2;
    Settle(*column, x, 37, body);
    for (int top : {32, 64, 96}) {
      EXPECT_EQ(At(*column, x, top + 5), body) << top;
      EXPECT_LT(GetRValue(At(*column, x, top)), 160) << top;
    }
  }
}

TEST_F(FrameSkins, MenuBarHoldsItsPicture)
{
  CImageList* images = m_frame->MenuBar()->Menu().m_pImageList;
  ASSERT_NE(images, nullptr);
  ASSERT_EQ(images->GetImageCount(), 1);
  int cx = 0, cy = 0;
  ImageList_GetIconSize(images->m_hImageList, &cx, &cy);
  EXPECT_EQ(cx, 24);
  EXPECT_EQ(cy, 24);
  HDC screen = ::GetDC(nullptr);
  HDC memory = ::CreateCompatibleDC(screen);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 24, 24);
  ::ReleaseDC(nullptr, screen);
  HGDIOBJ old = ::SelectObject(memory, bitmap);
  ImageList_Draw(images->m_hImageList, 0, memory, 0, 0, ILD_NORMAL);
  EXPECT_EQ(::GetPixel(memory, 12, 10), RGB(108, 136, 211));  // the screen
  EXPECT_EQ(::GetPixel(memory, 2, 4), RGB(46, 64, 94));       // its frame
  EXPECT_EQ(::GetPixel(memory, 0, 0), RGB(186, 211, 252));
  ::SelectObject(memory, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
}

// The control panel's buttons: each its own stripe under a body that
// lightens while pressed or under the cursor.
TEST_F(FrameSkins, ControlPanelButtonsShowTheirPicturesByState)
{
  CControlPanelDlg* panel = m_frame->ControlPanelDlg();
  ASSERT_NE(panel, nullptr);
  const struct
  {
    int id;
    COLORREF stripe;
  } buttons[] = {
    {IDC_PANEL_SPEAK, RGB(0, 150, 70)},
    {IDC_PANEL_DATA_RIGHT, RGB(30, 110, 220)},
    {IDC_PANEL_RECORD, RGB(200, 40, 40)},
    {IDC_PANEL_LAYOUT, RGB(230, 140, 0)},
    {IDC_PANEL_VIDEO_SETTINGS, RGB(150, 90, 40)},
    {IDC_PANEL_AUDIO_SETTINGS, RGB(180, 40, 160)},
  };
  Paint(*panel);
  CxSkinButton* speak = panel->SkinButton(IDC_PANEL_SPEAK);
  ASSERT_NE(speak, nullptr);
  CRect r;
  speak->GetClientRect(&r);
  EXPECT_EQ(r.Height(), 23);
  const int mid = r.Width() / 2;
  Settle(*speak, mid, 2, kNormal);
  for (const auto& b : buttons) {
    CxSkinButton* button = panel->SkinButton(b.id);
    ASSERT_NE(button, nullptr) << b.id;
    EXPECT_EQ(At(*button, mid, 0), kBorder) << b.id;
    EXPECT_EQ(At(*button, mid, 2), kNormal) << b.id;
    EXPECT_EQ(At(*button, mid, 19), b.stripe) << b.id;
    EXPECT_EQ(At(*button, mid, 20), b.stripe) << b.id;
  }

  // Under the cursor, and back when it leaves.
  CxSkinButton* record = panel->SkinButton(IDC_PANEL_RECORD);
  record->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  record->UpdateWindow();
  Settle(*record, mid, 2, kOver);
  EXPECT_EQ(At(*record, mid, 2), kOver);
  EXPECT_EQ(At(*record, mid, 19), RGB(200, 40, 40));
  EXPECT_EQ(At(*speak, mid, 2), kNormal);
  record->SendMessage(WM_MOUSELEAVE);
  record->UpdateWindow();
  Settle(*record, mid, 2, kNormal);
  EXPECT_EQ(At(*record, mid, 2), kNormal);
  // Pressed: the same light picture; disabled: the normal one.
  speak->SendMessage(BM_SETSTATE, TRUE);
  speak->UpdateWindow();
  Settle(*speak, mid, 2, kOver);
  EXPECT_EQ(At(*speak, mid, 2), kOver);
  speak->SendMessage(BM_SETSTATE, FALSE);
  speak->EnableWindow(FALSE);
  speak->UpdateWindow();
  Settle(*speak, mid, 2, kNormal);
  EXPECT_EQ(At(*speak, mid, 2), kNormal);
  EXPECT_EQ(At(*speak, mid, 19), RGB(0, 150, 70));
  speak->EnableWindow(TRUE);
}

TEST_F(FrameSkins, ControlPanelHeaderAndFilterMarkShowTheirPictures)
{
  CControlPanelDlg* panel = m_frame->ControlPanelDlg();
  CxSkinButton* header = panel->SkinButton(IDC_PANEL_HEADER);
  CxSkinButton* filter = panel->SkinButton(IDC_PANEL_FILTER_ICON);
  ASSERT_NE(header, nullptr);
  ASSERT_NE(filter, nullptr);
  EXPECT_EQ(header->GetCheck(), BST_CHECKED);
  CRect r;
  header->GetClientRect(&r);
  EXPECT_EQ(r.Height(), 25);
  Paint(*panel);
  // The gradient of the bands, row by row, right of the centred title.
  auto row = [](int y) { return RGB(150 - 3 * y, 230 - 3 * y, 255 - 3 * y); };
  const int x = r.Width() - 4;
  Settle(*header, x, 12, row(12));
  for (int y : {1, 12, 23})
    EXPECT_EQ(At(*header, x, y), row(y)) << y;

  filter->GetClientRect(&r);
  EXPECT_EQ(r.Size(), CSize(20, 20));
  Settle(*filter, 8, 3, kCornerMark);
  EXPECT_EQ(At(*filter, 8, 3), kCornerMark);  // the ring
  EXPECT_EQ(At(*filter, 8, 8), kWhite);         // inside it
  EXPECT_EQ(At(*filter, 15, 15), kCornerMark);  // the handle
}

// The level meters: the device's mark, and as many lit bars as the level's
// picture has; the muted picture crossed out.
TEST_F(FrameSkins, LevelMetersShowTheLevelByPicture)
{
  constexpr COLORREF kLit = RGB(0, 170, 60), kUnlit = RGB(150, 160, 180), kMuted = RGB(200, 40, 40);
  CControlPanelDlg* panel = m_frame->ControlPanelDlg();
  CxSkinButton* mic = panel->SkinButton(IDC_PANEL_MIC_ICON);
  CxSkinButton* speaker = panel->SkinButton(IDC_PANEL_SPEAKER_ICON);
  ASSERT_NE(mic, nullptr);
  ASSERT_NE(speaker, nullptr);
  auto bars = [&](CxSkinButton& meter) {
    int lit = 0;
    for (int x : {10, 13, 16}) {
      const COLORREF c = At(meter, x, 14);
      EXPECT_TRUE(c == kLit || c == kUnlit) << x << ": " << std::hex << c;
      lit += c == kLit ? 1 : 0;
    }
    return lit;
  };
  const struct
  {
    unsigned micLevel, speakerLevel;
    int micBars, speakerBars, micPicture, speakerPicture;
  } levels[] = {
    {0, 0, 0, 0, 205, 203}, {2, 5, 1, 2, 206, 222}, {5, 9, 2, 3, 220, 223}, {9, 1, 3, 1, 221, 204},
  };
  for (const auto& l : levels) {
    m_engine.micLevel = l.micLevel;
    m_engine.speakerLevel = l.speakerLevel;
    panel->UpdateMeters();
    mic->UpdateWindow();
    speaker->UpdateWindow();
    EXPECT_EQ(panel->MicMeterPicture(), l.micPicture);
    EXPECT_EQ(panel->SpeakerMeterPicture(), l.speakerPicture);
    PumpUntil([&] { return bars(*mic) == l.micBars && bars(*speaker) == l.speakerBars; });
    EXPECT_EQ(bars(*mic), l.micBars) << l.micLevel;
    EXPECT_EQ(bars(*speaker), l.speakerBars) << l.speakerLevel;
    EXPECT_EQ(At(*mic, 4, 4), kCornerMark);  // the microphone's capsule
    EXPECT_EQ(At(*mic, 2, 8), RGB(186, 211, 252));
    EXPECT_EQ(At(*speaker, 2, 8), kCornerMark);  // the speaker's box
    EXPECT_EQ(At(*speaker, 4, 4), RGB(186, 211, 252));
  }

  // A click mutes: crossed out, no bar lit; a second click unmutes.
  panel->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PANEL_MIC_ICON, BN_CLICKED), reinterpret_cast<LPARAM>(mic->m_hWnd));
  mic->UpdateWindow();
  Settle(*mic, 2, 2, kMuted);
  EXPECT_EQ(At(*mic, 2, 2), kMuted);
  EXPECT_EQ(bars(*mic), 0);
  EXPECT_NE(At(*speaker, 2, 2), kMuted);
  panel->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PANEL_MIC_ICON, BN_CLICKED), reinterpret_cast<LPARAM>(mic->m_hWnd));
  mic->UpdateWindow();
  Settle(*mic, 2, 2, RGB(186, 211, 252));
  EXPECT_EQ(At(*mic, 2, 2), RGB(186, 211, 252));
  EXPECT_EQ(panel->MicMeterPicture(), 205);
  EXPECT_TRUE(kivtest::SaveScreenshotPng(panel->m_hWnd, L"control_panel_skins.png"));
}

TEST_F(FrameSkins, StatusBandKeepsTheNetworkButtonPicture)
{
  CStatusDialog* status = m_frame->StatusBand();
  ASSERT_NE(status, nullptr);
  CxSkinButton& network = status->NetworkButton();
  ASSERT_NE(network.m_hWnd, nullptr);
  EXPECT_FALSE(network.IsWindowVisible());
  // Hidden: what it would draw.
  network.SetWindowPos(nullptr, 0, 0, 20, 20, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(Drawn(network, {5, 15}, {1, 1}), std::make_pair(kCornerMark, RGB(186, 211, 252)));
}

}  // namespace
