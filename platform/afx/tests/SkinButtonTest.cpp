// CxSkinButton: the skin of each state, hover tracking, text over the skin,
// a skinned check box, and a screenshot of a Chinese dialog with skinned
// buttons (saved for a person to look at).
#include <xSkinButton.h>

#include <gtest/gtest.h>

#include "TestResource.h"
#include "TestSupport.h"

#include <gdiplus.h>

#include <ostream>
#include <string>

namespace {

// Checks CxSkinButton through a real dialog. CLoginDlg binds three buttons with DDX_Control and
// gives them skins in OnInitDialog. The tests either call DrawItem directly into an off-screen
// bitmap through ButtonPicture and read the pixel at (1,1), or show the dialog and read the
// screen. Each skin is expected to be filled with one of the colours listed here, so that one
// pixel tells which skin was drawn. Hover is driven by sending WM_MOUSEMOVE and WM_MOUSELEAVE
// straight to the button, and the last test saves a PNG beside the executable.
const COLORREF kNormal = RGB(40, 80, 160);
const COLORREF kDown = RGB(200, 40, 40);
const COLORREF kOver = RGB(40, 160, 40);
const COLORREF kDisabled = RGB(128, 128, 128);
const COLORREF kFocus = RGB(200, 160, 0);

class CLoginDlg : public CDialog {
public:
    CLoginDlg() : CDialog(IDD_CHINESE) {}
    CxSkinButton m_login, m_cancel, m_remember;
    int loginClicks = 0;
    int rememberClicks = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override
    {
        CDialog::DoDataExchange(pDX);
        DDX_Control(pDX, IDC_LOGIN, m_login);
        DDX_Control(pDX, IDC_CANCEL_BTN, m_cancel);
        DDX_Control(pDX, IDC_REMEMBER, m_remember);
    }
    BOOL OnInitDialog() override
    {
        // The base class runs UpdateData(FALSE), and with it DoDataExchange, so the buttons are
        // bound before SetSkin is called on them.
        CDialog::OnInitDialog();
        m_login.SetSkin(IDB_SKIN_NORMAL, IDB_SKIN_DOWN, IDB_SKIN_OVER, IDB_SKIN_DISABLED, IDB_SKIN_FOCUS);
        // Cancel shows the down skin on hover, and the normal skin when disabled or focused.
        m_cancel.SetSkin(IDB_SKIN_NORMAL, IDB_SKIN_DOWN, IDB_SKIN_DOWN, IDB_SKIN_NORMAL, IDB_SKIN_NORMAL);
        // Only normal and down are given; the tests expect every other state to show the normal
        // skin.
        m_remember.SetSkin(IDB_SKIN_NORMAL, IDB_SKIN_DOWN);
        m_login.SetTextColor(RGB(255, 255, 255));
        m_cancel.SetTextColor(RGB(255, 255, 255));
        return TRUE;
    }
    afx_msg void OnLogin() { ++loginClicks; }
    afx_msg void OnRemember() { ++rememberClicks; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CLoginDlg, CDialog)
    ON_BN_CLICKED(IDC_LOGIN, &CLoginDlg::OnLogin)
    ON_BN_CLICKED(IDC_REMEMBER, &CLoginDlg::OnRemember)
END_MESSAGE_MAP()

// The button drawn as its parent's WM_DRAWITEM would, into a bitmap.
class ButtonPicture {
public:
    // Makes a screen-compatible bitmap the size of the client area and selects it into a memory
    // DC. It then fills DRAWITEMSTRUCT as WM_DRAWITEM would, with itemState carrying the ODS flags
    // under test.
    ButtonPicture(CxSkinButton& button, UINT itemState)
    {
        button.GetClientRect(&m_rect);
        m_dc.CreateCompatibleDC(&m_screen);
        m_bitmap.CreateCompatibleBitmap(&m_screen, m_rect.Width(), m_rect.Height());
        m_pOld = m_dc.SelectObject(&m_bitmap);
        DRAWITEMSTRUCT dis = {};
        dis.CtlType = ODT_BUTTON;
        dis.CtlID = static_cast<UINT>(button.GetDlgCtrlID());
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = itemState;
        dis.hwndItem = button.m_hWnd;
        dis.hDC = m_dc.m_hDC;
        dis.rcItem = m_rect;
        button.DrawItem(&dis);
    }
    // Puts the old bitmap back before the members are destroyed, so m_bitmap is no longer selected
    // when it is deleted.
    ~ButtonPicture() { m_dc.SelectObject(m_pOld); }
    ButtonPicture(const ButtonPicture&) = delete;
    ButtonPicture& operator=(const ButtonPicture&) = delete;

