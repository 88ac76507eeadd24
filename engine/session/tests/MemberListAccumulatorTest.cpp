// Collecting the server's member list from its pages.
#include "MemberListAccumulator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds the two-item group that opens one page of a paged list: the total number of pages, then
// this page's index, both as text.
ParamGroup Header(const char* count, const char* index)
{
  return {count, index};
}

ParamGroup Member(int id)
{
  // The cast to unsigned writes a negative id the way the server sends it. Member(-5) gives
  // "4294967291", which reads back as -5, just as "4294967295" reads back as -1 in the first test.
  // The third item "0" marks a member who is not chairman.
  return {PString(static_cast<unsigned>(id)), PString("m") + PString(id), "0"};
}

std::vector<int> IdsOf(const MemberList& members)
{
  std::vector<int> ids;
  for (const MemberRecord& member : members)
    ids.push_back(member.memberId);
  return ids;
}

TEST(MemberListAccumulatorTest, MembersAreReadFromGroupsOfThreeOrMoreItems)
{
  CMemberListAccumulator accumulator;
  MemberList list;
  // The two-item group is skipped rather than read as a member. A third item of "1" or "2" both
  // count as chairman. A fourth item becomes memberListValue, and a fifth is ignored. A message
  // with no page header comes back Complete at once.
  ASSERT_EQ(accumulator.AddMessage({{"4294967295", "Nobody", "1", "1"},
                                    {"7", "Seven"},
                                    {"8", "Eight", "0"},
                                    {"9", "Nine", "2", "-1", "extra"}},
                                   list),
            CMemberListAccumulator::Complete);
  ASSERT_EQ(list.size(), 3u);
  const MemberRecord& first = list.front();
  EXPECT_EQ(first.memberId, -1);
  EXPECT_STREQ(first.name.GetPointer(), "Nobody");
  EXPECT_TRUE(first.chairman);
  EXPECT_EQ(first.memberListValue, 1);
  EXPECT_EQ(IdsOf(list), std::vector<int>({-1, 8, 9}));
  EXPECT_TRUE(list.back().chairman);
  EXPECT_EQ(list.back().memberListValue, -1);
  EXPECT_EQ((++list.begin())->memberListValue, 0);  // no fourth item
  // Once a list is complete, the accumulator holds no members and is ready for the next list.
  EXPECT_EQ(accumulator.GetCount(), 0u);
}

TEST(MemberListAccumulatorTest, PagesCompleteTheListInOrder)
{
  CMemberListAccumulator accumulator;
  MemberList list;
  EXPECT_EQ(accumulator.AddMessage({Header("3", "0"), Member(1)}, list),
            CMemberListAccumulator::Incomplete);
  EXPECT_EQ(accumulator.AddMessage({Header("3", "1")}, list),  // a page without members
            CMemberListAccumulator::Incomplete);
  // Members from the pages before the last are held inside the accumulator and not written to the
  // output list.
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(accumulator.AddMessage({Header("3", "2"), Member(2), Member(3)}, list),
            CMemberListAccumulator::Complete);
  EXPECT_EQ(IdsOf(list), std::vector<int>({1, 2, 3}));
  EXPECT_EQ(accumulator.GetCount(), 0u);

  // A single page is a whole list.
  list.clear();
  // A count of "1" at index "0" completes on its first message, because the accumulator was left
  // empty by the list before.
  EXPECT_EQ(accumulator.AddMessage({Header("1", "0"), Member(4)}, list),
            CMemberListAccumulator::Complete);
  EXPECT_EQ(IdsOf(list), std::vector<int>({4}));
}

// Paged lists of more members than a conference can hold are discarded
// rather than grown without end.
TEST(MemberListAccumulatorTest, AListBeyondTheMemberLimitIsDiscarded)
{
  const int perPage = 10000;
  // Integer division plus one makes pages times perPage exceed the limit. For example, a limit of
  // 25000 would give 3 pages, or 30000 members.
  const int pages = static_cast<int>(CMemberListAccumulator::kMaxMembers / perPage) + 1;
  CMemberListAccumulator accumulator;
  MemberList list;
  CMemberListAccumulator::Result result = CMemberListAccumulator::Incomplete;
  int page = 0;
  for (; page < pages && result == CMemberListAccumulator::Incomplete; ++page) {
    ParamGroups groups = {{PString(pages), PString(page)}};
    for (int i = 0; i < perPage; ++i)
      groups.push_back(Member(page * perPage + i));
    result = accumulator.AddMessage(groups, list);
    // The held count stays within the limit even on the page that crosses it, so an overflowing
    // page is refused whole rather than partly kept.
    EXPECT_LE(accumulator.GetCount(), CMemberListAccumulator::kMaxMembers);
  }
  EXPECT_EQ(result, CMemberListAccumulator::TooManyMembers);
  // The loop adds one after each page, so page == pages means every earlier page came back
  // Incomplete and only the final page overflowed.
  EXPECT_EQ(page, pages);  // the page that passed the limit
  // After a discard the output stays empty and the held count drops to zero, so the next message
  // starts a new list.
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(accumulator.GetCount(), 0u);

  // Exactly the limit in one message is still a list.
  ParamGroups full;
  // The limit also applies within one unpaged message: kMaxMembers groups still complete, and one
  // more group fails.
  for (size_t i = 0; i < CMemberListAccumulator::kMaxMembers; ++i)
    full.push_back(Member(static_cast<int>(i)));
  EXPECT_EQ(accumulator.AddMessage(full, list), CMemberListAccumulator::Complete);
  EXPECT_EQ(list.size(), CMemberListAccumulator::kMaxMembers);
  full.push_back(Member(-5));
  list.clear();
  EXPECT_EQ(accumulator.AddMessage(full, list), CMemberListAccumulator::TooManyMembers);
  EXPECT_TRUE(list.empty());
}

}  // namespace
