// Rich edit, tab, tree and tool-tip controls through their wrappers: formats
// set on a selection read back, limits and colours answer, and the other
// controls answer their messages (a tree's notification reaching its own
// object through reflection).
#include <afxcmn.h>
#include <afxwin.h>

#include <gtest/gtest.h>

#include "TestSupport.h"

namespace {

// Each test gets a fresh visible top-level window, made in SetUp and destroyed in TearDown, to be
// the parent of its controls.
class ControlsHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_parent.CreateEx(0, nullptr, L"控件", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr));
    }
    void TearDown() override { m_parent.DestroyWindow(); }
    CWnd m_parent;
};

TEST_F(ControlsHost, RichEditFormatsOfASelectionReadBack)
{
    // The rich edit library must be loaded before Create, or the control's window class is not
    // there to create.
    ASSERT_TRUE(AfxInitRichEdit2());
    CRichEditCtrl edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE, CRect(0, 0, 300, 200), &m_parent, 100));
    // The default format: plain, 10 points.
    CHARFORMAT2W plain = {};
    plain.dwMask = CFM_BOLD | CFM_SIZE;
    // yHeight is in twips (1/20 point), so 200 is 10 points; CFM_BOLD is in the mask while
    // dwEffects is zero, which turns bold off.
    plain.yHeight = 200;
    ASSERT_TRUE(edit.SetDefaultCharFormat(plain));
    CHARFORMAT2W defaults = {};
    edit.GetDefaultCharFormat(defaults);
    EXPECT_FALSE(defaults.dwEffects & CFE_BOLD);
    EXPECT_EQ(defaults.yHeight, 200);
    // "\r" is the rich edit's paragraph break, so this text has two lines.
    edit.SetWindowText(L"会议聊天\r第二行");
    EXPECT_EQ(edit.GetLineCount(), 2);

    CHARFORMAT2W cf = {};
    cf.dwMask = CFM_BOLD | CFM_COLOR | CFM_SIZE | CFM_FACE;
    cf.dwEffects = CFE_BOLD;
    cf.crTextColor = RGB(200, 0, 0);
    cf.yHeight = 240;
    lstrcpynW(cf.szFaceName, L"宋体", LF_FACESIZE);
    // Positions count characters: 0 to 2 covers the first two of "会议聊天".
    edit.SetSel(0, 2);
    EXPECT_STREQ(edit.GetSelText().GetString(), L"会议");
    ASSERT_TRUE(edit.SetSelectionCharFormat(cf));

    CHARFORMAT2W got = {};
    // Reads back one character inside the formatted range.
    edit.SetSel(0, 1);
    edit.GetSelectionCharFormat(got);
    EXPECT_TRUE(got.dwEffects & CFE_BOLD);
    EXPECT_EQ(got.crTextColor, RGB(200, 0, 0));
    EXPECT_EQ(got.yHeight, 240);
    EXPECT_STREQ(got.szFaceName, L"宋体");
    CHARFORMAT2W rest = {};
    // Characters 0-3 are the first line and 4 is "\r", so 5 to 8 is the second line, which keeps
    // the plain 10-point default.
    edit.SetSel(5, 8);
    edit.GetSelectionCharFormat(rest);
    EXPECT_FALSE(rest.dwEffects & CFE_BOLD);
    EXPECT_EQ(rest.yHeight, 200);

    edit.SetEventMask(ENM_CHANGE | ENM_LINK);
    EXPECT_EQ(edit.GetEventMask(), static_cast<DWORD>(ENM_CHANGE | ENM_LINK));
    edit.SetBackgroundColor(FALSE, RGB(186, 211, 252));
    // SetBackgroundColor returns the previous colour, so switching to the system colour (TRUE)
    // returns the one set just before.
    EXPECT_EQ(edit.SetBackgroundColor(TRUE, 0), RGB(186, 211, 252));

    edit.SetWindowText(L"");
    // With a limit of 10, the last two of the twelve typed characters are refused and the caret
    // stays at position 10.
    edit.LimitText(10);
    EXPECT_EQ(edit.GetLimitText(), 10);
    // Typing stops at the limit.
    for (int i = 0; i < 12; ++i)
        edit.SendMessage(WM_CHAR, L'会', 1);
    EXPECT_EQ(edit.GetTextLength(), 10);
    long start = -1, end = -1;
    edit.GetSel(start, end);
    EXPECT_EQ(start, 10);

    // The interface comes with a reference that the caller releases.
    IRichEditOle* pOle = edit.GetIRichEditOle();
    ASSERT_NE(pOle, nullptr);
    EXPECT_EQ(pOle->GetObjectCount(), 0);
    pOle->Release();
}

TEST_F(ControlsHost, TabsAnswerTheirMessages)
{
    CTabCtrl tabs;
    ASSERT_TRUE(tabs.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 360, 200), &m_parent, 101));
    const wchar_t* names[] = {L"电子白板", L"协同浏览", L"桌面共享"};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(tabs.InsertItem(i, names[i]), i);
    EXPECT_EQ(tabs.GetItemCount(), 3);
    EXPECT_STREQ(tabs.GetItemText(1).GetString(), L"协同浏览");
    EXPECT_EQ(tabs.GetCurSel(), 0);
    // SetCurSel returns the previously selected tab, 0.
    EXPECT_EQ(tabs.SetCurSel(2), 0);
    EXPECT_EQ(tabs.GetCurSel(), 2);
    CRect first, second;
    ASSERT_TRUE(tabs.GetItemRect(0, &first));
    ASSERT_TRUE(tabs.GetItemRect(1, &second));
    EXPECT_GT(first.Width(), 0);
    EXPECT_EQ(second.top, first.top);
    // Allows adjacent tabs to overlap by up to 4 pixels.
    EXPECT_GE(second.left, first.right - 4);
    // The display area lies inside the control, below the tabs.
    CRect display(0, 0, 360, 200);
    // FALSE turns the window rectangle into the display area, which lies below the tab row.
    tabs.AdjustRect(FALSE, &display);
    EXPECT_GE(display.top, first.bottom - 2);
    EXPECT_LT(display.bottom, 200);
    EXPECT_TRUE(tabs.DeleteItem(0));
    EXPECT_EQ(tabs.GetItemCount(), 2);
}

