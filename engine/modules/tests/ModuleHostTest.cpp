// The module host: each module made through its library's export and set
// up in its fixed order with the configuration's values and defaults, a
// missing library leaving the module out, modules destroyed while the
// receive threads and the dispatcher keep calling them, the module
// callbacks' sends, and the choice of the best media server.
#include "EngineTestSupport.h"
#include "EventLog.h"
#include "QuietModules.h"

#include "ModuleFactories.h"

#include <KivSimWire.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace enginetest;

// The own member id as an int, so expected calls can be built with Call exactly as the fake
// modules record their int or uint32_t setter arguments.
const int kOwn = static_cast<int>(SimSetup::kAliceMember);

EventLog g_calls;  // what the fake modules were told, in order

// Every fake module setter goes through here, so one shared log holds the calls of all five module
// kinds in the order the engine made them.
void Record(const std::string& call) { g_calls.Add(call); }
// The expectations compare exact vectors after each step, so each test reads only the calls made
// since its previous TakeCalls; SetUp takes once to drop whatever joining recorded.
std::vector<std::string> TakeCalls() { return g_calls.Take(); }

// Called with the right each time the fake whiteboard is told it, on the
// telling thread, when a test sets it.
std::function<void(bool)> g_whiteboardRightHook;

// Each setter is recorded as text with its argument, so a test can check both the order and the
// values the engine used. SetCallback records only whether a callback was given, as 1 or 0.
class FakeWhiteboard : public QuietWhiteboard
{
public:
  void SetLocalId(uint32_t id) override { Record(Call("Whiteboard.SetLocalId", id)); }
  void SetPrintFolder(const char* folder) override { Record(Call("Whiteboard.SetPrintFolder", folder)); }
  void Refresh(uint32_t id) override { Record(Call("Whiteboard.Refresh", id)); }
  void ShareScreen() override { Record("Whiteboard.ShareScreen()"); }
  void SetMaxPrintPages(uint32_t pages) override { Record(Call("Whiteboard.SetMaxPrintPages", pages)); }
  void SetCallback(CPlaxCallback* callback) override { Record(Call("Whiteboard.SetCallback", callback != nullptr)); }
  void SetOperateRight(bool granted) override
  {
    // Recorded before the hook runs, so the call is in the log even while the hook blocks the
    // telling thread.
    Record(Call("Whiteboard.SetOperateRight", granted));
    if (g_whiteboardRightHook)
      g_whiteboardRightHook(granted);
  }
};

class FakeAppShare : public QuietAppShare
{
public:
  // The same recording scheme as the whiteboard; the engine's order for this module puts the audit
  // right and prompt sound before the local id.
  void SetLocalId(int id) override { Record(Call("AppShare.SetLocalId", id)); }
  void SetAuditControlRight(bool on) override { Record(Call("AppShare.SetAuditControlRight", on)); }
  void SetPromptSound(const char* wave) override { Record(Call("AppShare.SetPromptSound", wave)); }
  void SetShowExtraInfo(bool on) override { Record(Call("AppShare.SetShowExtraInfo", on)); }
  void SetCallback(CAppShareCallback* callback) override { Record(Call("AppShare.SetCallback", callback != nullptr)); }
  void SetOperateRight(bool granted) override { Record(Call("AppShare.SetOperateRight", granted)); }
};

class FakeFileShare : public QuietFileShare
{
public:
  // Setters of the file-sharing module, recorded so the test can see the download folder and size
  // limit taken from the configuration.
  void SetLocalId(int id) override { Record(Call("FileShare.SetLocalId", id)); }
  void SetDownloadFolder(const char* folder) override { Record(Call("FileShare.SetDownloadFolder", folder)); }
  void SetMaxTransferFileSize(int size) override { Record(Call("FileShare.SetMaxTransferFileSize", size)); }
  void SetCallback(CFileShareCallback* callback) override { Record(Call("FileShare.SetCallback", callback != nullptr)); }
  void SetOperateRight(bool granted) override { Record(Call("FileShare.SetOperateRight", granted)); }
};

// A voting module that checks it is never called once its destruction
// has begun.
class FakeVote : public QuietVote
{
public:
  // Set in the destructor so a ReceiveAction that still arrives afterwards reports a failure
  // instead of passing silently.
  ~FakeVote() override { destroyed = true; }
  void SetLocalUser(int id, const char* name) override { Record(Call("Vote.SetLocalUser", id, name)); }
  void ReceiveAction(const void*, int) override
  {
    if (destroyed)
      ADD_FAILURE() << "a record reached a destroyed voting module";
    // The destruction test waits on this count to know records are really flowing before it
    // destroys the module.
    ++received;
  }
  void SetCallback(CVoteCallback* callback) override { Record(Call("Vote.SetCallback", callback != nullptr)); }
  void SetOperateRight(bool granted) override { Record(Call("Vote.SetOperateRight", granted)); }
  // Atomic because the destroying thread writes it while the dispatcher thread reads it in
  // ReceiveAction.
  std::atomic<bool> destroyed{ false };
  std::atomic<int> received{ 0 };
};

