// GDI objects: each class owns one HGDIOBJ (DeleteObject on destruction)
// and its Create functions are the Win32 calls of the same name.
#pragma once
#include <afx/Rect.h>
#include <afx/TempObjects.h>

// Owns at most one GDI handle in m_hObject. Copying is deleted so that two wrappers never delete
// the same handle, and every derived class adds only typed accessors over this handle.
class CGdiObject {
public:
    // Public on purpose: the temporary-handle helpers below write it directly, without going
    // through Attach.
    HGDIOBJ m_hObject = nullptr;

    CGdiObject() = default;
    // The destructor deletes whatever handle is still held, so an object that must outlive the
    // wrapper has to be taken out with Detach first.
    virtual ~CGdiObject() { DeleteObject(); }
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;

    // Lets a wrapper be passed wherever a raw HGDIOBJ is expected; an empty wrapper yields
    // nullptr.
    operator HGDIOBJ() const { return m_hObject; }
    HGDIOBJ GetSafeHandle() const { return m_hObject; }
    // The object of a handle: a temporary wrapper, valid until the thread's
    // message loop goes idle; it does not own the handle.
    static CGdiObject* FromHandle(HGDIOBJ hObject);

    // Takes ownership of hObject (a handle held before is deleted).
    BOOL Attach(HGDIOBJ hObject);
    HGDIOBJ Detach();
    BOOL DeleteObject();
    // Copies up to nCount bytes of the object's description into lpObject through ::GetObject. The
    // typed getters below pass the size of their own structure.
    int GetObject(int nCount, LPVOID lpObject) const { return ::GetObject(m_hObject, nCount, lpObject); }
    UINT GetObjectType() const { return static_cast<UINT>(::GetObjectType(m_hObject)); }
    BOOL UnrealizeObject() { return ::UnrealizeObject(m_hObject); }
};

// Points a wrapper at a handle without Attach, so any handle held before is not deleted.
// AfxClearTempHandle nulls it again, so the wrapper stops referring to a handle it does not own.
inline void AfxSetTempHandle(CGdiObject* p, HGDIOBJ h) { p->m_hObject = h; }
inline void AfxClearTempHandle(CGdiObject* p) { p->m_hObject = nullptr; }

class CPen : public CGdiObject {
public:
    CPen() = default;
    // The result of CreatePen is dropped here; check GetSafeHandle() to learn whether the pen was
    // made.
    CPen(int nPenStyle, int nWidth, COLORREF crColor) { CreatePen(nPenStyle, nWidth, crColor); }
    static CPen* FromHandle(HPEN hPen);
    operator HPEN() const { return static_cast<HPEN>(m_hObject); }
    // Each Create function hands the new handle straight to Attach. A handle held before is
    // therefore replaced, and the return value is Attach's.
    BOOL CreatePen(int nPenStyle, int nWidth, COLORREF crColor) { return Attach(::CreatePen(nPenStyle, nWidth, crColor)); }
    BOOL CreatePenIndirect(LPLOGPEN lpLogPen) { return Attach(::CreatePenIndirect(lpLogPen)); }
    // Returns the number of bytes ::GetObject stored, or 0 when it fails.
    int GetLogPen(LOGPEN* pLogPen) const { return GetObject(sizeof(LOGPEN), pLogPen); }
};

// Declared ahead so that CBrush can take a CBitmap* before the class is defined below.
class CBitmap;

class CBrush : public CGdiObject {
public:
    CBrush() = default;
    // As with CPen, these constructors ignore whether creation succeeded.
    explicit CBrush(COLORREF crColor) { CreateSolidBrush(crColor); }
    CBrush(int nIndex, COLORREF crColor) { CreateHatchBrush(nIndex, crColor); }
    explicit CBrush(CBitmap* pBitmap) { CreatePatternBrush(pBitmap); }
    static CBrush* FromHandle(HBRUSH hBrush);
    operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }
    BOOL CreateSolidBrush(COLORREF crColor) { return Attach(::CreateSolidBrush(crColor)); }
    BOOL CreateHatchBrush(int nIndex, COLORREF crColor) { return Attach(::CreateHatchBrush(nIndex, crColor)); }
    BOOL CreatePatternBrush(CBitmap* pBitmap);
    BOOL CreateBrushIndirect(const LOGBRUSH* lpLogBrush) { return Attach(::CreateBrushIndirect(lpLogBrush)); }
    BOOL CreateSysColorBrush(int nIndex) { return Attach(::GetSysColorBrush(nIndex)); }
    int GetLogBrush(LOGBRUSH* pLogBrush) const { return GetObject(sizeof(LOGBRUSH), pLogBrush); }
};

class CFont : public CGdiObject {
public:
    CFont() = default;
    static CFont* FromHandle(HFONT hFont);
    operator HFONT() const { return static_cast<HFONT>(m_hObject); }
    BOOL CreateFontIndirect(const LOGFONT* lpLogFont) { return Attach(::CreateFontIndirect(lpLogFont)); }
    // The arguments go to ::CreateFont unchanged and in the same order.
    BOOL CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                    BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision, BYTE nClipPrecision,
                    BYTE nQuality, BYTE nPitchAndFamily, LPCTSTR lpszFacename)
    {
        return Attach(::CreateFont(nHeight, nWidth, nEscapement, nOrientation, nWeight, bItalic, bUnderline, cStrikeOut,
                                   nCharSet, nOutPrecision, nClipPrecision, nQuality, nPitchAndFamily, lpszFacename));
    }
    // nPointSize in tenths of a point, for the screen (or pDC).
    BOOL CreatePointFont(int nPointSize, LPCTSTR lpszFaceName, CDC* pDC = nullptr);
    int GetLogFont(LOGFONT* pLogFont) const { return GetObject(sizeof(LOGFONT), pLogFont); }
};

