/*
 * Finds and removes a page's drawing objects by id, scanning them in drawing order.
 */
#include "Board.h"

#include <algorithm>

namespace plax {

CDrawBase* PageInfo::Find(uint32_t objectId) const
{
  for (const auto& object : objects)
    if (object->ObjectId() == objectId)
      return object.get();
  return nullptr;
}

bool PageInfo::Remove(uint32_t objectId)
{
  // Only the first match is erased; erasing its unique_ptr destroys the object.
  auto it = std::find_if(objects.begin(), objects.end(),
                         [&](const auto& o) { return o->ObjectId() == objectId; });
  if (it == objects.end())
    return false;
  objects.erase(it);
  return true;
}

} // namespace plax
