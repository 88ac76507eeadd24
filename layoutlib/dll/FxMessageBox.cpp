// The skinned message box and FxMessageBox.
#include "FxMessageBox.h"

#include "FlexoraResource.h"
#include "Language.h"
#include "MessageBoxLayout.h"

#include <algorithm>
#include <string>

namespace {

// Indexes into m_images and into both picture sets; the order must match the order of the entries
// in kSmallSet and kLargeSet.
enum { kClose, kTitleMid, kTitleLeft, kTitleRight, kBorderLeft, kBorderRight, kBottomLeft, kBottomMid, kBottomRight };

// Pictures used at the smaller screen widths, in the enum's order; OnInitDialog picks this set
// when FxImageSetFor returns false.
const UINT kSmallSet[9] = {IDB_FX_CLOSE, IDB_FX_TITLE_MID, IDB_FX_TITLE_LEFT, IDB_FX_TITLE_RIGHT, IDB_FX_BORDER_LEFT,
                           IDB_FX_BORDER_RIGHT, IDB_FX_BOTTOM_LEFT, IDB_FX_BOTTOM_MID, IDB_FX_BOTTOM_RIGHT};
// Pictures used at the larger screen widths, in the same order; the answer buttons then also use
// their large pictures.
const UINT kLargeSet[9] = {IDB_FX_CLOSE_L, IDB_FX_TITLE_MID_L, IDB_FX_TITLE_LEFT_L, IDB_FX_TITLE_RIGHT_L,
                           IDB_FX_BORDER_LEFT_L, IDB_FX_BORDER_RIGHT_L, IDB_FX_BOTTOM_LEFT_L, IDB_FX_BOTTOM_MID_L,
                           IDB_FX_BOTTOM_RIGHT_L};
// Colour key for the picture buttons' shapes, and the layering key used when the title-left
// picture cannot be loaded.
const COLORREF kTransparent = RGB(255, 0, 255);

// Handle of the loaded Flexora.dll, given to CLanguage so that translations come from that module;
// GetModuleHandleW returns null when the module is not loaded.
HINSTANCE LibraryModule()
{
    return ::GetModuleHandleW(L"Flexora.dll");
}

// An unloaded bitmap yields (0, 0), so drawing and tiling over a missing picture add nothing.
CSize BitmapSize(CBitmap& bitmap)
{
    BITMAP bm = {};
    if (bitmap.m_hObject)
        bitmap.GetBitmap(&bm);
    return CSize(bm.bmWidth, bm.bmHeight);
}

// Copies the whole bitmap to (x, y) through the memory DC, then reselects the former bitmap so the
// picture is free to be selected again.
void Draw(CDC* dc, CDC& memory, CBitmap& bitmap, int x, int y)
{
    if (!bitmap.m_hObject)
        return;
    CSize size = BitmapSize(bitmap);
    CBitmap* former = memory.SelectObject(&bitmap);
    dc->BitBlt(x, y, size.cx, size.cy, &memory, 0, 0, SRCCOPY);
    memory.SelectObject(former);
}

}  // namespace

// ---- FxMessageBox ------------------------------------------------------------------------------

namespace {

// True only for a non-null window whose owning process is this one; GetWindowThreadProcessId
// returns 0 for an invalid window, which also gives false.
bool OwnWindow(HWND window)
{
    DWORD process = 0;
    return window && ::GetWindowThreadProcessId(window, &process) && process == ::GetCurrentProcessId();
}

// Hands a box of either kind the same settings; Finish later writes the box's result through the
// pointer set here.
void Fill(CFxMessageBoxBase& box, int* result, const CString& text, const CString& title, MessageBoxType type,
          MessageBoxStyle style, unsigned long bkColor)
{
    box.SetValuePt(result);
    box.SetMessageBoxTitle(title);
    box.SetMessageBoxText(text);
    box.SetMessageBoxType(type);
    box.SetMessageStyle(style);
    box.SetDialogBkColor(bkColor);
}

}  // namespace

