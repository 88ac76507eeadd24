// Switching the language of a running program: the language files beside
// the program select a language, a switch reaches the program's windows
// as WM_LANGUAGECHANGED, a dialog translates itself and is laid out again
// for its longer texts, texts, strings and menus come from the translation
// file, and a right-to-left language mirrors the windows.
//
// The cases that write the "Languages" folder beside the test program
// (CLanguage finds its files there) each write all of it and run one at a
// time, as every case of these tests does.
#include "FormDialog.h"
#include "FxLayoutSheet.h"

#include "Screenshot.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using fxtest::ChildRect;
using fxtest::ProgramFolder;
using fxtest::Text;
using fxtest::TextSizedWidth;
using fxtest::TextWidth;

namespace {

// Writes a language file; the test cannot go on without it.
void WriteUnicode(const std::wstring& path, const std::wstring& text)
{
    ASSERT_TRUE(fxtest::WriteUnicodeFile(path, text)) << "cannot write the language file";
}

void MakeLanguages(const std::wstring& root)
{
    ::CreateDirectoryW(root.c_str(), nullptr);
    for (const wchar_t* folder : {L"zh", L"en", L"ar"})
        ::CreateDirectoryW((root + folder).c_str(), nullptr);
    WriteUnicode(root + L"Language.ini",
                 L"[Main]\r\nLanguage=中文\r\nTotal=1\r\n"
                 L"[Path]\r\n中文=zh\\\r\nEnglish=en\\\r\nArabic=ar\\\r\n"
                 L"[Font]\r\nDefault=9|MS Shell Dlg\r\n");
    WriteUnicode(root + L"zh\\zh.ini", L"[Main]\r\nLanguage=2052\r\nDisplay=中文\r\n");
    WriteUnicode(root + L"zh\\zh.lng",
                 L"[Language]\r\nDisplay=中文\r\nLanguage=2052\r\nLayoutLToR=Y\r\n"
                 L"[2000]\r\n0=表单\r\n[2100]\r\n0=常规\r\n");
    WriteUnicode(root + L"en\\en.ini", L"[Main]\r\nLanguage=1033\r\nDisplay=English\r\n");
    WriteUnicode(root + L"en\\en.lng",
                 L"[Language]\r\nDisplay=English\r\nLanguage=1033\r\n"
                 L"[2000]\r\n0=Details of the person\r\n2001=Full name of the person:\r\n"
                 L"2004=Please fill in every field\r\n1=Accept\r\n2=Cancel the form\r\n"
                 L"[Text]\r\nwelcome=Welcome~to the meeting`not shown\r\n"
                 L"[String]\r\n3001=Hello\r\n"
                 L"[3000]\r\n|0=File\r\n4001=Open the file\r\n4002=Close\r\n|1=View\r\n"
                 L"[2100]\r\n0=General\r\n[System]\r\n2=Close it\r\n");
    WriteUnicode(root + L"ar\\ar.ini", L"[Main]\r\nLanguage=1025\r\nDisplay=Arabic\r\n");
    WriteUnicode(root + L"ar\\ar.lng",
                 L"[Language]\r\nDisplay=Arabic\r\nLanguage=1025\r\nLayoutLToR=n\r\n[2000]\r\n0=Form\r\n");
}

std::wstring MenuText(HMENU menu, UINT item, UINT flags)
{
    wchar_t text[128] = {};
    ::GetMenuStringW(menu, item, text, 128, flags);
    return text;
}

// Waits until the dialog handled n language changes; a marker posted after
// them proves that no further one was on its way.
bool WaitForChanges(CFormDialog& dialog, int n)
{
    return afxtest::PumpUntil([&] { return dialog.languageChanges >= n; }, 20000);
}

}  // namespace

