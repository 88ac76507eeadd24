// The tab-strip kit: the row's layout and the tab windows, what a click on a
// tab, the menu and close buttons tells the owner, scrolling a row that is
// too narrow, deleting tabs, the tab's texts, icons and close marks, the three
// looks, and a screenshot of the strip in a Chinese window.
#include <TabCtrl.h>

#include <gtest/gtest.h>

#include "Screenshot.h"
#include "TestSupport.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// The owner's side: every notification as a line, with the tab's index.
class Recorder : public TabCtrlNotify {
public:
    std::vector<std::string> events;
    CPoint clickPoint;
    CRect buttonRect;

    void OnTabSelected(TabCtrl* pCtrl, HTAB hTab) override { Log("selected", pCtrl, hTab); }
    void OnLButtonClick(TabCtrl* pCtrl, HTAB hTab, CPoint point) override
    {
        clickPoint = point;
        Log("click", pCtrl, hTab);
    }
    void OnButtonMenuClicked(TabCtrl*, const CRect& rcButton) override
    {
        buttonRect = rcButton;
        events.push_back("menu");
    }
    void OnButtonCloseClicked(TabCtrl*, const CRect& rcButton) override
    {
        buttonRect = rcButton;
        events.push_back("close");
    }
    void OnTabPreDestroy(TabCtrl* pCtrl, HTAB hTab) override { Log("predestroy", pCtrl, hTab); }

private:
    void Log(const char* what, TabCtrl* pCtrl, HTAB hTab)
    {
        events.push_back(std::string(what) + " " + std::to_string(pCtrl->GetIndex(hTab)));
    }
};

using Events = std::vector<std::string>;

class TabStripTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LPCTSTR lpszClass = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW), ::GetSysColorBrush(COLOR_WINDOW));
        ASSERT_TRUE(m_host.CreateEx(0, lpszClass, L"标签测试", WS_POPUP | WS_VISIBLE, 20, 20, 640, 320, nullptr, nullptr));
    }
    void TearDown() override
    {
        m_host.DestroyWindow();
        afxtest::PumpPending();
    }

    // A strip of the given width filling the host's height, with n tabs each showing its own window.
    void MakeStrip(TabCtrl& strip, int width, int nTabs)
    {
        ASSERT_TRUE(strip.Create(&m_host, WS_VISIBLE, CRect(0, 0, width, 300), 1));
        strip.SetNotifyManager(&m_recorder);
        m_pages.clear();
        for (int i = 0; i < nTabs; ++i) {
            m_pages.push_back(std::make_unique<CWnd>());
            CWnd& page = *m_pages.back();
            ASSERT_TRUE(page.CreateEx(0, L"STATIC", L"", WS_CHILD, CRect(0, 0, 10, 10), &strip, 100 + i));
            CString text;
            text.Format(L"第%d页", i + 1);
            m_tabs.push_back(strip.Add(page.m_hWnd, text));
        }
    }

    static void Click(TabCtrl& strip, CPoint down, CPoint up)
    {
        strip.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(down.x, down.y));
        strip.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(up.x, up.y));
    }
    static void Click(TabCtrl& strip, CPoint point) { Click(strip, point, point); }

    // Where a window lies in the strip's client coordinates.
    static CRect InStrip(TabCtrl& strip, CWnd& wnd)
    {
        CRect rect;
        wnd.GetWindowRect(&rect);
        strip.ScreenToClient(&rect);
        return rect;
    }

    CWnd m_host;
    std::vector<std::unique_ptr<CWnd>> m_pages;
    std::vector<HTAB> m_tabs;
    Recorder m_recorder;
};

