// The modules built on the layer in one process: the program and the DLLs
// (each with its own application object), sharing the one copy of the layer
// (afx.dll) and with it one application state, handle map and set of hooks.
//
// Resources are looked up along a chain: the program first, then the module
// that asks, then the other DLLs of the layer in the order they started.
// Window classes the layer registers for a DLL are registered in the DLL's
// name and unregistered when it ends.
#include "ModuleState.h"

#include <afx/WinApp.h>
#include <afx/Wnd.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace afx_internal {
namespace {

struct Module {
    HINSTANCE hInstance;
    CWinApp* pApp;
    std::vector<std::wstring> classes;  // registered in the module's name
    HHOOK hIdleHook;
};

struct Modules {
    std::mutex lock;  // guards list: DLLs may be loaded on any thread
    std::vector<Module> list;
    HINSTANCE hResourceOverride = nullptr;  // AfxSetResourceHandle
};

Modules& TheModules()
{
    static Modules* modules = new Modules;  // never freed: DLLs may end after static destruction
    return *modules;
}

Module* Find(std::vector<Module>& list, HINSTANCE hInstance)
{
    for (Module& module : list)
        if (module.hInstance == hInstance)
            return &module;
    return nullptr;
}

HINSTANCE LayerModule()
{
    return ModuleOfAddress(reinterpret_cast<const void*>(&LayerModule));
}

// Looks at each message the thread takes from its queue: when no window
// procedure of the layer is running, the messages handled before it are
// done, and so are the temporaries they made. A DLL shown in a program
// that runs no loop of the layer's has no other idle moment.
LRESULT CALLBACK GetMessageHook(int nCode, WPARAM wParam, LPARAM lParam)
{
    if (nCode == HC_ACTION && wParam == PM_REMOVE && WindowProcDepth() == 0)
        AfxDeleteTempObjects();
    return ::CallNextHookEx(nullptr, nCode, wParam, lParam);
}

}  // namespace

HINSTANCE ModuleOfAddress(const void* p)
{
    HMODULE hModule = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCWSTR>(p), &hModule);
    return hModule;
}

HINSTANCE ModuleOfObject(const void* pObject)
{
    // The most derived class's table of virtual functions lies in the module
    // that defines the class.
    return ModuleOfAddress(*static_cast<const void* const*>(pObject));
}

bool IsLayerDll(HINSTANCE hInstance)
{
    Modules& modules = TheModules();
    std::lock_guard<std::mutex> guard(modules.lock);
    return hInstance && Find(modules.list, hInstance) != nullptr;
}

void AddDllApp(CWinApp* pApp, HINSTANCE hInstance)
{
    Modules& modules = TheModules();
    std::lock_guard<std::mutex> guard(modules.lock);
    if (Module* module = Find(modules.list, hInstance))
        module->pApp = pApp;
    else
        modules.list.push_back(Module{hInstance, pApp, {}, nullptr});
}

void RemoveDllApp(CWinApp* pApp)
{
    Modules& modules = TheModules();
    std::lock_guard<std::mutex> guard(modules.lock);
    for (Module& module : modules.list)
        if (module.pApp == pApp)
            module.pApp = nullptr;
}

void NoteClass(HINSTANCE hInstance, LPCTSTR lpszClassName)
{
    Modules& modules = TheModules();
    std::lock_guard<std::mutex> guard(modules.lock);
    if (Module* module = Find(modules.list, hInstance))
        if (std::find(module->classes.begin(), module->classes.end(), lpszClassName) == module->classes.end())
            module->classes.push_back(lpszClassName);
}

HINSTANCE WindowModule(const CWnd* pWnd, HWND hWndParent)
{
    HINSTANCE hModule = pWnd ? ModuleOfObject(pWnd) : nullptr;
    if (IsLayerDll(hModule))
        return hModule;
    // A window of the layer's own classes belongs where its parent does.
    hModule = hWndParent ? reinterpret_cast<HINSTANCE>(::GetWindowLongPtr(hWndParent, GWLP_HINSTANCE)) : nullptr;
    return IsLayerDll(hModule) ? hModule : AfxGetInstanceHandle();
}

void SetResourceOverride(HINSTANCE hInstance)
{
    Modules& modules = TheModules();
    std::lock_guard<std::mutex> guard(modules.lock);
    modules.hResourceOverride = hInstance;
}

std::vector<HINSTANCE> ResourceChain(HINSTANCE hAsking)
{
    Modules& modules = TheModules();
    std::lock_guard<std::mutex> guard(modules.lock);
    std::vector<HINSTANCE> chain;
    auto add = [&chain](HINSTANCE h) {
        if (h && std::find(chain.begin(), chain.end(), h) == chain.end())
            chain.push_back(h);
    };
    add(modules.hResourceOverride);
    add(::GetModuleHandleW(nullptr));
    if (hAsking != LayerModule())
        add(hAsking);
    for (const Module& module : modules.list)
        add(module.hInstance);
    return chain;
}

}  // namespace afx_internal

using namespace afx_internal;

HINSTANCE AfxModuleOfAddress(const void* p)
{
    return ModuleOfAddress(p);
}

HINSTANCE AfxFindResourceHandle(LPCTSTR lpszName, LPCTSTR lpszType, HINSTANCE hAsking)
{
    for (HINSTANCE hInstance : ResourceChain(hAsking))
        if (::FindResource(hInstance, lpszName, lpszType))
            return hInstance;
    return nullptr;
}

BOOL AfxDllAttach(HINSTANCE hInstance)
{
    Modules& modules = TheModules();
    CWinApp* pApp = nullptr;
    {
        std::lock_guard<std::mutex> guard(modules.lock);
        Module* module = Find(modules.list, hInstance);
        if (!module) {
            modules.list.push_back(Module{hInstance, nullptr, {}, nullptr});
            module = &modules.list.back();
        }
        module->hIdleHook = ::SetWindowsHookExW(WH_GETMESSAGE, GetMessageHook, nullptr, ::GetCurrentThreadId());
        pApp = module->pApp;
    }
    if (!pApp)
        return TRUE;
    pApp->m_hInstance = hInstance;
    pApp->SetNames();
    return pApp->InitInstance();
}

void AfxDllDetach(HINSTANCE hInstance)
{
    Modules& modules = TheModules();
    CWinApp* pApp = nullptr;
    {
        std::lock_guard<std::mutex> guard(modules.lock);
        if (Module* module = Find(modules.list, hInstance))
            pApp = module->pApp;
    }
    if (pApp)
        pApp->ExitInstance();
    // Temporaries may be of the DLL's classes, whose code goes away now.
    AfxDeleteTempObjects();
    Module ended = {};
    {
        std::lock_guard<std::mutex> guard(modules.lock);
        auto it = std::find_if(modules.list.begin(), modules.list.end(),
                               [hInstance](const Module& m) { return m.hInstance == hInstance; });
        if (it == modules.list.end())
            return;
        ended = std::move(*it);
        modules.list.erase(it);
    }
    if (ended.hIdleHook)
        ::UnhookWindowsHookEx(ended.hIdleHook);
    for (const std::wstring& name : ended.classes)
        ::UnregisterClassW(name.c_str(), hInstance);
}
