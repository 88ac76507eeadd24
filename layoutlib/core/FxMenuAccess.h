// The menu walks of the translation (texts from the translation file,
// saving and restoring item states around a retranslation) over an
// abstract menu, so that they run without windows. CLanguage implements
// FxMenuAccess over Win32 menus; tests over plain data.
#pragma once

#include "Translator.h"

#include <string>
#include <vector>

class FxMenuAccess
{
public:
    virtual ~FxMenuAccess() = default;
    // Number of items; -1 when the menu cannot be read.
    virtual int ItemCount(void* menu) = 0;
    // The submenu of a popup entry, null for any other item.
    virtual void* SubMenu(void* menu, int position) = 0;
    // The command identifier; 0 for a separator, 0xFFFFFFFF for a popup
    // entry (as Windows answers).
    virtual unsigned ItemId(void* menu, int position) = 0;
    // The item's state flags; 0xFFFFFFFF when it cannot be read.
    virtual unsigned long ItemState(void* menu, int position) = 0;
    virtual void ApplyState(void* menu, int position, bool checked, bool greyed, bool disabled) = 0;
    virtual void SetText(void* menu, int position, const std::wstring& text) = 0;
};

constexpr unsigned long kFxMenuStateUnknown = 0xFFFFFFFFul;

// Depth first, in item order: every item's state (a popup entry's low 8
// bits). 0 for a null menu, else 1.
int FxSaveMenuStatus(FxMenuAccess& access, void* menu, std::vector<unsigned long>& states);

// Applies the saved states in the same order. The walk ends with the saved
// states: a menu that grew since they were saved keeps the states of its
// new items. 0 for a null menu or a submenu that cannot be read, else 1.
int FxRestoreMenuStatus(FxMenuAccess& access, void* menu, const std::vector<unsigned long>& states);

// Sets the texts of a menu from a section of the translation file: command
// items under "%u" of their identifier, popup entries under their parent's
// key, a bar and their position ("|0", "|0|2").
void FxTranslateMenu(FxMenuAccess& access, void* menu, CTranslator& translator, const std::wstring& section,
                     const std::wstring& parentKey = std::wstring());
