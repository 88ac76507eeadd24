// PMutex (recursive), PWaitAndSignal, PSyncPoint, time intervals.
#include <ptlib.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Each Wait by the owner adds one hold, including a zero-timeout Wait, which succeeds at once.
// After three Waits and one Signal the mutex is held twice.
TEST(PMutexTest, OwnerMayTakeItAgainAndOthersWaitUntilFullyReleased)
{
  PMutex mutex;
  mutex.Wait();
  mutex.Wait();                          // recursive: no dead-lock
  EXPECT_TRUE(mutex.Wait(PTimeInterval(0)));
  mutex.Signal();

  std::atomic<int> otherResult{-1};
  // Tries the mutex from a new, non-owning thread and joins it. A successful Wait is released, so
  // the ended thread does not keep it.
  auto tryFromOther = [&] {
    std::thread other([&] {
      const bool got = mutex.Wait(PTimeInterval(50));
      if (got)
        mutex.Signal();
      otherResult = got ? 1 : 0;
    });
    other.join();
  };

  // Three Waits and one Signal so far leave two holds, so the other thread must time out.
  tryFromOther();
  EXPECT_EQ(otherResult, 0) << "held twice, released once: still owned";
  mutex.Signal();
  tryFromOther();
  EXPECT_EQ(otherResult, 0) << "held once more";
  mutex.Signal();
  tryFromOther();
  EXPECT_EQ(otherResult, 1) << "fully released";
}

TEST(PMutexTest, ScopedLockReleasesAtTheEndOfTheScope)
{
  PMutex mutex;
  {
    // Both scoped locks release in reverse order at the closing brace, which frees the mutex for
    // the second thread.
    PWaitAndSignal outer(mutex);
    PWaitAndSignal inner(mutex);
    std::atomic<bool> got{true};
    std::thread([&] { got = mutex.Wait(PTimeInterval(20)); if (got) mutex.Signal(); }).join();
    EXPECT_FALSE(got);
  }
  std::atomic<bool> got{false};
  std::thread([&] { got = mutex.Wait(PTimeInterval(1000)); if (got) mutex.Signal(); }).join();
  EXPECT_TRUE(got);
}

TEST(PMutexTest, KeepsACounterConsistentAcrossThreads)
{
  PMutex mutex;
  long counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 10000; ++i) {
        PWaitAndSignal lock(mutex);
        // The nested lock exercises recursion under contention. 4 threads × 10000 increments give
        // 40000 only if no increment is lost.
        PWaitAndSignal again(mutex);
        ++counter;
      }
    });
  for (std::thread& t : threads)
    t.join();
  EXPECT_EQ(counter, 40000);
}

TEST(PSyncPointTest, SignalReleasesOneWaitAndDoesNotAccumulate)
{
  PSyncPoint sync;
  // No Signal yet, so the wait times out.
  EXPECT_FALSE(sync.Wait(PTimeInterval(10)));
  sync.Signal();
  // Two Signals before any Wait collapse into one: the next Wait succeeds and the one after times
  // out.
  sync.Signal();
  EXPECT_TRUE(sync.Wait(PTimeInterval(0)));
  EXPECT_FALSE(sync.Wait(PTimeInterval(10)));

  // The 20 ms sleep makes the main thread likely to be waiting already when Signal arrives.
  std::thread signaller([&] { PThread::Sleep(20); sync.Signal(); });
  EXPECT_TRUE(sync.Wait(PTimeInterval(5000)));
  signaller.join();
}

TEST(PTimeTest, DifferencesCountWholeSecondsTruncated)
{
  const PTime start(1000, 0);
  // 1.999999 s is truncated to 1 whole second and 1999 ms, with the microseconds dropped.
  EXPECT_EQ((PTime(1001, 999999) - start).GetSeconds(), 1);
  EXPECT_EQ((PTime(1001, 999999) - start).GetMilliSeconds(), 1999);
  EXPECT_EQ((PTime(1002, 0) - start).GetSeconds(), 2);
  EXPECT_EQ((PTime(1000, 999000) - start).GetSeconds(), 0);
  EXPECT_EQ(PTime(1234, 5).GetTimeInSeconds(), 1234);
  // 1000 s plus 1500 ms is 1001.5 s, read back as 1001.
  EXPECT_EQ((start + PTimeInterval(1500)).GetTimeInSeconds(), 1001);

  const PTime before;
  PThread::Sleep(20);
  // The bound is 15 ms, not 20, leaving slack for clock resolution.
  EXPECT_GE((PTime() - before).GetMilliSeconds(), 15);
}

TEST(PTimeIntervalTest, MaxIntervalIsTheNoTimeOutValue)
{
  EXPECT_EQ(PMaxTimeInterval.GetMilliSeconds(), 0x7FFFFFFF);
  // The second argument counts seconds: 5 s is 5000 ms.
  EXPECT_EQ(PTimeInterval(0, 5).GetMilliSeconds(), 5000);
  EXPECT_EQ(PTimeInterval(1999).GetSeconds(), 1);
  // Truncation goes toward zero, so -1500 ms is -1 s. AsString writes seconds with three decimals.
  EXPECT_EQ(PTimeInterval(-1500).GetSeconds(), -1);
  EXPECT_EQ(PTimeInterval(1234).AsString(), "1.234");
  EXPECT_TRUE(PTimeInterval(5) < PTimeInterval(6));
}

} // namespace
