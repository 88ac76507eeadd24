// The client's own controls in real windows: the sortable list (columns,
// rows, sorting by header clicks, cell colours and pictures on screen), the
// owner-drawn menu's records and sizes, the collapsing bar's toggles and
// arrow, the hand cursor they share, and double buffering.
#include <afxwin.h>
#include <afxcmn.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ClientColours.h"
#include "ClientTestSupport.h"
#include "CustomMenu.h"
#include "MemDC.h"
#include "SortListCtrl.h"
#include "TelescopicBar.h"
#include "resource.h"

namespace {

using namespace clienttest;

// COLORREF keeps red in the low byte. This turns it into 0xRRGGBB, the form in which captured
// pixels and literals such as 0x00A000u are compared.
unsigned Rgb(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }

// A plain top-level window to hold the controls.
class Host : public CWnd
{
public:
  // The class gets the arrow cursor and a white background, so any pixel a control leaves
  // unpainted reads as white. The destructor destroys the window, and with it any child controls a
  // test created.
  Host()
  {
    LPCTSTR cls = AfxRegisterWndClass(0, ::LoadCursorW(nullptr, IDC_ARROW),
                                      static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)), nullptr);
    CreateEx(0, cls, L"controls", WS_POPUP | WS_VISIBLE, CRect(20, 20, 520, 420), nullptr, 0);
  }
  ~Host() override { DestroyWindow(); }
};

// m_host is declared before m_list, so its window already exists when SetUp creates the list as
// its child.
class SortList : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_NE(m_host.m_hWnd, nullptr);
    // Control id 1054 must match the id that ClickHeader puts in its notification.
    ASSERT_TRUE(m_list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, CRect(0, 0, 480, 380), &m_host,
                              1054));
    m_list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    ASSERT_TRUE(m_list.SetColumns(L"Name,124;Data,20;Blank,4;Speaking,20;Blank,4;Video,20;"));
  }

  // The rows are read in their current display order, so after a sort this returns the sorted
  // texts.
  std::vector<CString> Column(int column)
  {
    std::vector<CString> texts;
    for (int row = 0; row < m_list.GetItemCount(); ++row)
      texts.push_back(m_list.GetItemText(row, column));
    return texts;
  }

  // This builds the column-click notification a list view sends when its header is clicked and
  // sends it to the host. iItem is −1 because a column click names no row.
  void ClickHeader(int column)
  {
    NMLISTVIEW nm = {};
    nm.hdr.hwndFrom = m_list.m_hWnd;
    nm.hdr.idFrom = 1054;
    nm.hdr.code = LVN_COLUMNCLICK;
    nm.iItem = -1;
    nm.iSubItem = column;
    ::SendMessageW(m_host.m_hWnd, WM_NOTIFY, 1054, reinterpret_cast<LPARAM>(&nm));
  }

  Host m_host;
  CSortListCtrl m_list;
};

// Header() has to wrap the list's own header window, not a separate one, or the sort marks would
// not show on screen.
TEST_F(SortList, ColumnsFromTheSpecification)
{
  CHeaderCtrl* header = m_list.GetHeaderCtrl();
  ASSERT_NE(header, nullptr);
  ASSERT_EQ(header->GetItemCount(), 6);
  const int widths[] = {124, 20, 4, 20, 4, 20};
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(m_list.GetColumnWidth(i), widths[i]);
  // The list's own header is the sorting header.
  EXPECT_EQ(m_list.Header().m_hWnd, header->m_hWnd);
}

// SaveWidths writes the column count first, then one width per column. LoadWidths refuses a count
// that differs from the header's, and a list shorter than its count, in both cases leaving every
// width as it was. It returns true only when it applies the widths.
TEST_F(SortList, WidthsOfAnotherColumnCountAreNotLoaded)
{
  std::vector<int> saved;
  m_list.Header().SaveWidths(saved);
  EXPECT_EQ(saved, (std::vector<int>{6, 124, 20, 4, 20, 4, 20}));
  // Two stored widths for six columns: the header keeps its own.
  EXPECT_FALSE(m_list.Header().LoadWidths({2, 300, 300}));
  EXPECT_FALSE(m_list.Header().LoadWidths({6, 300}));
  for (int column = 0; column < 6; ++column)
    EXPECT_EQ(m_list.GetColumnWidth(column), saved[static_cast<size_t>(column) + 1]) << column;
  // Six stored widths are taken.
  EXPECT_TRUE(m_list.Header().LoadWidths({6, 100, 30, 5, 30, 5, 30}));
  EXPECT_EQ(m_list.GetColumnWidth(0), 100);
  EXPECT_EQ(m_list.GetColumnWidth(5), 30);
}

