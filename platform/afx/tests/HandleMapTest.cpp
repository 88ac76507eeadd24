// The handle map: temporaries are of the class asked for, a modal loop frees
// the temporaries its own messages made (and only those) when it goes idle,
// and an owner-drawn menu item is measured by the menu that holds it.
#include <afxcmn.h>
#include <afxwin.h>

#include <gtest/gtest.h>

#include "TestResource.h"
#include "TestSupport.h"

#include <typeinfo>

namespace {

// The two lookups on one stock pen ask for different classes, so the test checks each wrapper's
// dynamic type on its own and expects both to hold the same handle.
TEST(HandleMap, TemporariesAreOfTheClassAskedFor)
{
    HGDIOBJ hPen = ::GetStockObject(BLACK_PEN);
    CPen* pPen = CPen::FromHandle(static_cast<HPEN>(hPen));
    CGdiObject* pObject = CGdiObject::FromHandle(hPen);
    ASSERT_NE(pPen, nullptr);
    ASSERT_NE(pObject, nullptr);
    EXPECT_EQ(typeid(*pPen), typeid(CPen));
    EXPECT_EQ(typeid(*pObject), typeid(CGdiObject));
    EXPECT_EQ(pPen->m_hObject, hPen);
    LOGPEN logPen = {};
    // GetLogPen returns the number of bytes it wrote, so a result of sizeof(LOGPEN) shows that the
    // temporary reaches the real stock pen.
    EXPECT_EQ(pPen->GetLogPen(&logPen), static_cast<int>(sizeof(LOGPEN)));
    EXPECT_EQ(CPen::FromHandle(static_cast<HPEN>(hPen)), pPen);  // one per class and handle

    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, L"列表", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr));
    CListCtrl list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 280, 180), &parent, IDC_LIST));
    // The list has no header object of its own, so the lookup must build a temporary, and the test
    // expects it to be a CHeaderCtrl rather than a plain CWnd.
    CHeaderCtrl* pHeader = list.GetHeaderCtrl();
    ASSERT_NE(pHeader, nullptr);
    EXPECT_EQ(typeid(*pHeader), typeid(CHeaderCtrl));
    list.InsertColumn(0, L"名称", LVCFMT_LEFT, 120);
    // InsertColumn adds one header item, so a count of 1 shows that the temporary drives the
    // list's actual header window.
    EXPECT_EQ(pHeader->GetItemCount(), 1);
    // A header with its own object is that object.
    CHeaderCtrl header;
    // Subclassing attaches the header's window to a permanent object, so the next lookup must
    // return that object and not a temporary.
    ASSERT_TRUE(header.SubclassWindow(pHeader->m_hWnd));
    EXPECT_EQ(list.GetHeaderCtrl(), &header);
    // Detaching leaves `header` without a handle when it goes out of scope, while the list keeps
    // its header window.
    header.UnsubclassWindow();

    // The count is read before the deletion because the lookups above must have made at least one
    // temporary, and AfxDeleteTempObjects must then bring it to zero.
    const std::size_t before = AfxTempObjectCount();
    AfxDeleteTempObjects();
    EXPECT_GT(before, 0u);
    EXPECT_EQ(AfxTempObjectCount(), 0u);
}

// With wParam 1 the step makes temporaries; with wParam 2 it samples the counts and ends the
// dialog.
const UINT WM_TEST_STEP = WM_APP + 30;

// Flow: OnInitDialog posts step 1, which makes temporaries. The next WM_KICKIDLE posts step 2
// once, and step 2 reads the counts and calls EndDialog. The test compares the recorded counts
// after DoModal returns.
class CTempsDlg : public CDialog {
public:
    CTempsDlg() : CDialog(IDD_KEYS) {}

    size_t countBefore = 0;      // temporaries when the loop started
    size_t countAfterStep = 0;   // after the step made its own
    size_t countAtEnd = 0;       // after the loop went idle
    // Set by the test before DoModal. Step 2 uses it with hOuter to fill outerKept.
    CWnd* pOuterTemp = nullptr;  // made by the caller before the loop
    HWND hOuter = nullptr;
    bool outerKept = false;

protected:
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        // The count is read after the base initialisation, so any temporaries it made belong to
        // the baseline.
        countBefore = AfxTempObjectCount();
        // Posting instead of calling makes step 1 run as a message of the modal loop, so its
        // temporaries fall under the loop's idle clean-up.
        PostMessage(WM_TEST_STEP, 1);
        return TRUE;
    }
    afx_msg LRESULT OnStep(WPARAM wParam, LPARAM)
    {
        if (wParam == 1) {
            // The next three lookups are for handles that have no permanent object, and the test
            // expects each one to add a temporary, giving at least countBefore + 3.
            GetDlgItem(IDC_EDIT)->SetWindowText(L"临时");
            GetDlgItem(IDC_NUMBER);
            CDC::FromHandle(::GetDC(m_hWnd));
            countAfterStep = AfxTempObjectCount();
            // This gates OnKickIdle, so step 2 cannot be posted before step 1 has run.
            m_stepDone = true;
        } else {
            countAtEnd = AfxTempObjectCount();
            // If the idle clean-up had freed the caller's temporary, a fresh lookup of hOuter
            // would not return the same pointer.
            outerKept = CWnd::FromHandle(hOuter) == pOuterTemp && pOuterTemp->m_hWnd == hOuter;
            EndDialog(IDOK);
        }
        return 0;
    }
    // Returning FALSE tells the modal loop that no further idle calls are wanted until new
    // messages arrive.
    afx_msg LRESULT OnKickIdle(WPARAM, LPARAM)
    {
        if (m_stepDone && !m_endPosted) {
            // Without this flag, every later idle notification would post another step 2 after
            // EndDialog.
            m_endPosted = true;
            PostMessage(WM_TEST_STEP, 2);  // runs after the idle clean-up
        }
        return FALSE;
    }
    DECLARE_MESSAGE_MAP()

