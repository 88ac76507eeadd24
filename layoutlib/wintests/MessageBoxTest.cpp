// Flexora's message boxes shown for real: the skinned box lays out its
// icon, message and the buttons its type names, paints its title band and
// frame, puts its close button in the band's right corner and reports the
// button that ended it; the plain box shows its own caption; a
// right-to-left language mirrors the skinned box. Each box inspects itself
// once it is on screen (a message it posts to itself) and then ends
// through one of its buttons.
#include "FormDialog.h"
#include "FxMessageBox.h"
#include "Language.h"

#include "Screenshot.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

const UINT kInspect = WM_APP + 21;
const int kTitleHeight = 27;  // the title band of screens under 1920 pixels

CRect ChildRect(HWND box, int id)
{
    CRect r;
    ::GetWindowRect(::GetDlgItem(box, id), &r);
    ::MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

std::wstring Text(HWND window)
{
    wchar_t text[256] = {};
    ::GetWindowTextW(window, text, 256);
    return text;
}

SIZE Extent(HWND box, const std::wstring& text)
{
    HDC dc = ::GetWindowDC(box);
    HGDIOBJ former = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(box, WM_GETFONT, 0, 0)));
    SIZE size = {0, 0};
    ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    ::SelectObject(dc, former);
    ::ReleaseDC(box, dc);
    return size;
}

COLORREF ScreenPixel(HWND window, int x, int y)
{
    POINT p = {x, y};
    ::ClientToScreen(window, &p);
    HDC screen = ::GetDC(nullptr);
    COLORREF colour = ::GetPixel(screen, p.x, p.y);
    ::ReleaseDC(nullptr, screen);
    return colour;
}

// What a box does once it is shown and painted: inspect, then press.
struct Inspection {
    std::function<void(HWND)> inspect;
    int press = IDOK;

    void Run(CWnd* box)
    {
        // The modal loop shows the box when it is idle; this message came
        // first, so the box is shown here, as that loop would.
        box->ShowWindow(SW_SHOWNORMAL);
        ::UpdateWindow(box->m_hWnd);
        afxtest::PumpPending();
        if (inspect)
            inspect(box->m_hWnd);
        box->PostMessage(WM_COMMAND, MAKEWPARAM(press, BN_CLICKED), 0);
    }
};

// A box of class base that runs its inspection once it is up.
#define FX_INSPECTED_BOX(name, base)                              \
    class name : public base, public Inspection                   \
    {                                                             \
    protected:                                                    \
        BOOL OnInitDialog() override                              \
        {                                                         \
            base::OnInitDialog();                                 \
            PostMessage(kInspect);                                \
            return TRUE;                                          \
        }                                                         \
        afx_msg LRESULT OnInspect(WPARAM, LPARAM)                 \
        {                                                         \
            Run(this);                                            \
            return 0;                                             \
        }                                                         \
        DECLARE_MESSAGE_MAP()                                     \
    };                                                            \
    BEGIN_MESSAGE_MAP(name, base)                                 \
        ON_MESSAGE(kInspect, &name::OnInspect)                    \
    END_MESSAGE_MAP()

FX_INSPECTED_BOX(CInspectedFx, CFxMessageBox)
FX_INSPECTED_BOX(CInspectedPlain, CSystemMessageBox)

}  // namespace

TEST(FlexoraBox, AnEmptyTextShowsNothing)
{
    EXPECT_EQ(FxMessageBox(L"", L"标题", FX_MB_OK, FX_MB_INFO, 0, 0xE7E7E7, 255), -1);
    EXPECT_EQ(FxMessageBox(L"", L"标题", FX_MB_OK, FX_MB_INFO, 1, 0xE7E7E7, 255), -1);
}

