// The lists of members holding a right: whole ids, whatever separates them,
// written signed or unsigned, or written together without separators.
#include "RightsList.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct RightsCase
{
  const char* text;
  std::vector<int> holders;
  std::vector<int> others;
  size_t count;  // ids named whole
};

// Member ids of conference 32769 read as signed numbers.
const int kHigh3 = static_cast<int>(32769u << 16 | 3);  // -2147418109
const int kHigh4 = static_cast<int>(32769u << 16 | 4);  // -2147418108

template <size_t N>
void ExpectCases(const RightsCase (&cases)[N])
{
  for (const RightsCase& c : cases) {
    SCOPED_TRACE(c.text);
    CRightsList list(c.text);
    for (int id : c.holders)
      EXPECT_TRUE(list.Holds(id)) << id;
    for (int id : c.others)
      EXPECT_FALSE(list.Holds(id)) << id;
    EXPECT_EQ(list.GetCount(), c.count);
  }
}

TEST(RightsListTest, AMemberHoldsTheRightOnlyWhenItsWholeIdIsListed)
{
  const RightsCase cases[] = {
    {"1001,1002", {1001, 1002}, {100, 1, 0, 10, 1000, 2, 10011002}, 2},
    {"327683", {327683}, {32768, 27683, 3}, 1},
    {"327683;327684 327685|x327686", {327683, 327684, 327685, 327686}, {327687}, 4},
    {",,100,,", {100}, {1001, 10, 0}, 1},
    {"", {}, {0, 1, 100}, 0},
    {"no ids at all", {}, {0}, 0},
    {"0", {0}, {100}, 1},
    // Ids are written unsigned: -1 is 4294967295.
    {"4294967295", {-1}, {0}, 1},
    // Too large for 32 bits and holding no id of these: nobody, not its low bits.
    {"4294967296,5", {5}, {0, -1}, 1},
    {"99999999999999999999999,7", {7}, {-1, 0}, 1},
    // Leading zeros spell the same number.
    {"00100", {100}, {0}, 1},
  };
  ExpectCases(cases);
}

// The member ids of conferences 32768 and up are negative as signed
// numbers; a server may write them so. Either spelling names the member,
// and a minus between unsigned ids still separates them.
TEST(RightsListTest, IdsWrittenSignedOrUnsignedNameTheSameMembers)
{
  const RightsCase cases[] = {
    {"-2147418109", {kHigh3}, {kHigh4, 2147418108}, 2},
    {"-2147418109,-2147418108", {kHigh3, kHigh4}, {static_cast<int>(32769u << 16 | 5)}, 4},
    {"2147549187,2147549188", {kHigh3, kHigh4}, {static_cast<int>(32769u << 16 | 5)}, 2},
    {"-2147418109-2147418108", {kHigh3, kHigh4}, {}, 4},
    {"-1", {-1, 1}, {0, 2}, 2},
    // A minus as a separator of unsigned ids.
    {"327683-327684", {327683, 327684}, {327685}, 3},
    // Beyond a signed id's range the number is read only as written.
    {"-3000000000", {static_cast<int>(3000000000u)}, {}, 1},
    {"-0", {0}, {}, 1},
  };
  ExpectCases(cases);
}

// Ids written together without separators: each one whose text occurs.
TEST(RightsListTest, IdsWrittenTogetherNameEveryMemberWhoseIdOccurs)
{
  const RightsCase cases[] = {
    {"327683327684", {327683, 327684}, {327685, 327682}, 0},
    {"327683327684327690,327691", {327683, 327684, 327690, 327691}, {327685}, 1},
    {"21475491872147549188", {kHigh3, kHigh4}, {static_cast<int>(32769u << 16 | 5)}, 0},
  };
  ExpectCases(cases);
}

}  // namespace