TEST_F(SortList, HeaderClicksSortAndReverse)
{
  for (const wchar_t* name : {L"12", L"9", L"100", L"10"})
    ASSERT_GE(m_list.AddRow({name, L"b", L"", L"a", L"", L"x"}), 0);
  m_list.SetCellColours(1, 0, RGB(1, 2, 3), -1);
  m_list.SetCellColours(1, 1, RGB(4, 5, 6), -1);
  m_list.SetCellColours(1, 2, RGB(7, 8, 9), -1);
  m_list.SetCellColours(1, 3, RGB(10, 11, 12), -1);
  // Column 1 values differ so a reverse is visible.
  m_list.SetItemText(0, 3, L"c");
  m_list.SetItemText(1, 3, L"a");

  // The first click sorts ascending as numbers (9 before 10), not as text, and sets mark 1. A
  // second click on the same column reverses to mark −1. Clicking another column starts it
  // ascending with mark 1 and clears the old column's mark to 0.
  ClickHeader(0);
  EXPECT_EQ(Column(0), (std::vector<CString>{L"9", L"10", L"12", L"100"}));
  EXPECT_EQ(m_list.Header().SortMark(0), 1);
  ClickHeader(0);
  EXPECT_EQ(Column(0), (std::vector<CString>{L"100", L"12", L"10", L"9"}));
  EXPECT_EQ(m_list.Header().SortMark(0), -1);
  EXPECT_FALSE(m_list.SortAscending());
  // Another column starts ascending again; the mark moves.
  ClickHeader(1);
  EXPECT_TRUE(m_list.SortAscending());
  EXPECT_EQ(m_list.SortColumn(), 1);
  EXPECT_EQ(m_list.Header().SortMark(0), 0);
  EXPECT_EQ(m_list.Header().SortMark(1), 1);
}

TEST_F(SortList, CellsDrawnWithTheirColoursAndPictures)
{
  CImageList images;
  // The single 20×20 picture is solid (220, 0, 0). With magenta as the mask colour, none of it is
  // transparent, so its centre reads 0xDC0000.
  ASSERT_TRUE(images.Create(20, 20, ILC_COLOR32 | ILC_MASK, 2, 0));
  CBitmap red;
  {
    CClientDC screen(nullptr);
    ASSERT_TRUE(red.CreateCompatibleBitmap(&screen, 20, 20));
    CDC dc;
    dc.CreateCompatibleDC(&screen);
    CBitmap* old = dc.SelectObject(&red);
    dc.FillSolidRect(0, 0, 20, 20, RGB(220, 0, 0));
    dc.SelectObject(old);
  }
  ASSERT_EQ(images.Add(&red, RGB(255, 0, 255)), 0);
  m_list.SetImageList(&images, LVSIL_SMALL);
  // After ApplyPanelColours, every cell without a colour of its own has the kPanelBlue background.
  // That is what the empty cell in column 2 shows.
  m_list.ApplyPanelColours();
  ASSERT_EQ(m_list.AddRow({L"Alice", L"", L"", L"", L"", L""}), 0);
  ASSERT_EQ(m_list.AddRow({L"Bob", L"", L"", L"", L"", L""}), 1);
  EXPECT_EQ(m_list.CellBackground(0, 0), clientcolours::kPanelBlue);
  // The arguments are picture, row and column. Picture 5 does not exist in the one-picture list,
  // so the later call leaves picture 0 in row 1, column 3.
  m_list.SetCellImage(0, 1, 3);
  EXPECT_EQ(m_list.CellImage(1, 3), 0);
  m_list.SetCellImage(5, 1, 3);  // no such picture: refused
  EXPECT_EQ(m_list.CellImage(1, 3), 0);
  // The arguments are column, row, text colour and background: row 0, column 5 gets the green (0,
  // 160, 0) background, read back as 0x00A000.
  m_list.SetCellColours(5, 0, RGB(0, 0, 0), RGB(0, 160, 0));
  PumpUntil(nullptr, 100);
  // UpdateWindow makes any pending paint happen before the capture.
  m_list.UpdateWindow();

  const Pixels p = Capture(m_list.m_hWnd);
  CRect blueCell, greenCell, pictureCell;
  ASSERT_TRUE(m_list.GetSubItemRect(0, 2, LVIR_BOUNDS, blueCell));
  ASSERT_TRUE(m_list.GetSubItemRect(0, 5, LVIR_BOUNDS, greenCell));
  ASSERT_TRUE(m_list.GetSubItemRect(1, 3, LVIR_BOUNDS, pictureCell));
  EXPECT_EQ(p.At(blueCell.left + 1, blueCell.top + 2), Rgb(clientcolours::kPanelBlue));
  EXPECT_EQ(p.At(greenCell.left + 10, greenCell.top + 2), 0x00A000u);
  EXPECT_EQ(p.At(pictureCell.left + 5, pictureCell.top + 5), 0xDC0000u);
  m_list.DeleteAllRows();
  EXPECT_EQ(m_list.GetItemCount(), 0);
}

