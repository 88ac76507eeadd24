// CLanguage's smaller operations seen from a program: whether a language's
// locale is installed, the pictures' folder of the selected language,
// rectangles in a mirrored window's client coordinates, and the
// language-change message reaching top-level windows (posted) and a
// window's direct children (sent).
#include "OpsLanguages.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StartProgram.h"

using fxtest::LanguagesFolder;
using fxtest::MakeOpsLanguages;

namespace {

// A locale identifier in the range kept for user-defined languages: no
// system has it installed.
constexpr unsigned kNeverInstalled = 0x3FFF;

// True only for an existing directory. A missing path yields INVALID_FILE_ATTRIBUTES, which has
// every bit set, including the directory bit, so it must be ruled out first.
bool IsFolder(const std::wstring& path)
{
    DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Windows that write down every WM_LANGUAGECHANGED they receive.
struct Received {
    // The window the message reached. The two parameters are kept so the tests can check they pass
    // through unchanged.
    HWND window;
    WPARAM wParam;
    LPARAM lParam;
};
// Shared by every probe window, in arrival order. Each test pumps and then clears it before the
// call it checks, so only that call's messages are counted.
std::vector<Received> g_received;

// Records the language message and answers 0. Everything else goes to default handling, so probes
// can be created, shown and destroyed normally.
LRESULT CALLBACK ProbeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == CLanguage::WM_LANGUAGECHANGED) {
        g_received.push_back({window, wParam, lParam});
        return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

// Registers the class at most once per process. If registration fails the flag stays false and the
// next call tries again; the name is returned anyway, so window creation fails and the callers'
// null checks stop the test.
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

// With a parent the probe is a visible child placed at `at` in the parent's client coordinates.
// Without one it is an overlapped top-level window left hidden. The default rectangle gives 320 by
// 240: 420-100 and 340-100.
HWND Probe(HWND parent, DWORD exStyle = 0, RECT at = {100, 100, 420, 340})
{
    DWORD style = parent ? WS_CHILD | WS_VISIBLE : WS_OVERLAPPEDWINDOW;
    return ::CreateWindowExW(exStyle, ProbeClass(), L"probe", style, at.left, at.top, at.right - at.left,
                             at.bottom - at.top, parent, nullptr, ::GetModuleHandleW(nullptr), nullptr);
}

// Each matching entry adds the bool as 1, so duplicates count separately.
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
    // These are conditions on the machine: if a locale were missing, the asserts stop the test
    // rather than blaming RegionExisted.
    ASSERT_TRUE(::IsValidLocale(1033, LCID_INSTALLED));
    ASSERT_TRUE(::IsValidLocale(2052, LCID_INSTALLED));
    ASSERT_FALSE(::IsValidLocale(kNeverInstalled, LCID_INSTALLED));
    // English must be selected before the loop so the final check can show that RegionExisted
    // leaves the selection alone.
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
    // Each case is labelled with its name, or "(null)", so a failure shows which language it was.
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
    // A pointer comparison: the result is CLanguage's own m_tzText buffer, not a copy, so a later
    // call that writes it changes this text.
    EXPECT_EQ(dir, CLanguage::m_tzText);
    EXPECT_EQ(std::wstring(dir), root + L"Ops\\English\\");

    // A program whose sub-folder does not exist yet: it is made, the
    // language's own folder is left to the program.
    const std::wstring fresh = root + L"OpsFresh\\";
    ::RemoveDirectoryW((fresh + L"English").c_str());
    ::RemoveDirectoryW(fresh.c_str());
    // The folder must be absent first, or the later IsFolder check would not show that Initialize
    // made it.
    ASSERT_FALSE(IsFolder(fresh));
    CLanguage::Initialize(L"OpsFresh", 0, nullptr);  // English stays selected
    EXPECT_EQ(std::wstring(CLanguage::GetImagesDir()), fresh + L"English\\");
    EXPECT_TRUE(IsFolder(fresh));
    ::RemoveDirectoryW(fresh.c_str());

    // Without a selected language, or with one that cannot be a folder
    // name, there is no pictures' folder.
    const std::wstring ini = root + L"Language.ini";
    // An empty selection, one that climbs out of the folder, and one with a colon. Each is written
    // into Language.ini, Initialize rereads it, and each must give an empty result.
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
        // Half of the frame width minus the client width, taking both side borders as equal. For
        // example, a 320-wide frame with a 304-wide client gives 8.
        const int border = ((frame.right - frame.left) - client.right) / 2;
        ASSERT_GT(border, 0) << "a window with a frame";
        for (RECT screen : {RECT{frame.left + 30, frame.top + 40, frame.left + 130, frame.top + 90},
                            RECT{frame.left - 20, frame.top + 5, frame.left + 10, frame.top + 25}}) {
            RECT rect = screen;
            CLanguage::ScreenToWndClient(window, &rect);
            // In a mirrored window ClientToScreen's origin lies at the client's right edge, so the
            // expected left is taken from the frame's left edge plus one border. Top and bottom
            // use the origin in both layouts.
            const LONG left = exStyle ? (screen.left - frame.left) + border : screen.left - origin.x;
            EXPECT_EQ(rect.left, left) << exStyle;
            EXPECT_EQ(rect.right - rect.left, screen.right - screen.left) << exStyle;
            EXPECT_EQ(rect.top, screen.top - origin.y) << exStyle;
            EXPECT_EQ(rect.bottom, screen.bottom - origin.y) << exStyle;
        }
        // Null arguments do nothing.
        RECT untouched = {1, 2, 3, 4};
        // A null window leaves the rectangle unchanged; a null rectangle must simply return
        // without crashing.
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
    // Dispatches what creation and showing queued, so the cleared list holds only the
    // notification's messages.
    afxtest::PumpPending();
    g_received.clear();

    CLanguage::NotifyLanguageChanged();
    EXPECT_TRUE(g_received.empty()) << "posted: nothing arrives before the loop takes it";
    // The hidden window must receive the message too: visibility does not decide which top-level
    // windows are reached.
    ASSERT_TRUE(afxtest::PumpUntil([&] { return ReceivedBy(shown) >= 1 && ReceivedBy(hidden) >= 1; }));
    // A marker posted now arrives after anything else the call posted.
    bool marker = false;
    // Posted messages on one thread are taken in order. Once the marker is removed, every earlier
    // post has been dispatched, so the counts of exactly 1 rule out duplicates.
    const UINT kMarker = WM_APP + 11;
    ::PostMessageW(hidden, kMarker, 0, 0);
    ASSERT_TRUE(afxtest::PumpUntil([&] {
        MSG msg;
        if (::PeekMessageW(&msg, hidden, kMarker, kMarker, PM_REMOVE))
            marker = true;
        // The filtered peek removes only the marker, and PumpPending dispatches everything else
        // meanwhile.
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

// The suite's other programs reload their language when one of them
// switches: the change reaches a top-level window of another process.
TEST(LanguageOperations, AnotherProgramHearsTheSwitch)
{
    MakeOpsLanguages();
    ASSERT_TRUE(::WritePrivateProfileStringW(L"Main", L"Language", L"中文", (LanguagesFolder() + L"Language.ini").c_str()));
    wchar_t prefix[64];
    // The process id makes the event names unique, so parallel runs do not share events.
    swprintf(prefix, 64, L"FlexoraListener%lu", ::GetCurrentProcessId());
    const std::wstring base = prefix;
    // Manual-reset and initially unset, named so the listener can open them.
    HANDLE ready = ::CreateEventW(nullptr, TRUE, FALSE, (base + L".ready").c_str());
    HANDLE heard = ::CreateEventW(nullptr, TRUE, FALSE, (base + L".heard").c_str());
    HANDLE stop = ::CreateEventW(nullptr, TRUE, FALSE, (base + L".stop").c_str());
    ASSERT_TRUE(ready && heard && stop);
    std::wstring command = L"\"" + fxtest::ProgramFolder() + L"flexora_language_listener.exe\" " + base;
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION listener = {};
    ASSERT_TRUE(kivproc::StartProgram(nullptr, &command[0], 0, &startup, &listener));
    // Waiting on the process handle as well means a listener that exits early ends the wait at
    // once, as WAIT_OBJECT_0+1, which fails the assert.
    HANDLE readyOrGone[2] = {ready, listener.hProcess};
    ASSERT_EQ(::WaitForMultipleObjects(2, readyOrGone, FALSE, 60000), WAIT_OBJECT_0) << "the listener's window";

    // Initialising with the announcement on switches to the selected language.
    ASSERT_EQ(CLanguage::Initialize(L"Ops", 1, nullptr), 1);
    EXPECT_EQ(::WaitForSingleObject(heard, 60000), WAIT_OBJECT_0);

    ::SetEvent(stop);
    EXPECT_EQ(::WaitForSingleObject(listener.hProcess, 60000), WAIT_OBJECT_0);
    // Preset to a non-zero value, so a failed GetExitCodeProcess cannot read as success.
    DWORD code = 99;
    ::GetExitCodeProcess(listener.hProcess, &code);
    EXPECT_EQ(code, 0u) << "0: the listener heard the change";
    ::CloseHandle(listener.hThread);
    ::CloseHandle(listener.hProcess);
    ::CloseHandle(ready);
    ::CloseHandle(heard);
    ::CloseHandle(stop);
    afxtest::PumpPending();  // this program's own windows take theirs
    CLanguage::Destroy();
}

TEST(LanguageOperations, TheChangeIsSentToEachDirectChildInWindowOrder)
{
    HWND parent = Probe(nullptr);
    ASSERT_NE(parent, nullptr);
    std::vector<HWND> children;
    // Three 30-by-30 children at x 10, 50 and 90; the expected order below is their creation
    // order.
    for (int i = 0; i < 3; ++i)
        children.push_back(Probe(parent, 0, RECT{10 + 40 * i, 10, 40 + 40 * i, 40}));
    HWND grandchild = Probe(children[0], 0, RECT{1, 1, 9, 9});
    ASSERT_NE(grandchild, nullptr);
    afxtest::PumpPending();
    g_received.clear();

    // 7 and 9 are arbitrary values, checked to arrive unchanged as wParam and lParam.
    CLanguage::SendChangedMsgToChild(parent, 7, 9);
    // Sent: every child handled it before the call returned.
    ASSERT_EQ(g_received.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(g_received[i].window, children[i]) << i;
        EXPECT_EQ(g_received[i].wParam, 7u);
        EXPECT_EQ(g_received[i].lParam, 9);
    }
    // Only direct children are reached: the grandchild of children[0] gets nothing, and neither
    // does the parent itself.
    EXPECT_EQ(ReceivedBy(grandchild), 0);
    EXPECT_EQ(ReceivedBy(parent), 0);

    g_received.clear();
    // Pumping afterwards shows that these calls neither sent nor posted anything.
    CLanguage::SendChangedMsgToChild(nullptr, 7, 9);
    CLanguage::SendChangedMsgToChild(grandchild, 1, 2);  // a window without children
    afxtest::PumpPending();
    EXPECT_TRUE(g_received.empty());
    ::DestroyWindow(parent);
}
