/*
 * Static control that decodes an image with GDI+ and paints it, cycling a GIF's frames on a timer.
 * Both Load overloads feed bytes to LoadBytes. LoadBytes copies them into a stream for the image
 * and records the size, format, frame count and per-frame delays. Draw starts playback at frame
 * zero, and OnTimer advances the frame and re-arms the timer with each frame's own delay. Every
 * load path begins or fails through UnLoad, so a failed load leaves the control empty.
 */
#include <PictureEx.h>

#include <gdiplus.h>

#include <algorithm>
#include <cstring>

CPictureEx::~CPictureEx()
{
    UnLoad();
}

BOOL CPictureEx::Load(LPCTSTR lpszFileName)
{
    HANDLE hFile = ::CreateFile(lpszFileName, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE) {
        UnLoad();
        return FALSE;
    }
    LARGE_INTEGER size = {};
    std::vector<BYTE> data;
    // Empty files and files of 64 << 20 = 67,108,864 bytes or more are refused, which also keeps
    // the size within the DWORD that ReadFile takes.
    BOOL bRead = ::GetFileSizeEx(hFile, &size) && size.QuadPart > 0 && size.QuadPart < (64 << 20);
    if (bRead) {
        data.resize(static_cast<size_t>(size.QuadPart));
        DWORD nRead = 0;
        // A short read counts as a failure, the same as a failed ReadFile.
        bRead = ::ReadFile(hFile, data.data(), static_cast<DWORD>(data.size()), &nRead, nullptr) && nRead == data.size();
    }
    ::CloseHandle(hFile);
    if (!bRead) {
        UnLoad();
        return FALSE;
    }
    return LoadBytes(data.data(), data.size());
}

BOOL CPictureEx::Load(HGLOBAL hGlobal, DWORD dwSize)
{
    const void* pData = hGlobal ? ::GlobalLock(hGlobal) : nullptr;
    if (!pData) {
        UnLoad();
        return FALSE;
    }
    // Passes the smaller of the caller's size and the block's own size: a dwSize of 4096 on a
    // 1024-byte block reads 1024.
    const BOOL bLoaded = LoadBytes(pData, std::min<size_t>(dwSize, ::GlobalSize(hGlobal)));
    ::GlobalUnlock(hGlobal);
    return bLoaded;
}

BOOL CPictureEx::LoadBytes(const void* pData, size_t nSize)
{
    UnLoad();
    if (!pData || nSize == 0)
        return FALSE;
    Gdiplus::GdiplusStartupInput input;
    // GDI+ is started for each loaded image, and the token is kept until UnLoad shuts it down
    // after deleting the image.
    if (Gdiplus::GdiplusStartup(&m_gdiplusToken, &input, nullptr) != Gdiplus::Ok) {
        m_gdiplusToken = 0;
        return FALSE;
    }
    // The stream gets its own movable copy of the bytes, so the caller's buffer is not needed
    // after LoadBytes returns. Passing TRUE to CreateStreamOnHGlobal makes releasing the stream
    // free that copy.
    HGLOBAL hCopy = ::GlobalAlloc(GMEM_MOVEABLE, nSize);
    void* pCopy = hCopy ? ::GlobalLock(hCopy) : nullptr;
    if (!pCopy) {
        if (hCopy)
            ::GlobalFree(hCopy);
        UnLoad();
        return FALSE;
    }
    std::memcpy(pCopy, pData, nSize);
    ::GlobalUnlock(hCopy);
    if (FAILED(::CreateStreamOnHGlobal(hCopy, TRUE, &m_pStream))) {
        ::GlobalFree(hCopy);
        UnLoad();
        return FALSE;
    }
    m_pImage = Gdiplus::Image::FromStream(m_pStream);
    // A zero width is treated as an image that could not be decoded.
    if (!m_pImage || m_pImage->GetLastStatus() != Gdiplus::Ok || m_pImage->GetWidth() == 0) {
        UnLoad();
        return FALSE;
    }
    m_size = CSize(static_cast<int>(m_pImage->GetWidth()), static_cast<int>(m_pImage->GetHeight()));
    GUID format = {};
    m_pImage->GetRawFormat(&format);
    m_bGIF = format == Gdiplus::ImageFormatGIF;

    UINT nFrames = 1;
    // An image without frame dimensions, or one that reports zero frames, counts as one frame.
    if (m_pImage->GetFrameDimensionsCount() > 0) {
        GUID dimension = Gdiplus::FrameDimensionTime;
        nFrames = std::max(1u, m_pImage->GetFrameCount(&dimension));
    }
    // Every frame starts at defaultDelay, and only frames with a non-zero stored delay are
    // overwritten below.
    m_delays.assign(nFrames, defaultDelay);
    // The delays of a GIF's frames: one 32-bit value per frame, in hundredths of a second.
    const UINT nPropSize = m_pImage->GetPropertyItemSize(PropertyTagFrameDelay);
    if (nPropSize >= sizeof(Gdiplus::PropertyItem)) {
        std::vector<BYTE> buffer(nPropSize);
        auto* pItem = reinterpret_cast<Gdiplus::PropertyItem*>(buffer.data());
        if (m_pImage->GetPropertyItem(PropertyTagFrameDelay, nPropSize, pItem) == Gdiplus::Ok && pItem->value) {
            // Never reads past the item or the frame count: a 12-byte item on a 5-frame GIF yields
            // 3 values.
            const size_t nValues = std::min<size_t>(pItem->length / sizeof(UINT32), nFrames);
            const auto* pValues = static_cast<const BYTE*>(pItem->value);
            for (size_t i = 0; i < nValues; ++i) {
                UINT32 centiseconds = 0;
                std::memcpy(&centiseconds, pValues + i * sizeof(UINT32), sizeof(UINT32));
                // A stored 5 becomes 50 ms. Values are capped at 100000 before scaling, so the
                // product is at most 1,000,000 ms, and results below minDelay are raised to it.
                if (centiseconds)
                    m_delays[i] = std::max(static_cast<int>(minDelay), static_cast<int>(std::min<UINT32>(centiseconds, 100000)) * 10);
            }
        }
    }
    m_nFrame = 0;
    // Loading may happen before the window exists, so the repaint is only requested when there is
    // one.
    if (m_hWnd)
        Invalidate();
    return TRUE;
}

