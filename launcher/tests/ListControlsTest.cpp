// The conference list's own controls: the header's gradient and height,
// the rows' height and colours, and the password dialog.
#include <afxwin.h>

#include <gtest/gtest.h>

#include <memory>

#include "ConfPswdDlg.h"
#include "GuiTestSupport.h"
#include "ListCtrlEx.h"

namespace {

using namespace ridtest;

::testing::Environment* const gdiplus = ::testing::AddGlobalTestEnvironment(new GdiplusEnvironment);

TEST(RidureHeaderCtrlCl, DefaultsAndGradientRows)
{
  CHeaderCtrlCl header;
  EXPECT_EQ(header.m_R, 171);
  EXPECT_EQ(header.m_G, 199);
  EXPECT_EQ(header.m_B, 235);
  EXPECT_EQ(header.m_Gradient, 8);
  EXPECT_FLOAT_EQ(header.m_Height, 1.0f);
  EXPECT_EQ(header.m_fontHeight, 15);
  EXPECT_EQ(header.m_fontWith, 0);
  EXPECT_EQ(header.m_color, RGB(0, 0, 0));

  // Step 8 over a 20-pixel header: the last row is 152 lower, kept at 0.
  EXPECT_EQ(header.RowColor(0), RGB(171, 199, 235));
  // Row 19 is 19 × 8 = 152 below the base, so 171, 199, 235 become 19, 47, 83.
  EXPECT_EQ(header.RowColor(19), RGB(19, 47, 83));
  header.SetBkColor(100, 160, 255);
  // With 100, 160, 255 the red value 100 − 152 would be negative and stops at 0. Green gives 160 −
  // 152 = 8 and blue gives 103.
  EXPECT_EQ(header.RowColor(19), RGB(0, 8, 103));

  // Step 0 is one flat colour.
  header.SetBkColor(150, 230, 255);
  header.SetGradient(0);
  // With no step, every row is the base colour, including rows past a 20-pixel header.
  for (int row = 0; row < 30; ++row)
    EXPECT_EQ(header.RowColor(row), RGB(150, 230, 255)) << row;
}

// A dialog with two report lists: one with the header factor 1.2 and
// 20-pixel rows, one left as the system makes it.
class RidureListControls : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The styled list sits at y 10 and the plain one at y 200. Each is 170 high, so they do not
    // overlap inside the 400-high parent.
    m_parent.CreateEx(0, AfxRegisterWndClass(0, nullptr, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH))),
                      L"lists", WS_POPUP | WS_VISIBLE, 100, 100, 700, 400, nullptr, nullptr);
    Make(m_styled, 1, 10);
    Make(m_plain, 2, 200);
    m_styled.SetRowHeight(20);
    m_styled.SetHeaderHeight(1.2f);
    m_styled.SetHeaderBKColor(150, 230, 255, 0);
    m_styled.SetBkColor(RGB(255, 255, 255));
    // Both lists get the same columns and rows, so only the styling differs between them.
    for (CListCtrlEx* list : {&m_styled, &m_plain}) {
      list->InsertColumn(L"会议ID", 0, 80);
      list->InsertColumn(L"会议名称", 1, 200);
      list->InsertItem(0, L"5");
      list->SetItemText(0, 1, L"周会");
      list->InsertItem(1, L"6");
      list->SetItemText(1, 1, L"评审");
    }
    PumpPosted();
  }
  void TearDown() override
  {
    m_styled.DestroyWindow();
    m_plain.DestroyWindow();
    m_parent.DestroyWindow();
  }
  void Make(CListCtrlEx& list, UINT id, int y)
  {
    // Creates a plain report list-view as a child of the parent. Subclassing it lets CListCtrlEx's
    // handlers and its m_Header apply to a window made outside MFC.
    HWND hwnd = ::CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL |
                                  LVS_SHOWSELALWAYS, 10, y, 600, 170, m_parent.m_hWnd,
                                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);
    ASSERT_TRUE(list.SubclassWindow(hwnd));
  }
  int HeaderHeight(CListCtrlEx& list)
  {
    // The header's window rectangle gives the height the list actually gave it.
    CRect rect;
    list.m_Header.GetWindowRect(&rect);
    return rect.Height();
  }
  COLORREF PixelOf(CWnd& window, int x, int y) { return PrintedPixel(window.m_hWnd, x, y); }

  CWnd m_parent;
  CListCtrlEx m_styled;
  CListCtrlEx m_plain;
};

TEST_F(RidureListControls, ColumnsGoToTheHeaderAndTheAlignmentString)
{
  // Each inserted column adds its title and one "0" to the header's alignment string. The list
  // must be owner-drawn, and m_Header must wrap the list's own header window.
  ASSERT_EQ(m_styled.m_Header.m_titles.size(), 2u);
  EXPECT_EQ(std::wstring(m_styled.m_Header.m_titles[1].GetString()), L"会议名称");
  EXPECT_EQ(std::wstring(m_styled.m_Header.m_format.GetString()), L"00");
  EXPECT_EQ(m_styled.GetColumnWidth(1), 200);
  EXPECT_TRUE(m_styled.GetStyle() & LVS_OWNERDRAWFIXED);
  EXPECT_EQ(m_styled.m_Header.m_hWnd, m_styled.GetHeaderCtrl()->m_hWnd);
}

