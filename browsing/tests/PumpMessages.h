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
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, timeoutMs - elapsed, QS_ALLINPUT);
        }
    }
    return true;
}
