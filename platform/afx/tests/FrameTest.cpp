// Frames: a frame with a tool bar, a band container holding a dialog bar, a
// status bar, a bar docked at each side and a view split in two rows is laid
// out at two sizes; commands reach the view, the frame and the application,
// from the frame, a tool-bar button and a dialog bar's button; idle updates
// reach the bars' items; and a screenshot of the frame is taken and checked.
#include <afxext.h>

#include <gtest/gtest.h>

#include "Screenshot.h"
#include "TestResource.h"
#include "TestSupport.h"

#include <string>

namespace {

const COLORREF kLeftColour = RGB(108, 136, 211);
const COLORREF kRightColour = RGB(186, 211, 252);
const COLORREF kUpperColour = RGB(240, 200, 120);
const COLORREF kLowerColour = RGB(150, 220, 150);

struct Counts {
    int view = 0, frame = 0, app = 0;
    bool viewEnables = false;  // the view's update rule for the first command
};
Counts g_counts;
int g_step = 0;  // how far the frame's creation got

// A bar of a fixed width docked at a side, painted in one colour.
class CSideBar : public CControlBar {
public:
    CSideBar(int width, COLORREF colour) : m_width(width), m_colour(colour) {}
    BOOL Create(CWnd* pParent, UINT nID)
    {
        DWORD dwStyle = TakeBarStyle(WS_CHILD | WS_VISIBLE | CBRS_LEFT);
        return CWnd::CreateEx(0, nullptr, nullptr, dwStyle, CRect(0, 0, m_width, 10), pParent, nID);
    }
    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override
    {
        return bHorz ? CSize(bStretch ? 32767 : m_width, m_width) : CSize(m_width, bStretch ? 32767 : m_width);
    }

protected:
    afx_msg BOOL OnEraseBkgnd(CDC* pDC)
    {
        CRect rect;
        GetClientRect(&rect);
        pDC->FillSolidRect(&rect, m_colour);
        return TRUE;
    }
    DECLARE_MESSAGE_MAP()

private:
    int m_width;
    COLORREF m_colour;
};

BEGIN_MESSAGE_MAP(CSideBar, CControlBar)
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

// The panes of the split view: each fills itself with its colour.
class CPaneView : public CView {
    DECLARE_DYNCREATE(CPaneView)

public:
    void OnDraw(CDC* pDC) override
    {
        CRect rect;
        GetClientRect(&rect);
        pDC->FillSolidRect(&rect, GetDlgCtrlID() == AFX_IDW_PANE_FIRST ? kUpperColour : kLowerColour);
    }
};
IMPLEMENT_DYNCREATE(CPaneView, CView)

// The frame's view: a static splitter of two rows over its whole client area.
class CSplitView : public CView {
    DECLARE_DYNCREATE(CSplitView)

public:
    CSplitterWnd m_splitter;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct)
    {
        if (CView::OnCreate(lpCreateStruct) == -1)
            return -1;
        if (!m_splitter.CreateStatic(this, 2, 1))
            return -1;
        CCreateContext context;
        if (!m_splitter.CreateView(0, 0, RUNTIME_CLASS(CPaneView), CSize(0, 100), &context) ||
            !m_splitter.CreateView(1, 0, RUNTIME_CLASS(CPaneView), CSize(0, 0), &context))
            return -1;
        return 0;
    }
    afx_msg void OnSize(UINT nType, int cx, int cy)
    {
        CView::OnSize(nType, cx, cy);
        if (m_splitter.m_hWnd)
            m_splitter.MoveWindow(0, 0, cx, cy);
    }
    void OnFirst() { ++g_counts.view; }
    void OnUpdateFirst(CCmdUI* pCmdUI) { pCmdUI->Enable(g_counts.viewEnables); }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CSplitView, CView)

BEGIN_MESSAGE_MAP(CSplitView, CView)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_COMMAND(ID_CMD_FIRST, &CSplitView::OnFirst)
    ON_UPDATE_COMMAND_UI(ID_CMD_FIRST, &CSplitView::OnUpdateFirst)
