// The queue of records handed to a window: a record comes back once, only
// by its own message and ticket; any other number finds nothing and leaves
// the record for its own message; what nobody took is freed with the queue.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "RecordQueue.h"

namespace {

const std::uint32_t kJoined = 2024;
const std::uint32_t kLeft = 2025;

// Counts the living records, to see that every one is freed.
struct Counted
{
  explicit Counted(int v) : value(v) { ++alive; }
  ~Counted() { --alive; }
  int value;
  static int alive;
};
int Counted::alive = 0;

TEST(RecordQueue, ARecordComesBackOnceByItsMessageAndTicket)
{
  CRecordQueue queue;
  const CRecordQueue::Ticket first = queue.Push(kJoined, std::make_unique<std::string>("Bob"));
  const CRecordQueue::Ticket second = queue.Push(kJoined, std::make_unique<std::string>("Eve"));
  ASSERT_NE(first, 0u);
  ASSERT_NE(second, 0u);
  EXPECT_NE(first, second);
  // Taken in any order, each by its own ticket.
  std::unique_ptr<std::string> eve = queue.Take<std::string>(kJoined, second);
  ASSERT_TRUE(eve);
  EXPECT_EQ(*eve, "Eve");
  std::unique_ptr<std::string> bob = queue.Take<std::string>(kJoined, first);
  ASSERT_TRUE(bob);
  EXPECT_EQ(*bob, "Bob");
  EXPECT_FALSE(queue.Take<std::string>(kJoined, first));
  EXPECT_EQ(queue.Size(), 0u);
}

TEST(RecordQueue, AnyOtherNumberFindsNothingAndTheRecordStays)
{
  CRecordQueue queue;
  const CRecordQueue::Ticket ticket = queue.Push(kJoined, std::make_unique<std::string>("Bob"));
  ASSERT_NE(ticket, 0u);
  struct Case
  {
    const char* what;
    std::uint32_t message;
    std::uintptr_t ticket;
  };
  const Case cases[] = {
    {"no ticket", kJoined, 0},
    {"the next ticket", kJoined, ticket + 1},
    {"a wild pointer", kJoined, 0x10},
    {"a wild pointer high up", kJoined, static_cast<std::uintptr_t>(0xDEADBEEFu)},
    {"all ones", kJoined, ~std::uintptr_t(0)},
    {"another message's", kLeft, ticket},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(queue.Take<std::string>(c.message, c.ticket)) << c.what;
    EXPECT_EQ(queue.Size(), 1u) << c.what;
  }
  if (sizeof(std::uintptr_t) > 4) {
    // A wParam whose low half is the ticket is not that ticket.
    const std::uintptr_t wide = (std::uintptr_t(1) << 16 << 16) | ticket;
    EXPECT_FALSE(queue.Take<std::string>(kJoined, wide));
  }
  // The same message and ticket asking for another kind of record.
  EXPECT_FALSE(queue.Take<int>(kJoined, ticket));
  EXPECT_EQ(queue.Size(), 1u);
  std::unique_ptr<std::string> bob = queue.Take<std::string>(kJoined, ticket);
  ASSERT_TRUE(bob);
  EXPECT_EQ(*bob, "Bob");
}

TEST(RecordQueue, NoRecordGetsNoTicket)
{
  CRecordQueue queue;
  EXPECT_EQ(queue.Push(kJoined, std::unique_ptr<std::string>()), 0u);
  EXPECT_EQ(queue.Size(), 0u);
}

TEST(RecordQueue, RemovedAndLeftRecordsAreFreed)
{
  Counted::alive = 0;
  {
    CRecordQueue queue;
    const CRecordQueue::Ticket posted = queue.Push(kJoined, std::make_unique<Counted>(1));
    queue.Push(kLeft, std::make_unique<Counted>(2));
    queue.Push(kLeft, std::make_unique<Counted>(3));
    EXPECT_EQ(Counted::alive, 3);
    EXPECT_TRUE(queue.Remove(posted));
    EXPECT_FALSE(queue.Remove(posted));
    EXPECT_EQ(Counted::alive, 2);
    EXPECT_EQ(queue.Size(), 2u);
  }
  EXPECT_EQ(Counted::alive, 0);
}

TEST(RecordQueue, RecordsQueuedFromManyThreadsAreEachTakenOnce)
{
  CRecordQueue queue;
  const int kThreads = 4;
  const int kEach = 500;
  std::vector<std::vector<CRecordQueue::Ticket>> tickets(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i)
        tickets[t].push_back(queue.Push(kJoined, std::make_unique<int>(t * kEach + i)));
    });
  for (std::thread& t : threads)
    t.join();
  std::set<int> seen;
  for (int t = 0; t < kThreads; ++t)
    for (int i = 0; i < kEach; ++i) {
      std::unique_ptr<int> value = queue.Take<int>(kJoined, tickets[t][i]);
      ASSERT_TRUE(value);
      EXPECT_EQ(*value, t * kEach + i);
      seen.insert(*value);
    }
  EXPECT_EQ(seen.size(), static_cast<size_t>(kThreads * kEach));
  EXPECT_EQ(queue.Size(), 0u);
}

}  // namespace