// The box's result goes into a local that starts as kFxResultNone and is changed only by a button.
// The parent is chosen from the foreground window and two top-level windows found by exact
// caption.
int FxMessageBox(CString text, CString title, MessageBoxType type, MessageBoxStyle style, int useSystem,
                 unsigned long bkColor, int alpha)
{
    if (text.IsEmpty())
        return kFxResultNothingShown;
    int result = kFxResultNone;
    HWND foreground = ::GetForegroundWindow();
    HWND parent = static_cast<HWND>(FxChooseBoxParent(foreground, ::FindWindowW(nullptr, L"Norva - Tabulo"),
                                                      ::FindWindowW(nullptr, L"Norva - Quillmark")));
    // Only the value 1 selects the plain box; every other value shows the skinned box.
    if (useSystem == 1) {
        // The plain box has no parent, and alpha is ignored for it.
        CSystemMessageBox box(nullptr);
        Fill(box, &result, text, title, type, style, bkColor);
        box.DoModal();
    } else {
        CFxMessageBox box(parent ? CWnd::FromHandle(parent) : nullptr);
        Fill(box, &result, text, title, type, style, bkColor);
        box.SetTransparence(alpha);
        // The Alt key pressed and let go lets the box take the foreground.
        // Only this process's windows are given the fake keys: the window in
        // front may be another program's, which would act on an Alt nobody
        // pressed, and keys posted to it give this process no right to the
        // foreground anyway.
        HWND target = parent ? parent : foreground;
        if (OwnWindow(target)) {
            ::PostMessageW(target, WM_SYSKEYDOWN, VK_MENU, 0);
            ::PostMessageW(target, WM_KEYUP, VK_MENU, 0);
        }
        box.DoModal();
    }
    return result;
}

// ---- CFxMessageBox -----------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CFxMessageBox, CFxMessageBoxBase)

BEGIN_MESSAGE_MAP(CFxMessageBox, CFxMessageBoxBase)
    ON_COMMAND(IDOK, &CFxMessageBox::OnFxMessageBoxOk)
    ON_COMMAND(IDCANCEL, &CFxMessageBox::OnFxMessageBoxCancel)
    ON_COMMAND(IDC_FX_NO, &CFxMessageBox::OnFxMessageBoxNo)
    ON_COMMAND(IDC_FX_CLOSE, &CFxMessageBox::OnBtnClickedExit)
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CFxMessageBox::CFxMessageBox(CWnd* pParent) : CFxMessageBoxBase(IDD_FX_MESSAGEBOX, pParent)
{
    // Sets up translation for the "Flexora" strings before the template is created, so
    // OnInitDialog can translate the dialog.
    CLanguage::Initialize(L"Flexora", 0, LibraryModule());
}

// Subclasses the three answer buttons as CxSkinButton members, which must happen before
// OnInitDialog skins them.
void CFxMessageBox::DoDataExchange(CDataExchange* pDX)
{
    CFxMessageBoxBase::DoDataExchange(pDX);
    DDX_Control(pDX, IDOK, m_ok);
    DDX_Control(pDX, IDC_FX_NO, m_no);
    DDX_Control(pDX, IDCANCEL, m_cancel);
}

namespace {

// The owner of a modal box: the top-level window of its parent, else of
// the application's main window.
HWND ModalOwner(CWnd* parent, CWnd* box)
{
    // The explicit parent comes first. The main window is used only when it is not the box itself,
    // so that the box never owns itself.
    HWND owner = parent ? parent->GetSafeHwnd() : nullptr;
    if (!owner) {
        CWnd* main = AfxGetMainWnd();
        owner = main && main != box ? main->GetSafeHwnd() : nullptr;
    }
    // Climbs from a child window up to its first non-child ancestor; the loop ends on null when
    // the chain has no top-level window.
    while (owner && (::GetWindowLongPtrW(owner, GWL_STYLE) & WS_CHILD))
        owner = ::GetParent(owner);
    return owner;
}

}  // namespace