END_MESSAGE_MAP()

class CTestFrame : public CFrameWnd {
public:
    CToolBar m_toolBar;
    CReBar m_reBar;
    CDialogBar m_dialogBar;
    CStatusBar m_statusBar;
    CSideBar m_leftBar{120, kLeftColour};
    CSideBar m_rightBar{90, kRightColour};

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct)
    {
        g_step = 1;
        if (CFrameWnd::OnCreate(lpCreateStruct) == -1)
            return -1;
        g_step = 2;
        if (!m_toolBar.CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS))
            return -1;
        g_step = 20;
        if (!m_toolBar.LoadToolBar(IDR_TEST_TOOLBAR))
            return -1;
        g_step = 3;
        if (!m_reBar.Create(this) || !m_dialogBar.Create(&m_reBar, IDD_TEST_BAR, CBRS_TOP, AFX_IDW_DIALOGBAR) ||
            !m_reBar.AddBar(&m_dialogBar, RGB(0, 0, 0), kRightColour, nullptr, RBBS_NOGRIPPER))
            return -1;
        g_step = 4;
        static const UINT indicators[] = {ID_SEPARATOR, ID_INDICATOR_MODE};
        if (!m_statusBar.Create(this) || !m_statusBar.SetIndicators(indicators, 2))
            return -1;
        g_step = 5;
        EnableDocking(CBRS_ALIGN_ANY);
        if (!m_leftBar.Create(this, 0xE830) || !m_rightBar.Create(this, 0xE831))
            return -1;
        m_leftBar.EnableDocking(CBRS_ALIGN_ANY);
        m_rightBar.EnableDocking(CBRS_ALIGN_ANY);
        DockControlBar(&m_leftBar, AFX_IDW_DOCKBAR_LEFT);
        DockControlBar(&m_rightBar, AFX_IDW_DOCKBAR_RIGHT);
        g_step = 6;
        return 0;
    }
    void OnSecond() { ++g_counts.frame; }
    void OnUpdateSecond(CCmdUI* pCmdUI) { pCmdUI->SetCheck(1); }
    void OnUpdateMode(CCmdUI* pCmdUI) { pCmdUI->SetText(L"主席同步"); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestFrame, CFrameWnd)
    ON_WM_CREATE()
    ON_COMMAND(ID_CMD_SECOND, &CTestFrame::OnSecond)
    ON_UPDATE_COMMAND_UI(ID_CMD_SECOND, &CTestFrame::OnUpdateSecond)
    ON_UPDATE_COMMAND_UI(ID_INDICATOR_MODE, &CTestFrame::OnUpdateMode)
END_MESSAGE_MAP()

