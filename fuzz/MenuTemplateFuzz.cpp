// Fuzz target of the menu resource walk (standard and extended templates).
#include "MenuTemplate.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    size_t texts = 0;
    FxWalkMenuTemplate(data, size, [&](const FxMenuText& item) {
        texts += item.text.size();
        if (item.levelPath.size() > 32) // nesting is bounded
            std::abort();
    });
    if (2 * texts > size) // more text than the resource holds would be a read beyond it
        std::abort();
    return 0;
}
