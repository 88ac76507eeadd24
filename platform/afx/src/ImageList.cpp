/*
 * Wraps an image list handle. Create finds the module holding the bitmap resource, loads the strip
 * and attaches it, and Draw and DrawEx paint one image into a device context. Detach hands the
 * handle back without destroying it.
 */
#include <afx/ImageList.h>

#include <afx/DC.h>
#include <afx/WinApp.h>

#include "HandleMap.h"

CImageList* CImageList::FromHandle(HIMAGELIST hImageList)
{
    return AfxTempObject<CImageList>(hImageList);
}

BOOL CImageList::Attach(HIMAGELIST hImageList)
{
    if (!hImageList)
        return FALSE;
    ASSERT(m_hImageList == nullptr);
    DeleteImageList();
    m_hImageList = hImageList;
    return TRUE;
}

HIMAGELIST CImageList::Detach()
{
    HIMAGELIST hImageList = m_hImageList;
    m_hImageList = nullptr;
    return hImageList;
}

BOOL CImageList::DeleteImageList()
{
    if (!m_hImageList)
        return FALSE;
    // Detach clears the member before the handle is destroyed, so the object is left empty
    // whatever the destroy call returns.
    return ImageList_Destroy(Detach());
}

BOOL CImageList::Create(UINT nBitmapID, int cx, int nGrow, COLORREF crMask)
{
    HINSTANCE hInstance = AfxFindResourceHandle(MAKEINTRESOURCE(nBitmapID), RT_BITMAP, AFX_CALLER_MODULE());
    return hInstance && Attach(ImageList_LoadBitmap(hInstance, MAKEINTRESOURCE(nBitmapID), cx, nGrow, crMask));
}

BOOL CImageList::Draw(CDC* pDC, int nImage, POINT pt, UINT nStyle)
{
    return ImageList_Draw(m_hImageList, nImage, pDC->m_hDC, pt.x, pt.y, nStyle);
}

BOOL CImageList::DrawEx(CDC* pDC, int nImage, POINT pt, SIZE sz, COLORREF clrBk, COLORREF clrFg, UINT nStyle)
{
    return ImageList_DrawEx(m_hImageList, nImage, pDC->m_hDC, pt.x, pt.y, sz.cx, sz.cy, clrBk, clrFg, nStyle);
}
