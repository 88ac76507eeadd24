#include "PageIdSet.h"

bool CPageIdSet::NewPageId(uint32_t localMemberId, uint32_t* pageId) const
{
  const uint32_t prefix = (localMemberId & 0xFFFFu) << 16;
  // The ids with this prefix are one ordered run of the set: the first gap
  // in it is the answer.
  uint32_t next = 1;
  for (auto it = m_used.lower_bound(prefix | 1u); it != m_used.end() && *it == (prefix | next); ++it)
  {
    if (next == 0xFFFFu)
      return false;
    ++next;
  }
  *pageId = prefix | next;
  return true;
}