class CTestApp : public CWinApp {
protected:
    void OnThird() { ++g_counts.app; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestApp, CWinApp)
    ON_COMMAND(ID_CMD_THIRD, &CTestApp::OnThird)
END_MESSAGE_MAP()

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_counts = Counts();
        m_app = new CTestApp;
        m_frame = new CTestFrame;
        CCreateContext context;
        context.m_pNewViewClass = RUNTIME_CLASS(CSplitView);
        ASSERT_TRUE(m_frame->Create(nullptr, L"框架", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(20, 20, 820, 620),
                                    nullptr, nullptr, 0, &context))
            << "creation got to step " << g_step;
        m_app->m_pMainWnd = m_frame;
        m_hFrame = m_frame->m_hWnd;
        afxtest::PumpPending();
    }
    void TearDown() override
    {
        if (::IsWindow(m_hFrame))
            ::DestroyWindow(m_hFrame);  // the frame deletes itself and posts the end of the loop
        MSG msg;
        ::PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
        delete m_app;
    }
    // A child's rectangle in the frame's client coordinates.
    CRect InFrame(HWND hWnd) const
    {
        CRect rect;
        ::GetWindowRect(hWnd, &rect);
        ::MapWindowPoints(nullptr, m_hFrame, reinterpret_cast<LPPOINT>(&rect), 2);
        return rect;
    }
    void CheckLayout(int width, int height)
    {
        SCOPED_TRACE(testing::Message() << "client " << width << " x " << height);
        CRect client;
        ::GetClientRect(m_hFrame, &client);
        ASSERT_EQ(client.Width(), width);
        ASSERT_EQ(client.Height(), height);
        const int toolHeight = m_frame->m_toolBar.CalcFixedLayout(TRUE, TRUE).cy;
        const int bandHeight = m_frame->m_reBar.CalcFixedLayout(TRUE, TRUE).cy;
        const int statusHeight = m_frame->m_statusBar.CalcFixedLayout(TRUE, TRUE).cy;
        ASSERT_GT(toolHeight, 15);
        ASSERT_GE(bandHeight, 20);  // the dialog bar's height at least
        ASSERT_GT(statusHeight, 10);
        const int top = toolHeight + bandHeight, bottom = height - statusHeight;
        // Top bars in creation order, the bottom bar, the side bars, then the view.
        EXPECT_EQ(InFrame(m_frame->m_toolBar.m_hWnd), CRect(0, 0, width, toolHeight));
        EXPECT_EQ(InFrame(m_frame->m_reBar.m_hWnd), CRect(0, toolHeight, width, top));
        EXPECT_EQ(InFrame(m_frame->m_statusBar.m_hWnd), CRect(0, bottom, width, height));
        EXPECT_EQ(InFrame(m_frame->m_leftBar.m_hWnd), CRect(0, top, 120, bottom));
        EXPECT_EQ(InFrame(m_frame->m_rightBar.m_hWnd), CRect(width - 90, top, width, bottom));
        CView* pView = m_frame->GetActiveView();
        ASSERT_NE(pView, nullptr);
        EXPECT_EQ(pView->GetDlgCtrlID(), AFX_IDW_PANE_FIRST);
        EXPECT_EQ(InFrame(pView->m_hWnd), CRect(120, top, width - 90, bottom));
        // The splitter's rows: 100 pixels, a 7-pixel bar, the rest (inside the view's border).
        CSplitView* pSplit = static_cast<CSplitView*>(pView);
        CWnd* pUpper = pSplit->m_splitter.GetPane(0, 0);
        CWnd* pLower = pSplit->m_splitter.GetPane(1, 0);
        ASSERT_TRUE(pUpper && pLower);
        EXPECT_EQ(InFrame(pUpper->m_hWnd), CRect(121, top + 1, width - 91, top + 101));
        EXPECT_EQ(InFrame(pLower->m_hWnd), CRect(121, top + 108, width - 91, bottom - 1));
    }

    CTestApp* m_app = nullptr;
    CTestFrame* m_frame = nullptr;
    HWND m_hFrame = nullptr;
};

TEST_F(FrameTest, BarsDockBarsAndTheSplitViewAreLaidOutAtTwoSizes)
{
    CRect client;
    ::GetClientRect(m_hFrame, &client);
    CheckLayout(client.Width(), client.Height());
    // Another size: everything follows.
    CRect window, inner;
    ::GetWindowRect(m_hFrame, &window);
    ::SetWindowPos(m_hFrame, nullptr, 0, 0, window.Width() - 200, window.Height() - 150, SWP_NOMOVE | SWP_NOZORDER);
    afxtest::PumpPending();
    ::GetClientRect(m_hFrame, &inner);
    EXPECT_EQ(inner.Width(), client.Width() - 200);
    CheckLayout(inner.Width(), inner.Height());
    // Hiding a docked bar gives its room to the view.
    m_frame->ShowControlBar(&m_frame->m_leftBar, FALSE, FALSE);
    EXPECT_EQ(InFrame(m_frame->GetActiveView()->m_hWnd).left, 0);
}

