// The manager's conference list as the engine keeps it.
#include "ConferenceTable.h"

#include <gtest/gtest.h>

#include <list>
#include <vector>

namespace {

// Sets only id, name and online count; every other field stays as ConferenceRecord
// default-constructs it.
ConferenceRecord Conference(int id, const char* name, int onlineCount = 0)
{
  ConferenceRecord record;
  record.id = id;
  record.name = name;
  record.onlineCount = onlineCount;
  return record;
}

// ConferenceMap iterates in ascending key order, so the vector shows the table's order.
std::vector<int> Ids(const ConferenceMap& table)
{
  std::vector<int> ids;
  for (const ConferenceMap::value_type& entry : table)
    ids.push_back(entry.first);
  return ids;
}

TEST(ConferenceTable, CopyAllIsInAscendingId)
{
  CConferenceTable table;
  // Inserted as 9, 2, 5; the copy must come back as 2, 5, 9.
  table.ReplaceAll({Conference(9, "nine"), Conference(2, "two"), Conference(5, "five")});
  ConferenceMap copy = table.CopyAll();
  EXPECT_EQ(Ids(copy), (std::vector<int>{2, 5, 9}));
  EXPECT_EQ(copy[5].name, "five");
}

TEST(ConferenceTable, ARepeatedIdKeepsTheFirstRecord)
{
  CConferenceTable table;
  // Id 4 appears twice, so the table holds two ids, and the first record for 4 is the one kept.
  table.ReplaceAll({Conference(4, "first"), Conference(7, "other"), Conference(4, "second")});
  ConferenceRecord found;
  ASSERT_TRUE(table.Find(4, &found));
  EXPECT_EQ(found.name, "first");
  EXPECT_EQ(table.CopyAll().size(), 2u);
}

TEST(ConferenceTable, ReplaceAllForgetsTheOldList)
{
  CConferenceTable table;
  table.ReplaceAll({Conference(1, "old"), Conference(2, "kept")});
  // Id 1 disappears, and id 2 takes the new record whole instead of merging with the old one.
  table.ReplaceAll({Conference(2, "new"), Conference(3, "added")});
  EXPECT_EQ(Ids(table.CopyAll()), (std::vector<int>{2, 3}));
  EXPECT_FALSE(table.Find(1, nullptr));
  ConferenceRecord found;
  ASSERT_TRUE(table.Find(2, &found));
  EXPECT_EQ(found.name, "new");

  // An empty list empties the table.
  table.ReplaceAll({});
  EXPECT_TRUE(table.CopyAll().empty());
}

TEST(ConferenceTable, FindOfAnAbsentIdLeavesTheRecordUntouched)
{
  CConferenceTable table;
  table.ReplaceAll({Conference(1, "one")});
  // The record is preloaded with sentinel values, so any write by a failed Find would show.
  ConferenceRecord out = Conference(77, "caller's");
  EXPECT_FALSE(table.Find(2, &out));
  EXPECT_EQ(out.id, 77);
  EXPECT_EQ(out.name, "caller's");
}

TEST(ConferenceTable, OnlineCounts)
{
  CConferenceTable table;
  table.ReplaceAll({Conference(1, "one", 4), Conference(2, "two")});
  EXPECT_EQ(table.GetOnlineCount(1), 4);
  EXPECT_EQ(table.GetOnlineCount(2), 0);

  EXPECT_TRUE(table.SetOnlineCount(2, 12));
  EXPECT_EQ(table.GetOnlineCount(2), 12);
  ConferenceRecord found;
  ASSERT_TRUE(table.Find(2, &found));
  EXPECT_EQ(found.onlineCount, 12);

  // An absent id is neither counted nor entered.
  EXPECT_FALSE(table.SetOnlineCount(3, 8));
  // An absent id reads as 0, the same as an empty conference, so only Find tells the two apart.
  EXPECT_EQ(table.GetOnlineCount(3), 0);
  EXPECT_FALSE(table.Find(3, nullptr));
}

}  // namespace