TEST(CustomMenu, RecordsKindsAndSizes)
{
  CMenu bar;
  ASSERT_TRUE(bar.CreateMenu());
  CMenu file, layout;
  ASSERT_TRUE(file.CreatePopupMenu());
  ASSERT_TRUE(layout.CreatePopupMenu());
  layout.AppendMenu(MF_STRING, 32862, L"一分屏模式");
  file.AppendMenu(MF_STRING, 32840, L"会议录制目录");
  file.AppendMenu(MF_SEPARATOR);
  // Detach hands each popup to its parent menu. Only bar's wrapper still holds a handle, and
  // destroying the bar destroys its submenus with it.
  file.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(layout.Detach()), L"切换数据布局");
  file.AppendMenu(MF_STRING, 32843, L"退出会议");
  bar.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(file.Detach()), L"会议");

  CCustomMenu menu;
  menu.MakeOwnerDraw(&bar, TRUE);
  // The walk is depth first, each popup before its contents. That gives six records: the bar item
  // (kind −2), 32840, the separator (kind 0), the nested popup (kind −1), 32862 inside it, then
  // 32843. Ordinals count the non-separator items under the bar: 0, 1, 2, 3.
  ASSERT_EQ(menu.m_itemCount, 6);
  struct Expect { int kind; const wchar_t* text; int ordinal; };
  const Expect expected[] = {
    {-2, L"会议", 0}, {32840, L"会议录制目录", 0}, {0, L"", 0},
    {-1, L"切换数据布局", 1}, {32862, L"一分屏模式", 2}, {32843, L"退出会议", 3},
  };
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(menu.m_items[i].kind, expected[i].kind) << i;
    EXPECT_EQ(menu.m_items[i].text, CString(expected[i].text)) << i;
    if (expected[i].kind != 0 && expected[i].kind != -2) {
      EXPECT_EQ(menu.m_items[i].ordinal, expected[i].ordinal) << i;
    }
  }
  // Every item is owner-drawn with its record.
  MENUITEMINFOW info = {};
  info.cbSize = sizeof info;
  info.fMask = MIIM_FTYPE | MIIM_DATA;
  HMENU filePopup = ::GetSubMenu(bar.m_hMenu, 0);
  // Position 3 of the file popup is the exit command, after 32840, the separator and the nested
  // popup. Its item data points at record 5.
  ASSERT_TRUE(::GetMenuItemInfoW(filePopup, 3, TRUE, &info));
  EXPECT_NE(info.fType & MFT_OWNERDRAW, 0u);
  EXPECT_EQ(info.dwItemData, reinterpret_cast<ULONG_PTR>(&menu.m_items[5]));

  MEASUREITEMSTRUCT measure = {};
  measure.CtlType = ODT_MENU;
  measure.itemData = reinterpret_cast<ULONG_PTR>(&menu.m_items[0]);
  // The two-character bar title measures 4 units, so 32 wide with no extra 32. The six-character
  // command measures 12 units, so 96 + 32. The separator record gives height 1.
  menu.MeasureItem(&measure);
  // 8 pixels per byte of the text in the ANSI code page (two per Chinese
  // character), so that the text is never cut.
  EXPECT_EQ(measure.itemWidth, 4u * 8u);
  EXPECT_EQ(measure.itemHeight, 20u);
  measure.itemData = reinterpret_cast<ULONG_PTR>(&menu.m_items[1]);
  menu.MeasureItem(&measure);
  EXPECT_EQ(measure.itemWidth, 12u * 8u + 32u);
  measure.itemData = reinterpret_cast<ULONG_PTR>(&menu.m_items[2]);
  menu.MeasureItem(&measure);
  EXPECT_EQ(measure.itemHeight, 1u);

  // A second walk keeps counting ordinals; records stop at their count.
  menu.m_itemCount = 0;
  CMenu big;
  ASSERT_TRUE(big.CreatePopupMenu());
  for (UINT i = 0; i < 60; ++i)
    big.AppendMenu(MF_STRING, 40000 + i, L"x");
  menu.MakeOwnerDraw(&big, FALSE);
  EXPECT_EQ(menu.m_itemCount, controlrules::kMenuItemRecords);
  EXPECT_EQ(menu.m_items[0].ordinal, 4);
  info.fMask = MIIM_FTYPE;
  ASSERT_TRUE(::GetMenuItemInfoW(big.m_hMenu, 55, TRUE, &info));
  EXPECT_EQ(info.fType & MFT_OWNERDRAW, 0u);
}

