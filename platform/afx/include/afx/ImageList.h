// CImageList: owns one HIMAGELIST (ImageList_Destroy on destruction).
#pragma once
#include <afx/GdiObject.h>

// Owns at most one image list handle. Copying is deleted so that the same list is never destroyed
// twice.
class CImageList {
public:
    // Public so that the temporary-handle helpers at the end can set it directly.
    HIMAGELIST m_hImageList = nullptr;

    CImageList() = default;
    // Destroys the list still held; Detach the handle first to keep the list alive.
    virtual ~CImageList() { DeleteImageList(); }
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;

    operator HIMAGELIST() const { return m_hImageList; }
    HIMAGELIST GetSafeHandle() const { return m_hImageList; }
    // A temporary wrapper of hImageList (valid until the thread's loop goes idle).
    static CImageList* FromHandle(HIMAGELIST hImageList);
    BOOL Attach(HIMAGELIST hImageList);
    HIMAGELIST Detach();
    BOOL DeleteImageList();

    // ILC_COLOR32 | ILC_MASK and the like in nFlags.
    BOOL Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow) { return Attach(ImageList_Create(cx, cy, nFlags, nInitial, nGrow)); }
    // A strip bitmap of the resource module, cut into images cx wide.
    BOOL Create(UINT nBitmapID, int cx, int nGrow, COLORREF crMask);

    // These members pass m_hImageList straight to the ImageList_ functions, so a wrapper holding
    // no list passes nullptr to them.
    int GetImageCount() const { return ImageList_GetImageCount(m_hImageList); }
    BOOL SetImageCount(UINT uNewCount) { return ImageList_SetImageCount(m_hImageList, uNewCount); }
    int Add(CBitmap* pbmImage, CBitmap* pbmMask)
    {
        // pbmImage is dereferenced and must not be null; a null pbmMask adds the images without a
        // mask. The return value is the index of the first new image, or -1.
        return ImageList_Add(m_hImageList, *pbmImage, pbmMask ? static_cast<HBITMAP>(*pbmMask) : nullptr);
    }
    // Pixels of crMask in the bitmap become transparent; the mask is generated from them.
    int Add(CBitmap* pbmImage, COLORREF crMask) { return ImageList_AddMasked(m_hImageList, *pbmImage, crMask); }
    int Add(HICON hIcon) { return ImageList_AddIcon(m_hImageList, hIcon); }
    BOOL Remove(int nImage) { return ImageList_Remove(m_hImageList, nImage); }
    BOOL Replace(int nImage, CBitmap* pbmImage, CBitmap* pbmMask)
    {
        return ImageList_Replace(m_hImageList, nImage, *pbmImage, pbmMask ? static_cast<HBITMAP>(*pbmMask) : nullptr);
    }
    int Replace(int nImage, HICON hIcon) { return ImageList_ReplaceIcon(m_hImageList, nImage, hIcon); }
    // Returns a new icon made from the image, which the caller must free with DestroyIcon.
    HICON ExtractIcon(int nImage) { return ImageList_ExtractIcon(nullptr, m_hImageList, nImage); }
    BOOL GetImageInfo(int nImage, IMAGEINFO* pImageInfo) const { return ImageList_GetImageInfo(m_hImageList, nImage, pImageInfo); }
    COLORREF SetBkColor(COLORREF cr) { return ImageList_SetBkColor(m_hImageList, cr); }
    COLORREF GetBkColor() const { return ImageList_GetBkColor(m_hImageList); }
    // ILD_NORMAL, ILD_TRANSPARENT ... in nStyle.
    BOOL Draw(CDC* pDC, int nImage, POINT pt, UINT nStyle);
    BOOL DrawEx(CDC* pDC, int nImage, POINT pt, SIZE sz, COLORREF clrBk, COLORREF clrFg, UINT nStyle);
};

// These helpers mirror the GDI ones: they set and clear the handle of a temporary wrapper without
// taking or giving up ownership.
inline void AfxSetTempHandle(CImageList* p, HIMAGELIST h) { p->m_hImageList = h; }
inline void AfxClearTempHandle(CImageList* p) { p->m_hImageList = nullptr; }
