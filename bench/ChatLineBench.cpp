// A chat line from one engine to another through the conference-server
// simulator on loopback: the time from SendChatMessage on one terminal to
// OnChatMessage on the other, beside the share of it that the polls take by
// design (a send thread looks at its queue every 2 ms, the dispatcher at the
// received queue every 5 ms: on average half of each).
#include "BenchHarness.h"

#include "KIVProtocolImpl.h"
#include "KivSim.h"
#include "MCUCallback.h"
#include "QuietSink.h"
#include "SimBench.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

class ChatSink : public QuietSink
{
public:
  void OnChatMessage(int, const PString&, ChatFormat) override
  {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      ++m_chats;
      m_arrived = Clock::now();
    }
    m_changed.notify_all();
  }

  // The arrival time of chat line number `count`, or false after 10 s.
  bool WaitForChat(int count, Clock::time_point& arrived)
  {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_chats >= count; }))
      return false;
    arrived = m_arrived;
    return true;
  }

private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  int m_chats = 0;
  Clock::time_point m_arrived;
};

} // namespace

int main()
{
  kivsim::Simulator sim;
  if (!bench::StartWeekly(sim, "chat line"))
    return 1;

  CKIVProtocolImpl alice(nullptr);
  CKIVProtocolImpl bob(nullptr);
  ChatSink aliceSink;
  ChatSink bobSink;
  struct Seat
  {
    CKIVProtocolImpl* engine;
    ChatSink* sink;
    uint32_t userId;
    const char* name;
  };
  for (const Seat& seat : { Seat{ &alice, &aliceSink, 3, "Alice" }, Seat{ &bob, &bobSink, 4, "Bob" } }) {
    if (bench::JoinWeekly(*seat.engine, sim, seat.userId, seat.name) != 0) {
      std::printf("chat line: %s could not join\n", seat.name);
      return 1;
    }
    seat.engine->SetMCUCallback(seat.sink);
  }
  if (!bench::WaitUntil([&] { return alice.GetMemberCount() == 2 && bob.GetMemberCount() == 2; })) {
    std::printf("chat line: the terminals did not see each other\n");
    return 1;
  }

  ChatFormat format = ChatFormat();
  format.cbSize = 84;
  std::vector<double> latencies;
  for (int line = 1; line <= 41; ++line) {
    const Clock::time_point sent = Clock::now();
    alice.SendChatMessage(0, "hello, how is the weather over there?", format);
    Clock::time_point arrived;
    if (!bobSink.WaitForChat(line, arrived)) {
      std::printf("chat line: line %d did not arrive\n", line);
      return 1;
    }
    latencies.push_back(std::chrono::duration<double, std::milli>(arrived - sent).count());
    // Out of step with the polls, so that the lines sample their phases.
    std::this_thread::sleep_for(std::chrono::microseconds(1700 + 311 * line % 2000));
  }
  std::sort(latencies.begin(), latencies.end());
  const double median = latencies[latencies.size() / 2];
  // The sender's send thread polls its queue every 2 ms and the receiver's
  // dispatcher its received queue every 5 ms: on average 1 ms + 2.5 ms.
  const double pollShare = 1.0 + 2.5;
  bench::PrintLine("chat line Alice -> simulator -> Bob, median of 41 (vs the polls' mean wait)", median,
                   pollShare, "ms");
  bench::PrintValue("chat line, fastest", latencies.front(), "ms");
  bench::PrintValue("chat line, slowest", latencies.back(), "ms");
  alice.LeaveConference();
  bob.LeaveConference();
  sim.Stop();
  return 0;
}
