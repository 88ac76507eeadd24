// The visual manager: the base one until a class is chosen, one manager per
// chosen class, and the feature-pack tool bar's background painted by the
// manager in use: the system's button face, or the Office 2007 (blue)
// gradient from (227, 239, 255) in the top row to (175, 210, 255) in the
// bottom row.
#include <afxcontrolbars.h>

#include <gtest/gtest.h>

#include "TestResource.h"
#include "TestSupport.h"
#include "WindowPixels.h"

#include <vector>

namespace {

class CBarFrame : public CFrameWndEx {
public:
    CMFCToolBar m_toolBar;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct)
    {
        if (CFrameWndEx::OnCreate(lpCreateStruct) == -1)
            return -1;
        if (!m_toolBar.CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS) ||
            !m_toolBar.LoadToolBar(IDR_TEST_TOOLBAR))
            return -1;
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBarFrame, CFrameWndEx)
    ON_WM_CREATE()
END_MESSAGE_MAP()

// Every test leaves the process's manager as it found it: the base one.
class VisualManagerTest : public ::testing::Test {
protected:
    void SetUp() override { CMFCVisualManager::SetDefaultManager(nullptr); }
    void TearDown() override { CMFCVisualManager::SetDefaultManager(nullptr); }
};

TEST_F(VisualManagerTest, TheBaseManagerServesUntilAClassIsChosen)
{
    CMFCVisualManager* base = CMFCVisualManager::GetInstance();
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->GetRuntimeClass(), RUNTIME_CLASS(CMFCVisualManager));
    EXPECT_EQ(CMFCVisualManager::GetInstance(), base);

    CMFCVisualManager::SetDefaultManager(RUNTIME_CLASS(CMFCVisualManagerOffice2007));
    CMFCVisualManager* office = CMFCVisualManager::GetInstance();
    ASSERT_NE(office, nullptr);
    EXPECT_TRUE(office->IsKindOf(RUNTIME_CLASS(CMFCVisualManagerOffice2007)));
    // The class in use again: the same manager.
    CMFCVisualManager::SetDefaultManager(RUNTIME_CLASS(CMFCVisualManagerOffice2007));
    EXPECT_EQ(CMFCVisualManager::GetInstance(), office);
    // A class that is no manager is not made one.
    CMFCVisualManager::SetDefaultManager(RUNTIME_CLASS(CFrameWnd));
    EXPECT_EQ(CMFCVisualManager::GetInstance(), office);

    CMFCVisualManager::SetDefaultManager(nullptr);
    EXPECT_EQ(CMFCVisualManager::GetInstance()->GetRuntimeClass(), RUNTIME_CLASS(CMFCVisualManager));
}

TEST_F(VisualManagerTest, TheToolBarsBackgroundIsTheManagersInUse)
{
    auto* frame = new CBarFrame;
    ASSERT_TRUE(frame->Create(nullptr, L"工具栏", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(40, 40, 640, 340)));
    const HWND hFrame = frame->m_hWnd;
    afxtest::PumpPending();
    const HWND bar = frame->m_toolBar.m_hWnd;

    const struct {
        CRuntimeClass* manager;
        COLORREF top, bottom;
    } cases[] = {
        {nullptr, ::GetSysColor(COLOR_BTNFACE), ::GetSysColor(COLOR_BTNFACE)},
        {RUNTIME_CLASS(CMFCVisualManagerOffice2007), RGB(227, 239, 255), RGB(175, 210, 255)},
    };
    for (const auto& c : cases) {
        CMFCVisualManager::SetDefaultManager(c.manager);
        int width = 0, height = 0;
        const std::vector<COLORREF> pixels = kivtest::PaintedClientColours(bar, &width, &height);
        ASSERT_GT(height, 2);
        ASSERT_GT(width, 300);
        // Right of the buttons the bar shows its background only.
        const int x = width - 4;
        auto at = [&](int y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; };
        EXPECT_EQ(at(0), c.top);
        EXPECT_EQ(at(height - 1), c.bottom);
        // Down the bar no component grows where the bottom is darker.
        for (int y = 1; y < height; ++y) {
            EXPECT_LE(GetRValue(at(y)), GetRValue(at(y - 1))) << "row " << y;
            EXPECT_LE(GetGValue(at(y)), GetGValue(at(y - 1))) << "row " << y;
            EXPECT_EQ(GetBValue(at(y)), GetBValue(c.top)) << "row " << y;
        }
    }
    ::DestroyWindow(hFrame);  // the frame deletes itself
    afxtest::PumpPending();
}

}  // namespace