private:
    bool m_stepDone = false;
    bool m_endPosted = false;
};

BEGIN_MESSAGE_MAP(CTempsDlg, CDialog)
    ON_MESSAGE(WM_TEST_STEP, &CTempsDlg::OnStep)
    ON_MESSAGE(WM_KICKIDLE, &CTempsDlg::OnKickIdle)
END_MESSAGE_MAP()

TEST(HandleMap, AModalLoopFreesTheTemporariesItsMessagesMade)
{
    // Temporaries left by earlier tests are cleared, so countBefore counts only the temporaries
    // made here.
    AfxDeleteTempObjects();
    HWND hOuter = ::CreateWindowEx(0, L"STATIC", L"外层", WS_OVERLAPPED, 0, 0, 50, 20, nullptr, nullptr, nullptr, nullptr);
    CTempsDlg dlg;
    dlg.hOuter = hOuter;
    // This temporary is made outside the loop, so a loop that frees only its own messages'
    // temporaries must leave it alone.
    dlg.pOuterTemp = CWnd::FromHandle(hOuter);  // held across the loop by its caller
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_GE(dlg.countBefore, 1u);
    EXPECT_GE(dlg.countAfterStep, dlg.countBefore + 3);
    // An equal count means that every temporary from step 1, and nothing else, was freed before
    // step 2.
    EXPECT_EQ(dlg.countAtEnd, dlg.countBefore);
    EXPECT_TRUE(dlg.outerKept);
    ::DestroyWindow(hOuter);
}

// Counts its MeasureItem calls and reports its own width with height 20, so a measured width and
// count show which menu object answered.
class CMeasuredMenu : public CMenu {
public:
    explicit CMeasuredMenu(UINT width) : m_width(width) {}
    int measured = 0;
    void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override
    {
        ++measured;
        lpMeasureItemStruct->itemWidth = m_width;
        lpMeasureItemStruct->itemHeight = 20;
    }

private:
    UINT m_width;
};

TEST(HandleMap, AnOwnerDrawnItemIsMeasuredByTheMenuThatHoldsIt)
{
    const UINT kCommand = 32843;
    // Each item carries the address of a different int, so itemData tells apart the two items that
    // share kCommand.
    int barRecord = 1, contextRecord = 2, nestedRecord = 3;  // the items' data
    CMeasuredMenu bar(120), context(80);
    ASSERT_TRUE(bar.CreateMenu());
    ASSERT_TRUE(context.CreatePopupMenu());
    // This pop-up has no CMenu, so the test expects its item to be measured by `bar`, the menu
    // that holds the pop-up.
    HMENU hPopup = ::CreatePopupMenu();  // a pop-up of the bar without an object of its own
    ::AppendMenu(hPopup, MF_OWNERDRAW, 32851, reinterpret_cast<LPCTSTR>(&nestedRecord));
    bar.AppendMenu(MF_OWNERDRAW, kCommand, reinterpret_cast<LPCTSTR>(&barRecord));
    bar.AppendMenu(MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(hPopup), L"会议");
    context.AppendMenu(MF_OWNERDRAW, kCommand, reinterpret_cast<LPCTSTR>(&contextRecord));

    CWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, L"菜单", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr));
    // Each case is one measure request, the running totals of measured expected after it, and the
    // width expected. Trace: kCommand with contextRecord gives 0, 1, 80; kCommand with barRecord
    // gives 1, 1, 120; 32851 in the pop-up gives 2, 1, 120.
    struct Case {
        UINT itemID;
        ULONG_PTR itemData;
        int barCount;
        int contextCount;
        UINT width;
    } cases[] = {
        {kCommand, reinterpret_cast<ULONG_PTR>(&contextRecord), 0, 1, 80},
        {kCommand, reinterpret_cast<ULONG_PTR>(&barRecord), 1, 1, 120},
        {32851, reinterpret_cast<ULONG_PTR>(&nestedRecord), 2, 1, 120},
    };
    for (const Case& c : cases) {
        // The struct is zeroed so that itemWidth is nonzero only when a handler has written it.
        MEASUREITEMSTRUCT mis = {};
        mis.CtlType = ODT_MENU;
        mis.itemID = c.itemID;
        mis.itemData = c.itemData;
        // wParam is zero for menu items, so routing can rely only on itemID and itemData.
        wnd.SendMessage(WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis));
        EXPECT_EQ(bar.measured, c.barCount);
        EXPECT_EQ(context.measured, c.contextCount);
        EXPECT_EQ(mis.itemWidth, c.width);
    }
    wnd.DestroyWindow();
}

}  // namespace