INT_PTR CFxMessageBox::DoModal()
{
    // A box whose window already exists is already showing, so it returns -1 without a second
    // loop.
    if (m_hWnd)
        return -1;
    const HWND owner = ModalOwner(m_pParentWnd, this);
    bool ownerDisabled = false;
    // Disables the owner only when it was enabled and is not the desktop; ownerDisabled records
    // this, so the owner is re-enabled only when this call disabled it.
    if (owner && owner != ::GetDesktopWindow() && ::IsWindowEnabled(owner)) {
        ::EnableWindow(owner, FALSE);
        ownerDisabled = true;
    }
    INT_PTR result = -1;
    // While the flag is set, Finish ends this loop instead of relying on the dialog's own modal
    // handling.
    m_ownModalLoop = true;
    m_nModalResult = -1;
    // A button pressed while the box initialises ends it before its loop.
    m_nFlags |= WF_CONTINUEMODAL;
    try {
        // If Create fails, the result stays -1 and the owner is still restored below.
        if (Create(IDD_FX_MESSAGEBOX, owner ? CWnd::FromHandle(owner) : nullptr)) {
            // ContinueModal is false when a button already ended the box during initialisation;
            // that button's m_nModalResult is then returned without entering the loop.
            if (ContinueModal()) {
                SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
                DWORD flags = MLF_SHOWONIDLE;
                if (GetStyle() & DS_NOIDLEMSG)
                    flags |= MLF_NOIDLEMSG;
                // MLF_SHOWONIDLE makes the hidden dialog visible when the loop first goes idle.
                result = RunModalLoop(flags);
            } else {
                result = m_nModalResult;
            }
        }
        // Hiding happens before the owner is re-enabled and reactivated, so the box does not stay
        // visible over its owner while focus returns.
        if (m_hWnd)
            SetWindowPos(nullptr, 0, 0, 0, 0,
                         SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    } catch (...) {
        // An exception still falls through to re-enabling the owner and destroying the window,
        // with the result -1.
        result = -1;
    }
    m_nFlags &= ~WF_CONTINUEMODAL;
    m_ownModalLoop = false;
    // The owner gets its input back before the box goes, so that it is
    // activated in its place.
    if (ownerDisabled)
        ::EnableWindow(owner, TRUE);
    // Activation is handed to the owner only while the box is still the active window.
    if (owner && m_hWnd && ::GetActiveWindow() == m_hWnd)
        ::SetActiveWindow(owner);
    if (m_hWnd)
        DestroyWindow();
    return result;
}

void CFxMessageBox::SetMessageBoxTransparnece()
{
    // Alpha outside 0 to 255 leaves the box opaque and unlayered.
    if (m_alpha < 0 || m_alpha > 255)
        return;
    ModifyStyleEx(0, WS_EX_LAYERED);
    COLORREF key = kTransparent;
    CBitmap corner;
    // The key colour is read from pixel (1, 1) of the small title-left picture, so the frame's
    // corner background drops out. Magenta is used when that picture is missing.
    if (corner.LoadBitmap(IDB_FX_TITLE_LEFT)) {
        CClientDC windowDc(this);
        CDC memory;
        memory.CreateCompatibleDC(&windowDc);
        CBitmap* former = memory.SelectObject(&corner);
        key = memory.GetPixel(1, 1);
        memory.SelectObject(former);
    }
    ::SetLayeredWindowAttributes(m_hWnd, key, static_cast<BYTE>(m_alpha), LWA_COLORKEY | LWA_ALPHA);
}

// The steps run in order: brush, layering, translation, staying on top, then showing only the
// buttons m_type needs. Next come the pictures, the close button, the skins and the layout, and
// last the close button's place.
BOOL CFxMessageBox::OnInitDialog()
{
    CFxMessageBoxBase::OnInitDialog();
    m_bkBrush.CreateSolidBrush(m_bkColor);
    SetMessageBoxTransparnece();
    CLanguage::TranslateDialog(m_hWnd, MAKEINTRESOURCEW(IDD_FX_MESSAGEBOX));
    SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);

    FxBoxButtons buttons = FxSkinnedBoxButtons(m_type);
    m_ok.ShowWindow(buttons.shown1 ? SW_SHOW : SW_HIDE);
    m_cancel.ShowWindow(buttons.shown2 ? SW_SHOW : SW_HIDE);
    m_no.ShowWindow(buttons.shown7 ? SW_SHOW : SW_HIDE);

    const UINT* set = FxImageSetFor(ScreenWidth()) ? kLargeSet : kSmallSet;
    for (int i = 0; i < 9; ++i)
        m_images[i].LoadBitmap(set[i]);
    // The title band's height comes from the title-middle picture; it bounds the drag area and
    // sizes the title font.
    m_titleSize = BitmapSize(m_images[kTitleMid]);

    // Created at 1x1; it gets its picture size and place only after the layout has set the client
    // size.
    m_close.Create(L"", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(0, 0, 1, 1), this, IDC_FX_CLOSE);
    m_close.SetSkin(set[kClose], set[kClose], 0, set[kClose], 0);
    m_close.SetSkinShape(kTransparent);
    const bool large = set == kLargeSet;
    // The three answer buttons share one picture set, so they differ only in their text.
    for (CxSkinButton* button : {&m_ok, &m_no, &m_cancel}) {
        button->SetSkin(large ? IDB_FX_BUTTON_NORMAL_L : IDB_FX_BUTTON_NORMAL,
                        large ? IDB_FX_BUTTON_DOWN_L : IDB_FX_BUTTON_DOWN, 0,
                        large ? IDB_FX_BUTTON_DISABLED_L : IDB_FX_BUTTON_DISABLED, 0);
        button->SetSkinShape(kTransparent);
    }
    CreateLayout();

    // Measured after CreateLayout, so the close button sits against the box's final right edge.
    CRect client;
    GetClientRect(&client);
    CSize closeSize = BitmapSize(m_images[kClose]);
    LaySize at = FxCloseButtonPosition(client.right, closeSize.cx, closeSize.cy,
                                       BitmapSize(m_images[kTitleRight]).cx, m_titleSize.cy);
    m_close.SetWindowPos(nullptr, at.cx, at.cy, closeSize.cx, closeSize.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}

void CFxMessageBox::SelfhoodLayout()
{
    // Selects the language's font for measuring until measure is destroyed at the end of this
    // method.
    CFxBoxMeasure measure(this);
    SIZE text = measure.Extent(m_text);
    GetDlgItem(IDC_FX_MESSAGE)->ShowWindow(SW_SHOW);

    FxBoxButtons buttons = FxSkinnedBoxButtons(m_type);
    // TranslateString may return null; each text then becomes empty, which still measures and
    // displays.
    const wchar_t* texts[3] = {CLanguage::TranslateString(buttons.button1Text, L"Flexora"), nullptr, nullptr};
    CString first = texts[0] ? texts[0] : L"";
    texts[1] = CLanguage::TranslateString(kFxStrCancel, L"Flexora");
    CString cancel = texts[1] ? texts[1] : L"";
    texts[2] = CLanguage::TranslateString(kFxStrNo, L"Flexora");
    CString no = texts[2] ? texts[2] : L"";
    m_ok.SetWindowText(first);
    m_cancel.SetWindowText(cancel);
    m_no.SetWindowText(no);
    // The widest of the three translated button texts goes to the layout as a single width.
    const int widest = std::max({measure.Extent(first).cx, measure.Extent(cancel).cx, measure.Extent(no).cx});

    CWnd* icon = GetDlgItem(IDC_FX_ICON);
    ShowIcon(icon);
    // The icon control is given a fixed 40 by 40 size before the layout reads it.
    icon->SetWindowPos(nullptr, 0, 0, 40, 40, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

    FxBoxLayoutInput in;
    in.skinned = true;
    in.type = m_type;
    in.titleHeight = m_titleSize.cy;
    in.pointSize = measure.PointSize();
    in.text = LaySize{text.cx, text.cy};
    in.lineFeeds = FxLineFeeds(m_text);
    in.widestButtonText = widest;
    in.iconControl = icon->m_hWnd;
    in.messageControl = GetDlgItem(IDC_FX_MESSAGE)->m_hWnd;
    in.button1 = m_ok.m_hWnd;
    in.button2 = m_cancel.m_hWnd;
    in.button7 = m_no.m_hWnd;
    // The layout computes the box's size from the measured text, the line breaks and the controls.
    // The message control is then given the layout's size before its text is set.
    FxBoxLayout layout = FxBuildBoxLayout(*this, in);
    m_messageArea = CSize(layout.size.messageArea.cx, layout.size.messageArea.cy);
    CWnd* message = GetDlgItem(IDC_FX_MESSAGE);
    message->SetWindowPos(nullptr, 0, 0, layout.messageControl.cx, layout.messageControl.cy,
                          SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    message->SetWindowText(m_text);
}

// Each answer button writes its result through Finish and ends the box.
void CFxMessageBox::OnFxMessageBoxOk() { Finish(kFxResultOk); }
void CFxMessageBox::OnFxMessageBoxCancel() { Finish(kFxResultCancel); }
void CFxMessageBox::OnFxMessageBoxNo() { Finish(kFxResultNo); }

void CFxMessageBox::OnBtnClickedExit()
{
    // The close button ends the box by way of WM_CLOSE, the same as the window's own close.
    SendMessage(WM_CLOSE);
}

void CFxMessageBox::OnLButtonDown(UINT nFlags, CPoint point)
{
    // A press inside the title band, from 0 up to the band's height, is passed on as a caption
    // press, so the system drags the borderless box.
    if (point.y >= 0 && point.y < m_titleSize.cy)
        SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
    CFxMessageBoxBase::OnLButtonDown(nFlags, point);
}

void CFxMessageBox::OnLButtonUp(UINT nFlags, CPoint point)
{
    // Every button release is passed on as a caption release, whatever point it happens at.
    SendMessage(WM_NCLBUTTONUP, HTCAPTION, MAKELPARAM(point.x, point.y));
    CFxMessageBoxBase::OnLButtonUp(nFlags, point);
}

BOOL CFxMessageBox::OnEraseBkgnd(CDC* pDC)
{
    CRect client;
    GetClientRect(&client);
    const int cw = client.Width(), ch = client.Height();
    CBrush face(RGB(0xE7, 0xE7, 0xE7));
    CBrush* formerBrush = pDC->SelectObject(&face);
    // Fills the client area with the light grey brush; Rectangle also outlines it with whichever
    // pen the DC holds.
    pDC->Rectangle(&client);
    pDC->SelectObject(formerBrush);

    // A right-to-left layout gives 0, and the left and right pictures then trade places.
    const bool rtl = CLanguage::IsLayoutLToR() == 0;
    CBitmap& titleLeft = m_images[rtl ? kTitleRight : kTitleLeft];
    CBitmap& titleRight = m_images[rtl ? kTitleLeft : kTitleRight];
    CBitmap& borderLeft = m_images[rtl ? kBorderRight : kBorderLeft];
    CBitmap& borderRight = m_images[rtl ? kBorderLeft : kBorderRight];
    CBitmap& bottomLeft = m_images[rtl ? kBottomRight : kBottomLeft];
    CBitmap& bottomRight = m_images[rtl ? kBottomLeft : kBottomRight];
    CDC memory;
    memory.CreateCompatibleDC(pDC);

    // The left and right title corners are drawn first; the middle picture is tiled in the gap
    // between them.
    const int lw = BitmapSize(titleLeft).cx, rcw = BitmapSize(titleRight).cx;
    Draw(pDC, memory, titleLeft, 0, 0);
    Draw(pDC, memory, titleRight, cw - rcw, 0);
    for (int x : FxTilePositions(lw, cw - rcw, BitmapSize(m_images[kTitleMid]).cx, false))
        Draw(pDC, memory, m_images[kTitleMid], x, 0);

    // The title, white and bold, centred in the band or cut with "...".
    const int h = m_titleSize.cy;
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(RGB(255, 255, 255));
    LOGFONTW logFont = {};
    logFont.lfHeight = FxTitleFontHeight(h, pDC->GetDeviceCaps(LOGPIXELSY));
    logFont.lfWeight = FW_BOLD;
    logFont.lfCharSet = DEFAULT_CHARSET;
    wcscpy(logFont.lfFaceName, L"MS Shell Dlg");
    HFONT titleFont = ::CreateFontIndirectW(&logFont);
    HGDIOBJ formerFont = ::SelectObject(pDC->m_hDC, titleFont);
    // Measures candidate parts of the title in the bold title font, so that FxLayOutTitle can find
    // how much of the title fits.
    auto measure = [pDC](const std::wstring& s) {
        SIZE size = {0, 0};
        ::GetTextExtentPoint32W(pDC->m_hDC, s.c_str(), static_cast<int>(s.size()), &size);
        return static_cast<int>(size.cx);
    };
    const std::wstring title = m_title.GetString();
    SIZE titleExtent = {0, 0};
    ::GetTextExtentPoint32W(pDC->m_hDC, title.c_str(), static_cast<int>(title.size()), &titleExtent);
    FxTitleLayout at = FxLayOutTitle(title, cw, lw, BitmapSize(m_images[kClose]).cx, h, titleExtent.cy, measure);
    // Keeps the first shownLength characters and adds "..." when the title was cut.
    std::wstring shown = title.substr(0, at.shownLength) + (at.ellipsis ? L"..." : L"");
    ::TextOutW(pDC->m_hDC, at.x, at.y, shown.c_str(), static_cast<int>(shown.size()));
    ::SelectObject(pDC->m_hDC, formerFont);
    ::DeleteObject(titleFont);

    // The side borders start below the right title picture and are tiled down to the bottom edge.
    const int top = BitmapSize(titleRight).cy;
    for (int y : FxTilePositions(top, ch, BitmapSize(borderLeft).cy, true))
        Draw(pDC, memory, borderLeft, 0, y);
    for (int y : FxTilePositions(top, ch, BitmapSize(borderRight).cy, true))
        Draw(pDC, memory, borderRight, cw - BitmapSize(borderRight).cx, y);
    // The bottom corners sit on the bottom edge, with the middle picture tiled between them.
    const CSize bl = BitmapSize(bottomLeft), br = BitmapSize(bottomRight), bm = BitmapSize(m_images[kBottomMid]);
    Draw(pDC, memory, bottomLeft, 0, ch - bl.cy);
    Draw(pDC, memory, bottomRight, cw - br.cx, ch - br.cy);
    for (int x : FxTilePositions(bl.cx, cw - br.cx, bm.cx, false))
        Draw(pDC, memory, m_images[kBottomMid], x, ch - bm.cy);
    // Returns TRUE because the whole background has been painted here.
    return TRUE;
}
