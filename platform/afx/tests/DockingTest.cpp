// Docking bars: the resizable bar kit docked at the frame's sides at its own
// size, resized by dragging its inner edge, hidden by its caption button,
// moved to another side through its docking context; the docking pane
// docked, shown and hidden; and the feature-pack tool bar with hidden
// buttons and a combo box in a placeholder button whose choices reach the
// frame as commands.
#include <SizingControlBar.h>
#include <afxcontrolbars.h>

#include <gtest/gtest.h>

#include "Screenshot.h"
#include "TestResource.h"
#include "TestSupport.h"

#include <string>
#include <vector>

namespace {

const UINT kLeftBarId = 0xE840;
const UINT kPaneId = 0xE841;

class CPlainView : public CView {
    DECLARE_DYNCREATE(CPlainView)

public:
    void OnDraw(CDC* pDC) override
    {
        CRect rect;
        GetClientRect(&rect);
        pDC->FillSolidRect(&rect, RGB(255, 255, 255));
    }
};
IMPLEMENT_DYNCREATE(CPlainView, CView)

class CDockFrame : public CFrameWndEx {
public:
    CSizingControlBar m_leftBar;
    CDockablePane m_pane;
    CMFCToolBar m_toolBar;
    std::vector<UINT> commands;  // commands that reached the frame, in order

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct)
    {
        if (CFrameWndEx::OnCreate(lpCreateStruct) == -1)
            return -1;
        if (!m_toolBar.CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS) ||
            !m_toolBar.LoadToolBar(IDR_TEST_TOOLBAR))
            return -1;
        EnableDocking(CBRS_ALIGN_ANY);
        if (!m_leftBar.Create(L"DockPageBar", this, CSize(214, 214), TRUE, kLeftBarId, 0x50002800))
            return -1;
        m_leftBar.SetBarStyle(m_leftBar.GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC);
        m_leftBar.EnableDocking(CBRS_ALIGN_ANY);
        DockControlBar(&m_leftBar, AFX_IDW_DOCKBAR_LEFT);
        if (!m_pane.Create(L"收藏夹", this, CRect(0, 0, 250, 250), TRUE, kPaneId,
                           WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | CBRS_RIGHT))
            return -1;
        m_pane.EnableDocking(CBRS_ALIGN_ANY);
        DockPane(&m_pane, AFX_IDW_DOCKBAR_RIGHT);
        return 0;
    }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        if (HIWORD(wParam) == 0 && lParam == 0)
            commands.push_back(LOWORD(wParam));
        return CFrameWndEx::OnCommand(wParam, lParam);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDockFrame, CFrameWndEx)
    ON_WM_CREATE()
END_MESSAGE_MAP()

class DockingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_frame = new CDockFrame;
        CCreateContext context;
        context.m_pNewViewClass = RUNTIME_CLASS(CPlainView);
        ASSERT_TRUE(m_frame->Create(nullptr, L"停靠", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(30, 30, 830, 630), nullptr,
                                    nullptr, 0, &context));
        m_hFrame = m_frame->m_hWnd;
        afxtest::PumpPending();
    }
    void TearDown() override
    {
        if (::IsWindow(m_hFrame))
            ::DestroyWindow(m_hFrame);  // the frame deletes itself
        afxtest::PumpPending();
    }

    // A window's rectangle in the frame's client coordinates.
    CRect InFrame(HWND hWnd) const
    {
        CRect rect;
        ::GetWindowRect(hWnd, &rect);
        m_frame->ScreenToClient(&rect);
        return rect;
    }
    CRect View() const { return InFrame(::GetDlgItem(m_hFrame, AFX_IDW_PANE_FIRST)); }
    CRect Client() const
    {
        CRect rect;
        m_frame->GetClientRect(&rect);
        return rect;
    }
    // The screen point of a point in the bar's window coordinates.
    static CPoint OnWindow(CWnd& wnd, int x, int y)
    {
        CRect rect;
        wnd.GetWindowRect(&rect);
        return CPoint(rect.left + x, rect.top + y);
    }
    static LRESULT HitTest(CWnd& wnd, CPoint screen) { return wnd.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y)); }

    // Drags the bar's inner edge by dx, as the mouse would.
    static void DragEdge(CSizingControlBar& bar, int dx)
    {
        CRect window;
        bar.GetWindowRect(&window);
        const CPoint start(window.right - 2, window.top + 100);
        ASSERT_EQ(HitTest(bar, start), HTRIGHT);
        bar.SendMessage(WM_NCLBUTTONDOWN, HTRIGHT, MAKELPARAM(start.x, start.y));
        CPoint to(start.x + dx, start.y);
        bar.ScreenToClient(&to);
        bar.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
        bar.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
    }

    CDockFrame* m_frame = nullptr;
    HWND m_hFrame = nullptr;
};

