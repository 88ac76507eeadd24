// Property sheets and wizards laid out by Flexora: the tab control keeps
// its size at the top left, the standard buttons take one width in a row
// at the right, the active page sits in the tab's display area; a wizard
// keeps back and next together and its finish button over next.
#include "FormDialog.h"
#include "FxLayoutSheet.h"
#include "OpsLanguages.h"

#include "Screenshot.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using fxtest::ChildRect;
using fxtest::MakeOpsLanguages;
using fxtest::TextSizedWidth;
using fxtest::TextWidth;

namespace {

class CLayoutPage : public CFxLayoutPropertyPage
{
public:
    explicit CLayoutPage(UINT id) : CFxLayoutPropertyPage(id) {}
    void SelfhoodLayout() override
    {
        CFxLayoutWrapper root = CreateRoot(HORIZONTAL, 0, 10, 0, LaySize{7, 7});
        root << item(IDC_PAGE_LABEL, ABSOLUTE_HORZ | ABSOLUTE_VERT)
             << item(IDC_PAGE_EDIT, ABSOLUTE_VERT, -1, EQUAL_BOTH, 120, 0, 120);
    }
};

bool Visible(CWnd* sheet, int id)
{
    HWND button = ::GetDlgItem(sheet->m_hWnd, id);
    return button && ::IsWindowVisible(button);
}

}  // namespace

TEST(LayoutSheet, TheButtonsTakeOneWidthAtTheRightUnderTheTabs)
{
    CLayoutPage one(IDD_PAGE_ONE), two(IDD_PAGE_TWO);
    CFxLayoutPropertySheet sheet(L"设置");
    sheet.AddPage(&one);
    sheet.AddPage(&two);
    sheet.ModelessWithButtons();
    ASSERT_TRUE(sheet.Create());
    sheet.ShowWindow(SW_SHOW);
    afxtest::PumpPending();

    CRect client;
    sheet.GetClientRect(&client);
    CRect tab = ChildRect(&sheet, sheet.GetTabControl()->GetDlgCtrlID());
    EXPECT_EQ(tab.left, 5);
    EXPECT_EQ(tab.top, 2);

    const int width = std::max({TextSizedWidth(TextWidth(&sheet, IDOK)), TextSizedWidth(TextWidth(&sheet, IDCANCEL)),
                                TextSizedWidth(TextWidth(&sheet, 12321))});
    CRect ok = ChildRect(&sheet, IDOK), cancel = ChildRect(&sheet, IDCANCEL), apply = ChildRect(&sheet, 12321);
    EXPECT_EQ(ok.Width(), width);
    EXPECT_EQ(cancel.Width(), width);
    EXPECT_EQ(apply.Width(), width);
    EXPECT_EQ(apply.right, client.right - 5);
    EXPECT_EQ(cancel.right + 5, apply.left);
    EXPECT_EQ(ok.right + 5, cancel.left);
    EXPECT_GT(ok.top, tab.bottom);
    EXPECT_FALSE(Visible(&sheet, 9));  // no help without the has-help style
    // The sheet is as wide as its widest row and the borders.
    // (the greedy spacer takes 5 pixels; four children leave three gaps of 5)
    EXPECT_EQ(client.Width(), std::max(tab.Width(), 5 + 3 * width + 3 * 5) + 10);

    // The active page lies in the tab's display area, laid out by its tree.
    CRect display = tab;
    sheet.GetTabControl()->AdjustRect(FALSE, &display);
    CRect page;
    one.GetWindowRect(&page);
    ::MapWindowPoints(nullptr, sheet.m_hWnd, reinterpret_cast<POINT*>(&page), 2);
    EXPECT_EQ(page.TopLeft(), display.TopLeft());
    EXPECT_EQ(ChildRect(&one, IDC_PAGE_LABEL).left, 7);
    EXPECT_EQ(ChildRect(&one, IDC_PAGE_EDIT).left, ChildRect(&one, IDC_PAGE_LABEL).right + 10);
    EXPECT_TRUE(fxtest::SaveShot(sheet.m_hWnd, L"screenshots\\flexora_sheet.png"));

    // The second page, once active, is placed the same way.
    sheet.SetActivePage(1);
    afxtest::PumpPending();
    two.GetWindowRect(&page);
    ::MapWindowPoints(nullptr, sheet.m_hWnd, reinterpret_cast<POINT*>(&page), 2);
    tab = ChildRect(&sheet, sheet.GetTabControl()->GetDlgCtrlID());
    display = tab;
    sheet.GetTabControl()->AdjustRect(FALSE, &display);
    EXPECT_EQ(page.TopLeft(), display.TopLeft());
    sheet.DestroyWindow();
}

