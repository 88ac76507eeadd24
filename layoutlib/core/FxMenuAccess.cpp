/*
 * Walks an abstract menu depth first in item order, in three ways: saving each item's state into a
 * flat list, applying such a list back, and setting item texts from a translation section. Save
 * and Restore must visit the items in the same order, because the list holds no positions: a
 * submenu's items follow its popup entry directly. No walk descends below kMaxDepth levels.
 */
#include "FxMenuAccess.h"

namespace {

constexpr int kMaxDepth = 32; // menus nest a few levels; a cycle must not recurse forever

void Save(FxMenuAccess& access, void* menu, std::vector<unsigned long>& states, int depth)
{
    int count = access.ItemCount(menu);
    for (int i = 0; i < count; ++i) {
        void* sub = access.SubMenu(menu, i);
        unsigned long state = access.ItemState(menu, i);
        // Masking a popup entry's state to its low 8 bits means it is never stored as
        // kFxMenuStateUnknown, so Restore always reaches its submenu.
        states.push_back(sub ? (state & 0xFF) : state);
        if (sub && depth < kMaxDepth)
            Save(access, sub, states, depth + 1);
    }
}

bool Restore(FxMenuAccess& access, void* menu, const std::vector<unsigned long>& states, size_t& index, int depth)
{
    int count = access.ItemCount(menu);
    if (count < 0)
        return false;
    // The walk stops when the saved list runs out, and later items keep their current state.
    for (int i = 0; i < count && index < states.size(); ++i) {
        unsigned long state = states[index++];
        if (state == kFxMenuStateUnknown)
            continue; // its submenu is left as it is
        // Bit 8 is passed as checked, bit 1 as greyed and bit 2 as disabled.
        access.ApplyState(menu, i, (state & 8) != 0, (state & 1) != 0, (state & 2) != 0);
        void* sub = access.SubMenu(menu, i);
        if (sub && depth < kMaxDepth && !Restore(access, sub, states, index, depth + 1))
            return false;
    }
    return true;
}

void Translate(FxMenuAccess& access, void* menu, CTranslator& translator, const std::wstring& section,
               const std::wstring& parentKey, int depth)
{
    int count = access.ItemCount(menu);
    for (int i = 0; i < count; ++i) {
        unsigned id = access.ItemId(menu, i);
        void* sub = access.SubMenu(menu, i);
        if (id == 0 && !sub)
            continue; // separator
        // The key handed down is this entry's own, so the popups of its submenu extend it by their
        // positions.
        std::wstring key = sub ? CTranslator::MenuPopupKey(parentKey, static_cast<unsigned>(i))
                               : CTranslator::MenuCommandKey(id);
        std::wstring text;
        if (translator.CaptionFor(section, key, text))
            access.SetText(menu, i, text);
        if (sub && depth < kMaxDepth)
            Translate(access, sub, translator, section, key, depth + 1);
    }
}

} // namespace

int FxSaveMenuStatus(FxMenuAccess& access, void* menu, std::vector<unsigned long>& states)
{
    if (!menu)
        return 0;
    // The list is cleared only after the null check, so a null menu leaves it as it was.
    states.clear();
    Save(access, menu, states, 0);
    return 1;
}

int FxRestoreMenuStatus(FxMenuAccess& access, void* menu, const std::vector<unsigned long>& states)
{
    if (!menu)
        return 0;
    size_t index = 0;
    return Restore(access, menu, states, index, 0) ? 1 : 0;
}

void FxTranslateMenu(FxMenuAccess& access, void* menu, CTranslator& translator, const std::wstring& section,
                     const std::wstring& parentKey)
{
    if (menu)
        Translate(access, menu, translator, section, parentKey, 0);
}
