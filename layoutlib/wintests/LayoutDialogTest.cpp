// A dialog laid out by Flexora's layout manager over real windows: it takes
// the smallest size that shows its controls, same-size group members share
// the widest one's width, and laid out in a larger area the greedy control
// takes the room while the others keep their places at the edges.
#include "FormDialog.h"

#include "Screenshot.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

using fxtest::ChildRect;
using fxtest::TextSizedWidth;
using fxtest::TextWidth;

TEST(LayoutDialog, TakesItsSmallestSizeAndGrowsTheGreedyControl)
{
    CFormDialog dialog;
    ASSERT_TRUE(dialog.Create(IDD_FORM));
    dialog.ShowWindow(SW_SHOW);

    const int label = TextSizedWidth(TextWidth(&dialog, IDC_LABEL));
    const int note = TextSizedWidth(TextWidth(&dialog, IDC_NOTE));
    const int button = std::max(TextSizedWidth(TextWidth(&dialog, IDOK)), TextSizedWidth(TextWidth(&dialog, IDCANCEL)));

    CRect client;
    dialog.GetClientRect(&client);
    // Widest line: the label, a gap of 10 and the edit box's minimum of 100;
    // the buttons' row needs 5 + 10 + button + 10 + button.
    const int rowMin = label + 10 + 100;
    const int buttonsMin = 5 + 10 + button + 10 + button;
    EXPECT_EQ(client.Width(), std::max({rowMin, buttonsMin, note + 10}) + 14);

    CRect labelRect = ChildRect(&dialog, IDC_LABEL);
    CRect edit = ChildRect(&dialog, IDC_NAME);
    CRect ok = ChildRect(&dialog, IDOK);
    CRect cancel = ChildRect(&dialog, IDCANCEL);
    EXPECT_EQ(labelRect.left, 7);
    EXPECT_EQ(labelRect.top, 7);
    EXPECT_EQ(labelRect.Width(), label);
    EXPECT_EQ(edit.left, labelRect.right + 10);
    EXPECT_EQ(edit.right, client.right - 7);
    EXPECT_EQ(ok.Width(), button);
    EXPECT_EQ(cancel.Width(), button);
    EXPECT_EQ(cancel.right, client.right - 7);
    EXPECT_EQ(cancel.left, ok.right + 10);
    EXPECT_EQ(cancel.bottom, client.bottom - 7);
    EXPECT_TRUE(fxtest::SaveShot(dialog.m_hWnd, L"screenshots\\flexora_form_smallest.png"));

    // A larger area: the edit box takes the extra width, the buttons stay
    // at the right edge, the label where it was.
    const int wider = client.Width() + 120;
    dialog.SetWindowPos(nullptr, 0, 0, wider + 40, client.Height() + 200, SWP_NOMOVE | SWP_NOZORDER);
    dialog.LayoutAt(wider, client.Height());
    CRect edit2 = ChildRect(&dialog, IDC_NAME);
    CRect cancel2 = ChildRect(&dialog, IDCANCEL);
    EXPECT_EQ(ChildRect(&dialog, IDC_LABEL), labelRect);
    EXPECT_EQ(edit2.left, edit.left);
    EXPECT_EQ(edit2.right, wider - 7);
    EXPECT_EQ(cancel2.right, wider - 7);
    EXPECT_EQ(cancel2.Width(), button);
    dialog.DestroyWindow();
}

