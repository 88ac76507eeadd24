// Items over controls of a plain host window, laid out in a cell of a
// given size: a simple combo box keeps its own height, and an item made
// with the null window is a spacer of its requested size.
#include "FxWindowLayout.h"

#include <gtest/gtest.h>

namespace {

const UINT kCombo = 5, kButton = 6;

// The layout over a host that keeps its size.
class CHostLayout : public CFxWindowLayout
{
public:
    explicit CHostLayout(CWnd* host) : CFxWindowLayout(host) {}
    void ResizeHost(LaySize) override {}

    void LayoutIn(int width, int height)
    {
        BeginPlacement(CountHostChildren());
        LayRect r{0, 0, width, height};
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
