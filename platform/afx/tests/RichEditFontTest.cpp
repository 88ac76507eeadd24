// A rich edit's character formats in the short form (CHARFORMAT, the form
// chat lines travel in) and the font dialog started from one: the dialog is
// asked with the format's face, height in pixels, style and colour, leaves
// unselected what the format leaves open, and gives back as a format only
// what the user chose. One case runs the system's own dialog.
#include <afxcmn.h>
#include <afxwin.h>

#include <gtest/gtest.h>

#include <string>


namespace {

// Sets the common-dialog hook for one scope and clears it again on destruction, so a hook ends
// with its test or loop pass. While a hook is set, the tests expect DoModal on a common dialog to
// hand the dialog object to the hook and return its answer instead of showing a window. The font
// cases use this to look at how a CHARFORMAT was turned into the dialog's LOGFONT and flags, or to
// write back choices for GetCharFormat to read. The fixture gives the rich edit tests a parent
// window and a control. The last test leaves the hook unset and answers the real dialog from a
// thread timer.
class HookScope {
public:
    explicit HookScope(AfxCommonDialogHook hook) { AfxSetCommonDialogHook(std::move(hook)); }
    ~HookScope() { AfxSetCommonDialogHook(nullptr); }
};

// Loads the rich edit library before any control is created. An ASSERT in SetUp stops the test
// body when any step fails, and destroying the parent also destroys the child edit.
class RichEditHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(AfxInitRichEdit2());
        ASSERT_TRUE(m_parent.CreateEx(0, nullptr, L"格式", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr));
        ASSERT_TRUE(m_edit.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE, CRect(0, 0, 300, 200), &m_parent, 100));
    }
    void TearDown() override { m_parent.DestroyWindow(); }
    CWnd m_parent;
    CRichEditCtrl m_edit;
};

// Builds the short form with the given mask and effects. Heights are in twips (200 is 10 points),
// the charset is always GB2312, and the face is cut to LF_FACESIZE - 1 characters plus a
// terminator. cbSize stays zero here; the tests expect the MFC calls to set it to 92, the size of
// CHARFORMATW.
CHARFORMATW Short(DWORD mask, DWORD effects, LONG height, COLORREF colour, const wchar_t* face)
{
    CHARFORMATW cf = {};
    cf.dwMask = mask;
    cf.dwEffects = effects;
    cf.yHeight = height;
    cf.crTextColor = colour;
    cf.bCharSet = GB2312_CHARSET;
    lstrcpynW(cf.szFaceName, face, LF_FACESIZE);
    return cf;
}

// Returns the screen's pixels per logical inch vertically, used to turn twips into a LOGFONT
// height. At 96 dpi, 240 twips gives -MulDiv(240, 96, 1440) = -16.
int ScreenDpiY()
{
    HDC hDC = ::GetDC(nullptr);
    const int dpi = ::GetDeviceCaps(hDC, LOGPIXELSY);
    ::ReleaseDC(nullptr, hDC);
    return dpi;
}

TEST_F(RichEditHost, ShortFormatsSetAndReadBack)
{
    CHARFORMATW plain = Short(CFM_SIZE | CFM_FACE | CFM_COLOR | CFM_BOLD, 0, 200, RGB(0, 0, 0), L"宋体");
    ASSERT_TRUE(m_edit.SetDefaultCharFormat(plain));
    EXPECT_EQ(plain.cbSize, 92u);
    // The \r is a paragraph break, so the positions are: the two red-to-be characters at 0 and 1,
    // the break at 2, and the other two characters at 3 and 4.
    m_edit.SetWindowText(L"会议\r聊天");
    // The face is empty, but CFM_FACE is not in the mask, so the selection keeps the default face.
    CHARFORMATW red = Short(CFM_COLOR | CFM_SIZE | CFM_BOLD, CFE_BOLD, 280, RGB(200, 0, 0), L"");
    m_edit.SetSel(0, 2);
    ASSERT_TRUE(m_edit.SetSelectionCharFormat(red));

    CHARFORMATW got = {};
    m_edit.SetSel(0, 1);
    const DWORD mask = m_edit.GetSelectionCharFormat(got);
    EXPECT_EQ(got.cbSize, 92u);
    EXPECT_TRUE(mask & CFM_COLOR);
    EXPECT_EQ(got.crTextColor, RGB(200, 0, 0));
    EXPECT_EQ(got.yHeight, 280);
    EXPECT_TRUE(got.dwEffects & CFE_BOLD);
    EXPECT_STREQ(got.szFaceName, L"宋体");  // the default's face: not set on the selection

    // A selection over both runs has no one colour or height.
    m_edit.SetSel(1, 4);
    CHARFORMATW mixed = {};
    // Positions 1 to 4 take in one red character, the break and one default character. The colour
    // and size differ across the selection, so the returned mask drops their bits, while the face
    // is the same everywhere.
    const DWORD mixedMask = m_edit.GetSelectionCharFormat(mixed);
    EXPECT_FALSE(mixedMask & CFM_COLOR);
    EXPECT_FALSE(mixedMask & CFM_SIZE);
    EXPECT_TRUE(mixedMask & CFM_FACE);

    CHARFORMATW defaults = {};
    m_edit.GetDefaultCharFormat(defaults);
    EXPECT_EQ(defaults.yHeight, 200);
    EXPECT_FALSE(defaults.dwEffects & CFE_BOLD);
}

