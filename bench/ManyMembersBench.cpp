// Many members in one conference through the conference-server simulator on
// loopback: one engine per member, each with the stand-in camera open, each
// watching up to four others and each sending a chat line every 200 ms. Per
// number of members: the mean and worst time from SendChatMessage on one
// terminal to OnChatMessage on another (against the 200 ms between lines),
// and how many of the watched pictures were shown.
#include "BenchHarness.h"

#include "ConnectionMgr.h"
#include "KIVProtocolImpl.h"
#include "KivSim.h"
#include "KivSimVideo.h"
#include "MCUCallback.h"
#include "QuietSink.h"
#include "SimBench.h"
#include "VideoEngine.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;

const uint32_t kConferenceId = 5;
const int kWatched = 4;
const auto kChatEvery = std::chrono::milliseconds(200);
const auto kChatFor = std::chrono::seconds(10);
// How long after its open a watched picture may take to be shown.
const auto kPictureWait = std::chrono::seconds(20);
// The waits look at every terminal: once every 20 ms is enough.
const auto kPoll = std::chrono::milliseconds(20);

// Each line carries the moment it was sent, so that any receiver can time it.
class LatencySink : public QuietSink
{
public:
  void OnChatMessage(int, const PString& text, ChatFormat) override
  {
    const long long sent = std::atoll(static_cast<const char*>(text));
    const long long now = Clock::now().time_since_epoch().count();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_latencies.push_back(std::chrono::duration<double, std::milli>(Clock::duration(now - sent)).count());
  }

  std::vector<double> Latencies()
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_latencies;
  }

private:
  std::mutex m_mutex;
  std::vector<double> m_latencies;
};

// Where a watched picture is drawn: natively the memory renderer only needs
// a handle that is not null; on Windows a small window of its own, as the
// client gives each video.
class VideoWindow
{
public:
  VideoWindow()
  {
#ifdef _WIN32
    m_window = CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 88, 72,
                               nullptr, nullptr, nullptr, nullptr);
#endif
  }
  ~VideoWindow()
  {
#ifdef _WIN32
    DestroyWindow(m_window);
#endif
  }
  VideoWindow(const VideoWindow&) = delete;
  VideoWindow& operator=(const VideoWindow&) = delete;
  KIVWindowHandle Handle() { return m_window; }

private:
#ifdef _WIN32
  HWND m_window;
#else
  int m_dummy = 0;
  KIVWindowHandle m_window = &m_dummy;
#endif
};

struct Member
{
  std::unique_ptr<CKIVProtocolImpl> engine;
  LatencySink sink;
  int id = 0;
  std::vector<int> watched;
  std::vector<std::unique_ptr<VideoWindow>> windows;
};

int MemberId(int seat)
{
  return int(kConferenceId << 16 | uint32_t(seat + 10));
}

