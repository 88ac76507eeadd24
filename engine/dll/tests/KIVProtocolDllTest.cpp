// The engine as its callers see it: created through kivprotocol.dll's
// exports and driven through CKIVProtocol and the callback interfaces only,
// against the conference-server simulator. On Windows this program links
// nothing of the engine but the DLL's import library; natively it is built
// with the exports' source.
#if defined(_WIN32)
#include <windows.h>
#include <winternl.h>
#endif

#include "KIVProtocol.h"
#include "MCUCallback.h"
#include "MGRCallback.h"
#include "QuietSink.h"

#include <KivSim.h>

#include <ptlib.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <list>
#include <map>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using std::chrono::milliseconds;

const uint32_t kConferenceId = 6;
const uint32_t kUserId = 7;
const uint32_t kMemberId = (kConferenceId << 16) | kUserId;  // 393223
const uint32_t kOtherMember = (kConferenceId << 16) | 8;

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

// Records the conference events this program is told of, with their threads.
class RecordingMCUCallback : public QuietSink
{
public:
  void OnMCUDisconnected() override { Record("disconnected"); }
  void OnKickedByChairman() override { Record("kicked"); }

  std::vector<std::pair<std::string, std::thread::id>> Events() const
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_events;
  }

private:
  void Record(const char* name)
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_events.emplace_back(name, std::this_thread::get_id());
  }

  mutable std::mutex m_mutex;
  std::vector<std::pair<std::string, std::thread::id>> m_events;
};

// An engine destroyed through the export, also when a test stops early.
typedef std::unique_ptr<CKIVProtocol, void (*)(CKIVProtocol*)> EngineHolder;

class SilentMGRCallback : public CMGRCallback
{
public:
  void OnConferenceListUpdated(std::list<ConferenceRecord>) override {}
  void OnConferenceOnlineNumsUpdated(int, int) override {}
  void OnMGROnlineMemberListUpdated(std::list<OnlineUserRecord>) override {}
  void OnJoinConference(int, const PString&) override {}
  void OnClusterServerListUpdated(std::list<ServerRecord>) override {}
};

class KIVProtocolDllTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    kivsim::SimConfig config;
    config.AddAccount("carol", "pass", "Carol", kUserId);
    kivsim::Conference conference;
    conference.id = kConferenceId;
    conference.name = "Board";
    config.AddConference(conference);
    std::string error;
    ASSERT_TRUE(sim.Start(config, &error)) << error;

    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    configPath = std::string("kivprotocol-dll-") + test->name() + "-" +
                 std::to_string(sim.ManagerPort()) + ".ini";
    this->config.reset(new PConfig(configPath.c_str(), "PARAMS"));
  }

  void TearDown() override
  {
    config.reset();
    std::remove(configPath.c_str());
  }

  int Join(CKIVProtocol& engine)
  {
    return engine.JoinConference(sim.ListenAddress().c_str(), sim.SignalPort(), sim.VideoPort(),
                                 0, sim.AudioPort(), static_cast<int>(kMemberId), "Carol", false,
                                 "", 0);
  }

  // Every connection the simulator accepted is closed again.
  bool AllConnectionsClosed()
  {
    return WaitUntil([&] {
      size_t accepted = 0;
      size_t closed = 0;
      for (const kivsim::ConnectionEvent& event : sim.Events()) {
        accepted += event.kind == kivsim::EventKind::Accepted;
        closed += event.kind == kivsim::EventKind::Closed;
      }
      return accepted > 0 && accepted == closed;
    });
  }

  bool SendKick(uint32_t removed)
  {
    return sim.SendRawToMember(kMemberId, kivsim::kSignalChannel, 2000031, "", kOtherMember,
                               removed);
  }

  kivsim::Simulator sim;
  std::string configPath;
  std::unique_ptr<PConfig> config;
};

TEST_F(KIVProtocolDllTest, DestroyingNullDoesNothing)
{
  DestoryKIVProtocol(nullptr);
  EngineHolder engine(CreateKIVProtocol(config.get()), &DestoryKIVProtocol);
  ASSERT_NE(engine, nullptr);
  DestoryKIVProtocol(nullptr);
  EXPECT_EQ(engine->GetSessionState(), 0);  // the other engine is untouched
  DestoryKIVProtocol(engine.release());
}