TEST(FlexoraBox, TheSkinnedBoxLaysOutItsButtonsAndFrame)
{
    const std::wstring message = L"文件已保存";
    int result = 0;
    bool inspected = false;
    CInspectedFx box;
    box.SetValuePt(&result);
    box.SetMessageBoxText(message.c_str());
    box.SetMessageBoxTitle(L"提示");
    box.SetMessageBoxType(FX_MB_OKNOCANCEL);
    box.press = 7;
    box.inspect = [&](HWND window) {
        inspected = true;
        EXPECT_TRUE(::GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST);
        EXPECT_TRUE(::GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_LAYERED);
        CRect client;
        ::GetClientRect(window, &client);
        // OK, No and Cancel from left to right, one width: the widest text + 20.
        CRect ok = ChildRect(window, IDOK), no = ChildRect(window, 7), cancel = ChildRect(window, IDCANCEL);
        EXPECT_EQ(Text(::GetDlgItem(window, IDOK)), L"确定");
        EXPECT_EQ(Text(::GetDlgItem(window, 7)), L"否");
        EXPECT_EQ(Text(::GetDlgItem(window, IDCANCEL)), L"取消");
        EXPECT_LT(ok.right, no.left);
        EXPECT_LT(no.right, cancel.left);
        const int widest = std::max({Extent(window, L"确定").cx, Extent(window, L"否").cx, Extent(window, L"取消").cx});
        EXPECT_EQ(ok.Width(), widest + 20);
        EXPECT_EQ(cancel.Width(), widest + 20);
        // A message narrower than the width limit is one line: the message
        // control is its width + 20 and two lines + 5 high.
        SIZE text = Extent(window, message);
        CRect shown = ChildRect(window, 13014);
        EXPECT_EQ(Text(::GetDlgItem(window, 13014)), message);
        EXPECT_EQ(shown.Width(), text.cx + 20);
        EXPECT_EQ(shown.Height(), 2 * text.cy + 5);
        EXPECT_GE(shown.top, kTitleHeight);
        // The close button in the band's right corner.
        CRect close = ChildRect(window, 13002);
        EXPECT_EQ(close, CRect(client.right - 23 - 10, 0, client.right - 10, 27));
        // The band is drawn from its pictures, the face below it.
        // (read from the screen: a layered window's own device context
        // does not answer pixels)
        EXPECT_EQ(ScreenPixel(window, client.Width() / 2, 0), RGB(66, 120, 200));  // the band's top row
        EXPECT_EQ(ScreenPixel(window, client.Width() / 2, kTitleHeight + 2), RGB(231, 231, 231));
        // The band is blue all the way down, with the title in white on it.
        int white = 0, blue = 0;
        POINT origin = {0, 0};
        ::ClientToScreen(window, &origin);
        HDC screen = ::GetDC(nullptr);
        HDC band = ::CreateCompatibleDC(screen);
        HBITMAP copy = ::CreateCompatibleBitmap(screen, close.left, kTitleHeight);
        HGDIOBJ former = ::SelectObject(band, copy);
        ::BitBlt(band, 0, 0, close.left, kTitleHeight, screen, origin.x, origin.y, SRCCOPY);
        for (int y = 0; y < kTitleHeight; ++y) {
            for (int x = 10; x < close.left; ++x) {
                const COLORREF c = ::GetPixel(band, x, y);
                white += c == RGB(255, 255, 255);
                blue += GetBValue(c) >= 150 && GetRValue(c) <= 70;
            }
        }
        ::SelectObject(band, former);
        ::DeleteObject(copy);
        ::DeleteDC(band);
        ::ReleaseDC(nullptr, screen);
        EXPECT_GT(white, 20);
        EXPECT_GT(blue, (close.left - 10) * kTitleHeight * 2 / 3);
        EXPECT_TRUE(fxtest::SaveShot(window, L"screenshots\\flexora_skinned_box.png"));
    };
    box.DoModal();
    EXPECT_TRUE(inspected);
    EXPECT_EQ(result, 7);
}

TEST(FlexoraBox, TypeFourShowsOnlyYesInItsLayout)
{
    int result = 0;
    CInspectedFx box;
    box.SetValuePt(&result);
    box.SetMessageBoxText(L"继续吗?");
    box.SetMessageBoxType(FX_MB_YES);
    box.SetTransparence(256);  // out of range: an ordinary opaque window
    box.inspect = [&](HWND window) {
        EXPECT_EQ(Text(::GetDlgItem(window, IDOK)), L"是");
        EXPECT_FALSE(::GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_LAYERED);
    };
    box.DoModal();
    EXPECT_EQ(result, 1);
}