TEST(TelescopicBar, ClicksInTheMiddleToggleAndTheArrowFollows)
{
  Host host;
  CTelescopicBar bar(0, 0);
  ASSERT_TRUE(bar.Create(&host, CRect(0, 100, 400, 114)));
  // The bar gives itself the control id 190.
  EXPECT_EQ(bar.GetDlgCtrlID(), 190);
  std::vector<controlrules::BarAction> actions;
  bar.onToggle = [&](controlrules::BarAction a) { actions.push_back(a); };

  // This repaints the bar, then counts kArrowBlue pixels in its top and bottom rows. The row with
  // the arrow's base has at least 14 of them, and the row with the tip at most 3.
  auto arrowRows = [&]() {
    bar.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    const Pixels p = Painted(bar.m_hWnd);
    const unsigned arrow = Rgb(clientcolours::kArrowBlue);
    // Width of the arrow in its top and bottom rows.
    int top = 0, bottom = 0;
    for (int x = 0; x < p.width; ++x) {
      top += p.At(x, 0) == arrow;
      bottom += p.At(x, p.height - 1) == arrow;
    }
    return std::make_pair(top, bottom);
  };
  auto rows = arrowRows();
  EXPECT_GE(rows.first, 14);  // chat shown: base on top, pointing down
  EXPECT_LE(rows.second, 3);

  // For a bar 400 long the centre zone is 192–208. A click at 20 changes nothing and reports no
  // action, while clicks at 205 and 195 each toggle.
  bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 7));  // off the middle
  EXPECT_EQ(bar.State(), 0);
  EXPECT_TRUE(actions.empty());
  bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(205, 7));
  EXPECT_EQ(bar.State(), 1);
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_EQ(actions[0], controlrules::BarAction::CollapseChat);
  rows = arrowRows();
  EXPECT_LE(rows.first, 3);  // collapsed: pointing up
  EXPECT_GE(rows.second, 14);

  bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(195, 7));
  EXPECT_EQ(bar.State(), 0);
  ASSERT_EQ(actions.size(), 2u);
  EXPECT_EQ(actions[1], controlrules::BarAction::ExpandChat);

  // Kind 1 starts in state 2. A click at the middle of its 300-pixel height collapses it to 3.
  CTelescopicBar left(1, 2);
  ASSERT_TRUE(left.Create(&host, CRect(400, 0, 406, 300)));
  left.onToggle = [&](controlrules::BarAction a) { actions.push_back(a); };
  left.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 150));
  EXPECT_EQ(left.State(), 3);
  EXPECT_EQ(actions.back(), controlrules::BarAction::CollapseLeft);
}

