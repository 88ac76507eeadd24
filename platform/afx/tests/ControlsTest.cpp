// The controls: a list control in a dialog takes columns and rows and
// reports its selection; a list that draws its own rows with a header that
// draws itself (the launcher's conference list); combo box; owner-drawn menus.
#include <afxcmn.h>
#include <afxwin.h>

#include <gtest/gtest.h>

#include "TestResource.h"
#include "TestSupport.h"

#include <set>
#include <vector>

namespace {

class CListDlg : public CDialog {
public:
    CListDlg() : CDialog(IDD_LIST) {}
    CListCtrl m_list;
    std::vector<int> selectedRows;  // LVN_ITEMCHANGED to selected, as the dialog heard it

protected:
    void DoDataExchange(CDataExchange* pDX) override
    {
        CDialog::DoDataExchange(pDX);
        DDX_Control(pDX, IDC_LIST, m_list);
    }
    afx_msg void OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult)
    {
        NMLISTVIEW* pView = reinterpret_cast<NMLISTVIEW*>(pNMHDR);
        if ((pView->uChanged & LVIF_STATE) && (pView->uNewState & LVIS_SELECTED) && !(pView->uOldState & LVIS_SELECTED))
            selectedRows.push_back(pView->iItem);
        *pResult = 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CListDlg, CDialog)
    ON_NOTIFY(LVN_ITEMCHANGED, IDC_LIST, &CListDlg::OnItemChanged)
END_MESSAGE_MAP()

const wchar_t* const kTitles[] = {L"会议ID", L"会议名称", L"创建者", L"会议带宽"};
const int kWidths[] = {50, 140, 100, 100};

void FillConferences(CListCtrl& list)
{
    for (int i = 0; i < 4; ++i)
        list.InsertColumn(i, kTitles[i], LVCFMT_LEFT, kWidths[i]);
    const wchar_t* rows[][4] = {{L"1001", L"周例会", L"张三", L"512 kbps"},
                                {L"1002", L"项目评审", L"李四", L"1024 kbps"},
                                {L"1003", L"培训", L"王五", L"256 kbps"}};
    for (int r = 0; r < 3; ++r) {
        int row = list.InsertItem(list.GetItemCount(), rows[r][0]);
        for (int c = 1; c < 4; ++c)
            list.SetItemText(row, c, rows[r][c]);
        list.SetItemData(row, static_cast<DWORD_PTR>(1001 + r));
    }
}

TEST(ListCtrl, TakesColumnsAndRowsAndReportsTheSelection)
{
    CListDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_LIST));
    CListCtrl& list = dlg.m_list;
    ASSERT_NE(list.m_hWnd, nullptr);
    list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    FillConferences(list);

    EXPECT_EQ(list.GetItemCount(), 3);
    EXPECT_EQ(list.GetHeaderCtrl()->GetItemCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(list.GetColumnWidth(i), kWidths[i]);
    EXPECT_STREQ(list.GetItemText(1, 1).GetString(), L"项目评审");
    EXPECT_STREQ(list.GetItemText(2, 3).GetString(), L"256 kbps");
    EXPECT_EQ(list.GetItemData(2), 1003u);
    EXPECT_NE(list.GetExtendedStyle() & LVS_EX_FULLROWSELECT, 0u);

    EXPECT_EQ(list.GetFirstSelectedItemPosition(), nullptr);
    list.SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    POSITION pos = list.GetFirstSelectedItemPosition();
    ASSERT_NE(pos, nullptr);
    EXPECT_EQ(list.GetNextSelectedItem(pos), 1);
    EXPECT_EQ(pos, nullptr);
    EXPECT_EQ(list.GetSelectedCount(), 1u);
    EXPECT_EQ(dlg.selectedRows, (std::vector<int>{1}));

    // Single selection: choosing another row moves it.
    list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
    pos = list.GetFirstSelectedItemPosition();
    EXPECT_EQ(list.GetNextSelectedItem(pos), 2);
    EXPECT_EQ(dlg.selectedRows, (std::vector<int>{1, 2}));

    // An online count update: find the row by its data and change a cell.
    LVFINDINFO find = {};
    find.flags = LVFI_PARAM;
    find.lParam = 1002;
    int row = list.FindItem(&find);
    EXPECT_EQ(row, 1);
    list.SetItemText(row, 3, L"2048 kbps");
    EXPECT_STREQ(list.GetItemText(1, 3).GetString(), L"2048 kbps");

    EXPECT_TRUE(list.DeleteAllItems());
    EXPECT_EQ(list.GetItemCount(), 0);
    dlg.DestroyWindow();
    EXPECT_EQ(list.m_hWnd, nullptr);  // the control let go of its window with the dialog
}

