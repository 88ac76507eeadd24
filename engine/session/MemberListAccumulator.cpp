/*
 * Turns member-list messages into member records and, for a paged list, gathers the pages in
 * m_members across calls. AddMessage checks each page header against m_collecting, m_pageCount and
 * m_nextIndex, and only then calls Collect for that page's groups. A finished list is swapped into
 * the caller's list, and Clear resets all four fields for the next list.
 */
#include "MemberListAccumulator.h"

#include <utility>

namespace {

const size_t kPageHeaderItems = 2;
const size_t kMinMemberItems = 3;
const size_t kMemberListValueItem = 3;

// Ids come as unsigned decimal text, flags and values as signed text; both
// read back to the same 32-bit value.
int32_t ItemNumber(const PString& item)
{
  return static_cast<int32_t>(item.AsUnsigned());
}

}  // namespace

CMemberListAccumulator::CMemberListAccumulator()
  : m_collecting(false),
    m_pageCount(0),
    m_nextIndex(0)
{
}

void CMemberListAccumulator::Clear()
{
  m_members.clear();
  m_collecting = false;
  m_pageCount = 0;
  m_nextIndex = 0;
}

bool CMemberListAccumulator::Collect(const ParamGroups& groups)
{
  for (const ParamGroup& items : groups) {
    if (items.size() < kMinMemberItems)
      continue;
    // The check comes before the push, so the list never holds more than kMaxMembers. The count
    // covers every page of a list, because m_members lives across calls.
    if (m_members.size() >= kMaxMembers)
      return false;
    MemberRecord member;
    member.memberId = ItemNumber(items[0]);
    member.name = items[1];
    member.chairman = ItemNumber(items[2]) != 0;
    member.memberListValue =
        items.size() > kMemberListValueItem ? ItemNumber(items[kMemberListValueItem]) : 0;
    m_members.push_back(member);
  }
  return true;
}

CMemberListAccumulator::Result CMemberListAccumulator::AddMessage(const ParamGroups& groups,
                                                                  MemberList& list)
{
  // A first group of exactly two items is read as a header, not skipped as a short member group.
  const bool paged = !groups.empty() && groups[0].size() == kPageHeaderItems;
  if (!paged) {
    Clear();
    if (!Collect(groups)) {
      Clear();
      return TooManyMembers;
    }
    list.swap(m_members);
    Clear();
    return Complete;
  }

  const uint32_t count = static_cast<uint32_t>(groups[0][0].AsUnsigned());
  const uint32_t index = static_cast<uint32_t>(groups[0][1].AsUnsigned());
  // Example: pages (3,0), (3,1), (3,2) pass in turn, and (3,2) completes the list because 2+1 is
  // not below 3. A header of (0,0) starts a list but then fails index >= count.
  if (index == 0) {
    Clear();
    m_collecting = true;
    m_pageCount = count;
  }
  // m_collecting is false when no page 0 has arrived since the last Clear.
  if (!m_collecting || index != m_nextIndex || count != m_pageCount || index >= count) {
    Clear();
    return PageOutOfSequence;
  }
  if (!Collect(groups)) {
    Clear();
    return TooManyMembers;
  }
  ++m_nextIndex;
  if (index + 1 < count)
    return Incomplete;
  list.swap(m_members);
  Clear();
  return Complete;
}