class FakePlayer : public QuietPlayer
{
public:
  // Marks destruction, as FakeVote does, for the receive thread's playback actions.
  ~FakePlayer() override { destroyed = true; }
  void SetLocalId(int id) override { Record(Call("FFplay.SetLocalId", id)); }
  void ReceiveAction(const void*, int) override
  {
    if (destroyed)
      ADD_FAILURE() << "an action reached a destroyed media player";
    ++received;
    // Yielding inside the call widens the window in which a destruction on another thread could
    // overlap a call in progress.
    std::this_thread::yield();
  }
  void SetCallback(CFFCallback* callback) override { Record(Call("FFplay.SetCallback", callback != nullptr)); }
  void SetOperateRight(bool granted) override { Record(Call("FFplay.SetOperateRight", granted)); }
  std::atomic<bool> destroyed{ false };
  std::atomic<int> received{ 0 };
};

// Counts Destroy calls across every module kind and every test, so tests compare it with a value
// read beforehand rather than with an absolute number.
std::atomic<int> g_destroyed{ 0 };
// One creator per module kind: builds the fake and returns it as the interface the factory table
// expects.
template <class Interface, class Fake>
Interface* Make() { return new Fake; }
template <class Interface>
void Destroy(Interface* module)
{
  // Counted before the delete, so the count covers every module the engine hands back to its
  // factory.
  ++g_destroyed;
  // Deletes through the interface pointer; the fakes override the destructor, so their own
  // destructor runs and sets destroyed.
  delete module;
}

// Create and destroy pairs in the order of ModuleFactories' members. The null pair for shared
// browsing makes CreateWebShare return null, which the first test checks.
const ModuleFactories kFakes = {
  &Make<CWhiteboard, FakeWhiteboard>, &Destroy<CWhiteboard>,
  nullptr, nullptr,  // no shared browser in this build
  &Make<CAppShare, FakeAppShare>, &Destroy<CAppShare>,
  &Make<CFileShare, FakeFileShare>, &Destroy<CFileShare>,
  &Make<CVote, FakeVote>, &Destroy<CVote>,
  &Make<CFFplay, FakePlayer>, &Destroy<CFFplay>,
};

// The real engine with its module factories replaced by the fakes, plus accessors for the
// protected state the tests need to set or inspect.
class HostEngine : public CKIVProtocolImpl
{
public:
  explicit HostEngine(PConfig* config) : CKIVProtocolImpl(config) {}
  // Leaving the conference here, while the derived object is still whole, stops the engine's
  // threads before the members they use go away.
  ~HostEngine() override { LeaveConference(); }
  // Stores the sink straight into the member through which the dispatcher hands conference
  // messages on.
  void SetSinkOnly(CMCUCallback* sink) { m_pMCUCallback = sink; }
  CMemberMgr& Members() { return *m_pMemberMgr; }
  void SetChairmanId(int id) { m_chairmanId = id; }
  // Kept as 1 or 0 because m_chairmanSync is an integer flag.
  void SetSync(bool on) { m_chairmanSync = on ? 1 : 0; }

protected:
  // Every Create and Destroy call of the engine takes its functions from this table, so no module
  // library is loaded.
  const ModuleFactories& GetModuleFactories() override { return kFakes; }
};

class ModuleHostTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    std::string error;
    // A failed start aborts SetUp, and so the test, with the simulator's error text.
    ASSERT_TRUE(sim.Start(SimSetup::Config(), &error)) << error;
    engine.reset(new HostEngine(config.Get()));
    // Joins as Alice, so kOwn and the name "Alice" are what the modules are given as the local
    // user.
    ASSERT_EQ(JoinSim(*engine, sim, SimSetup::kAliceMember, "Alice"), 0);
    engine->SetSinkOnly(&sink);  // the dispatcher hands conference messages on
    TakeCalls();
  }
  // Destroys the engine, and so leaves the conference, while the simulator it talks to is still
  // running.
  void TearDown() override { engine.reset(); }

  kivsim::Simulator sim;
  TempConfig config{"modulehost"};
  ::testing::NiceMock<MockMCUCallback> sink;
  // Declared after the simulator and the configuration, so even without TearDown it would be
  // destroyed before them.
  std::unique_ptr<HostEngine> engine;
};

