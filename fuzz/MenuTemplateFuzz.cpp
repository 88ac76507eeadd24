// Fuzz target of the menu resource walk (standard and extended templates).
#include "MenuTemplate.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    size_t texts = 0;
    FxWalkMenuTemplate(data, size, [&](const FxMenuText& item) {
        texts += item.text.size() + item.levelPath.size();
    });
    return texts > size ? 1 : 0; // a text longer than the resource would be a read beyond it
}
