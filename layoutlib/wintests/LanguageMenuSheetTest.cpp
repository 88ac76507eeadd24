// The translation of menus and property sheets as a program meets it: its
// callbacks for owner-drawn menu items and menu fonts hear of every
// translated item, and a sheet that is open when the language changes
// shows the new language's tab texts and font.
#include "OpsLanguages.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using fxtest::LanguagesFolder;
using fxtest::MakeOpsLanguages;

namespace {

std::vector<std::pair<unsigned long, std::wstring>> g_itemData;
std::vector<std::pair<HMENU, LOGFONTW>> g_menuFonts;

int RecordItemData(unsigned long itemData, const wchar_t* text)
{
    g_itemData.emplace_back(itemData, text);
    return 1;
}

int RefuseItemData(unsigned long, const wchar_t*)
{
    return 0;
}

int RecordMenuFont(HMENU menu, LOGFONTW* font)
{
    g_menuFonts.emplace_back(menu, *font);
    return 1;
}

int OtherMenuFont(HMENU, LOGFONTW*)
{
    return 0;
}

std::wstring MenuText(HMENU menu, UINT item, UINT flags)
{
    wchar_t text[128] = {};
    ::GetMenuStringW(menu, item, text, 128, flags);
    return text;
}

}  // namespace

TEST(LanguageOperations, TheProgramsMenuCallbacksSeeEveryTranslatedItem)
{
    // Installing a callback hands back the one installed before.
    EXPECT_EQ(CLanguage::SetODItemDataFunction(RefuseItemData), nullptr);
    EXPECT_EQ(CLanguage::SetODItemDataFunction(RecordItemData), &RefuseItemData);
    EXPECT_EQ(CLanguage::SetMenuFontFunction(OtherMenuFont), nullptr);
    EXPECT_EQ(CLanguage::SetMenuFontFunction(RecordMenuFont), &OtherMenuFont);

    MakeOpsLanguages();
    ASSERT_EQ(CLanguage::Initialize(L"Ops", 0, nullptr), 1);
    LOGFONTW expected = {};
    ASSERT_EQ(CLanguage::GetLanguageLogFont(expected), 1);

    // Every item carries the program's data: a number of its own.
    HMENU menu = ::LoadMenuW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_FORM_MENU));
    ASSERT_NE(menu, nullptr);
    HMENU file = ::GetSubMenu(menu, 0);
    HMENU view = ::GetSubMenu(menu, 1);
    const struct {
        HMENU menu;
        UINT position;
        unsigned long data;
    } items[] = {{menu, 0, 10}, {menu, 1, 20}, {file, 0, 11}, {file, 1, 12}, {file, 2, 13}, {view, 0, 21}};
    for (const auto& item : items) {
        MENUITEMINFOW info = {};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_DATA;
        info.dwItemData = item.data;
        ASSERT_TRUE(::SetMenuItemInfoW(item.menu, item.position, TRUE, &info));
    }

    g_itemData.clear();
    g_menuFonts.clear();
    CLanguage::TranslateMenu(menu, MAKEINTRESOURCEW(IDR_FORM_MENU));
    EXPECT_EQ(MenuText(menu, 0, MF_BYPOSITION), L"File");
    EXPECT_EQ(MenuText(menu, IDM_FORM_OPEN, MF_BYCOMMAND), L"Open the file");
    EXPECT_EQ(MenuText(menu, IDM_FORM_GRID, MF_BYCOMMAND), L"网格");  // no key: kept
    // The owner-drawn data hears of each new text, with the item's data.
    const std::vector<std::pair<unsigned long, std::wstring>> texts = {
        {10, L"File"}, {11, L"Open the file"}, {13, L"Close"}, {20, L"View"}};
    EXPECT_EQ(g_itemData, texts);
    // The font callback gets the translation font for each visited item,
    // with the menu that holds it.
    const std::vector<HMENU> visited = {menu, file, file, menu, view};
    ASSERT_EQ(g_menuFonts.size(), visited.size());
    for (size_t i = 0; i < visited.size(); ++i) {
        EXPECT_EQ(g_menuFonts[i].first, visited[i]) << i;
        EXPECT_EQ(g_menuFonts[i].second.lfHeight, expected.lfHeight) << i;
        EXPECT_STREQ(g_menuFonts[i].second.lfFaceName, L"MS Shell Dlg") << i;
    }
    HDC screen = ::GetDC(nullptr);
    EXPECT_EQ(expected.lfHeight, -::MulDiv(11, ::GetDeviceCaps(screen, LOGPIXELSY), 72));
    ::ReleaseDC(nullptr, screen);

    // Taken away, the callbacks hear nothing more; the texts still change.
    EXPECT_EQ(CLanguage::SetODItemDataFunction(nullptr), &RecordItemData);
    EXPECT_EQ(CLanguage::SetMenuFontFunction(nullptr), &RecordMenuFont);
    g_itemData.clear();
    g_menuFonts.clear();
    ::ModifyMenuW(menu, IDM_FORM_OPEN, MF_BYCOMMAND | MF_STRING, IDM_FORM_OPEN, L"x");
    CLanguage::TranslateMenu(menu, MAKEINTRESOURCEW(IDR_FORM_MENU));
    EXPECT_EQ(MenuText(menu, IDM_FORM_OPEN, MF_BYCOMMAND), L"Open the file");
    EXPECT_TRUE(g_itemData.empty());
    EXPECT_TRUE(g_menuFonts.empty());
    ::DestroyMenu(menu);
}