TEST_F(DockingTest, BarsDockAtTheirSidesAtTheirOwnWidths)
{
    const CRect client = Client();
    const CRect left = InFrame(m_frame->m_leftBar.m_hWnd);
    const CRect right = InFrame(m_frame->m_pane.m_hWnd);
    const CRect view = View();
    EXPECT_EQ(left.left, 0);
    EXPECT_EQ(left.Width(), 214);
    EXPECT_EQ(right.right, client.right);
    EXPECT_EQ(right.Width(), 250);
    EXPECT_EQ(view.left, left.right);
    EXPECT_EQ(view.right, right.left);
    EXPECT_EQ(left.top, view.top);  // under the tool bar, as the view
    EXPECT_GT(view.top, 0);
    EXPECT_TRUE(m_frame->m_leftBar.IsVertDocked());
    EXPECT_FALSE(m_frame->m_leftBar.IsHorzDocked());

    // Its non-client parts: the caption band, the inner edge and the hide button.
    CSizingControlBar& bar = m_frame->m_leftBar;
    EXPECT_EQ(HitTest(bar, OnWindow(bar, 40, 8)), HTCAPTION);
    EXPECT_EQ(HitTest(bar, OnWindow(bar, 212, 100)), HTRIGHT);
    EXPECT_EQ(HitTest(bar, OnWindow(bar, 100, 100)), HTCLIENT);
    EXPECT_EQ(HitTest(bar, OnWindow(bar, 214 - 5 - 8, 9)), HTCLOSE);
    CRect barClient;
    bar.GetClientRect(&barClient);
    EXPECT_EQ(barClient.Width(), 214 - CSizingControlBar::edgeWidth);
    EXPECT_EQ(barClient.Height(), left.Height() - CSizingControlBar::captionHeight);

    // The frame grows: the bars keep their widths, the view takes the rest.
    m_frame->MoveWindow(30, 30, 1000, 700);
    EXPECT_EQ(InFrame(bar.m_hWnd).Width(), 214);
    EXPECT_EQ(InFrame(m_frame->m_pane.m_hWnd).Width(), 250);
    EXPECT_EQ(View().Width(), Client().Width() - 214 - 250);
}

TEST_F(DockingTest, DraggingTheInnerEdgeResizesTheBar)
{
    CSizingControlBar& bar = m_frame->m_leftBar;
    DragEdge(bar, 40);
    EXPECT_EQ(bar.m_szVert.cx, 254);
    EXPECT_EQ(InFrame(bar.m_hWnd).Width(), 254);
    EXPECT_EQ(View().left, 254);

    // Never narrower than its least width.
    DragEdge(bar, -400);
    EXPECT_EQ(InFrame(bar.m_hWnd).Width(), CSizingControlBar::minSize);
    EXPECT_EQ(View().left, CSizingControlBar::minSize);
    EXPECT_EQ(::GetCapture(), nullptr);
}