// One pixel of a bitmap as 0xRRGGBB (row 0 at the top).
unsigned BitmapPixel(HBITMAP bitmap, int x, int y)
{
  BITMAP b = {};
  ::GetObjectW(bitmap, sizeof b, &b);
  BITMAPINFO bi = {};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = b.bmWidth;
  // A negative height asks GetDIBits for top-down rows.
  bi.bmiHeader.biHeight = -b.bmHeight;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  std::vector<unsigned> bits(static_cast<size_t>(b.bmWidth) * static_cast<size_t>(b.bmHeight));
  HDC screen = ::GetDC(nullptr);
  ::GetDIBits(screen, bitmap, 0, static_cast<UINT>(b.bmHeight), bits.data(), &bi, DIB_RGB_COLORS);
  ::ReleaseDC(nullptr, screen);
  // 32-bit pixels read as 0xAARRGGBB, and the mask drops the top byte.
  return bits[static_cast<size_t>(y) * static_cast<size_t>(b.bmWidth) + static_cast<size_t>(x)] & 0xFFFFFF;
}

// The list's mark columns and the collapsing bars show the program's own
// hand (cursor 167, drawn by res/make_skins.py), not the system's.
TEST(HandCursor, TheListAndTheBarsShowTheShippedHand)
{
  // LoadCursorW returns the same shared handle for the same resource, so comparing handles checks
  // that the list and each bar kind load this very cursor.
  const HCURSOR shipped = ::LoadCursorW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDC_HAND_POINTER));
  ASSERT_NE(shipped, nullptr);
  CSortListCtrl list;
  EXPECT_EQ(list.HandCursor(), shipped);
  for (int kind : {0, 1, 2}) {
    CTelescopicBar bar(kind, kind == 0 ? 0 : 2);
    EXPECT_EQ(bar.HandCursor(), shipped) << "bar kind " << kind;
  }
  ICONINFO info = {};
  // GetIconInfo hands back new copies of both bitmaps, which are deleted at the end of the test.
  // fIcon false marks a cursor, whose hotspot comes from the resource.
  ASSERT_TRUE(::GetIconInfo(shipped, &info));
  EXPECT_FALSE(info.fIcon);
  EXPECT_EQ(info.xHotspot, 12u);  // the tip of the finger
  EXPECT_EQ(info.yHotspot, 2u);
  ASSERT_NE(info.hbmColor, nullptr);
  EXPECT_EQ(BitmapPixel(info.hbmColor, 12, 2), 0x000000u);  // the outline
  EXPECT_EQ(BitmapPixel(info.hbmColor, 12, 5), 0xFFFFFFu);  // inside the finger
  EXPECT_EQ(BitmapPixel(info.hbmMask, 0, 0), 0xFFFFFFu);    // transparent around it
  EXPECT_EQ(BitmapPixel(info.hbmMask, 12, 5), 0x000000u);
  ::DeleteObject(info.hbmColor);
  ::DeleteObject(info.hbmMask);
}

TEST(MemDC, DrawingReachesTheTargetOnlyAtTheEnd)
{
  Host host;
  PumpUntil(nullptr, 100);
  host.UpdateWindow();
  CClientDC target(&host);
  CRect area(10, 10, 110, 60);
  {
    // While the memory DC is alive, drawing goes to an off-screen bitmap. The copy to the window
    // happens when it is destroyed at the closing brace.
    CMemDC memory(&target, &area);
    EXPECT_TRUE(memory.OffScreen());
    memory.FillSolidRect(&area, RGB(0, 0, 200));
    // Not in the window before the copy.
    EXPECT_NE(::GetPixel(target.m_hDC, 50, 30), RGB(0, 0, 200));
    EXPECT_EQ(::GetPixel(memory.m_hDC, 50, 30), RGB(0, 0, 200));
  }
  EXPECT_EQ(::GetPixel(target.m_hDC, 50, 30), RGB(0, 0, 200));
  // The area's right and bottom are exclusive, so (109, 59) is its last pixel and 111 lies
  // outside.
  EXPECT_EQ(::GetPixel(target.m_hDC, 10, 10), RGB(0, 0, 200));
  EXPECT_EQ(::GetPixel(target.m_hDC, 109, 59), RGB(0, 0, 200));
  EXPECT_NE(::GetPixel(target.m_hDC, 111, 30), RGB(0, 0, 200));
}

}  // namespace