// A header that paints itself and is taller than the system's (as the
// launcher's list header), and a list that draws its own rows.
class CTallHeader : public CHeaderCtrl {
public:
    std::set<DWORD> stages;
    int paints = 0;
    double heightFactor = 1.5;

protected:
    afx_msg void OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult)
    {
        NMCUSTOMDRAW* pDraw = reinterpret_cast<NMCUSTOMDRAW*>(pNMHDR);
        stages.insert(pDraw->dwDrawStage);
        *pResult = pDraw->dwDrawStage == CDDS_PREPAINT ? CDRF_NOTIFYITEMDRAW : CDRF_DODEFAULT;
    }
    afx_msg LRESULT OnLayout(WPARAM, LPARAM lParam)
    {
        LRESULT lResult = Default();
        HDLAYOUT* pLayout = reinterpret_cast<HDLAYOUT*>(lParam);
        int height = static_cast<int>(pLayout->pwpos->cy * heightFactor);
        pLayout->pwpos->cy = height;
        pLayout->prc->top = height;
        return lResult;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTallHeader, CHeaderCtrl)
    ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, &CTallHeader::OnCustomDraw)
    ON_MESSAGE(HDM_LAYOUT, &CTallHeader::OnLayout)
END_MESSAGE_MAP()

class COwnerList : public CListCtrl {
public:
    CTallHeader m_header;
    int rowHeight = 0;
    std::set<UINT> drawnRows;

    void SetRowHeight(int height)
    {
        rowHeight = height;
        // Ask the list to measure its rows again.
        CRect rect;
        GetWindowRect(&rect);
        WINDOWPOS pos = {};
        pos.hwnd = m_hWnd;
        pos.cx = rect.Width();
        pos.cy = rect.Height();
        pos.flags = SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOOWNERZORDER | SWP_NOZORDER;
        SendMessage(WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    }
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override
    {
        drawnRows.insert(lpDrawItemStruct->itemID);
        CDC* pDC = CDC::FromHandle(lpDrawItemStruct->hDC);
        pDC->FillSolidRect(&lpDrawItemStruct->rcItem, RGB(150, 230, 255));
    }

protected:
    void PreSubclassWindow() override
    {
        ModifyStyle(0, LVS_OWNERDRAWFIXED);
        CListCtrl::PreSubclassWindow();
        m_header.SubclassWindow(GetHeaderCtrl()->m_hWnd);
    }
    afx_msg void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct)
    {
        if (rowHeight > 0)
            lpMeasureItemStruct->itemHeight = static_cast<UINT>(rowHeight);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(COwnerList, CListCtrl)
    ON_WM_MEASUREITEM_REFLECT()
END_MESSAGE_MAP()

class COwnerListDlg : public CDialog {
public:
    COwnerListDlg() : CDialog(IDD_LIST) {}
    COwnerList m_list;

protected:
    void DoDataExchange(CDataExchange* pDX) override
    {
        CDialog::DoDataExchange(pDX);
        DDX_Control(pDX, IDC_LIST, m_list);
    }
};

TEST(ListCtrl, OwnerDrawnRowsAndASelfDrawnHeaderReachTheirObjects)
{
    // A plain list for comparison: the header's own height.
    CListDlg plain;
    ASSERT_TRUE(plain.Create(IDD_LIST));
    FillConferences(plain.m_list);
    CRect plainHeader;
    plain.m_list.GetHeaderCtrl()->GetWindowRect(&plainHeader);

    COwnerListDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_LIST));
    COwnerList& list = dlg.m_list;
    ASSERT_NE(list.m_header.m_hWnd, nullptr);
    EXPECT_NE(list.GetStyle() & LVS_OWNERDRAWFIXED, 0u);
    FillConferences(list);
    list.SetRowHeight(20);
    dlg.ShowWindow(SW_SHOW);
    dlg.UpdateWindow();
    ASSERT_TRUE(afxtest::PumpUntil([&] { return list.drawnRows.size() == 3; }));