TEST_F(KIVProtocolDllTest, AFreshEngineRefusesConferenceRequests)
{
  EngineHolder engine(CreateKIVProtocol(config.get()), &DestoryKIVProtocol);
  ASSERT_NE(engine, nullptr);
  EXPECT_FALSE(engine->IsLoggedInToManager());
  EXPECT_FALSE(engine->IsInConference());
  EXPECT_EQ(engine->GetSessionState(), 0);
  std::list<ConferenceRecord> conferences;
  EXPECT_EQ(engine->GetConferenceList(conferences), 52);
  EXPECT_EQ(engine->OpenMemberVideo(static_cast<int>(kOtherMember), 0, nullptr, true), 18);
  EXPECT_EQ(engine->KickMember(static_cast<int>(kOtherMember)), 18);
  EXPECT_EQ(engine->SendChatMessage(0, "hi", ChatFormat()), 18);
  EXPECT_EQ(engine->GetLocalMemberId(), -1);
  EXPECT_FALSE(engine->IsChairman());
  DestoryKIVProtocol(engine.release());
  EXPECT_TRUE(sim.Messages().empty());
}

TEST_F(KIVProtocolDllTest, LogsInJoinsReceivesLeavesAndLogsOut)
{
  // The sinks outlive the engine, which calls them until it is destroyed.
  RecordingMCUCallback conference;
  SilentMGRCallback manager;
  EngineHolder holder(CreateKIVProtocol(config.get()), &DestoryKIVProtocol);
  CKIVProtocol* engine = holder.get();
  ASSERT_NE(engine, nullptr);

  ASSERT_EQ(engine->LoginToManager("carol", "pass", sim.ManagerAddress().c_str()), 0);
  EXPECT_TRUE(engine->IsLoggedInToManager());
  engine->SetMGRCallback(&manager);

  ASSERT_EQ(Join(*engine), 0);
  EXPECT_TRUE(engine->IsInConference());
  EXPECT_EQ(engine->GetSessionState(), 1);
  ConferenceRecord info;
  ASSERT_EQ(engine->GetConferenceInfo(&info), 0);
  EXPECT_EQ(info.id, static_cast<int32_t>(kConferenceId));
  EXPECT_EQ(info.ownMemberId, static_cast<int32_t>(kMemberId));

  // Removals of this terminal sent before the client's sink exists wait;
  // the removal of another member is no event here.
  ASSERT_TRUE(SendKick(kMemberId));
  ASSERT_TRUE(SendKick(kOtherMember));
  ASSERT_TRUE(SendKick(kMemberId));

  engine->SetMCUCallback(&conference);
  ASSERT_TRUE(WaitUntil([&] { return conference.Events().size() >= 2; }));
  // A third removal, sent after the sink exists, comes after anything the
  // other member's removal could have caused.
  ASSERT_TRUE(SendKick(kMemberId));
  ASSERT_TRUE(WaitUntil([&] { return conference.Events().size() >= 3; }));
  std::vector<std::pair<std::string, std::thread::id>> events = conference.Events();
  ASSERT_EQ(events.size(), 3u);
  for (const auto& event : events) {
    EXPECT_EQ(event.first, "kicked");
    EXPECT_EQ(event.second, events[0].second);
  }
  EXPECT_NE(events[0].second, std::this_thread::get_id());  // the processor's thread

  uint64_t before = sim.LastSeq();
  engine->LeaveConference();
  EXPECT_FALSE(engine->IsInConference());
  EXPECT_EQ(engine->GetSessionState(), 1);
  auto leave = sim.WaitForMessage(kivsim::e_msg_leave_conference, milliseconds(5000), before);
  ASSERT_TRUE(leave.has_value());
  EXPECT_EQ(leave->senderId(), kMemberId);
  EXPECT_EQ(leave->Item(0, 0), "393223");

  before = sim.LastSeq();
  engine->LogoutFromManager();
  EXPECT_FALSE(engine->IsLoggedInToManager());
  auto logout = sim.WaitForMessage(kivsim::e_msg_logout, milliseconds(5000), before);
  ASSERT_TRUE(logout.has_value());
  EXPECT_EQ(logout->senderId(), kUserId);

  DestoryKIVProtocol(holder.release());
  EXPECT_TRUE(sim.ProtocolErrors().empty());
}

