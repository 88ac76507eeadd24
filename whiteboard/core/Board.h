// A whiteboard's boards and pages. A page owns its objects in drawing order
// (later ones on top); a board owns its pages.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "DrawBase.h"

namespace plax {

struct PageInfo {
  uint32_t id = 0;
  std::string imagePath; // ANSI; empty for a blank page
  // The picture that came for this page of another member's board has a
  // second name, which keeps it when a newer file takes the first.
  bool imageKept = false;
  std::vector<std::unique_ptr<CDrawBase>> objects;

  CDrawBase* Find(uint32_t objectId) const;
  // Destroys the object; false when it is not on the page.
  bool Remove(uint32_t objectId);
};

struct BoardInfo {
  uint32_t id = 0;
  std::string name; // ANSI, at most 255 bytes
  uint32_t kind = 0; // 1: the pages show page images
  // Made by a record of another member, whatever creator its id names:
  // only such boards count against what others may make this member hold.
  bool received = false;
  std::map<uint32_t, std::unique_ptr<PageInfo>> pages;
};

constexpr uint32_t kNoId = 0xFFFFFFFF;

} // namespace plax
