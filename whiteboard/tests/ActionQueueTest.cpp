// The queue that carries other members' records from the engine's threads to
// the whiteboard's window thread.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "ActionQueue.h"

using plax::CActionQueue;

TEST(ActionQueue, RecordsComeOutInTheOrderTheyWentInAndAWithdrawnOneNever)
{
  CActionQueue queue;
  uint64_t serial = 0;
  const uint8_t a[] = {1, 2}, b[] = {3}, c[] = {4, 5, 6};
  // A null buffer or a zero length is refused, so neither takes a place in the queue.
  EXPECT_FALSE(queue.Push(nullptr, 2, &serial));
  EXPECT_FALSE(queue.Push(a, 0, &serial));
  uint64_t first = 0, second = 0, third = 0;
  ASSERT_TRUE(queue.Push(a, sizeof a, &first));
  ASSERT_TRUE(queue.Push(b, sizeof b, &second));
  ASSERT_TRUE(queue.Push(c, sizeof c, &third));
  EXPECT_NE(first, second);
  // The middle record is withdrawn before anything is popped, so the next two pops give a and then
  // c.
  queue.Withdraw(second);
  std::vector<uint8_t> record;
  ASSERT_TRUE(queue.Pop(&record));
  EXPECT_EQ(record, (std::vector<uint8_t>{1, 2}));
  queue.Withdraw(first);  // already taken: nothing happens
  ASSERT_TRUE(queue.Pop(&record));
  EXPECT_EQ(record, (std::vector<uint8_t>{4, 5, 6}));
  // With a and c taken and b withdrawn, the queue is empty.
  EXPECT_FALSE(queue.Pop(&record));
}

TEST(ActionQueue, RecordsOfOneThreadKeepTheirOrderWhileAnotherPops)
{
  CActionQueue queue;
  constexpr uint32_t kCount = 2000;
  std::thread engine([&] {
    for (uint32_t i = 0; i < kCount; ++i) {
      uint64_t serial = 0;
      const uint8_t bytes[] = {uint8_t(i), uint8_t(i >> 8)};
      queue.Push(bytes, sizeof bytes, &serial);
    }
  });
  std::vector<uint32_t> seen;
  std::vector<uint8_t> record;
  // Pop returns false while the engine thread has not pushed yet, so this loop spins; the two
  // bytes rebuild each index from 0 to 1999.
  while (seen.size() < kCount)
    if (queue.Pop(&record))
      seen.push_back(uint32_t(record[0]) | uint32_t(record[1]) << 8);
  engine.join();
  for (uint32_t i = 0; i < kCount; ++i)
    ASSERT_EQ(seen[i], i);
}
