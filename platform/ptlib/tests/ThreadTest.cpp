// PThread: suspended creation, termination, automatic deletion, names.
#include <ptlib.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <set>
#include <thread>
#include <vector>

namespace {

const PINDEX kEngineStack = 0x400000;  // the engine's threads have 4 MB stacks

class FunctionThread : public PThread
{
public:
  FunctionThread(std::function<void()> body, AutoDeleteFlag deletion = NoAutoDeleteThread,
                 const PString& name = PString())
    : PThread(kEngineStack, deletion, NormalPriority, name), m_body(std::move(body))
  {
  }
  ~FunctionThread() override
  {
    if (!IsSuspended())
      WaitForTermination();  // members outlive Main
  }
  void Main() override
  {
    m_current = PThread::Current();
    m_body();
  }
  std::atomic<PThread*> m_current{nullptr};

private:
  std::function<void()> m_body;
};

TEST(PThreadTest, CreatedSuspendedRunsOnlyAfterResume)
{
  std::atomic<int> runs{0};
  FunctionThread thread([&] { ++runs; });
  PThread::Sleep(100);
  EXPECT_EQ(runs, 0);
  EXPECT_TRUE(thread.IsSuspended());
  EXPECT_FALSE(thread.IsTerminated());
  EXPECT_FALSE(thread.WaitForTermination(PTimeInterval(20)));

  thread.Resume();
  EXPECT_TRUE(thread.WaitForTermination(PTimeInterval(10000)));
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(thread.IsTerminated());
  EXPECT_FALSE(thread.IsSuspended());
  EXPECT_EQ(thread.m_current.load(), &thread);
}

TEST(PThreadTest, NeverResumedThreadIsReleasedWithoutRunning)
{
  std::atomic<int> runs{0};
  {
    FunctionThread thread([&] { ++runs; });
  }
  PThread::Sleep(20);
  EXPECT_EQ(runs, 0);
}

TEST(PThreadTest, WaitForTerminationTimesOutWhileMainRuns)
{
  PSyncPoint release;
  FunctionThread thread([&] { release.Wait(); });
  thread.Resume();
  EXPECT_FALSE(thread.WaitForTermination(PTimeInterval(50)));
  EXPECT_FALSE(thread.IsTerminated());
  release.Signal();
  thread.WaitForTermination();
  EXPECT_TRUE(thread.IsTerminated());
}

// A thread without members of its own: the base's wait is all it needs.
std::atomic<bool> g_slowThreadFinished{false};
PSyncPoint g_slowThreadStarted;

class SlowThread : public PThread
{
public:
  SlowThread() : PThread(kEngineStack, NoAutoDeleteThread) {}
  void Main() override
  {
    g_slowThreadStarted.Signal();
    PThread::Sleep(100);
    g_slowThreadFinished = true;
  }
};

TEST(PThreadTest, DeletingARunningThreadWaitsForItsEnd)
{
  SlowThread* thread = new SlowThread();
  thread->Resume();
  ASSERT_TRUE(g_slowThreadStarted.Wait(PTimeInterval(10000)));
  delete thread;
  EXPECT_TRUE(g_slowThreadFinished);
}

class SelfDeletingThread : public PThread
{
public:
  SelfDeletingThread(std::atomic<int>& destroyed, PSyncPoint& done)
    : PThread(kEngineStack, AutoDeleteThread), m_destroyed(destroyed), m_done(done)
  {
  }
  ~SelfDeletingThread() override
  {
    ++m_destroyed;
    m_done.Signal();
  }
  void Main() override {}

private:
  std::atomic<int>& m_destroyed;
  PSyncPoint& m_done;
};

TEST(PThreadTest, AutoDeleteThreadDeletesItselfAfterMain)
{
  std::atomic<int> destroyed{0};
  PSyncPoint done;
  (new SelfDeletingThread(destroyed, done))->Resume();
  ASSERT_TRUE(done.Wait(PTimeInterval(10000)));
  EXPECT_EQ(destroyed, 1);
}

TEST(PThreadTest, NamesAndCurrentThread)
{
  FunctionThread named([] {}, PThread::NoAutoDeleteThread, "CMCUMsgReceiveThread");
  EXPECT_EQ(named.GetThreadName(), "CMCUMsgReceiveThread");
  EXPECT_FALSE(named.IsAutoDelete());
  FunctionThread unnamed([] {});
  EXPECT_FALSE(unnamed.GetThreadName().IsEmpty());

  // The test's own thread was not made by the layer; it still has an object.
  PThread* self = PThread::Current();
  ASSERT_NE(self, nullptr);
  EXPECT_EQ(PThread::Current(), self);
  EXPECT_EQ(self->GetThreadName().Left(7), "Thread:");
  EXPECT_FALSE(self->IsTerminated());
}

// Threads of other libraries (the media stand-ins' std::threads) ask for
// their object when they trace; each keeps one object for its life, which
// goes when the thread ends. Waves of such threads start and end while
// others of them hold their objects.
TEST(PThreadTest, ThreadsTheLayerDidNotMakeKeepOneObjectEachAndEndCleanly)
{
  for (int wave = 0; wave < 20; ++wave) {
    std::vector<PThread*> objects(16, nullptr);
    std::vector<int> stable(objects.size(), 0);   // one element per thread (no packed bits)
    std::vector<std::thread> threads;
    for (size_t i = 0; i < objects.size(); ++i)
      threads.emplace_back([&objects, &stable, i] {
        objects[i] = PThread::Current();
        stable[i] = PThread::Current() == objects[i] && objects[i]->GetThreadName().Left(7) == "Thread:";
      });
    for (std::thread& thread : threads)
      thread.join();
    for (size_t i = 0; i < objects.size(); ++i)
      EXPECT_TRUE(stable[i]) << "wave " << wave << ", thread " << i;
  }
}

} // namespace
