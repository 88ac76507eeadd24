#include "HandleMap.h"

#include <afx/DC.h>
#include <afx/ImageList.h>
#include <afx/Menu.h>
#include <afx/Wnd.h>

#include <memory>
#include <mutex>
#include <unordered_map>

namespace afx_internal {
namespace {

struct Owners {
    std::mutex lock;  // guards both maps
    std::unordered_map<HWND, CWnd*> windows;
    std::unordered_map<HMENU, CMenu*> menus;
};

// Never destroyed: windows may still be detached while statics go away.
Owners& TheOwners()
{
    static Owners* owners = new Owners;
    return *owners;
}

// Temporary wrappers never own their handle: it is cleared before deletion.
void ClearHandle(CWnd* p) { p->m_hWnd = nullptr; }
void ClearHandle(CMenu* p) { p->m_hMenu = nullptr; }
void ClearHandle(CDC* p) { p->m_hDC = p->m_hAttribDC = nullptr; }
void ClearHandle(CGdiObject* p) { p->m_hObject = nullptr; }
void ClearHandle(CImageList* p) { p->m_hImageList = nullptr; }
void SetHandle(CWnd* p, HWND h) { p->m_hWnd = h; }
void SetHandle(CMenu* p, HMENU h) { p->m_hMenu = h; }
void SetHandle(CDC* p, HDC h) { p->m_hDC = p->m_hAttribDC = h; }
void SetHandle(CGdiObject* p, HGDIOBJ h) { p->m_hObject = h; }
void SetHandle(CImageList* p, HIMAGELIST h) { p->m_hImageList = h; }

template <class T, class H>
class TempMap {
public:
    ~TempMap() { Clear(); }
    T* Get(H h)
    {
        std::unique_ptr<T>& p = m_objects[h];
        if (!p) {
            p.reset(new T);
            SetHandle(p.get(), h);
        }
        return p.get();
    }
    void Clear()
    {
        for (auto& entry : m_objects)
            ClearHandle(entry.second.get());
        m_objects.clear();
    }

private:
    std::unordered_map<H, std::unique_ptr<T>> m_objects;
};

struct Temps {
    TempMap<CWnd, HWND> windows;
    TempMap<CMenu, HMENU> menus;
    TempMap<CDC, HDC> dcs;
    TempMap<CGdiObject, HGDIOBJ> gdiObjects;
    TempMap<CImageList, HIMAGELIST> imageLists;
};

Temps& ThreadTemps()
{
    thread_local Temps temps;
    return temps;
}

HINSTANCE ModuleOfThisCode()
{
    HMODULE hModule = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCWSTR>(&ModuleOfThisCode), &hModule);
    return hModule;
}

HINSTANCE g_hResourceModule = nullptr;  // set once at start-up, before windows exist

}  // namespace

void MapWindow(HWND hWnd, CWnd* pWnd)
{
    Owners& owners = TheOwners();
    std::lock_guard<std::mutex> guard(owners.lock);
    owners.windows[hWnd] = pWnd;
}

void UnmapWindow(HWND hWnd, const CWnd* pWnd)
{
    Owners& owners = TheOwners();
    std::lock_guard<std::mutex> guard(owners.lock);
    auto it = owners.windows.find(hWnd);
    if (it != owners.windows.end() && it->second == pWnd)
        owners.windows.erase(it);
}

CWnd* LookupWindow(HWND hWnd)
{
    Owners& owners = TheOwners();
    std::lock_guard<std::mutex> guard(owners.lock);
    auto it = owners.windows.find(hWnd);
    return it == owners.windows.end() ? nullptr : it->second;
}

void MapMenu(HMENU hMenu, CMenu* pMenu)
{
    Owners& owners = TheOwners();
    std::lock_guard<std::mutex> guard(owners.lock);
    owners.menus[hMenu] = pMenu;
}

void UnmapMenu(HMENU hMenu, const CMenu* pMenu)
{
    Owners& owners = TheOwners();
    std::lock_guard<std::mutex> guard(owners.lock);
    auto it = owners.menus.find(hMenu);
    if (it != owners.menus.end() && it->second == pMenu)
        owners.menus.erase(it);
}

CMenu* LookupMenu(HMENU hMenu)
{
    Owners& owners = TheOwners();
    std::lock_guard<std::mutex> guard(owners.lock);
    auto it = owners.menus.find(hMenu);
    return it == owners.menus.end() ? nullptr : it->second;
}

std::vector<CMenu*> PermanentMenus()
{
    Owners& owners = TheOwners();
    std::lock_guard<std::mutex> guard(owners.lock);
    std::vector<CMenu*> menus;
    for (auto& entry : owners.menus)
        menus.push_back(entry.second);
    return menus;
}

CWnd* TempWindow(HWND hWnd) { return ThreadTemps().windows.Get(hWnd); }
CMenu* TempMenu(HMENU hMenu) { return ThreadTemps().menus.Get(hMenu); }
CDC* TempDC(HDC hDC) { return ThreadTemps().dcs.Get(hDC); }
CGdiObject* TempGdiObject(HGDIOBJ hObject) { return ThreadTemps().gdiObjects.Get(hObject); }
CImageList* TempImageList(HIMAGELIST hImageList) { return ThreadTemps().imageLists.Get(hImageList); }

void DeleteTempObjects()
{
    Temps& temps = ThreadTemps();
    temps.windows.Clear();
    temps.menus.Clear();
    temps.dcs.Clear();
    temps.gdiObjects.Clear();
    temps.imageLists.Clear();
}

HINSTANCE ResourceModule()
{
    return g_hResourceModule ? g_hResourceModule : ModuleOfThisCode();
}

void SetResourceModule(HINSTANCE hInstance)
{
    g_hResourceModule = hInstance;
}

}  // namespace afx_internal
