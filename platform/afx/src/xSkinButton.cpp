#include <xSkinButton.h>

namespace {

void LoadSkin(CBitmap& bitmap, UINT nID)
{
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