TEST_F(ModuleHostTest, ModulesAreSetUpInTheirOrderWithTheConfigurationAndItsDefaults)
{
  // Values set before the modules are made, because each module reads its configuration when it is
  // created.
  config.Get()->SetString("virtual_print_folder", "C:\\print");
  config.Get()->SetString("download_folder", "D:\\down");
  config.Get()->SetInteger("max_transfer_file_size", 4096);
  config.Get()->SetInteger("appshare_audit_control_right", 1);
  config.Get()->SetString("system_prompt_sound", "ding.wav");

  CWhiteboard* whiteboard = engine->CreateWhiteboard();
  ASSERT_NE(whiteboard, nullptr);
  // The whiteboard's order: local id, print folder, page limit, then the callback last, after
  // every setting is in place.
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{
                             Call("Whiteboard.SetLocalId", kOwn), "Whiteboard.SetPrintFolder(C:\\print)",
                             "Whiteboard.SetMaxPrintPages(100)", "Whiteboard.SetCallback(1)" }))
      << "max_virtual_print_pages absent: 100";
  // A null factory yields no module rather than a failure of the whole host.
  EXPECT_EQ(engine->CreateWebShare(), nullptr) << "no shared-browsing library";
  CAppShare* appShare = engine->CreateAppShare();
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{
                             "AppShare.SetAuditControlRight(1)", "AppShare.SetPromptSound(ding.wav)",
                             Call("AppShare.SetLocalId", kOwn), "AppShare.SetShowExtraInfo(0)",
                             "AppShare.SetCallback(1)" }));
  CFileShare* fileShare = engine->CreateFileShare();
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{
                             Call("FileShare.SetLocalId", kOwn), "FileShare.SetDownloadFolder(D:\\down)",
                             "FileShare.SetMaxTransferFileSize(4096)", "FileShare.SetCallback(1)" }));
  CVote* vote = engine->CreateVote();
  // The voting module gets the own id together with the joined name in one call.
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{ Call("Vote.SetLocalUser", kOwn, "Alice"),
                                                     "Vote.SetCallback(1)" }));
  CFFplay* player = engine->CreateFFPlayer();
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{ Call("FFplay.SetLocalId", kOwn),
                                                     "FFplay.SetCallback(1)" }));

  // 0 means the module was there and was told; once it is destroyed the same calls return 1.
  EXPECT_EQ(engine->CaptureScreenToWhiteboard(), 0);
  EXPECT_EQ(engine->SetAppShareShowExtraInfo(true), 0);
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{ "Whiteboard.ShareScreen()", "AppShare.SetShowExtraInfo(1)" }));

  // Read first because g_destroyed is shared with the other tests.
  const int before = g_destroyed;
  engine->DestroyWhiteboard(nullptr);
  EXPECT_EQ(g_destroyed, before) << "a null module changes nothing";
  engine->DestroyWhiteboard(whiteboard);
  engine->DestroyAppShare(appShare);
  engine->DestroyFileShare(fileShare);
  engine->DestroyVote(vote);
  engine->DestroyFFPlayer(player);
  // Five destroys, one per module, each through its own factory function.
  EXPECT_EQ(g_destroyed, before + 5);
  EXPECT_EQ(engine->CaptureScreenToWhiteboard(), 1) << "no whiteboard any more";
  EXPECT_EQ(engine->SetAppShareAuditControlRight(true), 1);
  EXPECT_EQ(engine->SetAppShareShowExtraInfo(true), 1);
}

