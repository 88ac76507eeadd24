// The saved window placement: the 44-byte record that the layout manager
// writes as the binary profile value "WindowPlacement" of a host's section
// and applies again when the host is opened.
//
// Record (little-endian, 32-bit fields): length (44), flags, show state,
// minimised position (x, y), maximised position (x, y), normal rectangle
// (left, top, right, bottom).
//
// A stored value is applied only when it is exactly a record (44 bytes and
// length field 44) with a non-empty normal rectangle, and only on a visible
// monitor: a rectangle that lies on no monitor's work area (a monitor that
// was removed, a changed resolution) is moved onto the first work area.
#pragma once

#include "FxLayoutBase.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct FxPlacement {
    uint32_t length = 44;
    uint32_t flags = 0;
    uint32_t showCmd = 1;
    int minX = 0, minY = 0, maxX = 0, maxY = 0;
    LayRect normal;
};

constexpr size_t kFxPlacementBytes = 44;
constexpr uint32_t kFxShowNormal = 1;
constexpr uint32_t kFxShowMaximized = 3;

// The record as saved: a show state other than maximised is saved as
// normal, so that a window closed while minimised comes back normal.
std::string FxWritePlacement(const FxPlacement& placement);

// The show state a stored record is applied with: maximised stays
// maximised, anything else (hidden, minimised, shown without activation)
// opens normal, so that a stored placement never opens its window hidden
// or as an icon.
uint32_t FxShownState(uint32_t stored);

// False (and out untouched) for anything but a well-formed record.
bool FxReadPlacement(const uint8_t* data, size_t size, FxPlacement& out);

// Keeps the normal rectangle on a visible monitor (workAreas: the work
// areas of the monitors, the primary one first). Returns false when there
// is no work area.
bool FxKeepPlacementVisible(FxPlacement& placement, const std::vector<LayRect>& workAreas);