TEST(LayoutSheet, AWizardKeepsBackAndNextTogetherAndFinishOverNext)
{
    CLayoutPage one(IDD_PAGE_ONE), two(IDD_PAGE_TWO);
    CFxLayoutPropertySheet sheet(L"向导");
    sheet.AddPage(&one);
    sheet.AddPage(&two);
    sheet.m_psh.dwFlags |= PSH_WIZARD;
    ASSERT_TRUE(sheet.Create());
    sheet.ShowWindow(SW_SHOW);
    afxtest::PumpPending();

    CRect client;
    sheet.GetClientRect(&client);
    CRect back = ChildRect(&sheet, 12323), next = ChildRect(&sheet, 12324), finish = ChildRect(&sheet, 12325);
    CRect cancel = ChildRect(&sheet, IDCANCEL);
    EXPECT_EQ(back.right, next.left);        // no gap between back and next
    EXPECT_EQ(next.right + 12, cancel.left);  // a 12-pixel spacer before cancel
    EXPECT_EQ(finish, next);                  // finish waits over next
    EXPECT_EQ(back.Width(), cancel.Width());
    EXPECT_EQ(cancel.right, client.right - 5);
    EXPECT_FALSE(::IsWindowVisible(sheet.GetTabControl()->m_hWnd));
    // The first page shows above the buttons, laid out by its tree.
    CRect page;
    one.GetWindowRect(&page);
    ::MapWindowPoints(nullptr, sheet.m_hWnd, reinterpret_cast<POINT*>(&page), 2);
    EXPECT_TRUE(one.IsWindowVisible());
    EXPECT_GT(page.Height(), ChildRect(&one, IDC_PAGE_EDIT).bottom);
    EXPECT_GT(page.Width(), ChildRect(&one, IDC_PAGE_EDIT).right);
    EXPECT_LE(page.bottom, back.top);
    EXPECT_EQ(ChildRect(&one, IDC_PAGE_LABEL).left, 7);
    EXPECT_TRUE(fxtest::SaveShot(sheet.m_hWnd, L"screenshots\\flexora_wizard.png"));
    sheet.DestroyWindow();
}

// A page made by its run-time class and given its template afterwards,
// and a page given its template by name, in a sheet made without a
// caption: both pages come up with their templates' controls, laid out.
TEST(LayoutSheet, PagesMadeAtRunTimeOrByTemplateNameShowTheirControls)
{
    CObject* made = RUNTIME_CLASS(CFxLayoutPropertyPage)->CreateObject();
    auto* first = dynamic_cast<CFxLayoutPropertyPage*>(made);
    ASSERT_NE(nullptr, first);
    first->m_psp.pszTemplate = MAKEINTRESOURCEW(IDD_PAGE_ONE);
    CFxLayoutPropertyPage second(MAKEINTRESOURCEW(IDD_PAGE_TWO));
    CFxLayoutPropertySheet sheet(false);
    sheet.AddPage(first);
    sheet.AddPage(&second);
    sheet.ModelessWithButtons();
    ASSERT_TRUE(sheet.Create());
    sheet.ShowWindow(SW_SHOW);
    afxtest::PumpPending();
    EXPECT_TRUE(::GetDlgItem(first->m_hWnd, IDC_PAGE_EDIT));
    sheet.SetActivePage(1);
    afxtest::PumpPending();
    EXPECT_TRUE(second.m_hWnd && ::IsWindowVisible(second.m_hWnd));
    sheet.DestroyWindow();
    delete first;
}

