// Walking a menu resource template, to give a menu its resource texts back
// (translation with no language selected). Both template forms are read:
// the standard one (version 0: option flags, a 16-bit identifier for
// command items, the text) and the extended one (version 1: type, state,
// 32-bit identifier, resource flags, the text aligned to 32 bits, a help
// identifier before each submenu).
//
// The walk never reads past the resource: a cut item or text ends it, and
// nesting is bounded. Popup entries are reported by position within their
// level (the positions of the entries leading to that level given as a
// path); command items by identifier, to be set wherever they sit in the
// menu.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct FxMenuText {
    bool popup = false;              // a popup entry: set by position
    std::vector<unsigned> levelPath; // positions of the popups leading to its level
    unsigned position = 0;           // position within its level
    unsigned commandId = 0;          // command items: set by identifier
    std::wstring text;               // at most 1024 characters
};

// Calls visit for every item with a text, in template order. Returns the
// number of items read.
size_t FxWalkMenuTemplate(const uint8_t* data, size_t size, const std::function<void(const FxMenuText&)>& visit);
