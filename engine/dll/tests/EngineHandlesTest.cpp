// An engine gives back every system handle it took when it is destroyed: a
// terminal that joins, leaves and joins again (or a program that makes an
// engine per conference) must not grow its handle table each time. The
// handles are counted by kind from the process's own table, after one
// engine has lived and died so that what the process sets up once (sockets,
// the thread pool, the stand-ins' own state) is there before counting.
#include <windows.h>
#include <winternl.h>

#include "KIVProtocol.h"
#include "QuietSink.h"

#include <KivSim.h>

#include <ptlib.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

namespace {

using std::chrono::milliseconds;

const uint32_t kConferenceId = 6;
const uint32_t kUserId = 7;
const uint32_t kMemberId = (kConferenceId << 16) | kUserId;

bool WaitUntil(const std::function<bool()>& condition, milliseconds timeout = milliseconds(10000))
{
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= end)
      return condition();
    std::this_thread::sleep_for(milliseconds(5));
  }
  return true;
}

// The process's handles by kind ("Event", "Semaphore", "Thread", ...):
// every handle value is tried, as this system's handle count is not
// reliable under every Windows layer.
std::map<std::wstring, int> HandlesByKind()
{
  std::map<std::wstring, int> kinds;
  alignas(8) unsigned char buffer[1024];
  for (ULONG_PTR value = 4; value < 0x40000; value += 4) {
    HANDLE handle = reinterpret_cast<HANDLE>(value);
    DWORD flags = 0;
    if (!GetHandleInformation(handle, &flags))
      continue;
    ULONG length = 0;
    if (NtQueryObject(handle, static_cast<OBJECT_INFORMATION_CLASS>(2 /* type */), buffer,
                      sizeof buffer, &length) >= 0) {
      const UNICODE_STRING* name = reinterpret_cast<const UNICODE_STRING*>(buffer);
      ++kinds[std::wstring(name->Buffer, name->Length / sizeof(wchar_t))];
    }
    else {
      ++kinds[L"(unknown)"];
    }
  }
  return kinds;
}

std::string Describe(const std::map<std::wstring, int>& kinds)
{
  std::ostringstream text;
  for (const auto& kind : kinds)
    text << std::string(kind.first.begin(), kind.first.end()) << '=' << kind.second << ' ';
  return text.str();
}

class EngineHandlesTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    kivsim::SimConfig simConfig;
    simConfig.AddAccount("carol", "pass", "Carol", kUserId);
    kivsim::Conference conference;
    conference.id = kConferenceId;
    conference.name = "Board";
    simConfig.AddConference(conference);
    std::string error;
    ASSERT_TRUE(sim.Start(simConfig, &error)) << error;
    configPath = "engine-handles-" + std::to_string(sim.ManagerPort()) + ".ini";
    config.reset(new PConfig(configPath.c_str(), "PARAMS"));
  }

  void TearDown() override
  {
    config.reset();
    std::remove(configPath.c_str());
  }

  // One life of an engine as a terminal lives it: log in, join, voice on,
  // leave, log out, destroyed. The camera stays off: the video library's
  // engine is made once by each engine and kept for the process's life (it
  // is never destroyed), so what it holds is the library's, not the
  // engine's.
  void LiveOnce()
  {
    QuietSink sink;
    CKIVProtocol* engine = CreateKIVProtocol(config.get());
    ASSERT_NE(engine, nullptr);
    ASSERT_EQ(engine->LoginToManager("carol", "pass", sim.ManagerAddress().c_str()), 0);
    ASSERT_EQ(engine->JoinConference(sim.ListenAddress().c_str(), sim.SignalPort(), sim.VideoPort(),
                                     0, sim.AudioPort(), static_cast<int>(kMemberId), "Carol",
                                     false, "", 0),
              0);
    engine->SetMCUCallback(&sink);
    EXPECT_EQ(engine->StartAudio(-2, -2, 0, false, false, false, false, 0), 0);
    engine->StopAudio();
    engine->LeaveConference();
    engine->LogoutFromManager();
    DestoryKIVProtocol(engine);
    // The simulator's side of every connection is closed too, so that its
    // own handles are back where they were.
    ASSERT_TRUE(WaitUntil([&] {
      size_t accepted = 0, closed = 0;
      for (const kivsim::ConnectionEvent& event : sim.Events()) {
        accepted += event.kind == kivsim::EventKind::Accepted;
        closed += event.kind == kivsim::EventKind::Closed;
      }
      return accepted == closed;
    }));
  }

  kivsim::Simulator sim;
  std::string configPath;
  std::unique_ptr<PConfig> config;
};

TEST_F(EngineHandlesTest, EveryHandleAnEngineTookIsGivenBackWhenItIsDestroyed)
{
  LiveOnce();
  if (HasFatalFailure())
    return;
  const std::map<std::wstring, int> before = HandlesByKind();
  const int lives = 4;
  for (int life = 0; life < lives && !HasFatalFailure(); ++life)
    LiveOnce();
  const std::map<std::wstring, int> after = HandlesByKind();
  // A handle left by every engine is one more per life at least. The
  // thread library makes an event of its own the first time two of its
  // threads meet on its lock, once in the process's life and at any moment:
  // one more of a kind is allowed for that. The runtime's mutexes (the
  // stand-ins' and the simulator's here) take an event when two threads
  // first meet on one and keep it: events only when that happened, which
  // is fewer than one an engine.
  for (const auto& kind : after) {
    const auto was = before.find(kind.first);
    const int grown = kind.second - (was == before.end() ? 0 : was->second);
    EXPECT_LE(grown, kind.first == L"Event" ? lives - 1 : 1) << std::string(kind.first.begin(), kind.first.end()) << " handles grew by "
                        << grown << " over " << lives << " engines\nbefore: " << Describe(before)
                        << "\nafter:  " << Describe(after);
  }
}

}  // namespace