TEST_F(DockingTest, TheHideButtonAndShowPaneHideAndShowBars)
{
    CSizingControlBar& bar = m_frame->m_leftBar;
    const CPoint button = OnWindow(bar, 214 - 5 - 8, 9);
    bar.SendMessage(WM_NCLBUTTONUP, HTCLOSE, MAKELPARAM(button.x, button.y));
    EXPECT_FALSE(bar.IsWindowVisible());
    EXPECT_EQ(View().left, 0);
    m_frame->ShowControlBar(&bar, TRUE, FALSE);
    EXPECT_EQ(View().left, 214);

    // WM_CLOSE leaves a bar where it is.
    bar.SendMessage(WM_CLOSE);
    EXPECT_TRUE(::IsWindow(bar.m_hWnd));
    EXPECT_TRUE(bar.IsWindowVisible());

    CDockablePane& pane = m_frame->m_pane;
    EXPECT_TRUE(pane.IsPaneVisible());
    pane.ShowPane(FALSE, FALSE, FALSE);
    EXPECT_FALSE(pane.IsPaneVisible());
    EXPECT_EQ(View().right, Client().right);
    m_frame->ShowPane(&pane, TRUE, FALSE, TRUE);
    EXPECT_TRUE(pane.IsPaneVisible());
    EXPECT_EQ(View().right, Client().right - 250);
}

TEST_F(DockingTest, APaneWithoutResizeOrCloseKeepsItsEdgeAndCaption)
{
    CDockablePane pane;
    ASSERT_TRUE(pane.Create(L"历史纪录", m_frame, CRect(0, 0, 230, 260), TRUE, 0xE842,
                            WS_CHILD | WS_VISIBLE | CBRS_LEFT, AFX_CBRS_REGULAR_TABS, AFX_CBRS_FLOAT));
    pane.EnableDocking(CBRS_ALIGN_LEFT);
    m_frame->DockPane(&pane);
    EXPECT_EQ(pane.m_pDockBar, m_frame->GetControlBar(AFX_IDW_DOCKBAR_LEFT));
    EXPECT_EQ(InFrame(pane.m_hWnd).Width(), 230);
    EXPECT_EQ(View().left, 214 + 230);
    EXPECT_EQ(HitTest(pane, OnWindow(pane, 228, 100)), HTBORDER);
    EXPECT_EQ(HitTest(pane, OnWindow(pane, 230 - 5 - 8, 9)), HTCAPTION);
    pane.DestroyWindow();
    m_frame->RecalcLayout();
    EXPECT_EQ(View().left, 214);
}

TEST_F(DockingTest, ADraggedBarDocksAtTheSideItIsDroppedAt)
{
    CSizingControlBar& bar = m_frame->m_leftBar;
    ASSERT_NE(bar.m_pDockContext, nullptr);
    // Escape gives the drag up: the bar stays.
    const CRect client = Client();
    CPoint nearRight(client.right - 10, client.Height() / 2);
    m_frame->ClientToScreen(&nearRight);
    CPoint inBar = nearRight;
    bar.ScreenToClient(&inBar);
    bar.PostMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(inBar.x, inBar.y));
    bar.PostMessage(WM_KEYDOWN, VK_ESCAPE, 0);
    bar.m_pDockContext->StartDrag(OnWindow(bar, 40, 8));
    EXPECT_EQ(bar.m_pDockBar, m_frame->GetControlBar(AFX_IDW_DOCKBAR_LEFT));
    EXPECT_EQ(::GetCapture(), nullptr);

    // Dropped near the frame's right edge it docks at the right, beside the pane.
    bar.PostMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(inBar.x, inBar.y));
    bar.PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(inBar.x, inBar.y));
    bar.m_pDockContext->StartDrag(OnWindow(bar, 40, 8));
    EXPECT_EQ(bar.m_pDockBar, m_frame->GetControlBar(AFX_IDW_DOCKBAR_RIGHT));
    EXPECT_EQ(View().left, 0);
    EXPECT_EQ(View().right, Client().right - 250 - 214);
    // Its inner edge now faces left.
    EXPECT_EQ(HitTest(bar, OnWindow(bar, 2, 100)), HTLEFT);
}