// Counts selection changes and remembers the newly selected item, learned from the tree's own
// reflected notification.
class CCountingTree : public CTreeCtrl {
public:
    int selections = 0;
    HTREEITEM lastSelected = nullptr;

protected:
    afx_msg void OnSelChanged(NMHDR* pNMHDR, LRESULT* pResult)
    {
        ++selections;
        lastSelected = reinterpret_cast<NMTREEVIEW*>(pNMHDR)->itemNew.hItem;
        *pResult = 0;
    }
    DECLARE_MESSAGE_MAP()
};

// Reflection routes the TVN_SELCHANGEDW that the tree sends its parent back to the tree object;
// the W form matches the wide-string build.
BEGIN_MESSAGE_MAP(CCountingTree, CTreeCtrl)
    ON_NOTIFY_REFLECT(TVN_SELCHANGEDW, &CCountingTree::OnSelChanged)
END_MESSAGE_MAP()

TEST_F(ControlsHost, TreesAnswerAndTellTheirOwnObjectOfSelections)
{
    CCountingTree tree;
    ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES, CRect(0, 0, 300, 250), &m_parent, 102));
    HTREEITEM hRoot = tree.InsertItem(L"会议室");
    HTREEITEM hAlice = tree.InsertItem(L"alice", hRoot);
    HTREEITEM hBob = tree.InsertItem(L"bob", hRoot);
    ASSERT_TRUE(hRoot && hAlice && hBob);
    EXPECT_EQ(tree.GetCount(), 3u);
    EXPECT_EQ(tree.GetRootItem(), hRoot);
    EXPECT_EQ(tree.GetChildItem(hRoot), hAlice);
    EXPECT_EQ(tree.GetNextSiblingItem(hAlice), hBob);
    EXPECT_EQ(tree.GetParentItem(hBob), hRoot);
    EXPECT_TRUE(tree.ItemHasChildren(hRoot));
    EXPECT_STREQ(tree.GetItemText(hBob).GetString(), L"bob");
    EXPECT_TRUE(tree.SetItemText(hBob, L"张三"));
    EXPECT_STREQ(tree.GetItemText(hBob).GetString(), L"张三");
    EXPECT_TRUE(tree.SetItemData(hAlice, 2024));
    EXPECT_EQ(tree.GetItemData(hAlice), 2024u);

    // Expanding makes the children visible, which GetItemRect below needs in order to give bob's
    // rectangle.
    EXPECT_TRUE(tree.Expand(hRoot, TVE_EXPAND));
    EXPECT_TRUE(tree.GetItemState(hRoot, TVIS_EXPANDED) & TVIS_EXPANDED);
    CRect rect;
    // TRUE asks for the rectangle of the text only, so its centre lies on bob's label.
    ASSERT_TRUE(tree.GetItemRect(hBob, &rect, TRUE));
    EXPECT_EQ(tree.HitTest(rect.CenterPoint()), hBob);

    EXPECT_TRUE(tree.SelectItem(hBob));
    EXPECT_EQ(tree.GetSelectedItem(), hBob);
    // The notification arrives during SelectItem, so the count is already 1 when it returns.
    EXPECT_EQ(tree.selections, 1);
    EXPECT_EQ(tree.lastSelected, hBob);
    EXPECT_TRUE(tree.DeleteAllItems());
    EXPECT_EQ(tree.GetCount(), 0u);
}

TEST_F(ControlsHost, ToolTipsKeepTheirToolsAndTexts)
{
    CButton button;
    ASSERT_TRUE(button.Create(L"申请发言", WS_CHILD | WS_VISIBLE, CRect(10, 10, 110, 40), &m_parent, 103));
    CToolTipCtrl tips;
    ASSERT_TRUE(tips.Create(&m_parent));
    EXPECT_TRUE(tips.AddTool(&button, L"申请发言权"));
    // A tool for a rectangle of the parent, told apart from other tools by the parent window and
    // id 7.
    EXPECT_TRUE(tips.AddTool(&m_parent, L"视频区", CRect(200, 10, 300, 100), 7));
    EXPECT_EQ(tips.GetToolCount(), 2);
    CString text;
    tips.GetText(text, &button);
    EXPECT_STREQ(text.GetString(), L"申请发言权");
    tips.UpdateTipText(L"放弃发言", &button);
    tips.GetText(text, &button);
    EXPECT_STREQ(text.GetString(), L"放弃发言");
    // The rectangle tool is looked up by the same window and id it was added with.
    tips.GetText(text, &m_parent, 7);
    EXPECT_STREQ(text.GetString(), L"视频区");
    tips.DelTool(&m_parent, 7);
    EXPECT_EQ(tips.GetToolCount(), 1);
    tips.DestroyWindow();
}

}  // namespace
