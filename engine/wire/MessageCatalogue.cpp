/*
 * Looks ids up in the constant catalogue by binary search and derives from the entry found its
 * name, carrier bits, direction and raw-body flag. An id without an entry gets a neutral value
 * instead: "", e_carrier_none, e_dir_unknown or false.
 */
#include "MessageCatalogue.h"

#include <algorithm>

namespace {

// Evaluated at compile time, so an entry added out of order or with a repeated id stops the build
// instead of breaking the search.
constexpr bool IsStrictlyAscending()
{
  for (std::size_t i = 1; i < kMessageCatalogueSize; ++i) {
    if (kMessageCatalogue[i - 1].id >= kMessageCatalogue[i].id)
      return false;
  }
  return true;
}

// The lookup below is a binary search.
static_assert(IsStrictlyAscending(), "the catalogue is kept in ascending, unique id order");

}  // namespace

const KIVMessageInfo* FindMessage(std::uint32_t id)
{
  const KIVMessageInfo* end = kMessageCatalogue + kMessageCatalogueSize;
  // lower_bound gives the first entry whose id is not below the one wanted. For the unused 2000005
  // it lands on 2000006, whose id differs, so the result is null.
  const KIVMessageInfo* entry = std::lower_bound(
      kMessageCatalogue, end, id,
      [](const KIVMessageInfo& info, std::uint32_t wanted) { return info.id < wanted; });
  if (entry == end || entry->id != id)
    return nullptr;
  return entry;
}

const char* MessageName(std::uint32_t id)
{
  const KIVMessageInfo* entry = FindMessage(id);
  return entry != nullptr ? entry->name : "";
}

std::uint8_t MessageCarrier(std::uint32_t id)
{
  const KIVMessageInfo* entry = FindMessage(id);
  // The cast gives both branches the type uint8_t.
  return entry != nullptr ? entry->carriers : static_cast<std::uint8_t>(e_carrier_none);
}

KIVDirection MessageDirection(std::uint32_t id)
{
  const KIVMessageInfo* entry = FindMessage(id);
  return entry != nullptr ? entry->direction : e_dir_unknown;
}

bool IsRawBodyMessage(std::uint32_t id)
{
  const KIVMessageInfo* entry = FindMessage(id);
  return entry != nullptr && entry->rawBody;
}