bool RunConference(int count)
{
  kivsim::SimConfig config;
  for (int seat = 0; seat < count; ++seat) {
    const std::string name = "m" + std::to_string(seat);
    config.AddAccount(name, "secret", name, uint32_t(seat + 10));
  }
  kivsim::Conference conference;
  conference.id = kConferenceId;
  conference.name = "Many";
  config.AddConference(conference);
  kivsim::Simulator sim;
  if (!bench::StartSimulator(sim, config, "many members"))
    return false;

  std::vector<std::unique_ptr<Member>> members;
  for (int seat = 0; seat < count; ++seat) {
    std::unique_ptr<Member> member(new Member);
    member->engine.reset(new CKIVProtocolImpl(nullptr));
    member->id = MemberId(seat);
    const std::string name = "m" + std::to_string(seat);
    if (bench::Join(*member->engine, sim, member->id, name.c_str()) != 0) {
      std::printf("many members: %s could not join\n", name.c_str());
      return false;
    }
    member->engine->SetMCUCallback(&member->sink);
    for (int k = 1; k <= std::min(kWatched, count - 1); ++k)
      member->watched.push_back(MemberId((seat + k) % count));
    members.push_back(std::move(member));
  }
  if (!bench::WaitUntil(
        [&] {
          for (const auto& m : members)
            if (m->engine->GetMemberCount() != count)
              return false;
          return true;
        },
        std::chrono::seconds(30), kPoll)) {
    std::printf("many members: the %d terminals did not all see each other\n", count);
    return false;
  }

  VideoEngineConfig camera;
  std::memset(&camera, 0, sizeof camera);
  camera.streams[0] = VideoStreamConfig{ 352, 288, 15, 1024, 15, 1, 1, 0, 1 };
  camera.streams[1] = VideoStreamConfig{ 800, 600, 5, 1024, 15, 1, 1, 0, 1 };
  for (const auto& m : members)
    m->engine->StartVideoEngine(camera);
  for (const auto& m : members)
    for (int other : m->watched) {
      m->windows.emplace_back(new VideoWindow);
      m->engine->OpenMemberVideo(other, 0, m->windows.back()->Handle(), false);
    }
  const Clock::time_point opened = Clock::now();

  // Every member a line each 200 ms, the members' lines spread over the period.
  ChatFormat format = ChatFormat();
  format.cbSize = 84;
  const Clock::time_point start = Clock::now();
  int lines = 0;
  size_t signalQueue = 0, videoQueue = 0;  // the longest seen once a round
  for (Clock::time_point next = start; next < start + kChatFor; next += kChatEvery) {
    for (int seat = 0; seat < count; ++seat) {
      std::this_thread::sleep_until(next + kChatEvery * seat / count);
      const std::string text = std::to_string(Clock::now().time_since_epoch().count()) + " a chat line";
      members[seat]->engine->SendChatMessage(0, text.c_str(), format);
      ++lines;
    }
    for (const auto& m : members) {
      CConnectionMgr& connections = m->engine->GetConnectionMgr();
      signalQueue = std::max(signalQueue, connections.GetQueueLength(CConnectionMgr::SignalQueue));
      videoQueue = std::max(videoQueue, connections.GetQueueLength(CConnectionMgr::VideoQueue));
    }
  }
  const size_t expected = size_t(lines) * size_t(count - 1);
  auto arrived = [&] {
    size_t n = 0;
    for (const auto& m : members)
      n += m->sink.Latencies().size();
    return n;
  };
  bench::WaitUntil([&] { return arrived() >= expected; }, std::chrono::seconds(30), kPoll);

  auto shown = [&] {
    int n = 0;
    for (const auto& m : members)
      for (int other : m->watched)
        n += m->engine->CheckRemoteVideo(other, 0) == 0 ? 1 : 0;
    return n;
  };
  int watched = 0;
  for (const auto& m : members)
    watched += int(m->watched.size());
  bench::WaitUntil([&] { return shown() == watched || Clock::now() > opened + kPictureWait; },
                   std::chrono::seconds(60), kPoll);
  const int pictures = shown();
  const double seconds = std::chrono::duration<double>(Clock::now() - opened).count();
  uint64_t packetsIn = 0, packetsOut = 0, dropped = 0;
  for (const auto& m : members) {
    const kivsim::VideoCounters c = sim.Video().Counters(uint32_t(m->id));
    packetsIn += c.packetsIn;
    packetsOut += c.packetsOut;
    dropped += c.dropped;
  }

  std::vector<double> all;
  for (const auto& m : members) {
    const std::vector<double> l = m->sink.Latencies();
    all.insert(all.end(), l.begin(), l.end());
  }
  double mean = 0, worst = 0;
  for (double l : all) {
    mean += l;
    worst = std::max(worst, l);
  }
  mean = all.empty() ? 0 : mean / double(all.size());
  // The first half of a line's way: from its sender to the server.
  double toServer = 0;
  size_t atServer = 0;
  for (const kivsim::ReceivedMessage& m : sim.Messages(kivsim::e_msg_chat_message))
    for (const auto& group : m.groups)
      for (const std::string& item : group)
        if (item.find(" a chat line") != std::string::npos) {
          const long long sent = std::atoll(item.c_str());
          toServer += std::chrono::duration<double, std::milli>(m.arrival.time_since_epoch() -
                                                                Clock::duration(sent)).count();
          ++atServer;
        }
  const std::string n = std::to_string(count) + " members";
  bench::PrintLine(n + ": chat line, mean (vs the 200 ms between lines)", mean, 200.0, "ms");
  bench::PrintValue(n + ": chat line, worst", worst, "ms");
  bench::PrintValue(n + ": chat line to the server, mean", atServer ? toServer / double(atServer) : 0, "ms");
  bench::PrintValue(n + ": chat lines arrived of " + std::to_string(expected), double(all.size()), "lines");
  bench::PrintValue(n + ": pictures shown of " + std::to_string(watched) + " watched", pictures, "pictures");
  bench::PrintValue(n + ": longest signal send queue", double(signalQueue), "messages");
  bench::PrintValue(n + ": longest video send queue", double(videoQueue), "messages");
  bench::PrintValue(n + ": video packets into the server", double(packetsIn) / seconds, "per s");
  bench::PrintValue(n + ": video packets out of the server", double(packetsOut) / seconds, "per s");
  bench::PrintValue(n + ": video packets the server threw away", double(dropped) / seconds, "per s");

  for (const auto& m : members) {
    m->engine->StopVideoEngine();
    m->engine->LeaveConference();
  }
  members.clear();
  sim.Stop();
  return true;
}

} // namespace

int main(int argc, char** argv)
{
  std::vector<int> counts = { 2, 4, 8, 16 };
  if (argc > 1) {
    counts.clear();
    for (int i = 1; i < argc; ++i)
      counts.push_back(std::atoi(argv[i]));
  }
  for (int count : counts)
    if (!RunConference(count))
      return 1;
  return 0;
}