TEST_F(TabStripTest, TabsLieSideBySideAndOnlyTheSelectedWindowShows)
{
    TabCtrl strip;
    MakeStrip(strip, 500, 3);
    ASSERT_EQ(strip.GetCount(), 3);
    EXPECT_EQ(strip.GetSel(), m_tabs[0]);  // the first tab is selected when it comes

    const int row = strip.GetRowHeight();
    for (int i = 0; i < 3; ++i) {
        CRect r = strip.GetTabRect(m_tabs[static_cast<size_t>(i)]);
        EXPECT_GT(r.Width(), 0);
        EXPECT_GE(r.top, 0);
        EXPECT_LE(r.bottom, row);
        EXPECT_TRUE(strip.IsTabVisible(m_tabs[static_cast<size_t>(i)]));
        if (i > 0) {
            EXPECT_EQ(r.left, strip.GetTabRect(m_tabs[static_cast<size_t>(i - 1)]).right);
        }
        EXPECT_EQ(strip.HitTest(r.CenterPoint()), m_tabs[static_cast<size_t>(i)]);
    }
    EXPECT_EQ(strip.GetWindowsArea(), CRect(0, row, 500, 300));
    EXPECT_TRUE(m_pages[0]->IsWindowVisible());
    EXPECT_FALSE(m_pages[1]->IsWindowVisible());
    EXPECT_FALSE(m_pages[2]->IsWindowVisible());
    EXPECT_EQ(InStrip(strip, *m_pages[0]), strip.GetWindowsArea());

    // The program's own selection is not reported back to it.
    strip.SetSel(m_tabs[2]);
    EXPECT_EQ(strip.GetSel(), m_tabs[2]);
    EXPECT_FALSE(m_pages[0]->IsWindowVisible());
    EXPECT_TRUE(m_pages[2]->IsWindowVisible());
    EXPECT_EQ(InStrip(strip, *m_pages[2]), strip.GetWindowsArea());
    EXPECT_TRUE(m_recorder.events.empty());

    // A resized strip takes the selected window with it.
    strip.MoveWindow(0, 0, 400, 200);
    EXPECT_EQ(InStrip(strip, *m_pages[2]), CRect(0, row, 400, 200));
    // Below the row and beyond the tabs there is no tab.
    EXPECT_EQ(strip.HitTest(CPoint(10, row + 5)), nullptr);
    EXPECT_EQ(strip.HitTest(CPoint(390, row / 2)), nullptr);
}

TEST_F(TabStripTest, AClickSelectsTheTabAndReportsWhereItWas)
{
    TabCtrl strip;
    MakeStrip(strip, 500, 3);
    const CRect second = strip.GetTabRect(m_tabs[1]);
    const CPoint point(second.right - 5, second.top + 2);
    Click(strip, point);
    EXPECT_EQ(m_recorder.events, (Events{"selected 1", "click 1"}));
    EXPECT_EQ(m_recorder.clickPoint, point);
    EXPECT_EQ(strip.GetSel(), m_tabs[1]);
    EXPECT_TRUE(m_pages[1]->IsWindowVisible());
    EXPECT_FALSE(m_pages[0]->IsWindowVisible());

    // A click on the selected tab is only a click.
    m_recorder.events.clear();
    Click(strip, second.CenterPoint());
    EXPECT_EQ(m_recorder.events, (Events{"click 1"}));

    // Pressed on one tab and let go over another: the press selects, but it is no click.
    m_recorder.events.clear();
    Click(strip, strip.GetTabRect(m_tabs[0]).CenterPoint(), strip.GetTabRect(m_tabs[2]).CenterPoint());
    EXPECT_EQ(m_recorder.events, (Events{"selected 0"}));
    EXPECT_EQ(strip.GetSel(), m_tabs[0]);
}

TEST_F(TabStripTest, MenuAndCloseButtonsReportTheirPresses)
{
    TabCtrlComplex strip;
    MakeStrip(strip, 500, 2);
    for (auto button : {TabCtrl::ButtonScrollLeft, TabCtrl::ButtonScrollRight, TabCtrl::ButtonMenu, TabCtrl::ButtonClose})
        EXPECT_TRUE(strip.IsButtonVisible(button));
    const CRect menu = strip.GetButtonRect(TabCtrl::ButtonMenu);
    const CRect close = strip.GetButtonRect(TabCtrl::ButtonClose);
    ASSERT_FALSE(menu.IsRectEmpty());
    EXPECT_LE(menu.right, close.left);  // the close button ends the row
    EXPECT_LE(close.right, 500);
    // The tabs stop short of the buttons.
    EXPECT_LT(strip.GetTabRect(m_tabs[1]).right, strip.GetButtonRect(TabCtrl::ButtonScrollLeft).left);

    Click(strip, menu.CenterPoint());
    EXPECT_EQ(m_recorder.events, (Events{"menu"}));
    EXPECT_EQ(m_recorder.buttonRect, menu);
    Click(strip, close.CenterPoint());
    EXPECT_EQ(m_recorder.events, (Events{"menu", "close"}));
    EXPECT_EQ(m_recorder.buttonRect, close);
    // A press taken off the button before letting go does nothing.
    Click(strip, menu.CenterPoint(), CPoint(menu.left - 40, menu.top));
    EXPECT_EQ(m_recorder.events, (Events{"menu", "close"}));

    // The whiteboard's strip: scroll and menu buttons, no close button.
    strip.ShowButtonClose(false);
    EXPECT_TRUE(strip.GetButtonRect(TabCtrl::ButtonClose).IsRectEmpty());
    EXPECT_EQ(strip.GetButtonRect(TabCtrl::ButtonMenu).right, close.right);
    Click(strip, close.CenterPoint());
    EXPECT_EQ(m_recorder.events, (Events{"menu", "close", "menu"}));

    TabCtrl plain;
    ASSERT_TRUE(plain.Create(&m_host, WS_VISIBLE, CRect(0, 0, 300, 100), 2));
    EXPECT_FALSE(plain.IsButtonVisible(TabCtrl::ButtonMenu));
    EXPECT_TRUE(plain.GetButtonRect(TabCtrl::ButtonClose).IsRectEmpty());
}