TEST_F(RidureListControls, HeaderIsAFifthTallerAndRowsStartBelowIt)
{
  const int plain = HeaderHeight(m_plain);
  ASSERT_GT(plain, 0);
  // The styled header is the plain height times 1.2, truncated (25 gives 30). The first row begins
  // below it and is 20 pixels tall.
  EXPECT_EQ(HeaderHeight(m_styled), static_cast<int>(plain * 1.2f));
  CRect row;
  m_styled.GetItemRect(0, &row, LVIR_BOUNDS);
  EXPECT_GE(row.top, HeaderHeight(m_styled));
  EXPECT_EQ(row.Height(), 20);
}

TEST_F(RidureListControls, HeaderIsFilledFlatAndTheSelectedRowHighlighted)
{
  // The first item's right end, away from its title.
  CRect item;
  m_styled.m_Header.GetItemRect(0, &item);
  const COLORREF top = PixelOf(m_styled.m_Header, item.right - 4, item.top + 1);
  const COLORREF bottom = PixelOf(m_styled.m_Header, item.right - 4, item.bottom - 2);
  EXPECT_EQ(top, RGB(150, 230, 255));
  EXPECT_EQ(bottom, RGB(150, 230, 255));
  // Right of the last item, the same fill.
  CRect client;
  m_styled.m_Header.GetClientRect(&client);
  // A point near the right edge of the client area lies beyond the last column, where no item is
  // drawn.
  EXPECT_EQ(PixelOf(m_styled.m_Header, client.right - 3, client.Height() / 2), RGB(150, 230, 255));

  // A selected row's label uses the system highlight colour. The unselected row keeps the white
  // list background.
  m_styled.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
  CRect selected;
  m_styled.GetSubItemRect(1, 1, LVIR_LABEL, selected);
  EXPECT_EQ(PixelOf(m_styled, selected.right - 3, selected.top + 2), ::GetSysColor(COLOR_HIGHLIGHT));
  CRect other;
  m_styled.GetSubItemRect(0, 1, LVIR_LABEL, other);
  EXPECT_EQ(PixelOf(m_styled, other.right - 3, other.top + 2), RGB(255, 255, 255));
}

// The password dialog, answered from inside its modal loop.
class RidurePasswordDialog : public ::testing::Test
{
protected:
  INT_PTR Run(CConfPswdDlg& dialog, const std::function<void(HWND)>& act)
  {
    // The callback returns false until the dialog window exists and is visible, then runs act on
    // it and returns true. act must end the dialog, or DoModal never returns.
    ThreadStepper stepper([&]() {
      if (dialog.m_hWnd == nullptr || !dialog.IsWindowVisible())
        return false;
      act(dialog.m_hWnd);
      return true;
    });
    return dialog.DoModal();
  }
};

TEST_F(RidurePasswordDialog, OkTakesTheTypedPassword)
{
  CConfPswdDlg dialog(BinFolder());
  // The first element is 1, so the array is not empty before the read. An empty result therefore
  // proves the prompt was read and is blank.
  wchar_t prompt[64] = {1};
  const INT_PTR result = Run(dialog, [&](HWND hwnd) {
    ::GetDlgItemTextW(hwnd, IDC_STATIC_PROMPT, prompt, 64);
    ::SetDlgItemTextW(hwnd, IDC_EDIT_CONF_PASSWORD, L"秘密-pw");
    ::SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(IDC_BTN_OK, BN_CLICKED), 0);
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_STREQ(prompt, L"");
  EXPECT_EQ(std::wstring(dialog.m_strPassword.GetString()), L"秘密-pw");
}

TEST_F(RidurePasswordDialog, CancelLeavesThePasswordUnread)
{
  CConfPswdDlg dialog(BinFolder());
  const INT_PTR result = Run(dialog, [&](HWND hwnd) {
    ::SetDlgItemTextW(hwnd, IDC_EDIT_CONF_PASSWORD, L"typed");
    ::SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(IDC_BTN_CANCEL, BN_CLICKED), 0);
  });
  // Cancel discards the typed text, so m_strPassword stays empty.
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_TRUE(dialog.m_strPassword.IsEmpty());
}

TEST_F(RidurePasswordDialog, EditIsAPasswordField)
{
  CConfPswdDlg dialog(BinFolder());
  LONG style = 0;
  Run(dialog, [&](HWND hwnd) {
    // The style is read while the dialog is live, because the edit no longer exists after DoModal
    // returns.
    style = ::GetWindowLongW(::GetDlgItem(hwnd, IDC_EDIT_CONF_PASSWORD), GWL_STYLE);
    ::SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(IDC_BTN_CANCEL, BN_CLICKED), 0);
  });
  EXPECT_TRUE(style & ES_PASSWORD);
}

}  // namespace
