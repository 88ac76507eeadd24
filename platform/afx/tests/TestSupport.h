// Helpers of the layer's GUI tests: pumping this thread's messages (through
// the layer's pre-translation, as a loop of the layer would) until something
// happened, without sleeping.
#pragma once
#include <afxwin.h>

#include <functional>

namespace afxtest {

// Pumps until done() holds or timeoutMs passed; returns done().
inline bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 5000)
{
    const DWORD start = ::GetTickCount();
    while (!done()) {
        DWORD elapsed = ::GetTickCount() - start;
        if (elapsed >= timeoutMs)
            return done();
        MSG msg;
        if (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT)
                return done();
            if (!AfxPreTranslateMessage(&msg)) {
                ::TranslateMessage(&msg);
                ::DispatchMessage(&msg);
            }
        } else {
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, timeoutMs - elapsed, QS_ALLINPUT);
        }
    }
    return true;
}

// Handles what is queued now.
inline void PumpPending()
{
    MSG msg;
    while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT)
            break;
        if (!AfxPreTranslateMessage(&msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessage(&msg);
        }
    }
}

// The colour of a pixel of a window's client area as it is on the screen.
inline COLORREF ClientPixel(CWnd* pWnd, int x, int y)
{
    CClientDC dc(pWnd);
    return dc.GetPixel(x, y);
}

// What an on-screen window shows at a client point once its painting has
// come through: pumps until the pixel is the expected colour or the time
// runs out, and returns the last colour read.
inline COLORREF WaitForClientPixel(CWnd* pWnd, int x, int y, COLORREF expected, DWORD timeoutMs = 10000)
{
    const DWORD start = ::GetTickCount();
    for (;;) {
        PumpPending();
        const COLORREF color = ClientPixel(pWnd, x, y);
        if (color == expected || ::GetTickCount() - start >= timeoutMs)
            return color;
        ::Sleep(10);
    }
}

}  // namespace afxtest
