// A form view laid out by its tree: the frame decides the view's size, the
// controls follow each size change, and the frame is told the smallest
// size the tree allows.
#include "FxLayoutBarView.h"

#include "FlexoraTestResource.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

class CTestView : public CFxLayoutFormView
{
public:
    CTestView() : CFxLayoutFormView(IDD_PAGE_ONE) {}
    void SelfhoodLayout() override
    {
        CFxLayoutWrapper root = CreateRoot(HORIZONTAL, 0, 10, 0, LaySize{7, 7});
        root << item(IDC_PAGE_LABEL, ABSOLUTE_HORZ | ABSOLUTE_VERT)
             << item(IDC_PAGE_EDIT, ABSOLUTE_VERT, -1, EQUAL_BOTH, 120, 0, 120);
    }
};

CRect ChildRect(CWnd* parent, int id)
{
    CRect r;
    ::GetWindowRect(::GetDlgItem(parent->m_hWnd, id), &r);
    ::MapWindowPoints(nullptr, parent->m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

}  // namespace

TEST(LayoutFormView, FollowsTheFramesSizeAndTellsItsSmallestSize)
{
    CWnd frame;
    ASSERT_TRUE(frame.CreateEx(0, nullptr, L"框架", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 500, 300, nullptr, nullptr));
    auto* view = new CTestView;  // a view deletes itself when its window goes
    ASSERT_TRUE(view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 200), &frame, 1));
    view->CreateLayout();

    view->SetWindowPos(nullptr, 0, 0, 450, 150, SWP_NOZORDER | SWP_NOMOVE);
    CRect client;
    view->GetClientRect(&client);
    EXPECT_EQ(client.Width(), 450);  // the view keeps the size it was given
    CRect label = ChildRect(view, IDC_PAGE_LABEL), edit = ChildRect(view, IDC_PAGE_EDIT);
    EXPECT_EQ(label.left, 7);
    EXPECT_EQ(edit.left, label.right + 10);
    EXPECT_EQ(edit.right, 450 - 7);

    view->SetWindowPos(nullptr, 0, 0, 300, 150, SWP_NOZORDER | SWP_NOMOVE);
    EXPECT_EQ(ChildRect(view, IDC_PAGE_EDIT).right, 300 - 7);

    // The smallest frame: the tree's minimum, the borders and the frame's
    // own size around the view.
    MINMAXINFO info = {};
    view->SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    CRect outer;
    frame.GetWindowRect(&outer);
    const int around = outer.Width() - 300;
    EXPECT_EQ(info.ptMinTrackSize.x, label.Width() + 10 + 120 + around + 14);
    frame.DestroyWindow();
}

// A view smaller than its template does not scroll: its tree lays the
// controls out in what the view has, so there is nothing to scroll to.
TEST(LayoutFormView, SmallerThanItsTemplateShowsNoScrollBars)
{
    CWnd frame;
    ASSERT_TRUE(frame.CreateEx(0, nullptr, L"框架", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 500, 300, nullptr, nullptr));
    auto* view = new CTestView;
    ASSERT_TRUE(view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 200), &frame, 1));
    view->CreateLayout();

    view->SetWindowPos(nullptr, 0, 0, 200, 30, SWP_NOZORDER | SWP_NOMOVE);
    EXPECT_EQ(0, view->GetStyle() & (WS_HSCROLL | WS_VSCROLL));
    CRect client;
    view->GetClientRect(&client);
    EXPECT_EQ(CSize(200, 30), client.Size()) << "no scroll bar takes room";
    EXPECT_EQ(ChildRect(view, IDC_PAGE_EDIT).right, 200 - 7);
    frame.DestroyWindow();
}
