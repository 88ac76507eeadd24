// CLanguage's smaller operations seen from a program: whether a language's
// locale is installed, the pictures' folder of the selected language,
// rectangles in a mirrored window's client coordinates, the language-change
// message reaching top-level windows (posted) and a window's direct
// children (sent), and the program's callbacks for owner-drawn menu items
// and menu fonts.
//
// The language files live in the sub-folder "Ops" of "Languages" beside the
// test program, which the other cases' folder scan passes over.
#include "FormDialog.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using fxtest::ProgramFolder;

namespace {

// A locale identifier in the range kept for user-defined languages: no
// system has it installed.
constexpr unsigned kNeverInstalled = 0x3FFF;

std::wstring LanguagesFolder()
{
    return ProgramFolder() + L"Languages\\";
}

// Writes the selection file and the languages of the sub-folder "Ops":
// two real ones, and one for each way a language's locale can be unknown.
void MakeOpsLanguages()
{
    const std::wstring root = LanguagesFolder();
    const std::wstring ops = root + L"Ops\\";
    ::CreateDirectoryW(root.c_str(), nullptr);
    ::CreateDirectoryW(ops.c_str(), nullptr);
    ASSERT_TRUE(fxtest::WriteUnicodeFile(root + L"Language.ini",
                                         L"[Main]\r\nLanguage=English\r\n"
                                         L"[Path]\r\nEnglish=en\\\r\n中文=zh\\\r\nNoFile=nofile\\\r\nNoId=noid\\\r\n"
                                         L"ZeroId=zeroid\\\r\nNotInstalled=bad\\\r\nEmpty=\r\n"
                                         L"[Font]\r\nDefault=11|MS Shell Dlg\r\n"));
    const struct {
        const wchar_t* folder;
        const wchar_t* text;  // null: the folder has no translation file
    } languages[] = {
        {L"en", L"[Language]\r\nDisplay=English\r\nLanguage=1033\r\n"
                L"[3000]\r\n|0=File\r\n4001=Open the file\r\n4002=Close\r\n|1=View\r\n"},
        {L"zh", L"[Language]\r\nDisplay=中文\r\nLanguage=2052\r\n"},
        {L"nofile", nullptr},
        {L"noid", L"[Language]\r\nDisplay=NoId\r\n"},
        {L"zeroid", L"[Language]\r\nDisplay=ZeroId\r\nLanguage=0\r\n"},
        {L"bad", L"[Language]\r\nDisplay=NotInstalled\r\nLanguage=16383\r\n"},
    };
    for (const auto& language : languages) {
        const std::wstring folder = ops + language.folder + L"\\";
        ::CreateDirectoryW(folder.c_str(), nullptr);
        if (language.text) {
            ASSERT_TRUE(fxtest::WriteUnicodeFile(folder + language.folder + L".lng", language.text));
        }
    }
}

bool IsFolder(const std::wstring& path)
{
    DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Windows that write down every WM_LANGUAGECHANGED they receive.
struct Received {
    HWND window;
    WPARAM wParam;
    LPARAM lParam;
};
std::vector<Received> g_received;

LRESULT CALLBACK ProbeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == CLanguage::WM_LANGUAGECHANGED) {
        g_received.push_back({window, wParam, lParam});
        return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

const wchar_t* ProbeClass()
{
    static bool registered = false;
    if (!registered) {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = ProbeProc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"FlexoraLanguageProbe";
        wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        registered = ::RegisterClassW(&wc) != 0;
    }
    return L"FlexoraLanguageProbe";
}

HWND Probe(HWND parent, DWORD exStyle = 0, RECT at = {100, 100, 420, 340})
{
    DWORD style = parent ? WS_CHILD | WS_VISIBLE : WS_OVERLAPPEDWINDOW;
    return ::CreateWindowExW(exStyle, ProbeClass(), L"probe", style, at.left, at.top, at.right - at.left,
                             at.bottom - at.top, parent, nullptr, ::GetModuleHandleW(nullptr), nullptr);
}

int ReceivedBy(HWND window)
{
    int n = 0;
    for (const auto& r : g_received)
        n += r.window == window;
    return n;
}

}  // namespace

TEST(LanguageOperations, RegionExistedOnlyForAListedLanguageWithAnInstalledLocale)
{
    MakeOpsLanguages();
    ASSERT_TRUE(::IsValidLocale(1033, LCID_INSTALLED));
    ASSERT_TRUE(::IsValidLocale(2052, LCID_INSTALLED));
    ASSERT_FALSE(::IsValidLocale(kNeverInstalled, LCID_INSTALLED));
    ASSERT_EQ(CLanguage::Initialize(L"Ops", 0, nullptr), 1);
    ASSERT_STREQ(CLanguage::GetLanguageDisplay(), L"English");

    const struct {
        const wchar_t* language;
        int expected;
    } cases[] = {
        {L"English", 1},       {L"中文", 1},   {nullptr, 0},      {L"Klingon", 0} /* not listed */,
        {L"Empty", 0},         {L"NoFile", 0}, {L"NoId", 0},      {L"ZeroId", 0},
        {L"NotInstalled", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CLanguage::RegionExisted(c.language), c.expected) << (c.language ? c.language : L"(null)");
    // The selection is left as it was.
    EXPECT_STREQ(CLanguage::GetLanguageDisplay(), L"English");
}

TEST(LanguageOperations, TheImagesFolderIsTheSelectedLanguagesAndTheFoldersAboveItAreMade)
{
    MakeOpsLanguages();
    const std::wstring root = LanguagesFolder();
    ASSERT_EQ(CLanguage::Initialize(L"Ops", 0, nullptr), 1);
    const wchar_t* dir = CLanguage::GetImagesDir();
    EXPECT_EQ(dir, CLanguage::m_tzText);
    EXPECT_EQ(std::wstring(dir), root + L"Ops\\English\\");

    // A program whose sub-folder does not exist yet: it is made, the
    // language's own folder is left to the program.
    const std::wstring fresh = root + L"OpsFresh\\";
    ::RemoveDirectoryW((fresh + L"English").c_str());
    ::RemoveDirectoryW(fresh.c_str());
    ASSERT_FALSE(IsFolder(fresh));
    CLanguage::Initialize(L"OpsFresh", 0, nullptr);  // English stays selected
    EXPECT_EQ(std::wstring(CLanguage::GetImagesDir()), fresh + L"English\\");
    EXPECT_TRUE(IsFolder(fresh));
    ::RemoveDirectoryW(fresh.c_str());

    // Without a selected language, or with one that cannot be a folder
    // name, there is no pictures' folder.
    const std::wstring ini = root + L"Language.ini";
    for (const wchar_t* selected : {L"", L"..\\..\\Windows", L"a:b"}) {
        ASSERT_TRUE(::WritePrivateProfileStringW(L"Main", L"Language", selected, ini.c_str()));
        CLanguage::Initialize(L"Ops", 0, nullptr);
        EXPECT_STREQ(CLanguage::GetImagesDir(), L"") << selected;
    }
}

TEST(LanguageOperations, ScreenToWndClientGivesClientCoordinatesAlsoInAMirroredWindow)
{
    for (DWORD exStyle : {DWORD(0), DWORD(WS_EX_LAYOUTRTL)}) {
        HWND window = Probe(nullptr, exStyle);
        ASSERT_NE(window, nullptr);
        ::ShowWindow(window, SW_SHOWNOACTIVATE);
        RECT frame, client;
        ::GetWindowRect(window, &frame);
        ::GetClientRect(window, &client);
        POINT origin = {0, 0};
        ::ClientToScreen(window, &origin);
        const int border = ((frame.right - frame.left) - client.right) / 2;
        ASSERT_GT(border, 0) << "a window with a frame";
        for (RECT screen : {RECT{frame.left + 30, frame.top + 40, frame.left + 130, frame.top + 90},
                            RECT{frame.left - 20, frame.top + 5, frame.left + 10, frame.top + 25}}) {
            RECT rect = screen;
            CLanguage::ScreenToWndClient(window, &rect);
            const LONG left = exStyle ? (screen.left - frame.left) + border : screen.left - origin.x;
            EXPECT_EQ(rect.left, left) << exStyle;
            EXPECT_EQ(rect.right - rect.left, screen.right - screen.left) << exStyle;
            EXPECT_EQ(rect.top, screen.top - origin.y) << exStyle;
            EXPECT_EQ(rect.bottom, screen.bottom - origin.y) << exStyle;
        }
        // Null arguments do nothing.
        RECT untouched = {1, 2, 3, 4};
        CLanguage::ScreenToWndClient(nullptr, &untouched);
        EXPECT_EQ(untouched.left, 1);
        EXPECT_EQ(untouched.bottom, 4);
        CLanguage::ScreenToWndClient(window, nullptr);
        ::DestroyWindow(window);
    }
}

TEST(LanguageOperations, TheChangeIsPostedToEveryTopLevelWindowOfTheProgram)
{
    g_received.clear();
    HWND shown = Probe(nullptr);
    HWND hidden = Probe(nullptr);
    ASSERT_TRUE(shown && hidden);
    ::ShowWindow(shown, SW_SHOWNOACTIVATE);
    HWND child = Probe(shown);
    ASSERT_NE(child, nullptr);
    afxtest::PumpPending();
    g_received.clear();

    CLanguage::NotifyLanguageChanged();
    EXPECT_TRUE(g_received.empty()) << "posted: nothing arrives before the loop takes it";
    ASSERT_TRUE(afxtest::PumpUntil([&] { return ReceivedBy(shown) >= 1 && ReceivedBy(hidden) >= 1; }));
    // A marker posted now arrives after anything else the call posted.
    bool marker = false;
    const UINT kMarker = WM_APP + 11;
    ::PostMessageW(hidden, kMarker, 0, 0);
    ASSERT_TRUE(afxtest::PumpUntil([&] {
        MSG msg;
        if (::PeekMessageW(&msg, hidden, kMarker, kMarker, PM_REMOVE))
            marker = true;
        afxtest::PumpPending();
        return marker;
    }));
    EXPECT_EQ(ReceivedBy(shown), 1);
    EXPECT_EQ(ReceivedBy(hidden), 1);
    EXPECT_EQ(ReceivedBy(child), 0) << "child windows hear of it from their parent";
    for (const auto& r : g_received) {
        EXPECT_EQ(r.wParam, 0u);
        EXPECT_EQ(r.lParam, 0);
    }
    ::DestroyWindow(shown);
    ::DestroyWindow(hidden);
}

TEST(LanguageOperations, TheChangeIsSentToEachDirectChildInWindowOrder)
{
    HWND parent = Probe(nullptr);
    ASSERT_NE(parent, nullptr);
    std::vector<HWND> children;
    for (int i = 0; i < 3; ++i)
        children.push_back(Probe(parent, 0, RECT{10 + 40 * i, 10, 40 + 40 * i, 40}));
    HWND grandchild = Probe(children[0], 0, RECT{1, 1, 9, 9});
    ASSERT_NE(grandchild, nullptr);
    afxtest::PumpPending();
    g_received.clear();

    CLanguage::SendChangedMsgToChild(parent, 7, 9);
    // Sent: every child handled it before the call returned.
    ASSERT_EQ(g_received.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(g_received[i].window, children[i]) << i;
        EXPECT_EQ(g_received[i].wParam, 7u);
        EXPECT_EQ(g_received[i].lParam, 9);
    }
    EXPECT_EQ(ReceivedBy(grandchild), 0);
    EXPECT_EQ(ReceivedBy(parent), 0);

    g_received.clear();
    CLanguage::SendChangedMsgToChild(nullptr, 7, 9);
    CLanguage::SendChangedMsgToChild(grandchild, 1, 2);  // a window without children
    afxtest::PumpPending();
    EXPECT_TRUE(g_received.empty());
    ::DestroyWindow(parent);
}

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
