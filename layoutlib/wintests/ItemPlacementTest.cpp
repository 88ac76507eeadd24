// Items over controls of a plain host window, laid out in a cell of a
// given size: simple and drop-down combo boxes keep their own heights, a
// track bar is centred at its thumb's height, and an item made with the
// null window is a spacer of its requested size.
#include "FxLayoutManager.h"

#include <gtest/gtest.h>

namespace {

const UINT kCombo = 5, kButton = 6;

// The layout over a host that keeps its size.
class CHostLayout : public CFxLayoutManager
{
public:
    explicit CHostLayout(CWnd* host) : CFxLayoutManager(host) {}
    void ResizeHost(LaySize) override {}

    void LayoutIn(int width, int height)
    {
        BeginPlacement(CountHostChildren());
        CRect r(0, 0, width, height);
        Layout(r);
        ASSERT_TRUE(EndPlacement(nullptr));
    }
};

CRect ChildRect(CWnd* parent, UINT id)
{
    CRect r;
    ::GetWindowRect(::GetDlgItem(parent->m_hWnd, id), &r);
    ::MapWindowPoints(nullptr, parent->m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

HWND Child(CWnd& host, const wchar_t* className, DWORD style, UINT id, int width, int height)
{
    return ::CreateWindowExW(0, className, L"", WS_CHILD | WS_VISIBLE | style, 0, 0, width, height, host.m_hWnd,
                             reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
}

}  // namespace

TEST(LayoutItemPlacement, ASimpleComboBoxKeepsItsHeightInATallerCell)
{
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, nullptr, L"组合框", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr));
    HWND combo = Child(host, L"COMBOBOX", CBS_SIMPLE, kCombo, 120, 90);
    ASSERT_TRUE(combo);
    ASSERT_TRUE(::GetDlgItem(combo, 1000)) << "the list child";
    const int height = ChildRect(&host, kCombo).Height();

    CHostLayout layout(&host);
    CFxLayoutWrapper root = layout.CreateRoot(VERTICAL, 0, 0, 0, LaySize{0, 0});
    root << layout.item(kCombo, 0);
    layout.LayoutIn(300, 240);
    const CRect placed = ChildRect(&host, kCombo);
    EXPECT_EQ(300, placed.Width());
    EXPECT_EQ(height, placed.Height());
    host.DestroyWindow();
}

TEST(LayoutItemPlacement, AnItemOfTheNullWindowIsASpacer)
{
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, nullptr, L"间隔", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr));
    ASSERT_TRUE(Child(host, L"BUTTON", BS_PUSHBUTTON, kButton, 80, 24));
    EXPECT_EQ(nullptr, CFxLayoutManager::paneNull);

    CHostLayout layout(&host);
    CFxLayoutWrapper root = layout.CreateRoot(HORIZONTAL, 0, 10, 0, LaySize{0, 0});
    root << layout.item(CFxLayoutManager::paneNull, ABSOLUTE_HORZ | ABSOLUTE_VERT, -1, EQUAL_BOTH, 40, 20)
         << layout.item(kButton, ABSOLUTE_HORZ | ABSOLUTE_VERT, -1, EQUAL_BOTH, 80, 24);
    layout.LayoutIn(40 + 10 + 80, 24);
    EXPECT_EQ(40 + 10, ChildRect(&host, kButton).left);
    host.DestroyWindow();
}

// A drop-down combo box keeps its height (its list drops below it); a
// horizontal track bar in a tall cell takes its thumb's height and 4 more,
// centred in the cell.
TEST(LayoutItemPlacement, ADropDownComboAndATrackBarKeepTheirHeightsInATallCell)
{
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, nullptr, L"轨迹", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr));
    HWND combo = Child(host, L"COMBOBOX", CBS_DROPDOWNLIST, kCombo, 120, 150);
    HWND track = Child(host, TRACKBAR_CLASSW, TBS_HORZ, kButton, 120, 30);
    ASSERT_TRUE(combo && track);
    const int comboHeight = ChildRect(&host, kCombo).Height();

    CHostLayout layout(&host);
    CFxLayoutWrapper root = layout.CreateRoot(HORIZONTAL, 0, 0, 0, LaySize{0, 0});
    root << layout.item(kCombo, ABSOLUTE_HORZ, -1, EQUAL_BOTH, 150) << layout.item(kButton, ABSOLUTE_HORZ, -1, EQUAL_BOTH, 150);
    layout.LayoutIn(300, 200);
    const CRect placedCombo = ChildRect(&host, kCombo);
    EXPECT_EQ(CRect(0, 0, 150, comboHeight), placedCombo);

    RECT thumb = {};
    ::SendMessageW(track, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    const int wanted = thumb.bottom - thumb.top + 4;
    ASSERT_LT(wanted, 200);
    EXPECT_EQ(CRect(150, (200 - wanted) / 2, 300, (200 - wanted) / 2 + wanted), ChildRect(&host, kButton));
    host.DestroyWindow();
}
