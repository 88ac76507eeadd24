/*
 * Keeps, per thread, maps from window and menu handles to the objects that own them, and temporary
 * wrappers keyed by type and handle. Each temporary gets a rising serial: AfxTempMark reads the
 * current serial and AfxDeleteTempObjects releases every temporary added after a given mark; the
 * thread's end releases all of them. MenuHoldingItem searches the thread's mapped menus for an
 * owner-drawn item.
 */
#include "HandleMap.h"

#include <afx/Menu.h>

#include <map>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace afx_internal {
namespace {

struct Owners {
    std::unordered_map<HWND, CWnd*> windows;
    std::unordered_map<HMENU, CMenu*> menus;
};

Owners& ThreadOwners()
{
    thread_local Owners owners;
    return owners;
}

template <class H, class T>
void Map(std::unordered_map<H, T*>& map, H h, T* p)
{
    // A later Map for the same handle replaces the earlier owner.
    map[h] = p;
}

// Only the object that owns the handle removes it.
template <class H, class T>
void Unmap(std::unordered_map<H, T*>& map, H h, const T* p)
{
    auto it = map.find(h);
    if (it != map.end() && it->second == p)
        map.erase(it);
}

template <class H, class T>
T* Lookup(const std::unordered_map<H, T*>& map, H h)
{
    auto it = map.find(h);
    // An unmapped handle gives null.
    return it == map.end() ? nullptr : it->second;
}

struct Temp {
    void* object;
    TempRelease release;
    // Serials start at 1 and only grow, so mark 0 covers every entry.
    std::size_t serial;
};

class Temps {
public:
    // At the thread's end every temporary is released, since all serials exceed 0.
    ~Temps() { DeleteSince(0); }
    void* Find(const std::type_info& type, const void* h)
    {
        auto it = m_objects.find({std::type_index(type), h});
        return it == m_objects.end() ? nullptr : it->second.object;
    }
    void Add(const std::type_info& type, const void* h, void* object, TempRelease release)
    {
        m_objects[{std::type_index(type), h}] = Temp{object, release, ++m_serial};
    }
    std::size_t Mark() const { return m_serial; }
    std::size_t Count() const { return m_objects.size(); }
    // Example: with serials 1 to 5 and mark 3, the entries with serials 4 and 5 are released and 1
    // to 3 stay.
    void DeleteSince(std::size_t mark)
    {
        // Taken out first: a destructor must not find a half-freed map.
        std::vector<Temp> doomed;
        for (auto it = m_objects.begin(); it != m_objects.end();) {
            if (it->second.serial > mark) {
                doomed.push_back(it->second);
                it = m_objects.erase(it);
            } else {
                ++it;
            }
        }
        for (const Temp& temp : doomed)
            temp.release(temp.object);
    }

private:
    // Keying by type as well lets one handle have wrappers of different classes at once, such as a
    // CGdiObject and a CPen.
    std::map<std::pair<std::type_index, const void*>, Temp> m_objects;
    std::size_t m_serial = 0;
};

Temps& ThreadTemps()
{
    thread_local Temps temps;
    return temps;
}

// Depth-first over the menu's items; maxDepth bounds how far pop-ups are entered, so maxDepth 0
// checks only the top level.
bool HoldsItem(HMENU hMenu, UINT itemID, ULONG_PTR itemData, int depth, int maxDepth)
{
    const int count = ::GetMenuItemCount(hMenu);
    for (int i = 0; i < count; ++i) {
        MENUITEMINFO info = {};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_ID | MIIM_SUBMENU | MIIM_DATA;
        // An item whose information cannot be read is skipped.
        if (!::GetMenuItemInfo(hMenu, static_cast<UINT>(i), TRUE, &info))
            continue;
        // A pop-up item is named by its menu's handle.
        const UINT id = info.hSubMenu ? static_cast<UINT>(reinterpret_cast<UINT_PTR>(info.hSubMenu)) : info.wID;
        if (id == itemID && info.dwItemData == itemData)
            return true;
        if (info.hSubMenu && depth < maxDepth && HoldsItem(info.hSubMenu, itemID, itemData, depth + 1, maxDepth))
            return true;
    }
    return false;
}

}  // namespace

void MapWindow(HWND hWnd, CWnd* pWnd) { Map(ThreadOwners().windows, hWnd, pWnd); }
void UnmapWindow(HWND hWnd, const CWnd* pWnd) { Unmap(ThreadOwners().windows, hWnd, pWnd); }
CWnd* LookupWindow(HWND hWnd) { return Lookup(ThreadOwners().windows, hWnd); }

void MapMenu(HMENU hMenu, CMenu* pMenu) { Map(ThreadOwners().menus, hMenu, pMenu); }
void UnmapMenu(HMENU hMenu, const CMenu* pMenu) { Unmap(ThreadOwners().menus, hMenu, pMenu); }
CMenu* LookupMenu(HMENU hMenu) { return Lookup(ThreadOwners().menus, hMenu); }

CMenu* MenuHoldingItem(UINT itemID, ULONG_PTR itemData)
{
    // The menu that holds the item itself first, then one above its pop-up.
    for (int maxDepth : {0, 8})
        for (auto& entry : ThreadOwners().menus)
            if (HoldsItem(entry.first, itemID, itemData, 0, maxDepth))
                return entry.second;
    return nullptr;
}

void* FindTemp(const std::type_info& type, const void* handle) { return ThreadTemps().Find(type, handle); }

void AddTemp(const std::type_info& type, const void* handle, void* object, TempRelease release)
{
    ThreadTemps().Add(type, handle, object, release);
}

}  // namespace afx_internal

std::size_t AfxTempMark() { return afx_internal::ThreadTemps().Mark(); }
void AfxDeleteTempObjects(std::size_t nMark) { afx_internal::ThreadTemps().DeleteSince(nMark); }
std::size_t AfxTempObjectCount() { return afx_internal::ThreadTemps().Count(); }