    const CRect& Rect() const { return m_rect; }
    COLORREF GetPixel(int x, int y) { return m_dc.GetPixel(x, y); }

private:
    CRect m_rect;
    // The screen's DC, from a null window. It is declared before m_dc and m_bitmap, so it exists
    // when the constructor copies its format.
    CClientDC m_screen{nullptr};
    CDC m_dc;
    CBitmap m_bitmap;
    CBitmap* m_pOld = nullptr;
};

COLORREF CornerColour(CxSkinButton& button, UINT itemState)
{
    // The temporary picture is destroyed only after the pixel has been read.
    return ButtonPicture(button, itemState).GetPixel(1, 1);
}

struct StateCase {
    const char* name;
    UINT itemState;
    bool hover;
    bool checked;
    COLORREF skin;
};

// Disabled wins over pressed and hover, hover wins over focus, and a checked button draws as
// pressed.
const StateCase kStateCases[] = {
    {"Normal", 0, false, false, kNormal},
    {"Pressed", ODS_SELECTED, false, false, kDown},
    {"Hover", 0, true, false, kOver},
    {"PressedWhileHovering", ODS_SELECTED, true, false, kDown},
    {"Disabled", ODS_DISABLED, false, false, kDisabled},
    {"DisabledWinsOverPressed", ODS_DISABLED | ODS_SELECTED, true, false, kDisabled},
    {"Focused", ODS_FOCUS, false, false, kFocus},
    {"HoverWinsOverFocus", ODS_FOCUS, true, false, kOver},
    {"CheckedLooksPressed", 0, false, true, kDown},
};

void PrintTo(const StateCase& c, std::ostream* os)
{
    *os << c.name;
}

class SkinStates : public ::testing::TestWithParam<StateCase> {};

TEST_P(SkinStates, EachStateShowsItsSkin)
{
    const StateCase& c = GetParam();
    CLoginDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_CHINESE));
    // A move to (5,5) lies inside the button and starts hover. The check state is set before
    // drawing, because CheckedLooksPressed depends on it.
    if (c.hover)
        dlg.m_login.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    dlg.m_login.SetCheck(c.checked ? BST_CHECKED : BST_UNCHECKED);
    EXPECT_EQ(CornerColour(dlg.m_login, c.itemState), c.skin);
    dlg.DestroyWindow();
}

INSTANTIATE_TEST_SUITE_P(Cases, SkinStates, ::testing::ValuesIn(kStateCases),
                         [](const ::testing::TestParamInfo<StateCase>& info) { return std::string(info.param.name); });

TEST(SkinButton, TakesOverTheButtonAsOwnerDrawn)
{
    CLoginDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_CHINESE));
    EXPECT_EQ(dlg.m_login.GetStyle() & BS_TYPEMASK, static_cast<DWORD>(BS_OWNERDRAW));
    // FromHandlePermanent returning m_login shows that DDX_Control attached the control to this
    // object.
    EXPECT_EQ(CWnd::FromHandlePermanent(dlg.GetDlgItem(IDC_LOGIN)->m_hWnd), &dlg.m_login);
    // A state without a skin of its own shows the normal skin.
    EXPECT_EQ(CornerColour(dlg.m_remember, ODS_FOCUS), kNormal);
    dlg.DestroyWindow();
}

TEST(SkinButton, HoverFollowsTheMouseInAndOut)
{
    CLoginDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_CHINESE));
    EXPECT_FALSE(dlg.m_login.IsHovering());
    dlg.m_login.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
    EXPECT_TRUE(dlg.m_login.IsHovering());
    dlg.m_login.SendMessage(WM_MOUSELEAVE);
    EXPECT_FALSE(dlg.m_login.IsHovering());
    EXPECT_EQ(CornerColour(dlg.m_login, 0), kNormal);
    dlg.DestroyWindow();
}

TEST(SkinButton, TheTextIsDrawnOverTheSkin)
{
    CLoginDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_CHINESE));
    CRect rect;
    // The glyphs are smoothed: count the pixels much lighter than the skin.
    const int skinLight = GetRValue(kNormal) + GetGValue(kNormal) + GetBValue(kNormal);
    int light = 0, skin = 0;
    {
        ButtonPicture picture(dlg.m_login, 0);
        rect = picture.Rect();
        for (int y = 0; y < rect.Height(); ++y)
            for (int x = 0; x < rect.Width(); ++x) {
                COLORREF c = picture.GetPixel(x, y);
                light += GetRValue(c) + GetGValue(c) + GetBValue(c) > skinLight + 200;
                skin += c == kNormal;
            }
    }
    EXPECT_GT(light, 20);                               // "登   录" in white
    // Over half of the pixels must be exactly the normal skin colour.
    EXPECT_GT(skin, rect.Width() * rect.Height() / 2);  // on the skin
    dlg.DestroyWindow();
}