    // Every row was drawn by the object; the rows have the height it gave.
    EXPECT_EQ(list.drawnRows, (std::set<UINT>{0, 1, 2}));
    CRect row0;
    ASSERT_TRUE(list.GetItemRect(0, &row0, LVIR_BOUNDS));
    EXPECT_EQ(row0.Height(), 20);

    // The header's custom draw went to the header object, through the list.
    EXPECT_TRUE(list.m_header.stages.count(CDDS_PREPAINT));
    EXPECT_TRUE(list.m_header.stages.count(CDDS_ITEMPREPAINT));
    // Its own layout made it one and a half times the system's height, and
    // the first row starts below it.
    CRect header;
    list.m_header.GetWindowRect(&header);
    EXPECT_EQ(header.Height(), static_cast<int>(plainHeader.Height() * 1.5));
    CRect headerInList = header;
    list.ScreenToClient(&headerInList);
    EXPECT_GE(row0.top, headerInList.bottom);
    dlg.DestroyWindow();
    plain.DestroyWindow();
}

TEST(ComboBox, HoldsItemsWithData)
{
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, nullptr, L"host", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200, nullptr, nullptr));
    CComboBox combo;
    ASSERT_TRUE(combo.Create(WS_VISIBLE | CBS_DROPDOWN | WS_VSCROLL, CRect(5, 5, 150, 120), &host, 1000));
    combo.AddString(L"所有人");
    combo.SetItemData(0, 0);
    int i = combo.AddString(L"张三");
    combo.SetItemData(i, 0x10005);
    EXPECT_EQ(combo.GetCount(), 2);
    EXPECT_EQ(combo.SetCurSel(1), 1);
    CString text;
    combo.GetLBText(combo.GetCurSel(), text);
    EXPECT_STREQ(text.GetString(), L"张三");
    EXPECT_EQ(combo.GetItemData(1), 0x10005u);
    EXPECT_EQ(combo.FindStringExact(-1, L"所有人"), 0);
    combo.DeleteString(1);
    EXPECT_EQ(combo.GetCount(), 1);
    combo.SetWindowText(L"10.0.0.1");
    combo.GetWindowText(text);
    EXPECT_STREQ(text.GetString(), L"10.0.0.1");
}

// An owner-drawn menu measures and draws its items through its CMenu object.
class CDrawnMenu : public CMenu {
public:
    std::vector<UINT> measured, drawn;
    void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override
    {
        measured.push_back(lpMeasureItemStruct->itemID);
        lpMeasureItemStruct->itemHeight = 20;
        lpMeasureItemStruct->itemWidth = 100;
    }
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override { drawn.push_back(lpDrawItemStruct->itemID); }
};

// The WM_MEASUREITEM that Windows sends for an owner-drawn menu item: it
// names the item only by its command id and its item data (the lpNewItem of
// AppendMenu with MF_OWNERDRAW).
UINT MeasureAsWindowsDoes(CWnd& host, UINT nID, ULONG_PTR itemData)
{
    MEASUREITEMSTRUCT measure = {};
    measure.CtlType = ODT_MENU;
    measure.itemID = nID;
    measure.itemData = itemData;
    host.SendMessage(WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&measure));
    return measure.itemHeight;
}