// A module keeps the right it starts with (granted) until the server's
// first data-right list: a server that lists nobody until somebody is
// granted the right must not leave this member unable to draw, browse,
// share a file, vote or play media. Once a list has come, a module made
// later is told what it gave the modules made before; a later list changes
// it, and leaving the conference forgets it.
TEST_F(ModuleHostTest, AModuleKeepsItsStartingRightUntilTheFirstDataRightList)
{
  // Keeps only the operate-right calls, since other setter calls also land in the log.
  auto rightCalls = [](const std::vector<std::string>& calls) {
    std::vector<std::string> rights;
    for (const std::string& call : calls)
      if (call.find(".SetOperateRight(") != std::string::npos)
        rights.push_back(call);
    return rights;
  };
  // The server's list, and a message behind it: once the processor has
  // passed that one, the list has been handled.
  TraceCapture trace;
  // The second injected message is processed after the list, so a rise in this trace's count shows
  // the list has been handled.
  const char* const passed = "Processing message from mcu -> e_msg_allow_create_voting";
  auto list = [&](const std::string& holders) {
    // Counts taken before injecting, so a trace left by an earlier list is not mistaken for this
    // one.
    const size_t before = trace.Count(passed);
    // The list arrives as a single item holding the holders' ids; an empty string lists nobody.
    Inject(*engine, 2000054, 0, 0, kivsim::BuildBody({ { holders } }));
    Inject(*engine, 2000047);
    EXPECT_TRUE(WaitUntil([&] { return trace.Count(passed) == before + 1; }));
  };

  CWhiteboard* whiteboard = engine->CreateWhiteboard();
  ASSERT_NE(whiteboard, nullptr);
  CVote* vote = engine->CreateVote();
  ASSERT_NE(vote, nullptr);
  // Both modules exist, but without a list neither has been told to drop its starting right.
  EXPECT_TRUE(rightCalls(TakeCalls()).empty()) << "no data-right list yet: the starting right stands";

  MemberRecord own;
  own.memberId = kOwn;
  own.name = "Alice";
  // Puts the own member into the member list before any data-right list arrives.
  engine->Members().UpdateMemberList({ own });
  list("");
  // Only the two modules that exist are told, and they are told 0 because the own id is not in the
  // list.
  EXPECT_EQ(rightCalls(TakeCalls()),
            (std::vector<std::string>{ "Whiteboard.SetOperateRight(0)", "Vote.SetOperateRight(0)" }));
  CFileShare* fileShare = engine->CreateFileShare();
  ASSERT_NE(fileShare, nullptr);
  // A module made after a list is told that list's outcome as soon as it is created.
  EXPECT_EQ(rightCalls(TakeCalls()), (std::vector<std::string>{ "FileShare.SetOperateRight(0)" }))
      << "made after a list that took the right";

  list(kivsim::NumberText(static_cast<uint32_t>(kOwn)));
  // Told in a fixed module order, whiteboard, file sharing, vote, not in the order they were
  // created.
  EXPECT_EQ(rightCalls(TakeCalls()),
            (std::vector<std::string>{ "Whiteboard.SetOperateRight(1)", "FileShare.SetOperateRight(1)",
                                       "Vote.SetOperateRight(1)" }));
  CFFplay* player = engine->CreateFFPlayer();
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(rightCalls(TakeCalls()), (std::vector<std::string>{ "FFplay.SetOperateRight(1)" }));

  // A new conference starts without a list again.
  engine->LeaveConference();
  ASSERT_EQ(JoinSim(*engine, sim, SimSetup::kAliceMember, "Alice"), 0);
  engine->SetSinkOnly(&sink);
  TakeCalls();
  CAppShare* appShare = engine->CreateAppShare();
  ASSERT_NE(appShare, nullptr);
  EXPECT_TRUE(rightCalls(TakeCalls()).empty()) << "the last conference's list is forgotten";

  // Modules made in the earlier conference are still handed back through this engine.
  engine->DestroyWhiteboard(whiteboard);
  engine->DestroyVote(vote);
  engine->DestroyFileShare(fileShare);
  engine->DestroyFFPlayer(player);
  engine->DestroyAppShare(appShare);
}

// A module may answer the own right on its window thread, the very thread
// that creates another module meanwhile: the creation goes on while the
// module is being told, and the new module ends with the right too.
TEST_F(ModuleHostTest, AModuleToldItsRightWhileAnotherIsMadeDoesNotStopTheMaking)
{
  TraceCapture trace;
  const char* const passed = "Processing message from mcu -> e_msg_allow_create_voting";
  CWhiteboard* whiteboard = engine->CreateWhiteboard();
  ASSERT_NE(whiteboard, nullptr);
  MemberRecord own;
  own.memberId = kOwn;
  own.name = "Alice";
  engine->Members().UpdateMemberList({ own });

  // The whiteboard, told on the processor, waits for the window thread
  // (here the test's) to have made the voting module.
  std::mutex mutex;
  std::condition_variable changed;
  bool whiteboardTold = false;
  bool voteMade = false;
  bool madeWhileTold = false;
  // Runs on the processor thread while the whiteboard is told its right: it signals the test, then
  // holds that thread for up to 10 s, waiting for the voting module to be made.
  g_whiteboardRightHook = [&](bool) {
    std::unique_lock<std::mutex> lock(mutex);
    whiteboardTold = true;
    changed.notify_all();
    // True only if the test thread finished CreateVote while this hook was still blocking the
    // processor; a creation that needed the processor would run into the timeout instead.
    madeWhileTold = changed.wait_for(lock, std::chrono::seconds(10), [&] { return voteMade; });
  };
  const size_t before = trace.Count(passed);
  Inject(*engine, 2000054, 0, 0, kivsim::BuildBody({ { kivsim::NumberText(static_cast<uint32_t>(kOwn)) } }));
  Inject(*engine, 2000047);
  {
    std::unique_lock<std::mutex> lock(mutex);
    // Waits until the processor is inside the hook, so the creation that follows really overlaps
    // it.
    ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return whiteboardTold; }));
  }
  // Made on the test thread, which plays the window thread, while the processor is held in the
  // hook.
  CVote* vote = engine->CreateVote();
  {
    std::lock_guard<std::mutex> lock(mutex);
    voteMade = true;
  }
  changed.notify_all();
  // The marker message shows the processor has finished the list after the hook returned.
  EXPECT_TRUE(WaitUntil([&] { return trace.Count(passed) == before + 1; }));
  // Cleared so later tests' whiteboards do not call into this test's dead locals.
  g_whiteboardRightHook = nullptr;
  {
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_TRUE(madeWhileTold) << "the voting module was made only once the whiteboard had been told";
  }
  std::vector<std::string> voteRights;
  for (const std::string& call : TakeCalls())
    if (call.rfind("Vote.SetOperateRight(", 0) == 0)
      voteRights.push_back(call);
  ASSERT_FALSE(voteRights.empty());
  // Whichever way it was told, at creation or by the list afterwards, the last word the voting
  // module got is the granted right.
  EXPECT_EQ(voteRights.back(), "Vote.SetOperateRight(1)");
  engine->DestroyVote(vote);
  engine->DestroyWhiteboard(whiteboard);
}

