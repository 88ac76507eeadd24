// A dialog bar laid out by its tree: the bar builds the tree when its
// dialog initialises, and every size its frame gives it lays the controls
// out again inside its client area.
#include "FxLayoutBarView.h"

#include "FlexoraTestResource.h"
#include "FormDialog.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

class CAddressBar : public CFxLayoutDialogBar
{
public:
    int initialised = 0;

    int Initialize() override
    {
        ++initialised;
        CFxLayoutWrapper root = CreateRoot(HORIZONTAL, 0, 6, 0, LaySize{3, 3});
        root << item(IDC_BAR_LABEL, ABSOLUTE_HORZ | ABSOLUTE_VERT)
             << item(IDC_BAR_EDIT, ABSOLUTE_VERT, -1, EQUAL_BOTH, 80, 0, 80)
             << item(IDC_BAR_GO, ABSOLUTE_HORZ | ABSOLUTE_VERT);
        return 0;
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

TEST(LayoutDialogBar, BuildsItsTreeOnInitialisationAndFollowsEverySize)
{
    CWnd frame;
    ASSERT_TRUE(frame.CreateEx(0, nullptr, L"地址栏框架", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 600, 200, nullptr, nullptr));
    CAddressBar bar;
    ASSERT_TRUE(bar.Create(&frame, IDD_BAR, CBRS_TOP, AFX_IDW_CONTROLBAR_FIRST + 40));
    EXPECT_EQ(bar.initialised, 1);
    EXPECT_FALSE(bar.IsFloating());

    // Docked, the tree is laid out in the bar's client area as it is.
    for (int width : {520, 300, 700}) {
        bar.SetWindowPos(nullptr, 0, 0, width, 40, SWP_NOZORDER | SWP_NOMOVE);
        CRect client;
        bar.GetClientRect(&client);
        CRect r = bar.GetRect();
        EXPECT_EQ(r.left, client.left) << width;
        EXPECT_EQ(r.right, client.right) << width;
        CRect label = ChildRect(&bar, IDC_BAR_LABEL), edit = ChildRect(&bar, IDC_BAR_EDIT),
              go = ChildRect(&bar, IDC_BAR_GO);
        EXPECT_EQ(label.left, 3) << width;
        EXPECT_EQ(edit.left, label.right + 6) << width;
        EXPECT_EQ(go.left, edit.right + 6) << width;
        EXPECT_EQ(go.right, client.right - 3) << width;  // the edit box takes what is left
        EXPECT_GE(edit.Width(), 80) << width;
        if (width == 520) {
            frame.UpdateWindow();
            EXPECT_TRUE(fxtest::SaveShot(frame.m_hWnd, L"screenshots\\flexora_dialog_bar.png"));
        }
    }

    // A size of nothing leaves the controls where they are.
    CRect before = ChildRect(&bar, IDC_BAR_GO);
    bar.SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOZORDER | SWP_NOMOVE);
    EXPECT_EQ(ChildRect(&bar, IDC_BAR_GO), before);
    bar.DestroyWindow();
    frame.DestroyWindow();
}
