// Another program of the suite, for the language tests: a hidden top-level
// window that waits for the language change the programs agree on by name.
// Arguments: the prefix of three named events; it sets "<prefix>.ready"
// once its window exists and "<prefix>.heard" when the change arrives, and
// ends then or when "<prefix>.stop" is set.
#include <windows.h>

#include <string>

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2)
        return 2;
    const std::wstring prefix = argv[1];
    HANDLE ready = ::OpenEventW(EVENT_MODIFY_STATE, FALSE, (prefix + L".ready").c_str());
    HANDLE heard = ::OpenEventW(EVENT_MODIFY_STATE, FALSE, (prefix + L".heard").c_str());
    HANDLE stop = ::OpenEventW(SYNCHRONIZE, FALSE, (prefix + L".stop").c_str());
    if (!ready || !heard || !stop)
        return 3;
    const UINT changed = ::RegisterWindowMessageW(L"LanguageChangedMessage");

    WNDCLASSW wc = {};
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"FlexoraLanguageListener";
    ::RegisterClassW(&wc);
    HWND window = ::CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                    wc.hInstance, nullptr);
    if (!window)
        return 4;
    ::SetEvent(ready);

    for (;;) {
        DWORD woke = ::MsgWaitForMultipleObjects(1, &stop, FALSE, INFINITE, QS_ALLINPUT);
        if (woke != WAIT_OBJECT_0 + 1)
            return 1;  // stopped (or the wait failed) without hearing the change
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == changed && msg.hwnd == window) {
                ::SetEvent(heard);
                ::DestroyWindow(window);
                return 0;
            }
            ::DispatchMessageW(&msg);
        }
    }
}
