// Window classes the layer registers: the plain class of windows created
// without one ("AfxWnd") and the named classes of AfxRegisterWndClass.
#include <afx/Wnd.h>

#include <afx/WinApp.h>

#include "ModuleState.h"
#include "WndInternal.h"

#include <mutex>
#include <set>
#include <string>

namespace afx_internal {

LPCTSTR PlainWndClass(HINSTANCE hInstance)
{
    static const wchar_t kPlainClassName[] = L"AfxWnd";
    if (!hInstance)
        hInstance = AfxGetInstanceHandle();
    WNDCLASS wc = {};
    if (!::GetClassInfo(hInstance, kPlainClassName, &wc)) {
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = ::DefWindowProc;
        wc.hInstance = hInstance;
        wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.lpszClassName = kPlainClassName;
        if (::RegisterClass(&wc))
            NoteClass(hInstance, kPlainClassName);
    }
    return kPlainClassName;
}

}  // namespace afx_internal

LPCTSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon)
{
    static std::mutex* lock = new std::mutex;               // guards the names
    static std::set<std::wstring>* names = new std::set<std::wstring>;  // never freed: the names stay valid
    // A DLL of the layer registers in its own name (its windows are created
    // in it, and its classes go when it ends).
    HINSTANCE hInstance = AfxModuleOfAddress(__builtin_return_address(0));
    if (!afx_internal::IsLayerDll(hInstance))
        hInstance = AfxGetInstanceHandle();
    CString name;
    name.Format(L"Afx:%p:%x:%p:%p:%p", static_cast<void*>(hInstance), nClassStyle, static_cast<void*>(hCursor),
                static_cast<void*>(hbrBackground), static_cast<void*>(hIcon));
    std::lock_guard<std::mutex> guard(*lock);
    auto it = names->insert(name.GetString()).first;
    WNDCLASS wc = {};
    if (!::GetClassInfo(hInstance, it->c_str(), &wc)) {
        wc.style = nClassStyle;
        wc.lpfnWndProc = ::DefWindowProc;
        wc.hInstance = hInstance;
        wc.hIcon = hIcon;
        wc.hCursor = hCursor;
        wc.hbrBackground = hbrBackground;
        wc.lpszClassName = it->c_str();
        if (::RegisterClass(&wc))
            afx_internal::NoteClass(hInstance, it->c_str());
    }
    return it->c_str();
}
