/*
 * Each wrapper owns the GDI handle in m_hObject. Creation functions pass the new handle to Attach,
 * which fails on a null handle, so a failed GDI call returns FALSE. FromHandle returns a temporary
 * wrapper for the thread through AfxTempObject.
 */
#include <afx/GdiObject.h>

#include <afx/DC.h>
#include <afx/WinApp.h>

#include "HandleMap.h"

CGdiObject* CGdiObject::FromHandle(HGDIOBJ hObject)
{
    return AfxTempObject<CGdiObject>(hObject);
}

CPen* CPen::FromHandle(HPEN hPen) { return AfxTempObject<CPen>(static_cast<HGDIOBJ>(hPen)); }
CBrush* CBrush::FromHandle(HBRUSH hBrush) { return AfxTempObject<CBrush>(static_cast<HGDIOBJ>(hBrush)); }
CFont* CFont::FromHandle(HFONT hFont) { return AfxTempObject<CFont>(static_cast<HGDIOBJ>(hFont)); }
CBitmap* CBitmap::FromHandle(HBITMAP hBitmap) { return AfxTempObject<CBitmap>(static_cast<HGDIOBJ>(hBitmap)); }
CRgn* CRgn::FromHandle(HRGN hRgn) { return AfxTempObject<CRgn>(static_cast<HGDIOBJ>(hRgn)); }

BOOL CGdiObject::Attach(HGDIOBJ hObject)
{
    if (!hObject)
        return FALSE;
    // An existing handle asserts in debug builds; otherwise it is deleted before the new one is
    // taken.
    ASSERT(m_hObject == nullptr);
    DeleteObject();
    m_hObject = hObject;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach()
{
    HGDIOBJ hObject = m_hObject;
    m_hObject = nullptr;
    return hObject;
}

BOOL CGdiObject::DeleteObject()
{
    if (!m_hObject)
        return FALSE;
    // Detach clears m_hObject before the handle is deleted, so the wrapper never keeps a deleted
    // handle.
    return ::DeleteObject(Detach());
}

BOOL CBrush::CreatePatternBrush(CBitmap* pBitmap)
{
    return Attach(::CreatePatternBrush(static_cast<HBITMAP>(pBitmap->m_hObject)));
}

BOOL CFont::CreatePointFont(int nPointSize, LPCTSTR lpszFaceName, CDC* pDC)
{
    LOGFONT logFont = {};
    logFont.lfCharSet = DEFAULT_CHARSET;
    // The face name is cut to LF_FACESIZE characters including the terminator.
    lstrcpyn(logFont.lfFaceName, lpszFaceName, LF_FACESIZE);
    HDC hDC = pDC ? pDC->m_hDC : ::GetDC(nullptr);
    // Tenths of a point to the device's pixels: height in logical units.
    POINT pt = {0, ::MulDiv(::GetDeviceCaps(hDC, LOGPIXELSY), nPointSize, 720)};
    ::DPtoLP(hDC, &pt, 1);
    POINT origin = {0, 0};
    ::DPtoLP(hDC, &origin, 1);
    logFont.lfHeight = -abs(pt.y - origin.y);
    if (!pDC)
        ::ReleaseDC(nullptr, hDC);
    return CreateFontIndirect(&logFont);
}

BOOL CBitmap::LoadBitmap(LPCTSTR lpszResourceName)
{
    HINSTANCE hInstance = AfxFindResourceHandle(lpszResourceName, RT_BITMAP, AFX_CALLER_MODULE());
    // Without a resource module nothing is loaded and FALSE comes back.
    return hInstance && Attach(::LoadBitmap(hInstance, lpszResourceName));
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight)
{
    return Attach(::CreateCompatibleBitmap(pDC->m_hDC, nWidth, nHeight));
}