TEST_F(TabStripTest, ScrollButtonsBringTabsIntoViewOfANarrowRow)
{
    TabCtrlComplex strip;
    MakeStrip(strip, 260, 10);
    const HTAB first = m_tabs.front(), last = m_tabs.back();
    EXPECT_TRUE(strip.IsTabVisible(first));
    EXPECT_FALSE(strip.IsTabVisible(last));
    EXPECT_FALSE(strip.IsButtonEnabled(TabCtrl::ButtonScrollLeft));
    EXPECT_TRUE(strip.IsButtonEnabled(TabCtrl::ButtonScrollRight));

    // The disabled button does nothing.
    const CRect before = strip.GetTabRect(m_tabs[1]);
    const CPoint firstWasAt = strip.GetTabRect(first).CenterPoint();
    Click(strip, strip.GetButtonRect(TabCtrl::ButtonScrollLeft).CenterPoint());
    EXPECT_EQ(strip.GetTabRect(m_tabs[1]), before);

    Click(strip, strip.GetButtonRect(TabCtrl::ButtonScrollRight).CenterPoint());
    EXPECT_FALSE(strip.IsTabVisible(first));
    EXPECT_EQ(strip.GetTabRect(m_tabs[1]).left, before.left - strip.GetTabRect(first).Width());
    EXPECT_TRUE(strip.IsButtonEnabled(TabCtrl::ButtonScrollLeft));
    // Where the first tab was, the second one is now; the first lies out of reach.
    EXPECT_EQ(strip.HitTest(firstWasAt), m_tabs[1]);
    EXPECT_EQ(strip.HitTest(CPoint(strip.GetTabRect(first).right - 1, firstWasAt.y)), nullptr);
    EXPECT_TRUE(m_recorder.events.empty());

    Click(strip, strip.GetButtonRect(TabCtrl::ButtonScrollLeft).CenterPoint());
    EXPECT_TRUE(strip.IsTabVisible(first));
    EXPECT_EQ(strip.GetTabRect(m_tabs[1]), before);

    // Selecting the last tab scrolls it into view.
    strip.SetSel(last);
    EXPECT_TRUE(strip.IsTabVisible(last));
    EXPECT_FALSE(strip.IsButtonEnabled(TabCtrl::ButtonScrollRight));
    EXPECT_TRUE(strip.IsButtonEnabled(TabCtrl::ButtonScrollLeft));

    // Room for every tab: nothing is left scrolled away.
    strip.MoveWindow(0, 0, 1200, 300);
    for (HTAB hTab : m_tabs)
        EXPECT_TRUE(strip.IsTabVisible(hTab));
    EXPECT_FALSE(strip.IsButtonEnabled(TabCtrl::ButtonScrollLeft));
}

