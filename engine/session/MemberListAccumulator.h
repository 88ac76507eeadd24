// Collects the conference server's member list (e_msg_memberlist_update)
// until it is complete.
//
// A long list comes in pages. A page's group 0 is its header, exactly two
// items: the number of pages and the page's index, from 0; the page with
// the last index completes the list. A message whose group 0 is not such a
// header is a complete list by itself. Every group of at least 3 items is a
// member: id, name, chairman flag, and the member-list value when there is
// a fourth item (0 otherwise); shorter groups are ignored.
//
// What the server sends cannot make the list grow without bound or mix two
// lists: a page with index 0 starts a new list (an unfinished one is
// discarded), a page must follow the one before it and keep its page
// count, so no more pages are taken than the list declared, and a list of
// more members than a conference can hold is discarded. A page that breaks
// these rules discards the unfinished list; collection starts again with
// the next page 0. A message without a header also discards an unfinished
// paged list: it is the whole list.
//
// Used by the member-list handler on the message processor's thread only
// (one message at a time), so it has no lock of its own.
#pragma once

#include <cstddef>
#include <cstdint>

#include "MemberMgr.h"
#include "XmlProcessor.h"

class CMemberListAccumulator
{
public:
  // A member id holds a 16-bit user id: no conference has more members.
  static constexpr size_t kMaxMembers = 65536;

  enum Result {
    Incomplete,         // a page was taken; more are to come
    Complete,           // the list is complete and handed out
    PageOutOfSequence,  // the page does not continue the list (or its header is out of range)
    TooManyMembers,     // the list would hold more than kMaxMembers
  };

  CMemberListAccumulator();

  // Takes one message's groups. On Complete, `list` receives the whole
  // list and the accumulator is empty again; otherwise `list` is untouched.
  Result AddMessage(const ParamGroups& groups, MemberList& list);

  // Members collected from the pages of an unfinished list.
  size_t GetCount() const { return m_members.size(); }

  void Clear();

private:
  // Appends the member groups; false when the limit would be passed.
  bool Collect(const ParamGroups& groups);

  MemberList m_members;
  bool m_collecting;      // a paged list is under way
  uint32_t m_pageCount;   // pages the list under way declared
  uint32_t m_nextIndex;   // index the next page must carry
};
