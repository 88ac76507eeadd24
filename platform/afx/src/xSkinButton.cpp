/*
 * Owner-drawn button that paints one of five bitmaps chosen by its state and, if asked, clips its
 * window to the pixels of the normal bitmap that differ from a transparent colour.
 * PreSubclassWindow records the original button type and switches the button to owner drawing, so
 * the parent's WM_DRAWITEM is reflected to DrawItem. The mouse handlers keep the hover flag that
 * selects the hover bitmap. OnClicked keeps m_nCheck for check and radio types, because an
 * owner-drawn button does not toggle its own check state. The shape needs the window and the
 * normal bitmap to exist when SetSkinShape is called.
 */
#include <xSkinButton.h>

#include <vector>

namespace {

void LoadSkin(CBitmap& bitmap, UINT nID)
{
    // The old bitmap is freed first; an ID of 0 leaves the slot empty, so SkinFor falls back to
    // the normal skin.
    bitmap.DeleteObject();
    if (nID)
        bitmap.LoadBitmap(nID);
}

}  // namespace

void CxSkinButton::SetSkin(UINT normal, UINT down, UINT over, UINT disabled, UINT focus)
{
    LoadSkin(m_bmNormal, normal);
    LoadSkin(m_bmDown, down);
    LoadSkin(m_bmOver, over);
    LoadSkin(m_bmDisabled, disabled);
    LoadSkin(m_bmFocus, focus);
    if (m_hWnd)
        Invalidate();
}

void CxSkinButton::SetSkinShape(COLORREF transparent)
{
    m_transparent = transparent;
    m_bShaped = true;
    ApplySkinShape();
}

void CxSkinButton::ApplySkinShape()
{
    if (!m_bShaped || !m_hWnd || !m_bmNormal.m_hObject)
        return;
    BITMAP bm = {};
    m_bmNormal.GetBitmap(&bm);
    if (bm.bmWidth <= 0 || bm.bmHeight <= 0)
        return;
    // The window takes the bitmap's size, so the region's pixel coordinates match the window.
    SetWindowPos(nullptr, 0, 0, bm.bmWidth, bm.bmHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The pixels, top row first, as 32-bit BGRX.
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = bm.bmWidth;
    // A negative height asks for top-down rows, so row y of the buffer is line y of the window.
    info.bmiHeader.biHeight = -bm.bmHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    std::vector<DWORD> pixels(static_cast<size_t>(bm.bmWidth) * static_cast<size_t>(bm.bmHeight));
    HDC screen = ::GetDC(nullptr);
    int rows = ::GetDIBits(screen, static_cast<HBITMAP>(m_bmNormal.m_hObject), 0, static_cast<UINT>(bm.bmHeight),
                           pixels.data(), &info, DIB_RGB_COLORS);
    ::ReleaseDC(nullptr, screen);
    if (rows != bm.bmHeight)
        return;
    // DIB pixels keep blue in the low byte, while a COLORREF keeps red there, so the channels are
    // swapped: RGB(255, 0, 0) becomes the key 0x00FF0000. The top byte is masked off in the
    // comparisons.
    const DWORD key = (GetRValue(m_transparent) << 16) | (GetGValue(m_transparent) << 8) | GetBValue(m_transparent);
    HRGN shape = ::CreateRectRgn(0, 0, 0, 0);
    for (int y = 0; y < bm.bmHeight; ++y) {
        const DWORD* row = &pixels[static_cast<size_t>(y) * static_cast<size_t>(bm.bmWidth)];
        // Each row is cut into runs: transparent pixels are skipped, then the following opaque run
        // becomes a one-pixel-high rectangle. For a width-5 row T O O T O, the rectangles are
        // [1,3) and [4,5).
        for (int x = 0; x < bm.bmWidth;) {
            while (x < bm.bmWidth && (row[x] & 0xFFFFFF) == key)
                ++x;
            const int start = x;
            while (x < bm.bmWidth && (row[x] & 0xFFFFFF) != key)
                ++x;
            if (x > start) {
                HRGN run = ::CreateRectRgn(start, y, x, y + 1);
                ::CombineRgn(shape, shape, run, RGN_OR);
                ::DeleteObject(run);
            }
        }
    }
    if (!::SetWindowRgn(m_hWnd, shape, TRUE))  // the window owns the region from here
        ::DeleteObject(shape);
}

void CxSkinButton::SetTextColor(COLORREF color)
{
    m_textColor = color;
    if (m_hWnd)
        Invalidate();
}

void CxSkinButton::SetCheck(int nCheck)
{
    m_nCheck = nCheck;
    if (m_hWnd)
        Invalidate();
}

void CxSkinButton::PreSubclassWindow()
{
    m_nOriginalType = GetStyle() & BS_TYPEMASK;
    ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW);
}