namespace {

std::wstring TabText(CTabCtrl* tab, int index)
{
    wchar_t text[64] = {};
    TCITEMW item = {};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = 64;
    return tab->GetItem(index, &item) ? text : L"(no tab)";
}

HFONT FontOf(HWND window)
{
    return reinterpret_cast<HFONT>(::SendMessageW(window, WM_GETFONT, 0, 0));
}

// The sheet keeps the font of its template: what it was given is seen in
// the WM_SETFONT it receives.
WNDPROC g_sheetProc = nullptr;
std::vector<WPARAM> g_sheetFonts;

LRESULT CALLBACK SheetSpy(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SETFONT)
        g_sheetFonts.push_back(wParam);
    return ::CallWindowProcW(g_sheetProc, window, message, wParam, lParam);
}

}  // namespace

TEST(LanguageOperations, AnOpenSheetShowsTheNewLanguagesTabsAndFont)
{
    MakeOpsLanguages();
    ASSERT_TRUE(::WritePrivateProfileStringW(L"Main", L"Language", L"中文", (LanguagesFolder() + L"Language.ini").c_str()));
    ASSERT_EQ(CLanguage::Initialize(L"Ops", 0, nullptr), 1);
    ASSERT_STREQ(CLanguage::GetLanguageDisplay(), L"中文");

    // A plain sheet: nothing but the call below translates it.
    CPropertyPage one(IDD_PAGE_ONE);
    CPropertyPage two(IDD_PAGE_TWO);
    CPropertySheet sheet(L"设置");
    sheet.AddPage(&one);
    sheet.AddPage(&two);
    ASSERT_TRUE(sheet.Create());
    ASSERT_TRUE(sheet.SetActivePage(1));
    // The second page was translated under Chinese, whose file has no
    // section for it: its caption is remembered with its section.
    CLanguage::TranslateDialog(two.m_hWnd, MAKEINTRESOURCEW(IDD_PAGE_TWO));
    ASSERT_TRUE(sheet.SetActivePage(0));
    CTabCtrl* tab = sheet.GetTabControl();
    ASSERT_TRUE(tab && tab->m_hWnd);
    ASSERT_EQ(TabText(tab, 0), L"常规");
    ASSERT_EQ(TabText(tab, 1), L"高级");

    ASSERT_EQ(CLanguage::Set(nullptr, L"English"), 1);
    ASSERT_NE(CLanguage::m_hFont, nullptr);
    g_sheetProc = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(sheet.m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SheetSpy)));
    CLanguage::TranslatePropertySheet(&sheet);
    ::SetWindowLongPtrW(sheet.m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_sheetProc));
    // The first tab through the former file's caption, the second through
    // the caption remembered for its page.
    EXPECT_EQ(TabText(tab, 0), L"General");
    EXPECT_EQ(TabText(tab, 1), L"Advanced");
    EXPECT_EQ(sheet.GetActiveIndex(), 0) << "the page shown stays shown";
    EXPECT_TRUE(::IsWindowVisible(one.m_hWnd));
    EXPECT_FALSE(::IsWindowVisible(two.m_hWnd));
    EXPECT_EQ(g_sheetFonts, std::vector<WPARAM>{reinterpret_cast<WPARAM>(CLanguage::m_hFont)});
    EXPECT_EQ(FontOf(tab->m_hWnd), CLanguage::m_hFont);
    EXPECT_FALSE(sheet.GetExStyle() & WS_EX_LAYOUTRTL);
    EXPECT_FALSE(::GetWindowLongW(tab->m_hWnd, GWL_EXSTYLE) & WS_EX_LAYOUTRTL);

    CLanguage::TranslatePropertySheet(nullptr);  // does nothing
    sheet.DestroyWindow();
    CLanguage::Destroy();
}
