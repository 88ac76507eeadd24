// Pumps this thread's messages as a host program does until a condition
// holds or the time is up: each message is first offered to the host's
// pre-translation (true: it was taken), then translated and dispatched.
#pragma once
#include <windows.h>

#include <functional>

inline bool PumpMessagesUntil(const std::function<bool()>& done, DWORD timeoutMs, bool (*preTranslate)(MSG*))
{
    const DWORD start = ::GetTickCount();
    while (!done()) {
        const DWORD elapsed = ::GetTickCount() - start;
        if (elapsed >= timeoutMs)
            return done();
        MSG msg;
        if (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (!preTranslate || !preTranslate(&msg)) {
                ::TranslateMessage(&msg);
                ::DispatchMessage(&msg);
            }
        } else {
            // Other threads (a server, a fetch) change what done() reads
            // without a message: look again at least every 50 ms.
            const DWORD left = timeoutMs - elapsed;
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, left < 50 ? left : 50, QS_ALLINPUT);
        }
    }
    return true;
}