TEST_F(RichEditHost, LengthsAndLinesInCharacterPositions)
{
    m_edit.SetWindowText(L"第一行\r第二\r");
    // A paragraph end is one position: 3 + 1 + 2 + 1.
    EXPECT_EQ(m_edit.GetTextLengthEx(), 7);
    // Counted with CR LF pairs, the window text is longer.
    EXPECT_EQ(m_edit.GetTextLengthEx(GTL_USECRLF | GTL_NUMCHARS), 9);
    m_edit.SetSel(m_edit.GetTextLengthEx(), m_edit.GetTextLengthEx());
    long start = -1, end = -1;
    m_edit.GetSel(start, end);
    EXPECT_EQ(start, 7);
    EXPECT_EQ(m_edit.GetLineCount(), 3);
    EXPECT_EQ(m_edit.LineIndex(1), 4);
    EXPECT_EQ(m_edit.LineLength(m_edit.LineIndex(0)), 3);
    EXPECT_EQ(m_edit.LineLength(m_edit.LineIndex(1)), 2);
    EXPECT_EQ(m_edit.LineLength(m_edit.LineIndex(2)), 0);  // the empty last line
}

TEST(FontDialogFromFormat, AsksWithTheFormatAndLeavesOpenWhatItLeavesOpen)
{
    const int dpi = ScreenDpiY();
    struct Case {
        const char* name;
        CHARFORMATW format;
        LONG height;        // lfHeight asked
        LONG weight;
        BYTE underline;
        COLORREF colour;    // rgbColors asked
        DWORD unselected;   // CF_NO...SEL flags asked
    };
    // whole format asks a negative lfHeight, which means a character height in pixels. colour only
    // has CFE_AUTOCOLOR, so the colour asked is the system's window text colour, and face, size
    // and style, with no mask bits, are left unselected with height 0. bold without italic has
    // CFM_ITALIC missing, so its italic effect is ignored and the style is left unselected.
    const Case cases[] = {
        {"whole format", Short(CFM_FACE | CFM_SIZE | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_COLOR | CFM_CHARSET,
                               CFE_BOLD | CFE_UNDERLINE, 240, RGB(255, 0, 0), L"宋体"),
         -::MulDiv(240, dpi, 1440), FW_BOLD, TRUE, RGB(255, 0, 0), 0},
        {"colour only, automatic", Short(CFM_COLOR, CFE_AUTOCOLOR, 240, RGB(255, 0, 0), L"宋体"),
         0, FW_NORMAL, FALSE, ::GetSysColor(COLOR_WINDOWTEXT), CF_NOFACESEL | CF_NOSIZESEL | CF_NOSTYLESEL},
        {"bold without italic", Short(CFM_BOLD | CFM_SIZE | CFM_FACE, CFE_BOLD | CFE_ITALIC, 300, 0, L"黑体"),
         -::MulDiv(300, dpi, 1440), FW_BOLD, FALSE, ::GetSysColor(COLOR_WINDOWTEXT), CF_NOSTYLESEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool asked = false;
        // Returning IDCANCEL keeps any window from being shown. asked records that the hook saw a
        // CFontDialog, so a DoModal that never reached the hook fails the test.
        HookScope scope([&](CCommonDialog& dialog) -> INT_PTR {
            CFontDialog* pFont = dynamic_cast<CFontDialog*>(&dialog);
            if (!pFont)
                return IDCANCEL;
            asked = true;
            const DWORD flags = pFont->m_cf.Flags;
            EXPECT_TRUE(flags & CF_INITTOLOGFONTSTRUCT);
            EXPECT_TRUE(flags & CF_SCREENFONTS);
            EXPECT_EQ(flags & (CF_NOFACESEL | CF_NOSIZESEL | CF_NOSTYLESEL), c.unselected);
            // CF_INITTOLOGFONTSTRUCT makes the dialog start from lpLogFont, which must point at
            // the object's own m_lf, where the format was written.
            EXPECT_EQ(pFont->m_cf.lpLogFont, &pFont->m_lf);
            EXPECT_EQ(pFont->m_lf.lfHeight, c.height);
            EXPECT_EQ(pFont->m_lf.lfWeight, c.weight);
            EXPECT_EQ(pFont->m_lf.lfItalic, 0);  // italic is in no case's mask with its effect
            EXPECT_EQ(pFont->m_lf.lfUnderline, c.underline);
            EXPECT_EQ(pFont->m_cf.rgbColors, c.colour);
            // The face is compared only when the case does not leave it unselected.
            if (!(c.unselected & CF_NOFACESEL)) {
                EXPECT_STREQ(pFont->m_lf.lfFaceName, c.format.szFaceName);
            }
            return IDCANCEL;
        });
        // Built after the scope exists, so its DoModal reaches this pass's hook.
        CFontDialog dialog(c.format, CF_SCREENFONTS | CF_EFFECTS);
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_TRUE(asked);
    }
}

TEST_F(RichEditHost, TheChosenFontBecomesTheControlsFormat)
{
    HookScope scope([](CCommonDialog& dialog) -> INT_PTR {
        CFontDialog* pFont = dynamic_cast<CFontDialog*>(&dialog);
        if (!pFont)
            return IDCANCEL;
        // What the system's dialog writes back.
        lstrcpynW(pFont->m_lf.lfFaceName, L"黑体", LF_FACESIZE);
        pFont->m_lf.lfCharSet = GB2312_CHARSET;
        pFont->m_lf.lfWeight = FW_BOLD;
        pFont->m_lf.lfItalic = TRUE;
        pFont->m_lf.lfStrikeOut = TRUE;
        pFont->m_lf.lfUnderline = FALSE;
        // iPointSize is in tenths of a point: 140 is 14 points, which is 14 × 20 = 280 twips in
        // the format.
        pFont->m_cf.iPointSize = 140;
        pFont->m_cf.rgbColors = RGB(0, 0, 200);
        return IDOK;
    });
    CHARFORMATW start = Short(CFM_FACE | CFM_SIZE | CFM_COLOR | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE, CFE_UNDERLINE, 200, 0, L"宋体");
    ASSERT_TRUE(m_edit.SetDefaultCharFormat(start));

    CHARFORMATW current = {};
    // Starts the dialog from what the control reports now, not from the format that was set.
    m_edit.GetDefaultCharFormat(current);
    CFontDialog dialog(current, CF_SCREENFONTS | CF_EFFECTS, nullptr, &m_parent);
    ASSERT_EQ(dialog.DoModal(), IDOK);
    CHARFORMATW chosen = {};
    dialog.GetCharFormat(chosen);
    EXPECT_EQ(chosen.cbSize, 92u);
    // With CF_EFFECTS, the mask also covers underline, strikeout and colour. In the next test,
    // which has no effects, those bits are absent.
    EXPECT_EQ(chosen.dwMask, static_cast<DWORD>(CFM_FACE | CFM_CHARSET | CFM_SIZE | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE |
                                                CFM_STRIKEOUT | CFM_COLOR));
    EXPECT_EQ(chosen.dwEffects, static_cast<DWORD>(CFE_BOLD | CFE_ITALIC | CFE_STRIKEOUT));
    EXPECT_EQ(chosen.yHeight, 280);  // 14 points in twips
    EXPECT_EQ(chosen.crTextColor, RGB(0, 0, 200));
    EXPECT_EQ(chosen.bCharSet, GB2312_CHARSET);
    EXPECT_STREQ(chosen.szFaceName, L"黑体");

    // The chosen format, applied to the control, must read back unchanged.
    ASSERT_TRUE(m_edit.SetDefaultCharFormat(chosen));
    CHARFORMATW now = {};
    m_edit.GetDefaultCharFormat(now);
    EXPECT_EQ(now.yHeight, 280);
    EXPECT_EQ(now.crTextColor, RGB(0, 0, 200));
    EXPECT_EQ(now.dwEffects & (CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_STRIKEOUT),
              static_cast<DWORD>(CFE_BOLD | CFE_ITALIC | CFE_STRIKEOUT));
    EXPECT_STREQ(now.szFaceName, L"黑体");
}

TEST(FontDialogFromFormat, WhatTheUserLeftUnchosenStaysOutOfTheFormat)
{
    // A dialog without effects, answered with no size chosen.
    HookScope scope([](CCommonDialog& dialog) -> INT_PTR {
        CFontDialog* pFont = dynamic_cast<CFontDialog*>(&dialog);
        if (!pFont)
            return IDCANCEL;
        // CF_NOSIZESEL, set on the way back, drops CFM_SIZE from the result. The underline written
        // to m_lf has no effect on the result's effects, because the dialog was made without
        // CF_EFFECTS.
        pFont->m_cf.Flags |= CF_NOSIZESEL;
        pFont->m_cf.iPointSize = 0;
        pFont->m_lf.lfUnderline = TRUE;
        return IDOK;
    });
    CFontDialog dialog(Short(CFM_FACE | CFM_SIZE | CFM_BOLD | CFM_ITALIC, 0, 200, 0, L"宋体"), CF_SCREENFONTS);
    ASSERT_EQ(dialog.DoModal(), IDOK);
    CHARFORMATW chosen = {};
    dialog.GetCharFormat(chosen);
    EXPECT_EQ(chosen.dwMask, static_cast<DWORD>(CFM_FACE | CFM_CHARSET | CFM_BOLD | CFM_ITALIC));
    EXPECT_EQ(chosen.dwEffects, 0u);
    EXPECT_STREQ(chosen.szFaceName, L"宋体");
}

// The system's dialog itself, answered as a person would: it shows the
// format's face and size, and OK gives them back.
struct SystemDialogAnswer {
    // Text of the face box (cmb1) and the size box (cmb3), as the dialog showed them when OK was
    // pressed.
    std::wstring face;
    std::wstring size;
    bool pressed = false;
};
// A global because the timer callback gets no pointer of its own. It is reset at the start of the
// test.
SystemDialogAnswer g_answer;

// Callback for EnumThreadWindows: takes the first visible window of the standard dialog class that
// has a cmb1 child, writes its handle through lParam, and returns FALSE to stop the enumeration.
BOOL CALLBACK FindFontDialog(HWND hWnd, LPARAM lParam)
{
    wchar_t className[16] = {};
    ::GetClassNameW(hWnd, className, 16);
    if (::IsWindowVisible(hWnd) && lstrcmpW(className, L"#32770") == 0 && ::GetDlgItem(hWnd, cmb1)) {
        *reinterpret_cast<HWND*>(lParam) = hWnd;
        return FALSE;
    }
    return TRUE;
}

// Fires every 50 ms from the message loop that DoModal runs on this thread. Until the dialog
// exists it returns; then it reads the two boxes, kills its timer and posts an OK click.
void CALLBACK AnswerFontDialog(HWND, UINT, UINT_PTR idEvent, DWORD)
{
    HWND hDialog = nullptr;
    ::EnumThreadWindows(::GetCurrentThreadId(), FindFontDialog, reinterpret_cast<LPARAM>(&hDialog));
    // pressed stops a second press from a tick that was already queued.
    if (!hDialog || g_answer.pressed)
        return;
    wchar_t text[LF_FACESIZE] = {};
    ::GetDlgItemTextW(hDialog, cmb1, text, LF_FACESIZE);
    g_answer.face = text;
    ::GetDlgItemTextW(hDialog, cmb3, text, LF_FACESIZE);
    g_answer.size = text;
    g_answer.pressed = true;
    ::KillTimer(nullptr, idEvent);
    ::PostMessageW(hDialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(hDialog, IDOK)));
}