TEST(SkinButton, ClicksReachTheDialogAndASkinnedCheckBoxToggles)
{
    CLoginDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_CHINESE));
    dlg.ShowWindow(SW_SHOW);
    dlg.m_login.SendMessage(BM_CLICK);
    EXPECT_EQ(dlg.loginClicks, 1);
    EXPECT_EQ(dlg.m_remember.GetCheck(), BST_UNCHECKED);
    dlg.m_remember.SendMessage(BM_CLICK);
    // Each BM_CLICK flips the skinned check box and reaches OnRemember.
    EXPECT_EQ(dlg.m_remember.GetCheck(), BST_CHECKED);
    EXPECT_EQ(dlg.rememberClicks, 1);
    dlg.m_remember.SendMessage(BM_CLICK);
    EXPECT_EQ(dlg.m_remember.GetCheck(), BST_UNCHECKED);
    dlg.DestroyWindow();
}

TEST(SkinButton, PaintedOnTheScreenWithTheNormalSkin)
{
    CLoginDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_CHINESE));
    // Topmost, so nothing covers the dialog when pixels are read from the screen.
    dlg.SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    dlg.UpdateWindow();
    afxtest::PumpPending();
    dlg.m_cancel.RedrawWindow();
    EXPECT_EQ(afxtest::WaitForClientPixel(&dlg.m_cancel, 1, 1, kNormal), kNormal);
    dlg.DestroyWindow();
}

// What the screen shows of a window, saved as PNG. (PrintWindow, which the
// shared helper tries first, leaves a dialog's child controls out under Wine.)
bool SaveWindowAsShown(CWnd& wnd, const wchar_t* path)
{
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    // Each successful GdiplusStartup is matched by the GdiplusShutdown at the end.
    if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok)
        return false;
    CRect rect;
    wnd.GetWindowRect(&rect);
    CClientDC screen(nullptr);
    CDC dc;
    dc.CreateCompatibleDC(&screen);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&screen, rect.Width(), rect.Height());
    CBitmap* pOld = dc.SelectObject(&bitmap);
    // Copies whatever the screen shows at the window's place, which is why the caller makes the
    // window topmost first.
    dc.BitBlt(0, 0, rect.Width(), rect.Height(), &screen, rect.left, rect.top, SRCCOPY);
    dc.SelectObject(pOld);
    bool saved = false;
    {
        UINT count = 0, size = 0;
        Gdiplus::GetImageEncodersSize(&count, &size);
        // A byte buffer of the reported size holds count codec records followed by their strings.
        std::string buffer(size, '\0');
        auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(&buffer[0]);
        Gdiplus::GetImageEncoders(count, size, codecs);
        Gdiplus::Bitmap image(static_cast<HBITMAP>(bitmap.m_hObject), nullptr);
        for (UINT i = 0; i < count && !saved; ++i)
            if (wcscmp(codecs[i].MimeType, L"image/png") == 0)
                saved = image.Save(path, &codecs[i].Clsid, nullptr) == Gdiplus::Ok;
    }
    Gdiplus::GdiplusShutdown(token);
    return saved;
}

TEST(SkinButton, ScreenshotOfAChineseDialog)
{
    CLoginDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_CHINESE));
    CComboBox* pServer = static_cast<CComboBox*>(dlg.GetDlgItem(IDC_SERVER));
    pServer->AddString(L"视频服务器.example");
    pServer->SetCurSel(0);
    dlg.SetDlgItemText(IDC_EDIT, L"张三");
    dlg.SetDlgItemText(IDC_EDIT2, L"secret");
    dlg.SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    dlg.UpdateWindow();
    afxtest::PumpPending();
    wchar_t dir[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, dir, MAX_PATH);
    CString path(dir);
    // Keeps the directory up to the last backslash. If there is none, ReverseFind gives -1 and
    // only the file name remains.
    path = path.Left(path.ReverseFind(L'\\') + 1) + L"afx_chinese_dialog.png";
    EXPECT_TRUE(SaveWindowAsShown(dlg, path));
    dlg.DestroyWindow();
}

}  // namespace