TEST_F(TabStripTest, DeletedTabsAreAnnouncedAndPassTheSelectionOn)
{
    TabCtrl strip;
    MakeStrip(strip, 500, 4);
    strip.SetSel(m_tabs[1]);

    // The tab still exists when it is announced.
    strip.Delete(m_tabs[1]);
    EXPECT_EQ(m_recorder.events, (Events{"predestroy 1"}));
    EXPECT_EQ(strip.GetCount(), 3);
    EXPECT_FALSE(strip.IsExist(m_tabs[1]));
    EXPECT_EQ(strip.GetSel(), m_tabs[2]);  // the tab that took its place
    EXPECT_FALSE(m_pages[1]->IsWindowVisible());
    EXPECT_TRUE(m_pages[2]->IsWindowVisible());
    EXPECT_EQ(strip.GetTabRect(m_tabs[2]).left, strip.GetTabRect(m_tabs[0]).right);

    // The last tab passes the selection back.
    strip.SetSel(m_tabs[3]);
    strip.Delete(m_tabs[3]);
    EXPECT_EQ(strip.GetSel(), m_tabs[2]);

    // A window shown by two tabs stays while one of them is left.
    HTAB shared = strip.Add(m_pages[2]->m_hWnd, L"同一窗口");
    strip.Delete(m_tabs[2]);
    EXPECT_EQ(strip.GetSel(), shared);
    EXPECT_TRUE(m_pages[2]->IsWindowVisible());

    // A handle that is gone is refused everywhere.
    strip.Delete(m_tabs[2]);
    strip.SetSel(m_tabs[3]);
    EXPECT_TRUE(strip.GetTabText(m_tabs[3]).IsEmpty());
    EXPECT_EQ(strip.GetSel(), shared);

    m_recorder.events.clear();
    strip.DeleteAll();
    EXPECT_EQ(m_recorder.events, (Events{"predestroy 1", "predestroy 0"}));
    EXPECT_EQ(strip.GetCount(), 0);
    EXPECT_EQ(strip.GetSel(), nullptr);
    EXPECT_FALSE(m_pages[2]->IsWindowVisible());
    EXPECT_FALSE(m_pages[0]->IsWindowVisible());
}

TEST_F(TabStripTest, TextsIconsDataAndCloseMarksShapeTheTabs)
{
    TabCtrl strip;
    MakeStrip(strip, 600, 2);
    const HTAB tab = m_tabs[0];
    const int narrow = strip.GetTabRect(tab).Width();
    strip.SetTabText(tab, L"一个长得多的白板名字");
    EXPECT_STREQ(strip.GetTabText(tab).GetString(), L"一个长得多的白板名字");
    const int wide = strip.GetTabRect(tab).Width();
    EXPECT_GT(wide, narrow);
    EXPECT_EQ(strip.GetTabRect(m_tabs[1]).left, strip.GetTabRect(tab).right);

    // Each tab keeps room for its close mark at its right end.
    strip.ShowTabCloseMark(true);
    EXPECT_EQ(strip.GetTabRect(tab).Width(), wide + 16);
    strip.ShowTabCloseMark(false);

    // An icon of the image list takes its width and a gap before the text.
    CImageList images;
    ASSERT_TRUE(images.Create(14, 14, ILC_COLOR24 | ILC_MASK, 1, 1));
    strip.SetImageLists(&images);
    strip.SetTabImage(tab, 0);
    EXPECT_EQ(strip.GetTabImage(tab), 0);
    EXPECT_EQ(strip.GetTabRect(tab).Width(), wide + 14 + 4);
    EXPECT_EQ(strip.GetTabRect(m_tabs[1]).Width(), narrow);  // no image of its own

    struct Board {
        unsigned id, page;
    } board{0x30001, 2};
    strip.SetTabData(tab, reinterpret_cast<DWORD_PTR>(&board));
    EXPECT_EQ(reinterpret_cast<Board*>(strip.GetTabData(tab))->id, 0x30001u);
    strip.SetTabWnd(m_tabs[1], m_pages[0]->m_hWnd);
    EXPECT_EQ(strip.GetTabWnd(m_tabs[1]), m_pages[0]->m_hWnd);

    // The font of WM_SETFONT decides the row's height.
    CFont big;
    big.CreatePointFont(240, L"Tahoma");
    const int rowBefore = strip.GetRowHeight();
    strip.SetFont(&big);
    EXPECT_EQ(strip.GetFont()->m_hObject, big.m_hObject);
    EXPECT_GT(strip.GetRowHeight(), rowBefore);
    EXPECT_EQ(strip.GetWindowsArea().top, strip.GetRowHeight());
    strip.SetImageLists(nullptr);
}