TEST(FontDialogFromFormat, TheSystemsDialogShowsTheFormatAndGivesItBack)
{
    g_answer = SystemDialogAnswer();
    // A thread timer with no window, so its callback runs inside DoModal's loop.
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 50, AnswerFontDialog);
    ASSERT_NE(timer, 0u);
    CFontDialog dialog(Short(CFM_FACE | CFM_SIZE | CFM_BOLD | CFM_ITALIC | CFM_COLOR, CFE_BOLD, 240, RGB(255, 0, 0), L"DejaVu Sans"),
                       CF_SCREENFONTS | CF_EFFECTS);
    const INT_PTR result = dialog.DoModal();
    // If the dialog was never answered, the timer is killed here so the callback does not outlive
    // the test.
    if (!g_answer.pressed)
        ::KillTimer(nullptr, timer);
    ASSERT_EQ(result, IDOK);
    EXPECT_EQ(g_answer.face, L"DejaVu Sans");
    // 240 twips is 12 points, which the size box shows as 12.
    EXPECT_EQ(g_answer.size, L"12");
    CHARFORMATW chosen = {};
    dialog.GetCharFormat(chosen);
    EXPECT_TRUE(chosen.dwMask & CFM_FACE);
    EXPECT_STREQ(chosen.szFaceName, L"DejaVu Sans");
    EXPECT_TRUE(chosen.dwMask & CFM_SIZE);
    EXPECT_EQ(chosen.yHeight, 240);
    EXPECT_TRUE(chosen.dwEffects & CFE_BOLD);
    EXPECT_FALSE(chosen.dwEffects & CFE_ITALIC);
    EXPECT_EQ(chosen.crTextColor, RGB(255, 0, 0));
}

}  // namespace