TEST_F(KIVProtocolDllTest, DestroyingALiveEngineLeavesAndLogsOutFirst)
{
  RecordingMCUCallback conference;
  SilentMGRCallback manager;
  EngineHolder holder(CreateKIVProtocol(config.get()), &DestoryKIVProtocol);
  ASSERT_NE(holder, nullptr);
  ASSERT_EQ(holder->LoginToManager("carol", "pass", sim.ManagerAddress().c_str()), 0);
  ASSERT_EQ(Join(*holder), 0);
  holder->SetMCUCallback(&conference);
  holder->SetMGRCallback(&manager);

  DestoryKIVProtocol(holder.release());
  EXPECT_TRUE(sim.WaitForMessage(kivsim::e_msg_leave_conference, milliseconds(5000)).has_value());
  EXPECT_TRUE(sim.WaitForMessage(kivsim::e_msg_logout, milliseconds(5000)).has_value());
  // Every connection of the engine is closed by then.
  EXPECT_TRUE(AllConnectionsClosed());
  EXPECT_TRUE(conference.Events().empty());
}

#if defined(_WIN32)
// What kivprotocol.dll's import table asks of each outside and module
// library, by library (lower case) and name.
std::map<std::string, std::set<std::string>> ImportsOfTheEngine()
{
  std::map<std::string, std::set<std::string>> imports;
  const BYTE* base = reinterpret_cast<const BYTE*>(GetModuleHandleW(L"kivprotocol.dll"));
  if (base == nullptr)
    return imports;
  const IMAGE_DOS_HEADER* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const IMAGE_NT_HEADERS* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& table = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  for (const IMAGE_IMPORT_DESCRIPTOR* library =
           reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + table.VirtualAddress);
       library->Name != 0; ++library) {
    std::string name = reinterpret_cast<const char*>(base + library->Name);
    for (char& c : name)
      c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    std::set<std::string>& names = imports[name];
    const DWORD thunks = library->OriginalFirstThunk != 0 ? library->OriginalFirstThunk : library->FirstThunk;
    for (const IMAGE_THUNK_DATA* thunk = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + thunks);
         thunk->u1.AddressOfData != 0; ++thunk) {
      if (IMAGE_SNAP_BY_ORDINAL(thunk->u1.Ordinal))
        names.insert("#" + std::to_string(IMAGE_ORDINAL(thunk->u1.Ordinal)));
      else
        names.insert(reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + thunk->u1.AddressOfData)->Name);
    }
  }
  return imports;
}

// A real installation puts the real libraries beside the engine under the
// same names: the engine may ask each for its factory and destroy exports
// and nothing else, or it would not load.
TEST(KIVProtocolDllImports, TheEngineAsksEachOutsideLibraryOnlyForItsFactoryAndDestroyExports)
{
  const std::map<std::string, std::set<std::string>> expected = {
    { "plax.dll", { "KIV_CreateWhiteboard", "KIV_DestoryWhiteboard" } },
    { "brovix.dll", { "KIV_CreateWebShare", "KIV_DestoryWebShare" } },
    { "deskcast.dll", { "KIV_CreateAppSharer", "KIV_DestoryAppSharer" } },
    { "parcello.dll", { "KIV_CreateFileShare", "KIV_DestoryFileShare" } },
    { "tallyra.dll", { "KIV_CreateVote", "KIV_DestoryVote" } },
    { "moviro.dll", { "KIV_CreateFFPlayer", "KIV_DestoryFFPlayer" } },
    { "gimbalo.dll", { "KIV_CreatePTZControl" } },
    { "capturo.dll", { "CreateNewRecoder" } },
    { "lumatrix.dll", { "_Z20CreateNewVideoEnginev" } },  // CreateNewVideoEngine()
    { "sonarel.dll", { "_ZN22IConferenceVoiceEngine12CreateEngineEv",         // ::CreateEngine()
                       "_ZN22IConferenceVoiceEngine13DestroyEngineEPS_" } },  // ::DestroyEngine(...)
  };
  const std::map<std::string, std::set<std::string>> imports = ImportsOfTheEngine();
  ASSERT_FALSE(imports.empty()) << "kivprotocol.dll is not loaded";
  for (const auto& library : expected) {
    SCOPED_TRACE(library.first);
    const auto found = imports.find(library.first);
    ASSERT_NE(found, imports.end());
    EXPECT_EQ(found->second, library.second);
  }
}
#endif


