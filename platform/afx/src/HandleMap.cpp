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

// The owner maps' three operations, under the owners' lock.
template <class H, class T>
void Map(std::unordered_map<H, T*>& map, H h, T* p)
{
    std::lock_guard<std::mutex> guard(TheOwners().lock);
    map[h] = p;
}

// Only the object that owns the handle removes it.
template <class H, class T>
void Unmap(std::unordered_map<H, T*>& map, H h, const T* p)
{
    std::lock_guard<std::mutex> guard(TheOwners().lock);
    auto it = map.find(h);
    if (it != map.end() && it->second == p)
        map.erase(it);
}

template <class H, class T>
T* Lookup(std::unordered_map<H, T*>& map, H h)
{
    std::lock_guard<std::mutex> guard(TheOwners().lock);
    auto it = map.find(h);
    return it == map.end() ? nullptr : it->second;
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

void MapWindow(HWND hWnd, CWnd* pWnd) { Map(TheOwners().windows, hWnd, pWnd); }
void UnmapWindow(HWND hWnd, const CWnd* pWnd) { Unmap(TheOwners().windows, hWnd, pWnd); }
CWnd* LookupWindow(HWND hWnd) { return Lookup(TheOwners().windows, hWnd); }

void MapMenu(HMENU hMenu, CMenu* pMenu) { Map(TheOwners().menus, hMenu, pMenu); }
void UnmapMenu(HMENU hMenu, const CMenu* pMenu) { Unmap(TheOwners().menus, hMenu, pMenu); }
CMenu* LookupMenu(HMENU hMenu) { return Lookup(TheOwners().menus, hMenu); }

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