// The strip drawn as WM_PRINTCLIENT draws it, into a bitmap.
class StripPicture {
public:
    explicit StripPicture(TabCtrl& strip)
    {
        CRect client;
        strip.GetClientRect(&client);
        m_dc.CreateCompatibleDC(&m_screen);
        m_bitmap.CreateCompatibleBitmap(&m_screen, client.Width(), client.Height());
        m_pOld = m_dc.SelectObject(&m_bitmap);
        strip.SendMessage(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(m_dc.m_hDC), PRF_CLIENT);
    }
    ~StripPicture() { m_dc.SelectObject(m_pOld); }
    StripPicture(const StripPicture&) = delete;
    StripPicture& operator=(const StripPicture&) = delete;
    COLORREF At(CPoint point) const { return m_dc.GetPixel(point); }

private:
    CClientDC m_screen{nullptr};
    CDC m_dc;
    CBitmap m_bitmap;
    CBitmap* m_pOld = nullptr;
};

TEST_F(TabStripTest, EachLookShowsTheSelectedTabApart)
{
    TabCtrl strip;
    MakeStrip(strip, 500, 2);
    // A spot inside each tab clear of its text: the padding at the right, low in the tab.
    auto spot = [&](HTAB hTab) {
        CRect r = strip.GetTabRect(hTab);
        return CPoint(r.right - 4, r.bottom - 3);
    };
    std::vector<COLORREF> rows;
    for (TabCtrlStyle style : {TabCtrlStyle::VS2003, TabCtrlStyle::VS2008, TabCtrlStyle::VS2010}) {
        SCOPED_TRACE(static_cast<int>(style));
        strip.SetTabStyle(style);
        strip.SetSel(m_tabs[0]);
        COLORREF selected, unselected;
        {
            StripPicture picture(strip);
            selected = picture.At(spot(m_tabs[0]));
            unselected = picture.At(spot(m_tabs[1]));
            rows.push_back(picture.At(CPoint(480, 1)));
        }
        EXPECT_NE(selected, unselected);
        strip.SetSel(m_tabs[1]);
        StripPicture picture(strip);
        EXPECT_EQ(picture.At(spot(m_tabs[1])), selected);
        EXPECT_EQ(picture.At(spot(m_tabs[0])), unselected);
    }
    EXPECT_NE(rows[0], rows[1]);
    EXPECT_NE(rows[1], rows[2]);
    EXPECT_NE(rows[0], rows[2]);
}

TEST_F(TabStripTest, ScreenshotOfTheStripInEachLook)
{
    wchar_t module[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, module, MAX_PATH);
    std::wstring folder(module);
    folder = folder.substr(0, folder.rfind(L'\\') + 1);
    CImageList images;
    ASSERT_TRUE(images.Create(14, 14, ILC_COLOR24 | ILC_MASK, 1, 1));
    {
        CBitmap icon;
        CClientDC screen(nullptr);
        icon.CreateCompatibleBitmap(&screen, 14, 14);
        CDC dc;
        dc.CreateCompatibleDC(&screen);
        CBitmap* pOld = dc.SelectObject(&icon);
        dc.FillSolidRect(0, 0, 14, 14, RGB(255, 0, 255));
        dc.FillSolidRect(2, 2, 10, 10, RGB(0, 120, 215));
        dc.SelectObject(pOld);
        images.Add(&icon, RGB(255, 0, 255));
    }
    const wchar_t* names[] = {L"afx_tabstrip_vs2003.png", L"afx_tabstrip_vs2008.png", L"afx_tabstrip_vs2010.png"};
    int n = 0;
    for (TabCtrlStyle style : {TabCtrlStyle::VS2003, TabCtrlStyle::VS2008, TabCtrlStyle::VS2010}) {
        TabCtrlComplex strip;
        m_tabs.clear();
        MakeStrip(strip, 420, 6);
        strip.SetTabStyle(style);
        strip.SetImageLists(&images);
        strip.ShowTabCloseMark(true);
        strip.SetTabText(m_tabs[0], L"默认白板");
        strip.SetTabImage(m_tabs[0], 0);
        strip.SetSel(m_tabs[1]);
        strip.MoveWindow(0, 0, 420, 80);
        strip.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        afxtest::PumpPending();
        // What the screen shows of the row: the selected tab as its picture has it.
        CPoint spot(strip.GetTabRect(m_tabs[1]).right - 20, strip.GetTabRect(m_tabs[1]).bottom - 3);
        COLORREF expected = StripPicture(strip).At(spot);
        EXPECT_EQ(afxtest::WaitForClientPixel(&strip, spot.x, spot.y, expected), expected);
        EXPECT_TRUE(kivtest::SaveScreenshotPng(strip.m_hWnd, (folder + names[n++]).c_str()));
        strip.DestroyWindow();
    }
}

}  // namespace