// Under AddressSanitizer natively: the receive thread's media-playback
// actions and the dispatcher's voting records keep coming while the
// modules are destroyed; none reaches a destroyed module.
TEST_F(ModuleHostTest, ModulesAreDestroyedSafelyWhileMessagesArrive)
{
  // Several rounds, because an overlap between a destruction and a call in flight only shows up
  // some of the time.
  for (int round = 0; round < 5; ++round) {
    FakePlayer* player = static_cast<FakePlayer*>(engine->CreateFFPlayer());
    FakeVote* vote = static_cast<FakeVote*>(engine->CreateVote());
    ASSERT_NE(player, nullptr);
    ASSERT_NE(vote, nullptr);
    std::atomic<bool> stop{ false };
    // The receive side: a second thread keeps injecting playback actions and voting records until
    // told to stop.
    std::thread receiver([&] {
      while (!stop) {
        Inject(*engine, 2000048, SimSetup::kBobMember, 0, "frame");  // handled at once
        Inject(*engine, 2000045, SimSetup::kBobMember, 0, "ballot"); // queued for the dispatcher
        std::this_thread::yield();
      }
    });
    // Destruction waits until both kinds of traffic are clearly reaching the modules, so it
    // happens under load.
    const bool flowing = WaitUntil([&] { return player->received > 20 && vote->received > 5; });
    EXPECT_TRUE(flowing) << player->received << " actions, " << vote->received << " records";
    // Both modules are destroyed while the injecting thread is still running; it is stopped only
    // afterwards.
    engine->DestroyFFPlayer(player);
    engine->DestroyVote(vote);
    stop = true;
    receiver.join();
    // Without traffic the round proves nothing, so the test ends after the failure is reported;
    // the thread has already been joined.
    if (!flowing)
      return;
  }
  // Drops the setup calls of all rounds, which this test does not check.
  TakeCalls();
}

TEST_F(ModuleHostTest, ScrollPositionsAreSentOnlyByTheSynchronisingChairman)
{
  CPlaxCallback* plax = engine.get();
  // The sequence mark makes WaitForMessage look only at messages sent after this point.
  const uint64_t mark = sim.LastSeq();
  engine->SetChairmanId(SimSetup::kBobMember);
  engine->SetSync(true);
  // Another member is chairman, so nothing is sent even with synchronising on.
  plax->SendScrollPosition(1, 2);
  EXPECT_FALSE(plax->CanBroadcast());
  engine->SetChairmanId(kOwn);
  engine->SetSync(false);
  // The own member is chairman but synchronising is off, so still nothing is sent.
  plax->SendScrollPosition(3, 4);
  EXPECT_FALSE(plax->CanBroadcast());
  engine->SetSync(true);
  EXPECT_TRUE(plax->CanBroadcast());
  plax->SendScrollPosition(5, 6);
  auto sent = sim.WaitForMessage(2000050, std::chrono::seconds(10), mark);
  ASSERT_TRUE(sent);
  // As the first two scrolls were refused, the only scroll message after the mark is the one
  // carrying 5 and 6.
  EXPECT_EQ(sent->groups, (kivsim::ParamGroups{ { "0", "5", "6" } })) << "the first scroll sent is the third";
}

