// The lists of members holding a right: whole ids, whatever separates them.
#include "RightsList.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct RightsCase
{
  const char* text;
  std::vector<int> holders;
  std::vector<int> others;
};

TEST(RightsListTest, AMemberHoldsTheRightOnlyWhenItsWholeIdIsListed)
{
  const RightsCase cases[] = {
    {"1001,1002", {1001, 1002}, {100, 1, 0, 10, 1000, 2, 10011002}},
    {"327683", {327683}, {32768, 27683, 3}},
    {"327683;327684 327685|x327686", {327683, 327684, 327685, 327686}, {327687}},
    {",,100,,", {100}, {1001, 10, 0}},
    {"", {}, {0, 1, 100}},
    {"no ids at all", {}, {0}},
    {"0", {0}, {100}},
    // Ids are written unsigned: -1 is 4294967295.
    {"4294967295", {-1}, {0}},
    // Too large for 32 bits: nobody, not its low bits.
    {"4294967296,5", {5}, {0, -1}},
    {"99999999999999999999999,7", {7}, {-1, 0}},
    // Leading zeros spell the same number.
    {"00100", {100}, {0}},
  };
  for (const RightsCase& c : cases) {
    SCOPED_TRACE(c.text);
    CRightsList list(c.text);
    for (int id : c.holders)
      EXPECT_TRUE(list.Holds(id)) << id;
    for (int id : c.others)
      EXPECT_FALSE(list.Holds(id)) << id;
    EXPECT_EQ(list.GetCount(), c.holders.size());
  }
}

}  // namespace