CBitmap* CxSkinButton::SkinFor(UINT nState)
{
    CBitmap* pSkin = nullptr;
    // The priority is disabled, then pressed or checked, then hover, then focus; a missing bitmap
    // falls back to normal, and with no normal bitmap DrawItem fills the button with the system
    // button-face colour.
    if (nState & ODS_DISABLED)
        pSkin = &m_bmDisabled;
    else if ((nState & ODS_SELECTED) || m_nCheck == BST_CHECKED)
        pSkin = &m_bmDown;
    else if (m_bHover)
        pSkin = &m_bmOver;
    else if (nState & ODS_FOCUS)
        pSkin = &m_bmFocus;
    if (!pSkin || !pSkin->m_hObject)
        pSkin = &m_bmNormal;
    return pSkin->m_hObject ? pSkin : nullptr;
}

void CxSkinButton::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    CDC* pDC = CDC::FromHandle(lpDrawItemStruct->hDC);
    CRect rect(lpDrawItemStruct->rcItem);
    const UINT nState = lpDrawItemStruct->itemState;

    if (CBitmap* pSkin = SkinFor(nState)) {
        BITMAP bm = {};
        pSkin->GetBitmap(&bm);
        CDC memDC;
        memDC.CreateCompatibleDC(pDC);
        CBitmap* pOld = memDC.SelectObject(pSkin);
        pDC->SetStretchBltMode(COLORONCOLOR);
        // The skin is stretched to the item's rectangle, so a button whose size differs from the
        // bitmap's still fills completely.
        pDC->StretchBlt(rect.left, rect.top, rect.Width(), rect.Height(), &memDC, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
        memDC.SelectObject(pOld);
    } else {
        pDC->FillSolidRect(&rect, ::GetSysColor(COLOR_BTNFACE));
    }

    CString text;
    GetWindowText(text);
    if (text.IsEmpty())
        return;
    CRect textRect(rect);
    // Pressed or checked text moves one pixel right and down to look pushed in.
    if ((nState & ODS_SELECTED) || m_nCheck == BST_CHECKED)
        textRect.OffsetRect(1, 1);
    CFont* pFont = GetFont();
    CFont* pOldFont = pFont ? pDC->SelectObject(pFont) : nullptr;
    int nOldMode = pDC->SetBkMode(TRANSPARENT);
    COLORREF oldColor = pDC->SetTextColor((nState & ODS_DISABLED) ? ::GetSysColor(COLOR_GRAYTEXT) : m_textColor);
    pDC->DrawText(text, &textRect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    pDC->SetTextColor(oldColor);
    pDC->SetBkMode(nOldMode);
    if (pOldFont)
        pDC->SelectObject(pOldFont);
}

void CxSkinButton::OnMouseMove(UINT nFlags, CPoint point)
{
    // Leave tracking is requested once per entry, so WM_MOUSELEAVE arrives and clears the hover
    // flag; Invalidate(FALSE) skips erasing, since the skin covers everything.
    if (!m_bHover) {
        m_bHover = true;
        TRACKMOUSEEVENT tme = {};
        tme.cbSize = sizeof(tme);
        tme.dwFlags = TME_LEAVE;
        tme.hwndTrack = m_hWnd;
        ::TrackMouseEvent(&tme);
        Invalidate(FALSE);
    }
    CButton::OnMouseMove(nFlags, point);
}

void CxSkinButton::OnMouseLeave()
{
    m_bHover = false;
    Invalidate(FALSE);
    CButton::OnMouseLeave();
}

void CxSkinButton::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    // An owner-drawn button reports a double click instead of its second
    // click: take it as a press, so that quick clicks all count.
    SendMessage(WM_LBUTTONDOWN, nFlags, MAKELPARAM(point.x, point.y));
}

BOOL CxSkinButton::OnEraseBkgnd(CDC*)
{
    return TRUE;  // the skin covers the whole button
}

BOOL CxSkinButton::OnClicked()
{
    // A radio button only checks itself here; it does not clear the other buttons in its group.
    if (m_nOriginalType == BS_AUTOCHECKBOX)
        SetCheck(m_nCheck == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
    else if (m_nOriginalType == BS_AUTORADIOBUTTON)
        SetCheck(BST_CHECKED);
    return FALSE;  // the parent gets the click as well
}

BEGIN_MESSAGE_MAP(CxSkinButton, CButton)
    ON_WM_MOUSEMOVE()
    ON_WM_MOUSELEAVE()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_ERASEBKGND()
    ON_CONTROL_REFLECT_EX(BN_CLICKED, &CxSkinButton::OnClicked)
END_MESSAGE_MAP()