#if defined(_WIN32)
// An engine gives back every system handle it took when it is destroyed: a
// program that makes an engine per conference must not grow its handle
// table each time. The handles are counted by kind from the process's own
// table, after one engine has lived and died so that what the process sets
// up once (sockets, the thread pool, the stand-ins' own state) is there
// before counting.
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

class KIVProtocolDllHandlesTest : public KIVProtocolDllTest
{
protected:
  // One life of an engine as a terminal lives it: log in, join, voice on,
  // leave, log out, destroyed. The camera stays off: the video library's
  // engine is made once by each engine and kept for the process's life (it
  // is never destroyed), so what it holds is the library's, not the
  // engine's.
  void LiveOnce()
  {
    RecordingMCUCallback sink;
    CKIVProtocol* engine = CreateKIVProtocol(config.get());
    ASSERT_NE(engine, nullptr);
    ASSERT_EQ(engine->LoginToManager("carol", "pass", sim.ManagerAddress().c_str()), 0);
    ASSERT_EQ(Join(*engine), 0);
    engine->SetMCUCallback(&sink);
    EXPECT_EQ(engine->StartAudio(-2, -2, 0, false, false, false, false, 0), 0);
    engine->StopAudio();
    engine->LeaveConference();
    engine->LogoutFromManager();
    DestoryKIVProtocol(engine);
    // The simulator's side of every connection is closed too, so that its
    // own handles are back where they were.
    ASSERT_TRUE(AllConnectionsClosed());
  }

};

TEST_F(KIVProtocolDllHandlesTest, EveryHandleAnEngineTookIsGivenBackWhenItIsDestroyed)
{
  LiveOnce();
  if (HasFatalFailure())
    return;
  const int lives = 4;
  // The table after the first engine, then after each later one.
  std::vector<std::map<std::wstring, int>> tables{ HandlesByKind() };
  for (int life = 0; life < lives && !HasFatalFailure(); ++life) {
    LiveOnce();
    tables.push_back(HandlesByKind());
  }
  if (HasFatalFailure())
    return;
  const auto count = [](const std::map<std::wstring, int>& table, const std::wstring& kind) {
    const auto found = table.find(kind);
    return found == table.end() ? 0 : found->second;
  };
  // A handle an engine leaves behind is there once more after every life.
  // Some handles come once and stay for the life of a thread that outlives
  // the engines, whenever that thread first needs them: Wine's sockets make
  // an event for a thread the first time it waits on one of them, and the
  // thread library one the first time two threads meet on its lock. Those
  // come in some lives, on a busy machine in later ones too, not in every
  // one, and a few at a time.
  for (const auto& kind : tables.back()) {
    int grown = 0;
    int livesThatGrewIt = 0;
    for (int life = 1; life <= lives; ++life) {
      const int step = count(tables[life], kind.first) - count(tables[life - 1], kind.first);
      grown += step;
      livesThatGrewIt += step > 0 ? 1 : 0;
    }
    const std::string name(kind.first.begin(), kind.first.end());
    std::ostringstream steps;
    for (const auto& table : tables)
      steps << "\n  " << Describe(table);
    EXPECT_LT(livesThatGrewIt, lives) << name << " handles grew in every one of " << lives
                                      << " engines' lives; the table after each:" << steps.str();
    EXPECT_LE(grown, kind.first == L"Event" ? lives : 1)
      << name << " handles grew by " << grown << " over " << lives
      << " engines; the table after each:" << steps.str();
  }
}

#endif

}  // namespace