TEST(LanguageSwitch, ADialogFollowsTheLanguageTextsStringsAndMenus)
{
    const std::wstring languages = ProgramFolder() + L"Languages\\";
    MakeLanguages(languages);
    ::SetFileAttributesW((languages + L"Language.ini").c_str(), FILE_ATTRIBUTE_READONLY);

    // Before initialisation nothing is translated.
    EXPECT_STREQ(CLanguage::TranslateText(L"welcome", L"默认"), L"默认");
    EXPECT_STREQ(CLanguage::TranslateString(IDS_GREETING), L"你好");

    ASSERT_EQ(CLanguage::Initialize(nullptr, 1, nullptr), 1);
    EXPECT_STREQ(CLanguage::GetLanguageDisplay(), L"中文");
    EXPECT_EQ(::GetFileAttributesW((languages + L"Language.ini").c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    std::vector<LANGUAGE_PROPERTY> installed;
    CLanguage::GetList(installed);
    ASSERT_EQ(installed.size(), 3u);  // sorted by identifier
    EXPECT_EQ(installed[0].langId, 1025);
    EXPECT_EQ(installed[1].langId, 1033);
    EXPECT_EQ(installed[2].langId, 2052);
    EXPECT_EQ(CLanguage::m_languageArray.size(), 3u);
    EXPECT_EQ(CLanguage::IsLayoutLToR(), 1);

    CFormDialog dialog;
    ASSERT_TRUE(dialog.Create(IDD_FORM));
    dialog.ShowWindow(SW_SHOW);
    afxtest::PumpPending();
    CRect before;
    dialog.GetClientRect(&before);
    const int labelBefore = ChildRect(&dialog, IDC_LABEL).Width();
    EXPECT_EQ(Text(dialog.m_hWnd), L"表单");
    // The caption it had when first translated leads to its section.
    ASSERT_EQ(CLanguage::m_mapResourceCaption.count(L"表单"), 1u);
    EXPECT_EQ(CLanguage::m_mapResourceCaption.at(L"表单"), L"2000");

    // A switch is announced to every top-level window; the dialog
    // translates itself and takes the size its longer texts need.
    ASSERT_EQ(CLanguage::Set(nullptr, L"English"), 1);
    ASSERT_TRUE(WaitForChanges(dialog, 1));
    EXPECT_EQ(Text(dialog.m_hWnd), L"Details of the person");
    EXPECT_EQ(Text(::GetDlgItem(dialog.m_hWnd, IDC_LABEL)), L"Full name of the person:");
    EXPECT_EQ(Text(::GetDlgItem(dialog.m_hWnd, IDOK)), L"Accept");
    EXPECT_EQ(Text(::GetDlgItem(dialog.m_hWnd, IDC_FRAME)), L"说明");  // no key: kept
    CRect after;
    dialog.GetClientRect(&after);
    const int label = TextSizedWidth(TextWidth(&dialog, IDC_LABEL));
    const int button = std::max(TextSizedWidth(TextWidth(&dialog, IDOK)), TextSizedWidth(TextWidth(&dialog, IDCANCEL)));
    const int note = TextSizedWidth(TextWidth(&dialog, IDC_NOTE));
    EXPECT_EQ(ChildRect(&dialog, IDC_LABEL).Width(), label);
    EXPECT_GT(label, labelBefore);
    EXPECT_EQ(after.Width(), std::max({label + 10 + 100, 5 + 10 + button + 10 + button, note + 10}) + 14);
    EXPECT_GT(after.Width(), before.Width());
    EXPECT_EQ(ChildRect(&dialog, IDCANCEL).right, after.right - 7);
    EXPECT_EQ(ChildRect(&dialog, IDOK).Width(), ChildRect(&dialog, IDCANCEL).Width());
    EXPECT_TRUE(fxtest::SaveShot(dialog.m_hWnd, L"screenshots\\flexora_form_english.png"));

    // A property sheet opened now shows its tab and its standard buttons
    // in the language: the tab's caption under the former file leads to
    // the one under this file.
    {
        CFxLayoutPropertyPage page(IDD_PAGE_ONE);
        CFxLayoutPropertySheet sheet(L"设置");
        sheet.AddPage(&page);
        sheet.ModelessWithButtons();
        ASSERT_TRUE(sheet.Create());
        wchar_t tabText[64] = {};
        TCITEMW tabItem = {};
        tabItem.mask = TCIF_TEXT;
        tabItem.pszText = tabText;
        tabItem.cchTextMax = 64;
        ASSERT_TRUE(sheet.GetTabControl()->GetItem(0, &tabItem));
        EXPECT_STREQ(tabText, L"General");
        EXPECT_EQ(Text(::GetDlgItem(sheet.m_hWnd, IDCANCEL)), L"Close it");
        sheet.DestroyWindow();
    }

    // The store answers in the layer's strings too.
    CString display;
    EXPECT_EQ(CLanguage::m_lngData.GetStrData(L"Language", L"Display", display), 1);
    EXPECT_STREQ(display.GetString(), L"English");
    EXPECT_EQ(CLanguage::m_lngData.GetStrData(L"Language", L"Missing", display), 0);
    EXPECT_STREQ(display.GetString(), L"English");  // untouched

    // The selection was written back into the (formerly read-only) file.
    EXPECT_STREQ(CLanguage::GetLanguageInIniFile(), L"English");

    // Switching to the language already selected announces nothing: the
    // marker posted after it arrives with no change before it.
    EXPECT_EQ(CLanguage::Set(nullptr, L"English"), 1);
    const UINT kMarker = WM_APP + 7;
    bool marker = false;
    ::PostMessageW(dialog.m_hWnd, kMarker, 0, 0);
    EXPECT_TRUE(afxtest::PumpUntil([&] {
        MSG msg;
        if (::PeekMessageW(&msg, dialog.m_hWnd, kMarker, kMarker, PM_REMOVE))
            marker = true;
        return marker;
    }));
    afxtest::PumpPending();
    EXPECT_EQ(dialog.languageChanges, 1);

    // Texts and strings.
    EXPECT_STREQ(CLanguage::TranslateText(L"welcome", L"默认"), L"Welcome~to the meeting`not shown");
    EXPECT_STREQ(CLanguage::TranslateTextEx(L"welcome", L"默认"), L"Welcome\nto the meeting");
    EXPECT_STREQ(CLanguage::TranslateText(L"missing", L"默认"), L"默认");
    EXPECT_STREQ(CLanguage::TranslateText(L"welcome", L"默认", L"NeverRegistered"), L"默认");
    EXPECT_STREQ(CLanguage::TranslateString(IDS_GREETING), L"Hello");
    EXPECT_STREQ(CLanguage::TranslateString(IDS_ONLY_HERE), L"只在程序里");
    EXPECT_EQ(CLanguage::TranslateString(9999), nullptr);

    // Menus: commands by identifier, popups by position, states kept.
    HMENU menu = ::LoadMenuW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_FORM_MENU));
    ASSERT_NE(menu, nullptr);
    CMenu* wrapped = CMenu::FromHandle(menu);
    ::CheckMenuItem(menu, IDM_FORM_GRID, MF_CHECKED);
    ::EnableMenuItem(menu, IDM_FORM_CLOSE, MF_GRAYED);
    ASSERT_EQ(CLanguage::SaveMenuStatus(wrapped), 1);
    ::CheckMenuItem(menu, IDM_FORM_GRID, MF_UNCHECKED);
    ::EnableMenuItem(menu, IDM_FORM_CLOSE, MF_ENABLED);
    CLanguage::TranslateMenu(menu, MAKEINTRESOURCEW(IDR_FORM_MENU));
    EXPECT_EQ(MenuText(menu, 0, MF_BYPOSITION), L"File");
    EXPECT_EQ(MenuText(menu, 1, MF_BYPOSITION), L"View");
    EXPECT_EQ(MenuText(menu, IDM_FORM_OPEN, MF_BYCOMMAND), L"Open the file");
    EXPECT_EQ(MenuText(menu, IDM_FORM_GRID, MF_BYCOMMAND), L"网格");  // no key: kept
    ASSERT_EQ(CLanguage::RestoreMenuStatus(wrapped), 1);
    EXPECT_TRUE(::GetMenuState(menu, IDM_FORM_GRID, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_TRUE(::GetMenuState(menu, IDM_FORM_CLOSE, MF_BYCOMMAND) & MF_GRAYED);

    // A right-to-left language mirrors the translated windows.
    ASSERT_EQ(CLanguage::Set(nullptr, L"Arabic"), 1);
    ASSERT_TRUE(WaitForChanges(dialog, 2));
    EXPECT_EQ(CLanguage::IsLayoutLToR(), 0);
    EXPECT_TRUE(dialog.GetExStyle() & WS_EX_LAYOUTRTL);
    EXPECT_TRUE(::GetWindowLongW(::GetDlgItem(dialog.m_hWnd, IDC_NAME), GWL_EXSTYLE) & WS_EX_LAYOUTRTL);
    EXPECT_EQ(Text(dialog.m_hWnd), L"Form");
    // Texts without a key in this file keep what they showed.
    EXPECT_EQ(Text(::GetDlgItem(dialog.m_hWnd, IDOK)), L"Accept");
    {
        // A sheet opened now is mirrored, its tab control too.
        CFxLayoutPropertyPage page(IDD_PAGE_ONE);
        CFxLayoutPropertySheet sheet(L"设置");
        sheet.AddPage(&page);
        sheet.ModelessWithButtons();
        ASSERT_TRUE(sheet.Create());
        EXPECT_TRUE(sheet.GetExStyle() & WS_EX_LAYOUTRTL);
        EXPECT_TRUE(::GetWindowLongW(sheet.GetTabControl()->m_hWnd, GWL_EXSTYLE) & WS_EX_LAYOUTRTL);
        sheet.DestroyWindow();
    }
    ::InvalidateRect(dialog.m_hWnd, nullptr, TRUE);
    ::UpdateWindow(dialog.m_hWnd);
    EXPECT_TRUE(fxtest::SaveShot(dialog.m_hWnd, L"screenshots\\flexora_form_rtl.png"));

    // Back to Chinese: the menu gets its translation file's texts, and a
    // file without a menu section leaves the English ones.
    ASSERT_EQ(CLanguage::Set(nullptr, L"中文"), 1);
    ASSERT_TRUE(WaitForChanges(dialog, 3));
    EXPECT_EQ(CLanguage::IsLayoutLToR(), 1);
    EXPECT_FALSE(dialog.GetExStyle() & WS_EX_LAYOUTRTL);
    EXPECT_EQ(Text(dialog.m_hWnd), L"表单");

    // What the files say, read back: the listed languages, the selected
    // language's folder, its font, the pictures' folder, the tools' mode.
    FxStringList names;
    CLanguage::GetLanguageList(names);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (FxStringList{L"Arabic", L"English", L"中文"}));
    CArray<CString> listed;
    EXPECT_EQ(CLanguage::GetLanguageList(listed), 1);
    ASSERT_EQ(listed.GetSize(), 3);
    CArray<LANGUAGE_PROPERTY> installedArray;
    CLanguage::GetList(installedArray);
    ASSERT_EQ(installedArray.GetSize(), 3);
    EXPECT_EQ(installedArray[2].display, L"中文");
    EXPECT_EQ(std::wstring(CLanguage::GetFileDir()), languages + L"zh\\");
    EXPECT_EQ(std::wstring(CLanguage::GetDefaultImagesDir()), languages + L"Default\\");
    EXPECT_EQ(CLanguage::IsWithTip(), 0);
    LOGFONTW font = {};
    ASSERT_EQ(CLanguage::GetLanguageLogFont(font), 1);
    HDC screen = ::GetDC(nullptr);
    EXPECT_EQ(font.lfHeight, -::MulDiv(9, ::GetDeviceCaps(screen, LOGPIXELSY), 72));
    ::ReleaseDC(nullptr, screen);
    EXPECT_EQ(CLanguage::GetModToTheTools(), -1);
    CLanguage::SetModToTheTools(3);
    EXPECT_EQ(CLanguage::GetModToTheTools(), 3);
    // Another program selects English in the file: a reload follows it.
    EXPECT_EQ(CLanguage::Reload(), 0) << "nothing changed yet";
    ASSERT_TRUE(::WritePrivateProfileStringW(L"Main", L"Language", L"English", (languages + L"Language.ini").c_str()));
    EXPECT_EQ(CLanguage::Reload(), 1);
    EXPECT_STREQ(CLanguage::GetLanguageDisplay(), L"English");
    ASSERT_TRUE(WaitForChanges(dialog, 4));
    ASSERT_EQ(CLanguage::Set(nullptr, L"中文"), 1);
    ASSERT_TRUE(WaitForChanges(dialog, 5));

    // A language not listed fails and keeps the selection's direction.
    EXPECT_EQ(CLanguage::Set(nullptr, L"Klingon"), 0);
    EXPECT_EQ(CLanguage::IsLayoutLToR(), 1);

    ::DestroyMenu(menu);
    dialog.DestroyWindow();
    CLanguage::Destroy();
}

TEST(LanguageSwitch, WithoutAFileMenusGetTheirResourceTextsBack)
{
    // No Initialize: no translation file is loaded, so a menu whose texts
    // were changed gets the texts of its resource again.
    HMENU menu = ::LoadMenuW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_FORM_MENU));
    ASSERT_NE(menu, nullptr);
    ::ModifyMenuW(menu, IDM_FORM_OPEN, MF_BYCOMMAND | MF_STRING, IDM_FORM_OPEN, L"x");
    ::ModifyMenuW(menu, 1, MF_BYPOSITION | MF_STRING | MF_POPUP, reinterpret_cast<UINT_PTR>(::GetSubMenu(menu, 1)), L"y");
    CLanguage::TranslateMenu(menu, MAKEINTRESOURCEW(IDR_FORM_MENU));
    EXPECT_EQ(MenuText(menu, IDM_FORM_OPEN, MF_BYCOMMAND), L"打开");
    EXPECT_EQ(MenuText(menu, 1, MF_BYPOSITION), L"查看");
    ::DestroyMenu(menu);
}