// A dialog with a placement section comes back where it was closed; a
// dialog closed while minimised comes back normal.
TEST(LayoutDialog, ComesBackWhereItWasClosed)
{
    wchar_t section[64];
    swprintf(section, 64, L"FormPlacement%lu", ::GetCurrentProcessId());  // one per test process
    {
        CFormDialog dialog(section);
        ASSERT_TRUE(dialog.Create(IDD_FORM));
        dialog.ShowWindow(SW_SHOW);
        dialog.SetWindowPos(nullptr, 123, 77, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        dialog.ShowWindow(SW_MINIMIZE);
        dialog.DestroyWindow();
    }
    CFormDialog again(section);
    ASSERT_TRUE(again.Create(IDD_FORM));
    WINDOWPLACEMENT wp = {};
    wp.length = sizeof(wp);
    ASSERT_TRUE(::GetWindowPlacement(again.m_hWnd, &wp));
    EXPECT_EQ(wp.rcNormalPosition.left, 123);
    EXPECT_EQ(wp.rcNormalPosition.top, 77);
    EXPECT_NE(wp.showCmd, static_cast<UINT>(SW_SHOWMINIMIZED));
    EXPECT_FALSE(again.IsIconic());
    again.DestroyWindow();
    std::wstring key = L"Software\\flexora_win_test\\";
    ::RegDeleteKeyW(HKEY_CURRENT_USER, (key + section).c_str());
}

// A stored placement opens its dialog shown, whatever show state the
// record holds: hidden, minimised or any other comes back normal, a
// maximised one maximised. The records are written out from their layout
// (length, flags, show state, minimised and maximised positions, normal
// rectangle).
TEST(LayoutDialog, AStoredPlacementOpensItsDialogShown)
{
    const struct {
        UINT stored;
        bool maximised;
    } cases[] = {{SW_HIDE, false}, {SW_SHOWNORMAL, false}, {SW_SHOWMINIMIZED, false}, {SW_SHOWMAXIMIZED, true},
                 {SW_MINIMIZE, false}, {SW_SHOWMINNOACTIVE, false}, {SW_SHOWNA, false}, {SW_FORCEMINIMIZE, false}};
    wchar_t section[64];
    swprintf(section, 64, L"StoredShow%lu", ::GetCurrentProcessId());  // one per test process
    const std::wstring key = std::wstring(L"Software\\flexora_win_test\\") + section;
    for (const auto& c : cases) {
        const int32_t fields[11] = {44, 0, static_cast<int32_t>(c.stored), -1, -1, -1, -1, 140, 90, 540, 390};
        ASSERT_EQ(::RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), L"WindowPlacement", REG_BINARY, fields,
                                    sizeof fields),
                  ERROR_SUCCESS);
        CFormDialog dialog(section);
        ASSERT_TRUE(dialog.Create(IDD_FORM));
        EXPECT_TRUE(dialog.IsWindowVisible()) << "stored " << c.stored;
        EXPECT_FALSE(dialog.IsIconic()) << "stored " << c.stored;
        EXPECT_EQ(dialog.IsZoomed() != FALSE, c.maximised) << "stored " << c.stored;
        WINDOWPLACEMENT wp = {};
        wp.length = sizeof(wp);
        ASSERT_TRUE(::GetWindowPlacement(dialog.m_hWnd, &wp));
        EXPECT_EQ(wp.rcNormalPosition.left, 140) << "stored " << c.stored;
        EXPECT_EQ(wp.rcNormalPosition.top, 90) << "stored " << c.stored;
        dialog.DestroyWindow();
    }
    ::RegDeleteKeyW(HKEY_CURRENT_USER, key.c_str());
}

// The stored record is applied whole: besides the normal rectangle, its
// flags and its minimised and maximised positions are given back to the
// window. The minimised position, which the record's flag says to set,
// is the one the window system reports again (it reports a maximised
// position only for a window that was maximised).
TEST(LayoutDialog, AStoredPlacementBringsBackItsIconPosition)
{
    wchar_t section[64];
    swprintf(section, 64, L"StoredCorners%lu", ::GetCurrentProcessId());  // one per test process
    const std::wstring key = std::wstring(L"Software\\flexora_win_test\\") + section;
    const int32_t fields[11] = {44, WPF_SETMINPOSITION, SW_SHOWNORMAL, 31, 47, 13, 17, 150, 95, 550, 395};
    ASSERT_EQ(::RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), L"WindowPlacement", REG_BINARY, fields, sizeof fields),
              ERROR_SUCCESS);
    CFormDialog dialog(section);
    ASSERT_TRUE(dialog.Create(IDD_FORM));
    WINDOWPLACEMENT wp = {};
    wp.length = sizeof(wp);
    ASSERT_TRUE(::GetWindowPlacement(dialog.m_hWnd, &wp));
    EXPECT_EQ(wp.rcNormalPosition.left, 150);
    EXPECT_EQ(wp.rcNormalPosition.top, 95);
    EXPECT_EQ(wp.ptMinPosition.x, 31);
    EXPECT_EQ(wp.ptMinPosition.y, 47);
    dialog.DestroyWindow();
    ::RegDeleteKeyW(HKEY_CURRENT_USER, key.c_str());
}

// The status bar: a child at the bottom with a border on its top only,
// the controls laid out above it.
TEST(LayoutDialog, StatusBarSitsAtTheBottomWithATopBorder)
{
    CFormDialog dialog(nullptr, true);
    ASSERT_TRUE(dialog.Create(IDD_FORM));
    dialog.ShowWindow(SW_SHOW);
    CStatusBar* bar = dialog.GetStatusBar();
    ASSERT_TRUE(bar && bar->m_hWnd);
    EXPECT_EQ(1342210560u, (bar->GetStyle() & (WS_CHILD | WS_VISIBLE)) | bar->GetBarStyle());
    EXPECT_EQ(AFX_IDW_STATUS_BAR, bar->GetDlgCtrlID());
    CRect client, barRect;
    dialog.GetClientRect(&client);
    bar->GetWindowRect(&barRect);
    dialog.ScreenToClient(&barRect);
    EXPECT_EQ(client.bottom, barRect.bottom);
    EXPECT_LE(ChildRect(&dialog, IDCANCEL).bottom, barRect.top + 5);
    dialog.DestroyWindow();
}

