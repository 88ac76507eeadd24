// CPictureEx: a picture control that shows a picture loaded through GDI+
// and plays the frames of an animated GIF with their own delays. It takes
// over a static control of a dialog (DDX_Control or SubclassDlgItem) or is
// created as one. Load reads the whole picture into memory (the file is
// not kept open); Draw shows the first frame and, for an animated picture,
// starts playing it (a window timer on the control's thread, looping for
// ever); Stop keeps the frame that shows. The picture is drawn at its own
// size at the control's top-left corner over the background colour.
#pragma once
#include <afxwin.h>

#include <vector>

namespace Gdiplus {
class Image;
}

class CPictureEx : public CStatic {
public:
    CPictureEx() = default;
    ~CPictureEx() override;
    CPictureEx(const CPictureEx&) = delete;
    CPictureEx& operator=(const CPictureEx&) = delete;

    BOOL Load(LPCTSTR lpszFileName);
    // A picture in memory; the block is copied, the caller keeps its own.
    BOOL Load(HGLOBAL hGlobal, DWORD dwSize);
    void UnLoad();

    BOOL Draw();
    void Stop();

    BOOL IsGIF() const { return m_bGIF; }
    BOOL IsAnimatedGIF() const { return m_bGIF && GetFrameCount() > 1; }
    BOOL IsPlaying() const { return m_bPlaying; }
    int GetFrameCount() const { return static_cast<int>(m_delays.size()); }
    int GetCurrentFrame() const { return m_nFrame; }
    // The time frame nFrame stays on screen, in milliseconds.
    int GetFrameDelay(int nFrame) const;
    CSize GetSize() const { return m_size; }
    void SetBkColor(COLORREF color);
    COLORREF GetBkColor() const { return m_bkColor; }

    // Frames without a delay of their own (0) stay this long, in milliseconds.
    enum { defaultDelay = 100, minDelay = 20, timerId = 1 };

protected:
    afx_msg void OnPaint();
    afx_msg LRESULT OnPrintClient(WPARAM wParam, LPARAM lParam);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    BOOL LoadBytes(const void* pData, size_t nSize);
    void ShowFrame(int nFrame);
    void PaintTo(CDC& dc);

    ULONG_PTR m_gdiplusToken = 0;
    IStream* m_pStream = nullptr;  // GDI+ reads the picture from it for as long as the image lives
    Gdiplus::Image* m_pImage = nullptr;
    std::vector<int> m_delays;  // per frame, milliseconds
    CSize m_size;
    int m_nFrame = 0;
    BOOL m_bGIF = FALSE;
    BOOL m_bPlaying = FALSE;
    COLORREF m_bkColor = ::GetSysColor(COLOR_BTNFACE);
};