TEST(LanguageSwitch, RegisteringAModuleChangesNothingElse)
{
    HINSTANCE library = ::GetModuleHandleW(L"Flexora.dll");
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(CLanguage::Initialize(L"Flexora", 0, library), 1);
    ASSERT_EQ(CLanguage::m_libMap.count(L"Flexora"), 1u);
    EXPECT_EQ(CLanguage::m_libMap.at(L"Flexora"), library);
    // No language was looked for and no setting taken over.
    EXPECT_STREQ(CLanguage::m_tzAppPath, L"");
    EXPECT_STREQ(CLanguage::m_tzFileName, L"");
    EXPECT_EQ(CLanguage::m_bSendMsg, 1);
    EXPECT_EQ(CLanguage::m_hInst, nullptr);
    EXPECT_TRUE(CLanguage::m_languageArray.empty());
    // The module's strings come from its own string table.
    const wchar_t* ok = CLanguage::TranslateString(13016, L"Flexora");
    EXPECT_STREQ(ok, L"确定");
    EXPECT_EQ(CLanguage::TranslateString(13016, L"NeverRegistered"), nullptr);
    // Results share one buffer: the next string overwrites the former.
    CLanguage::TranslateString(13007, L"Flexora");
    EXPECT_STREQ(ok, L"取消");
}
