// Fuzz target of the saved window placement ("WindowPlacement" value).
#include "FxPlacement.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FxPlacement placement;
    // An input the reader refuses ends the run quietly; only placements it takes go on to be
    // checked.
    if (!FxReadPlacement(data, size, placement))
        return 0;
    FxKeepPlacementVisible(placement, {{0, 0, 1024, 738}, {-1280, 0, 0, 1024}});
    // After being kept on the two monitor rectangles, a normal rectangle with no width or height
    // traps.
    if (placement.normal.Width() <= 0 || placement.normal.Height() <= 0)
        __builtin_trap();
    std::string again = FxWritePlacement(placement);
    FxPlacement back;
    // The written value must be read back; only a failing reread traps, and the two placements are
    // not compared.
    if (!FxReadPlacement(reinterpret_cast<const uint8_t*>(again.data()), again.size(), back))
        __builtin_trap();
    return 0;
}