namespace {

// A skinned box given its parent window.
class COwnedBox : public CInspectedFx
{
public:
    explicit COwnedBox(HWND owner) { m_pParentWnd = CWnd::FromHandle(owner); }
};

}  // namespace

// The skinned box runs its own modal loop: it stands above other windows
// with its owner disabled until it ends, but never disables the desktop
// window; afterwards the owner has its input back and the box is gone.
TEST(FlexoraBox, TheSkinnedBoxDisablesItsOwnerButNeverTheDesktop)
{
    HWND window = ::CreateWindowExW(0, L"Static", L"owner", WS_POPUP | WS_VISIBLE, 30, 30, 200, 100, nullptr, nullptr,
                                    nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    const struct {
        const char* name;
        HWND owner;
        bool disabledMeanwhile;
    } cases[] = {
        {"a window of the program", window, true},
        {"the desktop window", ::GetDesktopWindow(), false},
    };
    for (const auto& c : cases) {
        int result = 0;
        bool inspected = false;
        COwnedBox box(c.owner);
        box.SetValuePt(&result);
        box.SetMessageBoxText(L"已连接");
        box.inspect = [&](HWND shown) {
            inspected = true;
            EXPECT_EQ(::IsWindowEnabled(c.owner) == FALSE, c.disabledMeanwhile) << c.name;
            EXPECT_TRUE(::GetWindowLongW(shown, GWL_EXSTYLE) & WS_EX_TOPMOST) << c.name;
        };
        EXPECT_EQ(box.DoModal(), IDOK) << c.name;
        EXPECT_TRUE(inspected) << c.name;
        EXPECT_EQ(result, 1) << c.name;
        EXPECT_TRUE(::IsWindowEnabled(c.owner)) << c.name;
        EXPECT_EQ(box.m_hWnd, nullptr) << c.name;
    }
    ::DestroyWindow(window);
}

namespace {

const UINT kFail = WM_APP + 22;

// A skinned box whose message pre-translation fails (throws) on a message
// it posts itself once it is up: the failure comes out of the modal loop,
// not out of a window procedure.
class CFailingBox : public CFxMessageBox
{
public:
    explicit CFailingBox(HWND owner) { m_pParentWnd = CWnd::FromHandle(owner); }
    bool failed = false;

    BOOL PreTranslateMessage(MSG* msg) override
    {
        if (msg->message == kFail && msg->hwnd == m_hWnd) {
            failed = true;
            throw std::runtime_error("the box failed");
        }
        return CFxMessageBox::PreTranslateMessage(msg);
    }

protected:
    BOOL OnInitDialog() override
    {
        CFxMessageBox::OnInitDialog();
        PostMessage(kFail);
        return TRUE;
    }
};

}  // namespace

// A failure inside the skinned box's own modal loop ends the box with -1:
// nothing escapes to the caller, the owner has its input back and the
// window is gone, as when a button ends it. The result is not written.
TEST(FlexoraBox, AFailureInTheSkinnedBoxsLoopEndsItWithMinusOne)
{
    HWND owner = ::CreateWindowExW(0, L"Static", L"owner", WS_POPUP | WS_VISIBLE, 30, 30, 200, 100, nullptr, nullptr,
                                   nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    int result = 42;
    CFailingBox box(owner);
    box.SetValuePt(&result);
    box.SetMessageBoxText(L"已连接");
    INT_PTR ended = 0;
    EXPECT_NO_THROW(ended = box.DoModal());
    EXPECT_TRUE(box.failed);
    EXPECT_EQ(ended, -1);
    EXPECT_EQ(result, 42);
    EXPECT_TRUE(::IsWindowEnabled(owner));
    EXPECT_EQ(box.m_hWnd, nullptr);
    ::EnableWindow(owner, TRUE);
    if (box.m_hWnd)
        box.DestroyWindow();
    ::DestroyWindow(owner);
}

TEST(FlexoraBox, ThePlainBoxShowsItsCaptionAndEndsWithCancel)
{
    int result = 0;
    bool inspected = false;
    CInspectedPlain box;
    box.SetValuePt(&result);
    box.SetMessageBoxText(L"网络连接已断开");
    box.SetMessageBoxTitle(L"不显示的标题");
    box.SetMessageBoxType(FX_MB_OKCANCEL);
    box.press = IDCANCEL;
    box.inspect = [&](HWND window) {
        inspected = true;
        EXPECT_EQ(Text(window), L"对话框");
        EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(window, IDOK)));
        EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(window, IDCANCEL)));
        EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(window, 7)));
        CRect ok = ChildRect(window, IDOK), cancel = ChildRect(window, IDCANCEL);
        EXPECT_EQ(ok.Width(), cancel.Width());
        EXPECT_EQ(ok.right + 10, cancel.left);
        // In the row of the message the box paints from (60, 47), at its
        // right.
        const SIZE message = Extent(window, L"网络连接已断开");
        EXPECT_GE(ok.left, 60 + message.cx);
        EXPECT_LT(ok.top, 47 + message.cy);
        EXPECT_TRUE(fxtest::SaveShot(window, L"screenshots\\flexora_plain_box.png"));
    };
    box.DoModal();
    EXPECT_TRUE(inspected);
    EXPECT_EQ(result, 2);
}