class CBitmap : public CGdiObject {
public:
    CBitmap() = default;
    static CBitmap* FromHandle(HBITMAP hBitmap);
    operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }
    // From the layer's resource module (AfxGetResourceHandle).
    BOOL LoadBitmap(UINT nIDResource) { return LoadBitmap(MAKEINTRESOURCE(nIDResource)); }
    // Takes a resource name; the UINT overload above turns an id into this form with
    // MAKEINTRESOURCE.
    BOOL LoadBitmap(LPCTSTR lpszResourceName);
    // A null instance makes ::LoadBitmap load one of the system's predefined bitmaps rather than a
    // resource of this module.
    BOOL LoadOEMBitmap(UINT nIDBitmap) { return Attach(::LoadBitmap(nullptr, MAKEINTRESOURCE(nIDBitmap))); }
    BOOL CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitcount, const void* lpBits)
    {
        return Attach(::CreateBitmap(nWidth, nHeight, nPlanes, nBitcount, lpBits));
    }
    BOOL CreateBitmapIndirect(LPBITMAP lpBitmap) { return Attach(::CreateBitmapIndirect(lpBitmap)); }
    BOOL CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight);
    int GetBitmap(BITMAP* pBitMap) const { return GetObject(sizeof(BITMAP), pBitMap); }
    // dwCount is the byte size of lpBits. The return value is the number of bytes copied, which is
    // 0 on failure.
    DWORD GetBitmapBits(DWORD dwCount, LPVOID lpBits) const { return static_cast<DWORD>(::GetBitmapBits(static_cast<HBITMAP>(m_hObject), static_cast<LONG>(dwCount), lpBits)); }
    DWORD SetBitmapBits(DWORD dwCount, const void* lpBits) { return static_cast<DWORD>(::SetBitmapBits(static_cast<HBITMAP>(m_hObject), dwCount, lpBits)); }
};

// A region wrapper. Most operations change the region held in place rather than making a new
// handle.
class CRgn : public CGdiObject {
public:
    CRgn() = default;
    static CRgn* FromHandle(HRGN hRgn);
    operator HRGN() const { return static_cast<HRGN>(m_hObject); }
    BOOL CreateRectRgn(int x1, int y1, int x2, int y2) { return Attach(::CreateRectRgn(x1, y1, x2, y2)); }
    BOOL CreateRectRgnIndirect(LPCRECT lpRect) { return Attach(::CreateRectRgnIndirect(lpRect)); }
    BOOL CreateEllipticRgn(int x1, int y1, int x2, int y2) { return Attach(::CreateEllipticRgn(x1, y1, x2, y2)); }
    BOOL CreateEllipticRgnIndirect(LPCRECT lpRect) { return Attach(::CreateEllipticRgnIndirect(lpRect)); }
    BOOL CreateRoundRectRgn(int x1, int y1, int x2, int y2, int x3, int y3) { return Attach(::CreateRoundRectRgn(x1, y1, x2, y2, x3, y3)); }
    BOOL CreatePolygonRgn(const POINT* lpPoints, int nCount, int nMode) { return Attach(::CreatePolygonRgn(lpPoints, nCount, nMode)); }
    // Reshapes the existing region into the rectangle; no new handle is made, so the region must
    // already exist.
    void SetRectRgn(int x1, int y1, int x2, int y2) { ::SetRectRgn(static_cast<HRGN>(m_hObject), x1, y1, x2, y2); }
    void SetRectRgn(LPCRECT lpRect) { SetRectRgn(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom); }
    // The region must exist (e.g. CreateRectRgn(0, 0, 0, 0)) before it receives a combination.
    int CombineRgn(const CRgn* pRgn1, const CRgn* pRgn2, int nCombineMode)
    {
        // pRgn1 is dereferenced and must not be null. A null pRgn2 becomes a null handle, which
        // only RGN_COPY accepts. The result is the region's type (NULLREGION, SIMPLEREGION or
        // COMPLEXREGION), or ERROR.
        return ::CombineRgn(static_cast<HRGN>(m_hObject), static_cast<HRGN>(pRgn1->GetSafeHandle()),
                            static_cast<HRGN>(pRgn2 ? pRgn2->GetSafeHandle() : nullptr), nCombineMode);
    }
    // Copies pRgnSrc's shape into this region using RGN_COPY with no second source.
    int CopyRgn(const CRgn* pRgnSrc) { return CombineRgn(pRgnSrc, nullptr, RGN_COPY); }
    BOOL EqualRgn(const CRgn* pRgn) const { return ::EqualRgn(static_cast<HRGN>(m_hObject), static_cast<HRGN>(pRgn->GetSafeHandle())); }
    // Moves the region by x and y; for example, a box of (0,0)-(10,10) offset by (5,-2) becomes
    // (5,-2)-(15,8).
    int OffsetRgn(int x, int y) { return ::OffsetRgn(static_cast<HRGN>(m_hObject), x, y); }
    BOOL PtInRegion(int x, int y) const { return ::PtInRegion(static_cast<HRGN>(m_hObject), x, y); }
    BOOL PtInRegion(POINT point) const { return PtInRegion(point.x, point.y); }
    BOOL RectInRegion(LPCRECT lpRect) const { return ::RectInRegion(static_cast<HRGN>(m_hObject), lpRect); }
    int GetRgnBox(LPRECT lpRect) const { return ::GetRgnBox(static_cast<HRGN>(m_hObject), lpRect); }
};