void CPictureEx::UnLoad()
{
    Stop();
    // The image is deleted before the stream it reads from is released and before GDI+ is shut
    // down.
    delete m_pImage;
    m_pImage = nullptr;
    if (m_pStream) {
        m_pStream->Release();
        m_pStream = nullptr;
    }
    if (m_gdiplusToken) {
        Gdiplus::GdiplusShutdown(m_gdiplusToken);
        m_gdiplusToken = 0;
    }
    m_delays.clear();
    m_size = CSize(0, 0);
    m_nFrame = 0;
    m_bGIF = FALSE;
    if (m_hWnd)
        Invalidate();
}

int CPictureEx::GetFrameDelay(int nFrame) const
{
    // An out-of-range frame index gives a delay of 0.
    return nFrame >= 0 && nFrame < GetFrameCount() ? m_delays[static_cast<size_t>(nFrame)] : 0;
}

void CPictureEx::SetBkColor(COLORREF color)
{
    m_bkColor = color;
    if (m_hWnd)
        Invalidate();
}

void CPictureEx::ShowFrame(int nFrame)
{
    m_nFrame = nFrame;
    // A single frame has nothing to select, so only the index is stored.
    if (GetFrameCount() > 1) {
        GUID dimension = Gdiplus::FrameDimensionTime;
        m_pImage->SelectActiveFrame(&dimension, static_cast<UINT>(nFrame));
    }
    if (m_hWnd)
        Invalidate(FALSE);
}

BOOL CPictureEx::Draw()
{
    if (!m_pImage || !m_hWnd)
        return FALSE;
    // Calling Draw again restarts any running animation from frame zero.
    Stop();
    ShowFrame(0);
    if (IsAnimatedGIF()) {
        m_bPlaying = TRUE;
        // The timer is armed with frame 0's delay, and OnTimer re-arms it for each later frame.
        SetTimer(timerId, static_cast<UINT>(GetFrameDelay(0)));
    }
    return TRUE;
}

void CPictureEx::Stop()
{
    // KillTimer needs the window. Without one, only the flag is cleared.
    if (m_bPlaying && m_hWnd)
        KillTimer(timerId);
    m_bPlaying = FALSE;
}

void CPictureEx::OnTimer(UINT_PTR nIDEvent)
{
    // Other timers, or this one after Stop, go to the base class.
    if (nIDEvent != timerId || !m_bPlaying) {
        CStatic::OnTimer(nIDEvent);
        return;
    }
    // The frame index wraps around: with 4 frames, frame 3 is followed by frame 0.
    ShowFrame((m_nFrame + 1) % GetFrameCount());
    // Each frame keeps its own delay: the timer is set again for the next one.
    SetTimer(timerId, static_cast<UINT>(GetFrameDelay(m_nFrame)));
}

BOOL CPictureEx::OnEraseBkgnd(CDC*)
{
    return TRUE;  // OnPaint fills the whole control
}

void CPictureEx::OnPaint()
{
    CPaintDC dc(this);
    PaintTo(dc);
}

// The current frame drawn into a device context of the caller's, as
// AnimateWindow and PrintWindow ask of a control.
LRESULT CPictureEx::OnPrintClient(WPARAM wParam, LPARAM)
{
    PaintTo(*CDC::FromHandle(reinterpret_cast<HDC>(wParam)));
    return 0;
}

void CPictureEx::PaintTo(CDC& dc)
{
    CRect client;
    GetClientRect(&client);
    // Nothing is drawn for an empty client area, which avoids making a zero-sized bitmap.
    if (client.IsRectEmpty())
        return;
    // Composed off screen: a frame with transparent parts never flickers to the background.
    CDC memDC;
    memDC.CreateCompatibleDC(&dc);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&dc, client.Width(), client.Height());
    CBitmap* pOld = memDC.SelectObject(&bitmap);
    // The background is filled first, so the transparent parts of the frame show m_bkColor.
    memDC.FillSolidRect(&client, m_bkColor);
    if (m_pImage) {
        Gdiplus::Graphics graphics(memDC.m_hDC);
        // The frame is drawn at its own size from the top-left corner and is not scaled to the
        // control.
        graphics.DrawImage(m_pImage, 0, 0, m_size.cx, m_size.cy);
    }
    dc.BitBlt(0, 0, client.Width(), client.Height(), &memDC, 0, 0, SRCCOPY);
    // The original bitmap is put back before memDC and bitmap are destroyed at the end of the
    // scope.
    memDC.SelectObject(pOld);
}

void CPictureEx::OnDestroy()
{
    // The timer is stopped while the window still exists, since KillTimer needs it.
    Stop();
    CStatic::OnDestroy();
}

BEGIN_MESSAGE_MAP(CPictureEx, CStatic)
    ON_WM_PAINT()
    ON_MESSAGE(WM_PRINTCLIENT, &CPictureEx::OnPrintClient)
    ON_WM_ERASEBKGND()
    ON_WM_TIMER()
    ON_WM_DESTROY()
END_MESSAGE_MAP()