TEST(FlexoraBox, ARightToLeftLanguageMirrorsTheSkinnedBox)
{
    CLanguage::m_bLayoutLToR = 0;
    int result = 0;
    bool inspected = false;
    CInspectedFx box;
    box.SetValuePt(&result);
    box.SetMessageBoxText(L"مرحبا بكم");
    box.SetMessageBoxTitle(L"رسالة");
    box.SetMessageBoxType(FX_MB_OKCANCEL);
    box.inspect = [&](HWND window) {
        inspected = true;
        EXPECT_TRUE(::GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_LAYOUTRTL);
        // Mirrored: OK now stands right of Cancel on the screen.
        CRect ok, cancel;
        ::GetWindowRect(::GetDlgItem(window, IDOK), &ok);
        ::GetWindowRect(::GetDlgItem(window, IDCANCEL), &cancel);
        EXPECT_GT(ok.left, cancel.left);
        EXPECT_TRUE(fxtest::SaveShot(window, L"screenshots\\flexora_skinned_box_rtl.png"));
    };
    box.DoModal();
    CLanguage::m_bLayoutLToR = 1;
    EXPECT_TRUE(inspected);
    EXPECT_EQ(result, 1);
}

namespace {

int g_press = IDOK;
HWND g_shown = nullptr;

// Presses a button of each box as soon as it has initialised itself.
LRESULT CALLBACK PressOnInit(int code, WPARAM wParam, LPARAM lParam)
{
    auto* call = reinterpret_cast<CWPRETSTRUCT*>(lParam);
    if (code == HC_ACTION && call->message == WM_INITDIALOG) {
        g_shown = call->hwnd;
        ::PostMessageW(call->hwnd, WM_COMMAND, MAKEWPARAM(g_press, BN_CLICKED), 0);
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

TEST(FlexoraBox, FxMessageBoxReturnsTheButtonThatEndedEitherBox)
{
    HHOOK hook = ::SetWindowsHookExW(WH_CALLWNDPROCRET, PressOnInit, nullptr, ::GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    struct Case {
        int useSystem;
        MessageBoxType type;
        int press;
        int expected;
    } cases[] = {
        {0, FX_MB_OKNOCANCEL, 7, 7},
        {0, FX_MB_OKCANCEL, IDCANCEL, 2},
        {1, FX_MB_OKCANCEL, IDOK, 1},
        {1, FX_MB_OKNOCANCEL, 7, 7},
    };
    for (const Case& c : cases) {
        g_press = c.press;
        g_shown = nullptr;
        EXPECT_EQ(FxMessageBox(L"确认删除文件?", L"删除", c.type, FX_MB_WARNING, c.useSystem, 0xE7E7E7, 200), c.expected)
            << "useSystem " << c.useSystem << " press " << c.press;
        EXPECT_NE(g_shown, nullptr);
        EXPECT_FALSE(::IsWindow(g_shown));  // the box is gone when the call returns
    }
    ::UnhookWindowsHookEx(hook);
}

namespace {

struct KeyMessage {
    UINT message;
    WPARAM key;
    LPARAM data;
    bool operator==(const KeyMessage& o) const { return message == o.message && key == o.key && data == o.data; }
};
std::vector<KeyMessage> g_keys;

LRESULT CALLBACK RecordKeys(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SYSKEYDOWN || message == WM_SYSKEYUP || message == WM_KEYDOWN || message == WM_KEYUP)
        g_keys.push_back({message, wParam, lParam});
    return ::DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

// The skinned box lets the window in front know of an Alt key pressed and
// let go (posted, so the box's loop hands them on) before it shows; the
// plain box does not.
TEST(FlexoraBox, TheSkinnedBoxGivesTheWindowInFrontAnAltKey)
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = RecordKeys;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"FlexoraKeyRecorder";
    ::RegisterClassW(&wc);
    HWND front = ::CreateWindowExW(0, wc.lpszClassName, L"in front", WS_POPUP | WS_VISIBLE, 40, 40, 200, 100, nullptr,
                                   nullptr, wc.hInstance, nullptr);
    ASSERT_NE(front, nullptr);
    HHOOK hook = ::SetWindowsHookExW(WH_CALLWNDPROCRET, PressOnInit, nullptr, ::GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    for (int useSystem : {0, 1}) {
        ::SetForegroundWindow(front);
        ASSERT_EQ(::GetForegroundWindow(), front);
        afxtest::PumpPending();
        g_keys.clear();
        g_press = IDOK;
        EXPECT_EQ(FxMessageBox(L"已连接", L"提示", FX_MB_OK, FX_MB_INFO, useSystem, 0xE7E7E7, 255), 1);
        afxtest::PumpPending();
        const std::vector<KeyMessage> expected =
            useSystem ? std::vector<KeyMessage>{}
                      : std::vector<KeyMessage>{{WM_SYSKEYDOWN, VK_MENU, 0}, {WM_KEYUP, VK_MENU, 0}};
        EXPECT_TRUE(g_keys == expected) << "useSystem " << useSystem << ": " << g_keys.size() << " key messages";
    }
    ::UnhookWindowsHookEx(hook);
    ::DestroyWindow(front);
}

namespace {

// A skinned box on a primary screen of a chosen width.
class CScreenWidthBox : public CInspectedFx
{
public:
    int width = 1600;

protected:
    int ScreenWidth() const override { return width; }
};

CSize PictureSize(UINT id)
{
    HBITMAP picture = static_cast<HBITMAP>(
        ::LoadImageW(::GetModuleHandleW(L"Flexora.dll"), MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, 0));
    BITMAP bm = {};
    if (picture)
        ::GetObjectW(picture, sizeof(bm), &bm);
    if (picture)
        ::DeleteObject(picture);
    return CSize(bm.bmWidth, bm.bmHeight);
}

COLORREF PicturePixel(UINT id, int x, int y)
{
    HBITMAP picture = static_cast<HBITMAP>(
        ::LoadImageW(::GetModuleHandleW(L"Flexora.dll"), MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, 0));
    if (!picture)
        return CLR_INVALID;
    HDC memory = ::CreateCompatibleDC(nullptr);
    HGDIOBJ former = ::SelectObject(memory, picture);
    COLORREF colour = ::GetPixel(memory, x, y);
    ::SelectObject(memory, former);
    ::DeleteDC(memory);
    ::DeleteObject(picture);
    return colour;
}

}  // namespace

TEST(FlexoraBox, ThePictureSetForWideScreensHasItsSizes)
{
    // identifier, width, height: the set for screens 1920 pixels and wider
    const struct {
        UINT id;
        int cx, cy;
    } pictures[] = {
        {13034, 4, 37},   {13029, 10, 37}, {13028, 10, 37},  {13035, 32, 37},  {13037, 7, 5},  {13036, 7, 5},
        {13039, 7, 3},    {13026, 7, 3},   {13038, 7, 3},    {13032, 130, 23}, {13031, 128, 21}, {13033, 128, 21},
    };
    for (const auto& p : pictures)
        EXPECT_EQ(PictureSize(p.id), CSize(p.cx, p.cy)) << "picture " << p.id;
    // The outer corner pixels of the band's corners are transparent.
    EXPECT_EQ(PicturePixel(13029, 0, 0), RGB(255, 0, 255));
    EXPECT_EQ(PicturePixel(13028, 9, 0), RGB(255, 0, 255));
    EXPECT_NE(PicturePixel(13029, 9, 20), RGB(255, 0, 255));
}

TEST(FlexoraBox, TheScreenWidthChoosesTheTitleBand)
{
    // screen width, title band height, close button width
    const struct {
        int screen, band, close;
    } cases[] = {{1919, 27, 23}, {1920, 37, 32}, {2560, 37, 32}};
    for (const auto& c : cases) {
        int result = 0;
        bool inspected = false;
        CScreenWidthBox box;
        box.width = c.screen;
        box.SetValuePt(&result);
        box.SetMessageBoxText(L"屏幕宽度决定标题栏");
        box.SetMessageBoxTitle(L"宽屏");
        box.SetMessageBoxType(FX_MB_OKCANCEL);
        box.inspect = [&](HWND window) {
            inspected = true;
            EXPECT_EQ(box.GetTitleHeight(), c.band);
            CRect client;
            ::GetClientRect(window, &client);
            EXPECT_EQ(ChildRect(window, 13002), CRect(client.right - c.close - 10, 0, client.right - 10, c.band));
            EXPECT_GE(ChildRect(window, 13014).top, c.band);
            // The band's last row is the band's own colour, the row below it the face.
            COLORREF last = ScreenPixel(window, client.Width() / 2, c.band - 1);
            EXPECT_EQ(last, RGB(30, 74, 150));
            EXPECT_EQ(ScreenPixel(window, client.Width() / 2, c.band + 1), RGB(231, 231, 231));
            if (c.screen == 1920) {
                EXPECT_TRUE(fxtest::SaveShot(window, L"screenshots\\flexora_skinned_box_1920.png"));
            }
        };
        box.DoModal();
        EXPECT_TRUE(inspected) << c.screen;
        EXPECT_EQ(result, 1) << c.screen;
    }
}

TEST(FlexoraBox, TextManagerBreaksALongMessageIntoPiecesNarrowerThanTheLimit)
{
    const std::wstring longText =
        L"会议服务器的连接已经断开系统将在十秒钟之后重新连接如果仍然无法连接请检查网络设置或者与管理员联系";
    const std::wstring withSpace = L"网络连接已断开 请稍后再试一次吧谢谢您的耐心等待我们会尽快恢复服务的";
    int result = 0;
    bool inspected = false;
    CInspectedFx box;
    box.SetValuePt(&result);
    box.SetMessageBoxText(L"短");
    box.inspect = [&](HWND window) {
        inspected = true;
        (void)window;
        auto width = [&box](const std::wstring& s) { return static_cast<int>(box.GetMessageBoxTextPixels(s.c_str()).cx); };
        ASSERT_GT(width(longText), 2 * 190);  // the case needs a text of several pieces

        // A short text stays as it is.
        box.SetMessageBoxText(L"文件已保存");
        box.TextManager();
        EXPECT_EQ(std::wstring(box.GetMessageBoxText().GetString()), L"文件已保存");

        for (const std::wstring& text : {longText, withSpace}) {
            box.SetMessageBoxText(text.c_str());
            box.TextManager();
            std::wstring broken = box.GetMessageBoxText().GetString();
            // Nothing lost, nothing but spaces added, every piece under 190
            // pixels and each piece as long as the limit allows.
            std::wstring joined, piece;
            std::vector<std::wstring> pieces;
            for (wchar_t ch : broken + L" ") {
                if (ch == L' ') {
                    pieces.push_back(piece);
                    piece.clear();
                } else {
                    piece += ch;
                    joined += ch;
                }
            }
            std::wstring original;
            for (wchar_t ch : text)
                if (ch != L' ')
                    original += ch;
            EXPECT_EQ(joined, original);
            ASSERT_GE(pieces.size(), 2u);
            for (size_t i = 0; i < pieces.size(); ++i) {
                EXPECT_LT(width(pieces[i]), 190) << i;
                // a piece cut by the limit would have reached it with the next character
                if (i + 1 < pieces.size() && !pieces[i + 1].empty() &&
                    text.find(pieces[i] + L" ") == std::wstring::npos) {
                    EXPECT_GE(width(pieces[i] + pieces[i + 1].substr(0, 1)), 190) << i;
                }
            }
        }
    };
    box.DoModal();
    EXPECT_TRUE(inspected);
}

namespace {

// Presses the left button at a screen point, drags by (dx, dy) and lets go,
// as a person's mouse does: the events are queued for this thread.
void DragOnScreen(POINT from, int dx, int dy)
{
    const int width = ::GetSystemMetrics(SM_CXSCREEN), height = ::GetSystemMetrics(SM_CYSCREEN);
    auto at = [&](int x, int y, DWORD flags) {
        INPUT input = {};
        input.type = INPUT_MOUSE;
        input.mi.dx = static_cast<LONG>((x * 65535LL) / (width - 1));
        input.mi.dy = static_cast<LONG>((y * 65535LL) / (height - 1));
        input.mi.dwFlags = MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE | flags;
        return input;
    };
    INPUT inputs[] = {
        at(from.x, from.y, 0),
        at(from.x, from.y, MOUSEEVENTF_LEFTDOWN),
        at(from.x + dx / 2, from.y + dy / 2, 0),
        at(from.x + dx, from.y + dy, 0),
        at(from.x + dx, from.y + dy, MOUSEEVENTF_LEFTUP),
    };
    EXPECT_EQ(::SendInput(5, inputs, sizeof(INPUT)), 5u);
}

// Button releases this thread took from its queue for the window.
int g_releases = 0;
HWND g_watched = nullptr;

LRESULT CALLBACK CountReleases(int code, WPARAM wParam, LPARAM lParam)
{
    const MSG* msg = reinterpret_cast<const MSG*>(lParam);
    if (code == HC_ACTION && wParam == PM_REMOVE && msg->message == WM_LBUTTONUP &&
        (msg->hwnd == g_watched || ::IsChild(g_watched, msg->hwnd)))
        ++g_releases;
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

TEST(FlexoraBox, APressInTheTitleBandMovesTheSkinnedBox)
{
    int result = 0;
    CInspectedFx box;
    box.SetValuePt(&result);
    box.SetMessageBoxText(L"拖动我");
    box.SetMessageBoxTitle(L"提示");
    box.press = IDCANCEL;
    box.inspect = [&](HWND window) {
        ::SetWindowPos(window, nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        afxtest::PumpPending();
        CRect start;
        ::GetWindowRect(window, &start);
        // In the band, left of the title: the box follows the mouse.
        DragOnScreen(POINT{start.left + 5, start.top + kTitleHeight / 2}, 60, 40);
        EXPECT_TRUE(afxtest::PumpUntil([&] {
            CRect now;
            ::GetWindowRect(window, &now);
            return now.left != start.left || now.top != start.top;
        }, 20000)) << "the box did not move";
        CRect moved;
        ::GetWindowRect(window, &moved);
        EXPECT_NEAR(moved.left - start.left, 60, 1);
        EXPECT_NEAR(moved.top - start.top, 40, 1);

        // Just below the band, between it and the message: once the box
        // took the release, it is where it was.
        g_watched = window;
        g_releases = 0;
        HHOOK hook = ::SetWindowsHookExW(WH_GETMESSAGE, CountReleases, nullptr, ::GetCurrentThreadId());
        ASSERT_NE(hook, nullptr);
        DragOnScreen(POINT{moved.left + moved.Width() / 2, moved.top + kTitleHeight + 4}, 60, 40);
        EXPECT_TRUE(afxtest::PumpUntil([&] { return g_releases > 0; }, 20000)) << "the release never came";
        afxtest::PumpPending();
        ::UnhookWindowsHookEx(hook);
        CRect after;
        ::GetWindowRect(window, &after);
        EXPECT_EQ(after, moved) << "a press below the band moved the box";
    };
    box.DoModal();
    EXPECT_EQ(result, 2);
}