TEST_F(FrameTest, CommandsAreRoutedThroughViewFrameAndApplication)
{
    m_frame->SendMessage(WM_COMMAND, ID_CMD_FIRST);
    m_frame->SendMessage(WM_COMMAND, ID_CMD_SECOND);
    m_frame->SendMessage(WM_COMMAND, ID_CMD_THIRD);
    EXPECT_EQ(g_counts.view, 1);
    EXPECT_EQ(g_counts.frame, 1);
    EXPECT_EQ(g_counts.app, 1);
    // A tool-bar button pressed with the mouse.
    CRect button;
    m_frame->m_toolBar.GetItemRect(m_frame->m_toolBar.CommandToIndex(ID_CMD_SECOND), &button);
    CPoint centre = button.CenterPoint();
    m_frame->m_toolBar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(centre.x, centre.y));
    m_frame->m_toolBar.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(centre.x, centre.y));
    afxtest::PumpPending();
    EXPECT_EQ(g_counts.frame, 2);
    // A button of the dialog bar inside the band container.
    ::SendMessage(::GetDlgItem(m_frame->m_dialogBar.m_hWnd, ID_CMD_THIRD), BM_CLICK, 0, 0);
    afxtest::PumpPending();
    EXPECT_EQ(g_counts.app, 2);
}

TEST_F(FrameTest, IdleUpdatesReachToolBarDialogBarAndStatusBar)
{
    for (bool viewEnables : {false, true}) {
        g_counts.viewEnables = viewEnables;
        m_app->OnIdle(0);
        CToolBar& tools = m_frame->m_toolBar;
        EXPECT_EQ(tools.IsButtonEnabled(ID_CMD_FIRST) != 0, viewEnables);  // the view's rule
        EXPECT_TRUE(tools.IsButtonChecked(ID_CMD_SECOND));                  // the frame's rule
        EXPECT_TRUE(tools.IsButtonEnabled(ID_CMD_THIRD));                   // the application handles it
        EXPECT_EQ(::IsWindowEnabled(::GetDlgItem(m_frame->m_dialogBar.m_hWnd, ID_CMD_FIRST)) != 0, viewEnables);
        EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(m_frame->m_dialogBar.m_hWnd, ID_CMD_THIRD)));
    }
    EXPECT_STREQ(m_frame->m_statusBar.GetPaneText(1).GetString(), L"主席同步");
}

TEST_F(FrameTest, ToolTipsOfButtonsComeFromTheCommandsStrings)
{
    NMTTDISPINFOW info = {};
    info.hdr.hwndFrom = m_frame->m_toolBar.GetToolTips();
    info.hdr.idFrom = ID_CMD_FIRST;
    info.hdr.code = TTN_GETDISPINFOW;
    ASSERT_NE(info.hdr.hwndFrom, nullptr);
    m_frame->SendMessage(WM_NOTIFY, ID_CMD_FIRST, reinterpret_cast<LPARAM>(&info));
    EXPECT_STREQ(info.lpszText, L"申请发言权");
}

TEST_F(FrameTest, ScreenshotShowsEveryBar)
{
    m_frame->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_ERASE);
    m_app->OnIdle(0);
    afxtest::PumpPending();
    wchar_t module[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, module, MAX_PATH);
    std::wstring path(module);
    path = path.substr(0, path.rfind(L'\\') + 1) + L"afx_frame.png";
    EXPECT_TRUE(kivtest::SaveScreenshotPng(m_hFrame, path.c_str()));
    // What the screen shows: the side bars and the two panes in their colours.
    CClientDC dc(m_frame);
    auto at = [&](HWND hWnd) {
        CRect rect = InFrame(hWnd);
        return dc.GetPixel(rect.CenterPoint());
    };
    CSplitView* pView = static_cast<CSplitView*>(m_frame->GetActiveView());
    EXPECT_EQ(at(m_frame->m_leftBar.m_hWnd), kLeftColour);
    EXPECT_EQ(at(m_frame->m_rightBar.m_hWnd), kRightColour);
    EXPECT_EQ(at(pView->m_splitter.GetPane(0, 0)->m_hWnd), kUpperColour);
    EXPECT_EQ(at(pView->m_splitter.GetPane(1, 0)->m_hWnd), kLowerColour);
}

}  // namespace