namespace {

// The text of the message box the hook below answered.
std::wstring g_boxText;

// Refuses the creation of status bars on this thread while it lives, and
// answers a message box (a dialog with a text of its own, control 0xFFFF)
// as it comes up, keeping its text.
LRESULT CALLBACK RefuseStatusBars(int code, WPARAM wParam, LPARAM lParam)
{
    const HWND window = reinterpret_cast<HWND>(wParam);
    wchar_t name[64] = {};
    if (code == HCBT_CREATEWND || code == HCBT_ACTIVATE)
        ::GetClassNameW(window, name, 64);
    if (code == HCBT_CREATEWND && lstrcmpiW(name, STATUSCLASSNAMEW) == 0)
        return 1;
    if (code == HCBT_ACTIVATE && lstrcmpW(name, L"#32770") == 0 && ::GetDlgItem(window, 0xFFFF)) {
        wchar_t text[128] = {};
        ::GetWindowTextW(::GetDlgItem(window, 0xFFFF), text, 128);
        g_boxText = text;
        ::PostMessageW(window, WM_COMMAND, IDOK, 0);
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

// A status bar that cannot be made is reported in a message box; the
// dialog works on without it.
TEST(LayoutDialog, AStatusBarThatCannotBeMadeIsReported)
{
    HHOOK hook = ::SetWindowsHookExW(WH_CBT, RefuseStatusBars, nullptr, ::GetCurrentThreadId());
    ASSERT_TRUE(hook);
    // The box is modal inside the dialog's initialisation: the hook reads it
    // and presses its button when it comes up.
    g_boxText.clear();
    CFormDialog dialog(nullptr, true);
    const BOOL created = dialog.Create(IDD_FORM);
    ::UnhookWindowsHookEx(hook);
    ASSERT_TRUE(created);
    EXPECT_EQ(L"Error - Statusbar", g_boxText);
    EXPECT_TRUE(::IsWindow(::GetDlgItem(dialog.m_hWnd, IDOK)));
    dialog.DestroyWindow();
}

// The background is erased around the controls: behind a group box (which
// paints only its line and caption) and in a tab control's display area,
// but not where a control or a tab's headers paint themselves.
TEST(LayoutDialog, TheBackgroundIsErasedAroundTheControlsOnly)
{
    CFormDialog dialog;
    ASSERT_TRUE(dialog.Create(IDD_FORM));
    CRect client;
    dialog.GetClientRect(&client);
    dialog.SetWindowPos(nullptr, 0, 0, client.Width() + 260, client.Height() + 160, SWP_NOMOVE | SWP_NOZORDER);
    dialog.ShowWindow(SW_SHOW);
    dialog.GetClientRect(&client);
    CTabCtrl tab;
    ASSERT_TRUE(tab.Create(WS_CHILD | WS_VISIBLE, CRect(client.right - 230, 10, client.right - 10, 150), &dialog, 77));
    tab.InsertItem(0, L"一");

    const COLORREF untouched = RGB(255, 0, 255);
    HDC screen = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, client.Width(), client.Height());
    ::ReleaseDC(nullptr, screen);
    HGDIOBJ former = ::SelectObject(memory, bitmap);
    HBRUSH magenta = ::CreateSolidBrush(untouched);
    ::FillRect(memory, &client, magenta);
    ::DeleteObject(magenta);
    CDC dc;
    dc.Attach(memory);
    dialog.EraseBkgnd(&dc);
    dc.Detach();

    const COLORREF erased = ::GetPixel(memory, 1, 1);
    EXPECT_NE(untouched, erased);
    const CRect frame = ChildRect(&dialog, IDC_FRAME), edit = ChildRect(&dialog, IDC_NAME);
    EXPECT_EQ(erased, ::GetPixel(memory, frame.right - 6, frame.bottom - 6)) << "inside the group box";
    EXPECT_EQ(untouched, ::GetPixel(memory, edit.CenterPoint().x, edit.CenterPoint().y)) << "the edit box";
    CRect display = ChildRect(&dialog, 77), header;
    tab.AdjustRect(FALSE, &display);
    EXPECT_EQ(erased, ::GetPixel(memory, display.CenterPoint().x, display.CenterPoint().y)) << "the tab's display area";
    tab.GetItemRect(0, &header);
    tab.MapWindowPoints(&dialog, &header);
    EXPECT_EQ(untouched, ::GetPixel(memory, header.CenterPoint().x, header.CenterPoint().y)) << "the tab's header";

    ::SelectObject(memory, former);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    dialog.DestroyWindow();
}

// A program's own window laid out by a manager, whose window class names
// its background as a system colour (the colour's number plus one, as a
// window class may): the background is erased in that colour.
TEST(LayoutDialog, TheBackgroundOfAClassGivenAsASystemColourIsErasedInIt)
{
    const wchar_t* windowClass = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW),
                                                     reinterpret_cast<HBRUSH>(COLOR_INFOBK + 1));
    CWnd window;
    ASSERT_TRUE(window.CreateEx(0, windowClass, L"窗口", WS_POPUP, 0, 0, 120, 80, nullptr, nullptr));
    CFxLayoutManager manager(&window);

