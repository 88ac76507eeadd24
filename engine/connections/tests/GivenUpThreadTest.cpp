// A manager receive thread that logout gave up on (it was in a reconnect
// exchange that the server answers only later) never puts its connection in
// place of the next login's: the late answer closes the old attempt, and
// the new login's connection keeps carrying the manager's messages.
#include "ConnectionMgr.h"
#include "ConnectionTestSupport.h"

#include <KivSim.h>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>

namespace {

using conntest::MessageRecorder;
using conntest::RawMessage;
using conntest::ReadRawMessage;
using conntest::WaitUntil;
using conntest::WriteRawMessage;
using std::chrono::milliseconds;

const std::string kAccepted = kivsim::BuildBody({ { "1", "3", "Alice", "0", "" } });

// A one-way gate between the test and the server's thread.
class Gate
{
public:
  void Open()
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_open = true;
    m_changed.notify_all();
  }
  bool Wait(milliseconds timeout)
  {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] { return m_open; });
  }

private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_open = false;
};

TEST(GivenUpThreadTest, AManagerThreadGivenUpByLogoutNeverReplacesTheNextLogin)
{
  std::atomic<bool> retryRead{ false };
  PTCPSocket* retry = nullptr;  // the reconnect attempt's connection, kept by the server
  Gate thenAnswer;
  std::atomic<bool> answered{ false };

  conntest::RawServer server;
  server.Serve({
      // The first login, accepted; then the server drops the connection.
      [](PTCPSocket& peer) {
        RawMessage request;
        if (ReadRawMessage(peer, request))
          WriteRawMessage(peer, 1000001, 0, 0, kAccepted);
        peer.Close();
      },
      // The receive thread's reconnect attempt: read, but not answered yet.
      [&](PTCPSocket& peer) {
        RawMessage request;
        if (ReadRawMessage(peer, request)) {
          retry = &peer;
          retryRead = true;
        }
      },
      // The next login: accepted. Once the test has seen the old thread
      // given up, the old attempt is accepted too, and then a message goes
      // out on each connection, the old one's first.
      [&](PTCPSocket& peer) {
        RawMessage request;
        if (!ReadRawMessage(peer, request))
          return;
        WriteRawMessage(peer, 1000001, 0, 0, kAccepted);
        if (!thenAnswer.Wait(milliseconds(30000)) || retry == nullptr)
          return;
        WriteRawMessage(*retry, 1000001, 0, 0, kAccepted);
        answered = true;
        if (!thenAnswer.Wait(milliseconds(30000)))
          return;
      },
  });

  ConnectionTimings timings;
  timings.managerReconnectDelay = PTimeInterval(100);
  timings.threadStopWait = PTimeInterval(300);
  timings.ioLimit = PTimeInterval(20000);
  MessageRecorder received;
  {
    CConnectionMgr mgr(timings);
    mgr.SetMessageSink(&received);
    ASSERT_EQ(0, mgr.LoginToManager("alice", "secret", server.Address().c_str()));
    ASSERT_TRUE(WaitUntil([&] { return retryRead.load(); }, milliseconds(20000)));

    // The thread waits for the answer: logout gives it up.
    mgr.LogoutFromManager();
    EXPECT_FALSE(mgr.RetiredThreadsEnded());
    ASSERT_EQ(0, mgr.LoginToManager("alice", "secret", server.Address().c_str()));

    // The late answer ends the old thread's attempt; its connection is
    // closed, never put in place.
    thenAnswer.Open();
    ASSERT_TRUE(WaitUntil([&] { return answered.load(); }, milliseconds(20000)));
    ASSERT_TRUE(WaitUntil([&] { return mgr.RetiredThreadsEnded(); }, milliseconds(60000)));
    EXPECT_TRUE(mgr.IsLoggedInToManager());
    RawMessage nothing;
    retry->SetReadTimeout(PTimeInterval(20000));
    EXPECT_FALSE(ReadRawMessage(*retry, nothing));  // the terminal closed it
    mgr.LogoutFromManager();
  }
  server.Stop();
}

}  // namespace