TEST_F(DockingTest, ToolBarHidesButtonsAndHoldsAComboBoxInAPlaceholder)
{
    CMFCToolBar& toolBar = m_frame->m_toolBar;
    ASSERT_EQ(toolBar.GetCount(), 4);  // first, second, a separator, third
    CMFCToolBarButton* pFirst = toolBar.GetButton(0);
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(pFirst->m_nID, static_cast<UINT>(ID_CMD_FIRST));
    const CRect secondBefore = toolBar.GetButton(1)->Rect();
    pFirst->SetVisible(FALSE);
    EXPECT_FALSE(pFirst->IsVisible());
    EXPECT_TRUE(pFirst->Rect().IsRectEmpty());
    EXPECT_TRUE(toolBar.IsButtonHidden(ID_CMD_FIRST));
    EXPECT_LT(toolBar.GetButton(1)->Rect().left, secondBefore.left);  // the rest moved up

    // The third button becomes a placeholder 100 pixels wide holding a combo box.
    CMFCToolBarComboBoxButton combo(ID_CMD_THIRD, 2, CBS_DROPDOWNLIST, 100);
    combo.SetDropDownHeight(501);
    ASSERT_EQ(toolBar.ReplaceButton(ID_CMD_THIRD, combo), 1);
    auto* pCombo = dynamic_cast<CMFCToolBarComboBoxButton*>(toolBar.GetButton(3));
    ASSERT_NE(pCombo, nullptr);
    EXPECT_EQ(CMFCToolBar::GetComboByCmd(ID_CMD_THIRD), pCombo);
    ASSERT_NE(pCombo->GetComboBox(), nullptr);
    const CRect place = pCombo->Rect();
    EXPECT_EQ(place.Width(), 100);
    CRect box;
    pCombo->GetComboBox()->GetWindowRect(&box);
    toolBar.ScreenToClient(&box);
    EXPECT_EQ(box.left, place.left);
    EXPECT_EQ(box.Width(), 100);
    EXPECT_EQ(pCombo->GetComboBox()->GetParent()->m_hWnd, toolBar.m_hWnd);
    EXPECT_EQ(pCombo->GetComboBox()->GetDlgCtrlID(), ID_CMD_THIRD);

    // Choices reach the frame as the button's command, once each.
    for (unsigned width = 1; width <= 9; ++width) {
        CString text;
        text.Format(L"%u", width);
        pCombo->AddItem(text, width);
    }
    ASSERT_TRUE(pCombo->SelectItem(2));
    EXPECT_EQ(pCombo->GetCurSel(), 2);
    EXPECT_EQ(pCombo->GetItemData(), 3u);
    EXPECT_EQ(m_frame->commands, (std::vector<UINT>{ID_CMD_THIRD}));
    pCombo->SelectItem(5, FALSE);
    EXPECT_EQ(m_frame->commands.size(), 1u);

    // Showing the hidden button again moves the combo box with its placeholder.
    pFirst->SetVisible(TRUE);
    CRect moved;
    pCombo->GetComboBox()->GetWindowRect(&moved);
    toolBar.ScreenToClient(&moved);
    EXPECT_EQ(moved.left, pCombo->Rect().left);
    EXPECT_GT(moved.left, box.left);
}

TEST_F(DockingTest, ScreenshotOfTheDockedBarsAndTheToolBarCombo)
{
    CMFCToolBarComboBoxButton combo(ID_CMD_THIRD, 2, CBS_DROPDOWNLIST, 100);
    ASSERT_EQ(m_frame->m_toolBar.ReplaceButton(ID_CMD_THIRD, combo), 1);
    auto* pCombo = CMFCToolBar::GetComboByCmd(ID_CMD_THIRD);
    ASSERT_NE(pCombo, nullptr);
    pCombo->AddItem(L"线宽 3", 3);
    pCombo->SelectItem(0, FALSE);
    m_frame->m_toolBar.GetButton(1)->SetVisible(FALSE);
    m_frame->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_ERASE | RDW_FRAME);
    afxtest::PumpPending();
    // What the screen shows: the view white between the two bars.
    CRect view = View();
    EXPECT_EQ(afxtest::WaitForClientPixel(m_frame, view.CenterPoint().x, view.CenterPoint().y, RGB(255, 255, 255)),
              RGB(255, 255, 255));
    wchar_t module[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, module, MAX_PATH);
    std::wstring path(module);
    path = path.substr(0, path.rfind(L'\\') + 1) + L"afx_docking.png";
    EXPECT_TRUE(kivtest::SaveScreenshotPng(m_hFrame, path.c_str()));
}

}  // namespace