TEST_F(ModuleHostTest, RawRecordsThatCannotTravelAreRefused)
{
  CVoteCallback* vote = engine.get();
  // A null record, a negative length and an overlong record are each refused before anything is
  // sent.
  EXPECT_FALSE(vote->SendAction(nullptr, 4, 0));
  EXPECT_FALSE(vote->SendAction("x", -1, 0));
  const std::string tooLong(65531, 'x');
  EXPECT_FALSE(vote->SendAction(tooLong.data(), static_cast<int>(tooLong.size()), 0));
  const uint64_t mark = sim.LastSeq();
  // The third argument travels as the message's extraParam, here 9.
  EXPECT_TRUE(vote->SendAction("ballot", 6, 9));
  auto sent = sim.WaitForMessage(2000045, std::chrono::seconds(10), mark);
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->body, "ballot");
  EXPECT_EQ(sent->extraParam(), 9u);
}

// Each module's records reach the conference server as its message, from
// this member, on its channel: the raw records with the module's header
// value, the file-sharing requests with their numbers in the server's order.
TEST_F(ModuleHostTest, ModuleRecordsTravelAsTheirMessagesOnTheirChannels)
{
  // Every case must show this member as sender, because the engine sends for the joined member.
  const uint32_t own = SimSetup::kAliceMember;
  CPlaxCallback* plax = engine.get();
  CWebShareCallback* web = engine.get();
  CAppShareCallback* share = engine.get();
  CFFCallback* player = engine.get();
  CVoteCallback* vote = engine.get();
  CFileShareCallback* files = engine.get();
  // Each case has either a raw body or item groups, never both: an empty groups field means the
  // body is compared.
  struct Case
  {
    const char* what;
    std::function<void()> send;
    uint32_t msgId;
    int channel;
    uint32_t extraParam;
    std::string body;                  // a raw record
    kivsim::ParamGroups groups;        // or items
  };
  // Playback's bool picks the channel, signal or video, and its extraParam is 0. The stop case
  // shows -3 read as 32-bit unsigned: 2^32 - 3 = 4294967293.
  const Case cases[] = {
    {"whiteboard action", [&] { EXPECT_TRUE(plax->SendAction("board", 5, 71)); }, 2000035,
     kivsim::kSignalChannel, 71, "board", {}},
    {"browse action", [&] { EXPECT_TRUE(web->SendAction("page", 4, 72)); }, 2000043,
     kivsim::kSignalChannel, 72, "page", {}},
    {"desktop-sharing action", [&] { EXPECT_TRUE(share->SendAction("desk", 4, 73)); }, 2000044,
     kivsim::kSignalChannel, 73, "desk", {}},
    {"vote action", [&] { EXPECT_TRUE(vote->SendAction("ballot", 6, 74)); }, 2000045,
     kivsim::kSignalChannel, 74, "ballot", {}},
    {"playback action on the signal queue", [&] { EXPECT_TRUE(player->SendAction("play", 4, true)); },
     2000048, kivsim::kSignalChannel, 0, "play", {}},
    {"playback action on the video queue", [&] { EXPECT_TRUE(player->SendAction("seek", 4, false)); },
     2000048, kivsim::kVideoChannel, 0, "seek", {}},
    {"file transfer request", [&] { files->RequestFileTransfer(11, 22); }, 2000041,
     kivsim::kSignalChannel, 0, "", {{std::to_string(own), "22", "11"}}},
    {"file transfer stop", [&] { files->StopFileTransfer(11, -3); }, 2000037,
     kivsim::kSignalChannel, 0, "", {{"4294967293", "11"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh mark per case, so each case finds its own message and not one from an earlier case.
    const uint64_t mark = sim.LastSeq();
    c.send();
    auto sent = sim.WaitForMessage(c.msgId, std::chrono::seconds(10), mark);
    ASSERT_TRUE(sent);
    EXPECT_EQ(c.channel, sent->channel);
    EXPECT_EQ(own, sent->senderId());
    EXPECT_EQ(c.extraParam, sent->extraParam());
    if (c.groups.empty())
      EXPECT_EQ(c.body, sent->body);
    else
      EXPECT_EQ(c.groups, sent->groups);
  }

  // A file's information goes to each recipient in turn, named in extraParam,
  // with the items of a file transfer's start.
  FileTransferInfo info;
  // Zeroed first so the name and every unset field are defined before only some of them are
  // filled.
  std::memset(&info, 0, sizeof info);
  std::strcpy(info.name, "notes.txt");
  info.iconIndex = -2;
  info.transferId = 9;
  info.size = 1500;
  info.senderId = own;
  info.kind = 1;
  const uint64_t mark = sim.LastSeq();
  // One call with two recipients yields two messages, one per recipient.
  files->SendFileInformation({5, 3}, info);
  // Both messages must exist before reading them one by one.
  ASSERT_TRUE(sim.WaitForCount(2000040, 2, std::chrono::seconds(10), mark));
  std::vector<uint32_t> recipients;
  // Each wait starts after the previous message's sequence number, so the recipients come out in
  // the order they were sent.
  for (uint64_t after = mark; recipients.size() < 2;) {
    auto sent = sim.WaitForMessage(2000040, std::chrono::seconds(10), after);
    ASSERT_TRUE(sent);
    recipients.push_back(sent->extraParam());
    EXPECT_EQ(sent->groups,
              (kivsim::ParamGroups{{"9", "notes.txt", "1500", "1", "-2", std::to_string(own)}}));
    after = sent->seq;
  }
  EXPECT_EQ((std::vector<uint32_t>{5, 3}), recipients);
}

TEST_F(ModuleHostTest, DesktopSharingOpensAndClosesAnotherMembersSecondStreamButNeverItsOwn)
{
  CAppShareCallback* share = engine.get();
  const int alice = static_cast<int>(SimSetup::kAliceMember);
  const int bob = static_cast<int>(SimSetup::kBobMember);
  MemberList members;
  for (int id : { alice, bob }) {
    MemberRecord member;
    member.memberId = id;
    member.name = "m";
    members.push_back(member);
  }
  // Both members must be known before their streams are opened.
  engine->Members().UpdateMemberList(members);
  const uint64_t mark = sim.LastSeq();
  // Opening the own stream returns the own id and sends nothing; another member's returns 0 and
  // sends a request.
  EXPECT_EQ(share->OpenSharedStream(alice), alice);
  EXPECT_EQ(share->OpenSharedStream(bob), 0);
  EXPECT_TRUE(engine->IsMemberVideoOpened(bob, 1));
  EXPECT_FALSE(engine->IsMemberVideoOpened(alice, 1));
  EXPECT_EQ(share->CloseSharedStream(alice), alice);
  EXPECT_EQ(share->CloseSharedStream(bob), 0);
  EXPECT_FALSE(engine->IsMemberVideoOpened(bob, 1));
  // A record after them: once it arrived, so had every request before it.
  CVoteCallback* vote = engine.get();
  // The marker is sent after the requests, so once it has arrived every request before it has
  // arrived too.
  ASSERT_TRUE(vote->SendAction("marker", 6, 0));
  ASSERT_TRUE(sim.WaitForMessage(2000045, std::chrono::seconds(10), mark));
  std::vector<std::string> asked;
  // Collects only the open and close requests sent after the mark, as their first three items.
  for (const kivsim::ReceivedMessage& m : sim.Messages())
    if (m.seq > mark && (m.msgId() == 2000002 || m.msgId() == 2000003))
      asked.push_back(std::to_string(m.msgId()) + ":" + m.Item(0, 0) + "," + m.Item(0, 1) + "," + m.Item(0, 2));
  const std::string pair = std::to_string(alice) + "," + std::to_string(bob) + ",1";
  EXPECT_EQ(asked, (std::vector<std::string>{ "2000002:" + pair, "2000003:" + pair }))
      << "only Bob's second stream, opened and closed once, with force";
}

TEST_F(ModuleHostTest, MemberNamesForTheModulesAreCutTo255CharactersAndUnknownMembersLeaveTheBuffer)
{
  MemberRecord longName;
  longName.memberId = static_cast<int>(SimSetup::kBobMember);
  longName.name = std::string(300, 'b').c_str();
  MemberRecord alice;
  alice.memberId = static_cast<int>(SimSetup::kAliceMember);
  alice.name = "Alice";
  engine->Members().UpdateMemberList({ alice, longName });
  for (int module = 0; module < 2; ++module) {
    SCOPED_TRACE(module == 0 ? "desktop sharing" : "media playback");
    // Both callback interfaces offer GetMemberName; the lambda picks the one for the module being
    // checked.
    auto name = [&](char* buffer, int member) {
      if (module == 0)
        static_cast<CAppShareCallback*>(engine.get())->GetMemberName(buffer, member);
      else
        static_cast<CFFCallback*>(engine.get())->GetMemberName(buffer, member);
    };
    char buffer[300];
    // Filled with 'x' so any byte the call leaves untouched can be seen.
    memset(buffer, 'x', sizeof buffer);
    name(buffer, alice.memberId);
    EXPECT_STREQ(buffer, "Alice");
    memset(buffer, 'x', sizeof buffer);
    name(buffer, longName.memberId);
    // The 300-character name comes back as exactly 255 characters followed by a terminator.
    EXPECT_EQ(std::string(buffer), std::string(255, 'b'));
    memset(buffer, 'x', sizeof buffer);
    // Member 77 is not in the list; both ends of the buffer still holding 'x' show nothing was
    // written.
    name(buffer, 77);
    EXPECT_EQ(buffer[0], 'x');
    EXPECT_EQ(buffer[sizeof buffer - 1], 'x');
  }
}

TEST_F(ModuleHostTest, VideoPollingIsKeptAndItsEndStartsTheNextRoundFromTheBeginning)
{
  MemberList members;
  for (int user : { 3, 4, 5 }) {
    MemberRecord member;
    // Member ids are the conference id in the upper bits with the user number in the low 16 bits.
    member.memberId = static_cast<int>((SimSetup::kConferenceId << 16) | static_cast<uint32_t>(user));
    member.name = "m";
    members.push_back(member);
  }
  engine->Members().UpdateMemberList(members);
  // Polling starts off after joining.
  EXPECT_FALSE(engine->IsVideoPolling());
  engine->SetVideoPolling(true);
  EXPECT_TRUE(engine->IsVideoPolling());
  const int first = engine->Members().GetNextPollingMember();
  const int second = engine->Members().GetNextPollingMember();
  ASSERT_NE(first, second);
  // Turning polling on while it is already on leaves the position where it was.
  engine->SetVideoPolling(true);
  const int third = engine->Members().GetNextPollingMember();
  EXPECT_NE(third, first) << "polling on again goes on where it was";
  EXPECT_NE(third, second);
  // Turning polling off resets the position, so the next round starts again from the first member.
  engine->SetVideoPolling(false);
  EXPECT_FALSE(engine->IsVideoPolling());
  EXPECT_EQ(engine->Members().GetNextPollingMember(), first) << "the next round starts from the beginning";
}

ServerRecord Server(const char* address, int port, int load, std::vector<int> delays)
{
  ServerRecord server = {};
  // Copies at most one byte less than the buffer; the zero initialisation above keeps the last
  // byte as the terminator.
  strncpy(server.address, address, sizeof(server.address) - 1);
  server.mediaPort = port;
  server.load = load;
  // Reads kDelayCount delays, so the vector passed in must hold at least that many.
  for (int i = 0; i < ServerRecord::kDelayCount; ++i)
    server.delay[i] = delays[static_cast<size_t>(i)];
  return server;
}

TEST(BestMediaServerTest, TheLowestScoreWinsTiesKeepTheFirstAndNothingIsChosenFromNothing)
{
  const std::vector<int> lost(5, 2000);
  EXPECT_EQ(CKIVProtocolImpl::ScoreMediaServer(Server("a", 1, 10, lost)), 66u);
  EXPECT_EQ(CKIVProtocolImpl::ScoreMediaServer(Server("b", 2, 40, lost)), 100u);
  EXPECT_EQ(CKIVProtocolImpl::ScoreMediaServer(Server("c", 3, -1, { 0, 0, 0, 0, 0 })), 50u)
      << "a load read as unsigned above 30 counts as 30";
  // Delays whose 32-bit sum would wrap to 0 must not make a server look best.
  const ServerRecord wrapping = Server("w", 4, 0, { 0x40000000, 0x40000000, 0x40000000, 0x40000000, 0 });
  EXPECT_GT(CKIVProtocolImpl::ScoreMediaServer(wrapping), 1000000u);

  struct Case
  {
    const char* what;
    std::list<ServerRecord> servers;
    bool chosen;
    const char* address;
    int port;
  };
  const Case cases[] = {
    { "lower score", { Server("10.0.0.1", 1, 40, lost), Server("10.0.0.2", 2, 10, lost) }, true, "10.0.0.2", 2 },
    { "tie keeps the first", { Server("10.0.0.1", 1, 10, lost), Server("10.0.0.2", 2, 10, lost) }, true, "10.0.0.1", 1 },
    { "no wrap-around", { wrapping, Server("10.0.0.3", 3, 30, lost) }, true, "10.0.0.3", 3 },
    { "empty", {}, false, "unchanged", 77 },
  };
  TestEngine engine;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine.SetServerList(c.servers);
    // Preset values let the empty case show that nothing is chosen and both outputs are left as
    // they were.
    PString address = "unchanged";
    WORD port = 77;
    EXPECT_EQ(engine.GetBestMediaServer(address, port), c.chosen);
    EXPECT_EQ(std::string(address), c.address);
    EXPECT_EQ(port, c.port);
  }
}

}  // namespace