    const COLORREF untouched = RGB(255, 0, 255);
    HDC screen = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 120, 80);
    ::ReleaseDC(nullptr, screen);
    HGDIOBJ former = ::SelectObject(memory, bitmap);
    const RECT all = {0, 0, 120, 80};
    HBRUSH magenta = ::CreateSolidBrush(untouched);
    ::FillRect(memory, &all, magenta);
    ::DeleteObject(magenta);
    CDC dc;
    dc.Attach(memory);
    manager.EraseBkgnd(&dc);
    dc.Detach();
    const COLORREF expected = ::GetNearestColor(memory, ::GetSysColor(COLOR_INFOBK));
    EXPECT_EQ(expected, ::GetPixel(memory, 60, 40));
    EXPECT_EQ(expected, ::GetPixel(memory, 1, 1));

    ::SelectObject(memory, former);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    window.DestroyWindow();
}

namespace {

// The colour make_icon.py draws the program's icon in.
constexpr COLORREF kProgramIconColour = RGB(20, 200, 60);

// Pixels of the colour on the screen within the window's rectangle, from
// its top-left corner to the given size.
int CountOnScreen(HWND window, int width, int height, COLORREF colour)
{
    CRect frame;
    ::GetWindowRect(window, &frame);
    HDC screen = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ former = ::SelectObject(memory, bitmap);
    ::BitBlt(memory, 0, 0, width, height, screen, frame.left, frame.top, SRCCOPY);
    ::ReleaseDC(nullptr, screen);
    int count = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            count += ::GetPixel(memory, x, y) == colour;
    ::SelectObject(memory, former);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    return count;
}

}  // namespace

TEST(LayoutDialog, ShowsTheProgramsIconInItsCaption)
{
    CFormDialog dialog;
    ASSERT_TRUE(dialog.Create(IDD_FORM));
    dialog.SetWindowPos(&CWnd::wndTopMost, 40, 40, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
    ::RedrawWindow(dialog.m_hWnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    afxtest::PumpPending();

    EXPECT_NE(dialog.SendMessage(WM_GETICON, ICON_SMALL, 0), 0);
    // The caption band with the icon at its left: the icon's square drawn
    // there (small icons are 16 pixels; allow a smaller system size).
    const int band = ::GetSystemMetrics(SM_CYCAPTION) + ::GetSystemMetrics(SM_CYFRAME) + 4;
    const int smallIcon = ::GetSystemMetrics(SM_CXSMICON);
    EXPECT_GE(CountOnScreen(dialog.m_hWnd, 48, band, kProgramIconColour), smallIcon * smallIcon * 3 / 4);
    EXPECT_TRUE(fxtest::SaveShot(dialog.m_hWnd, L"screenshots\\flexora_form_icon.png"));
    dialog.DestroyWindow();
}

namespace {

// A dialog whose deferred batch fails at its beginning or at its end.
class CFailingBatchDialog : public CFormDialog
{
public:
    explicit CFailingBatchDialog(bool failAtEnd) : m_failAtEnd(failAtEnd) {}
    void* BeginPlacement(int count) override
    {
        void* batch = CFormDialog::BeginPlacement(count);
        return m_failAtEnd ? batch : nullptr;
    }
    bool EndPlacement(void* batch) override
    {
        bool ended = CFormDialog::EndPlacement(batch);
        return m_failAtEnd ? false : ended;
    }

private:
    bool m_failAtEnd;
};

}  // namespace

TEST(LayoutDialog, AFailedBatchIsShownInAMessageBox)
{
    for (bool failAtEnd : {false, true}) {
        std::vector<std::wstring> shown;
        AfxMessageBoxHook previous = AfxSetMessageBoxHook([&](HWND, const CString& text, const CString&, UINT) {
            shown.push_back(text.GetString());
            return IDOK;
        });
        CFailingBatchDialog dialog(failAtEnd);
        bool created = dialog.Create(IDD_FORM) != FALSE;
        AfxSetMessageBoxHook(previous);
        ASSERT_TRUE(created);
        ASSERT_FALSE(shown.empty()) << failAtEnd;
        EXPECT_EQ(shown.front(), L"deferwindowpos failed!") << failAtEnd;
        dialog.DestroyWindow();
    }
}