TEST(Menu, OwnerDrawnItemsReachTheirMenuObject)
{
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, nullptr, L"host", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200, nullptr, nullptr));
    CDrawnMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendMenu(MF_OWNERDRAW, 32840, reinterpret_cast<LPCTSTR>(1));

    EXPECT_EQ(MeasureAsWindowsDoes(host, 32840, 1), 20u);
    EXPECT_EQ(menu.measured, (std::vector<UINT>{32840}));

    CClientDC dc(&host);
    DRAWITEMSTRUCT draw = {};
    draw.CtlType = ODT_MENU;
    draw.itemID = 32840;
    draw.itemData = 1;
    draw.hwndItem = reinterpret_cast<HWND>(menu.m_hMenu);
    draw.hDC = dc.m_hDC;
    host.SendMessage(WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&draw));
    EXPECT_EQ(menu.drawn, (std::vector<UINT>{32840}));
}

TEST(Menu, OneCommandInTwoMenusIsMeasuredByEachOwnMenu)
{
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, nullptr, L"host", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200, nullptr, nullptr));
    // The command sits in the menu bar (inside a pop-up that has no object of
    // its own) and in a context menu, with different item data.
    CDrawnMenu bar, context;
    ASSERT_TRUE(bar.CreateMenu());
    HMENU hPopup = ::CreatePopupMenu();
    ::AppendMenu(hPopup, MF_OWNERDRAW, 32840, reinterpret_cast<LPCTSTR>(7));
    bar.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(hPopup), L"会议");
    ASSERT_TRUE(context.CreatePopupMenu());
    context.AppendMenu(MF_OWNERDRAW, 32840, reinterpret_cast<LPCTSTR>(9));

    MeasureAsWindowsDoes(host, 32840, 9);
    EXPECT_EQ(context.measured, (std::vector<UINT>{32840}));
    EXPECT_TRUE(bar.measured.empty());
    MeasureAsWindowsDoes(host, 32840, 7);
    EXPECT_EQ(bar.measured, (std::vector<UINT>{32840}));
    EXPECT_EQ(context.measured.size(), 1u);
    // An item no menu object holds keeps the default measure.
    EXPECT_EQ(MeasureAsWindowsDoes(host, 32841, 7), 0u);
    EXPECT_EQ(bar.measured.size() + context.measured.size(), 2u);
}

TEST(Menu, LoadsFromResourcesAndAppendsToTheSystemMenu)
{
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDR_TEST_MENU));
    CMenu* pPopup = menu.GetSubMenu(0);
    ASSERT_NE(pPopup, nullptr);
    EXPECT_EQ(pPopup->GetMenuItemCount(), 4);
    EXPECT_EQ(pPopup->GetMenuItemID(1), 0u);  // the separator
    CString text;
    pPopup->GetMenuString(ID_CMD_SECOND, text, MF_BYCOMMAND);
    EXPECT_STREQ(text.GetString(), L"锁定会议");

    // The launcher's about item: a separator and command 16 on the system menu.
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, nullptr, L"host", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200, nullptr, nullptr));
    CMenu* pSysMenu = host.GetSystemMenu(FALSE);
    ASSERT_NE(pSysMenu, nullptr);
    int before = pSysMenu->GetMenuItemCount();
    pSysMenu->AppendMenu(MF_SEPARATOR);
    pSysMenu->AppendMenu(MF_STRING, 16, L"&About launch...");
    EXPECT_EQ(pSysMenu->GetMenuItemCount(), before + 2);
    EXPECT_NE(pSysMenu->GetMenuState(16, MF_BYCOMMAND), static_cast<UINT>(-1));
}

}  // namespace
