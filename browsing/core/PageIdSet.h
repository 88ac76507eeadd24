// Page ids: the creating member's user id (the low 16 bits of its member id)
// in the high half, a number from 1 upward in the low half. Every id a view
// ever saw stays taken, so a closed page's id never comes back and a late
// record for it cannot land on a new page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>

// Open pages are bounded: each holds a browser with its own document and a
// few windows. Every member's pages share the one strip at every member: a
// group keeps nothing near this many open however long it meets, and this
// many browsers stay well inside the 10,000 windows one process may have.
constexpr size_t kMaxOpenPages = 256;

class CPageIdSet
{
public:
  // The smallest free id with this terminal's prefix; false when all 65535
  // numbers are used. The id is not taken until Add.
  bool NewPageId(uint32_t localMemberId, uint32_t* pageId) const;
  void Add(uint32_t pageId) { m_used.insert(pageId); }
  bool Contains(uint32_t pageId) const { return m_used.count(pageId) != 0; }
  size_t Size() const { return m_used.size(); }

private:
  std::set<uint32_t> m_used;
};
