// The layer in a DLL: a DLL built on it (afx_testdll.dll) is started when
// loaded, shows a panel from its own template in this program's window,
// finds resources along the chain (the program first, then the DLL), shares
// the program's handle map, has its temporaries freed by a loop that is not
// the layer's, and leaves no window class or temporary behind when unloaded.
#include <afxwin.h>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "dll/TestDllResource.h"

namespace {

template <class F>
F Proc(HMODULE hModule, const char* name)
{
    return reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(hModule, name)));
}

CString ItemText(HWND hWnd, int nID)
{
    wchar_t text[64] = {};
    ::GetDlgItemTextW(hWnd, nID, text, 64);
    return CString(text);
}

TEST(LayerDll, ADllShowsAWindowInTheProgramAndUnloadsCleanly)
{
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, nullptr, L"宿主", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 200, nullptr, nullptr));

    HMODULE hDll = ::LoadLibraryW(L"afx_testdll.dll");
    ASSERT_NE(hDll, nullptr);
    auto started = Proc<int (*)()>(hDll, "AfxTestDllStarted");
    auto watchEnd = Proc<void (*)(int*)>(hDll, "AfxTestDllWatchEnd");
    auto show = Proc<HWND (*)(HWND)>(hDll, "AfxTestDllShow");
    auto registeredClass = Proc<const wchar_t* (*)()>(hDll, "AfxTestDllRegisteredClass");
    auto close = Proc<void (*)()>(hDll, "AfxTestDllClose");
    ASSERT_TRUE(started && watchEnd && show && registeredClass && close);
    EXPECT_EQ(started(), 1);  // the DLL's application object, not the program's
    EXPECT_EQ(AfxGetApp(), nullptr);
    int ended = 0;
    watchEnd(&ended);

    HWND hPanel = show(host.m_hWnd);
    ASSERT_TRUE(::IsWindow(hPanel));
    EXPECT_EQ(::GetParent(hPanel), host.m_hWnd);
    EXPECT_TRUE(::IsWindowVisible(hPanel));
    // One handle map: the program finds the DLL's object of the panel.
    CWnd* pPanel = CWnd::FromHandlePermanent(hPanel);
    ASSERT_NE(pPanel, nullptr);
    EXPECT_TRUE(dynamic_cast<CDialog*>(pPanel) != nullptr);
    // The resource chain: the program's string of the shared id, the DLL's own.
    EXPECT_STREQ(ItemText(hPanel, IDC_DLL_LABEL).GetString(), L"程序的文字");
    EXPECT_STREQ(ItemText(hPanel, IDC_DLL_ONLY).GetString(), L"模块的文字");
    // Window classes in the DLL's name.
    CString className = registeredClass();
    WNDCLASSW wc = {};
    EXPECT_TRUE(::GetClassInfoW(hDll, L"AfxWnd", &wc));
    EXPECT_TRUE(::GetClassInfoW(hDll, className, &wc));

    // Temporaries made by the DLL's handler are freed by this plain loop.
    AfxDeleteTempObjects();
    LRESULT during = ::SendMessageW(hPanel, WM_DLL_TOUCH, 0, 0);
    EXPECT_GE(during, 3);
    const UINT kMarker = WM_APP + 42;
    ::PostMessageW(host.m_hWnd, kMarker, 0, 0);
    bool markerSeen = false;
    EXPECT_TRUE(afxtest::PumpUntil([&] {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == kMarker)
                markerSeen = true;
            ::DispatchMessageW(&msg);
        }
        return markerSeen;
    }));
    EXPECT_EQ(AfxTempObjectCount(), 0u);

    close();
    EXPECT_FALSE(::IsWindow(hPanel));
    ::SendMessageW(hPanel, WM_DLL_TOUCH, 0, 0);  // makes no temporary of a gone window
    ASSERT_TRUE(::FreeLibrary(hDll));
    EXPECT_EQ(::GetModuleHandleW(L"afx_testdll.dll"), nullptr);
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(::GetClassInfoW(hDll, L"AfxWnd", &wc));
    EXPECT_FALSE(::GetClassInfoW(hDll, className, &wc));
    EXPECT_EQ(AfxTempObjectCount(), 0u);
    host.DestroyWindow();
}

}  // namespace