// Resize places the active page only in a wizard, and only a layout page:
// in a sheet with tabs the page stays where it is, and so does a page of
// another kind, which is its maker's to place.
TEST(LayoutSheet, ResizeMovesThePageOnlyInAWizard)
{
    const struct {
        const char* name;
        bool wizard;
        bool layoutPage;
    } cases[] = {
        {"tabs", false, true},
        {"wizard", true, true},
        {"wizard with a plain page", true, false},
    };
    for (const auto& c : cases) {
        CLayoutPage one(IDD_PAGE_ONE), two(IDD_PAGE_TWO);
        CPropertyPage plain(IDD_PAGE_ONE);
        CPropertyPage& first = c.layoutPage ? static_cast<CPropertyPage&>(one) : plain;
        CFxLayoutPropertySheet sheet(L"设置");
        sheet.AddPage(&first);
        sheet.AddPage(&two);
        if (c.wizard)
            sheet.m_psh.dwFlags |= PSH_WIZARD;
        else
            sheet.ModelessWithButtons();
        ASSERT_TRUE(sheet.Create()) << c.name;
        sheet.ShowWindow(SW_SHOW);
        afxtest::PumpPending();

        CRect placed;
        first.GetWindowRect(&placed);
        ::MapWindowPoints(nullptr, sheet.m_hWnd, reinterpret_cast<POINT*>(&placed), 2);
        const CRect moved(placed.left + 3, placed.top + 4, placed.right + 3 - 6, placed.bottom + 4 - 8);
        if (c.layoutPage)
            one.SetPositionLock(false);
        first.SetWindowPos(nullptr, moved.left, moved.top, moved.Width(), moved.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
        if (c.layoutPage)
            one.SetPositionLock(c.wizard);

        sheet.Resize(1, 1);
        CRect after;
        first.GetWindowRect(&after);
        ::MapWindowPoints(nullptr, sheet.m_hWnd, reinterpret_cast<POINT*>(&after), 2);
        if (c.wizard && c.layoutPage)
            EXPECT_EQ(after, sheet.GetPageRect()) << c.name;
        else
            EXPECT_EQ(after, moved) << c.name;
        sheet.DestroyWindow();
    }
}

namespace {

// Every WM_SETFONT the sheet window gets before its WM_INITDIALOG.
HWND g_sheetWindow = nullptr;
bool g_sheetInitialised = false;
std::vector<WPARAM> g_fontsBeforeInit;

LRESULT CALLBACK WatchSheet(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HC_ACTION) {
        auto* call = reinterpret_cast<CWPSTRUCT*>(lParam);
        if (call->message == WM_CREATE && !g_sheetWindow) {
            wchar_t name[32] = {};
            ::GetClassNameW(call->hwnd, name, 32);
            if (std::wstring(name) == L"#32770" && !::GetParent(call->hwnd))
                g_sheetWindow = call->hwnd;
        } else if (call->hwnd == g_sheetWindow && call->message == WM_INITDIALOG) {
            g_sheetInitialised = true;
        } else if (call->hwnd == g_sheetWindow && call->message == WM_SETFONT && !g_sheetInitialised) {
            g_fontsBeforeInit.push_back(call->wParam);
        }
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

// The sheet takes the language's font as soon as its window is created,
// before its pages and controls are set up.
TEST(LayoutSheet, TheSheetTakesTheLanguagesFontWhenItsWindowIsCreated)
{
    MakeOpsLanguages();
    ASSERT_EQ(CLanguage::Initialize(L"Ops", 0, nullptr), 1);
    ASSERT_NE(CLanguage::m_hFont, nullptr);

    CLayoutPage one(IDD_PAGE_ONE);
    CFxLayoutPropertySheet sheet(L"设置");
    sheet.AddPage(&one);
    sheet.ModelessWithButtons();
    HHOOK hook = ::SetWindowsHookExW(WH_CALLWNDPROC, WatchSheet, nullptr, ::GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    const bool created = sheet.Create() != FALSE;
    ::UnhookWindowsHookEx(hook);
    ASSERT_TRUE(created);
    EXPECT_EQ(g_sheetWindow, sheet.m_hWnd);
    EXPECT_TRUE(g_sheetInitialised);
    EXPECT_NE(std::find(g_fontsBeforeInit.begin(), g_fontsBeforeInit.end(),
                        reinterpret_cast<WPARAM>(CLanguage::m_hFont)),
              g_fontsBeforeInit.end());
    sheet.DestroyWindow();
    CLanguage::Destroy();
}
