// The camera-control thread over a camera module that notes every call and
// when it came: the codes for a table of commands, the half second a
// movement is held, remote control, the settings and the port text, the
// queue's bound, and the module given back when the thread ends.
#include "DeviceTestSupport.h"
#include "MyPTZControl.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using devicetest::TempConfig;
const std::chrono::seconds kWait(20);

struct SentCode
{
  int code;
  Clock::time_point at;
};

// What the module was asked, shared by every module a test makes.
struct ModuleLog
{
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<SentCode> sent;
  std::vector<std::string> opened;  // "port|text"
  std::vector<std::string> configFiles;
  int closes = 0;
  // Every module made: the library keeps them, the engine never frees one.
  std::vector<std::unique_ptr<CPTZControl>> modules;
  int openResult = 1;

  bool WaitForCodes(size_t count)
  {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, kWait, [&] { return sent.size() >= count; });
  }
  std::vector<int> Codes()
  {
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<int> codes;
    for (const SentCode& s : sent)
      codes.push_back(s.code);
    return codes;
  }
};

ModuleLog* g_log = nullptr;

class RecordingModule : public CPTZControl
{
public:
  int Open(int port, const char* settings) override
  {
    std::lock_guard<std::mutex> lock(g_log->mutex);
    g_log->opened.push_back(std::to_string(port) + "|" + settings);
    return g_log->openResult;
  }
  void Close() override
  {
    std::lock_guard<std::mutex> lock(g_log->mutex);
    ++g_log->closes;
  }
  int GetProtocolCount() override { return 2; }
  const char* GetProtocolName(int index) override { return index == 0 ? "ONE" : "TWO"; }
  void SendCommand(int code) override
  {
    {
      std::lock_guard<std::mutex> lock(g_log->mutex);
      g_log->sent.push_back({code, Clock::now()});
    }
    g_log->changed.notify_all();
  }
  void SetConfigFile(const char* path) override
  {
    std::lock_guard<std::mutex> lock(g_log->mutex);
    g_log->configFiles.push_back(path);
  }
};

CPTZControl* CreateModule()
{
  std::lock_guard<std::mutex> lock(g_log->mutex);
  g_log->modules.emplace_back(new RecordingModule);
  return g_log->modules.back().get();
}

const PTZModuleFactory kFactory = {CreateModule};

class MyPTZControlTest : public ::testing::Test
{
protected:
  MyPTZControlTest() { g_log = &log; }
  ~MyPTZControlTest() override
  {
    Stop();
    g_log = nullptr;
  }

  void Make(const std::string& configText = std::string())
  {
    Stop();
    config.reset(new TempConfig("ptz", configText));
    control.reset(new CMyPTZControl(kFactory, config->Get(), "C:\\kiv\\camera.ini"));
  }
  void Run()
  {
    control->Resume();
    running = true;
  }
  // A thread never resumed is only deleted.
  void Stop()
  {
    if (control) {
      control->Stop();
      if (running) {
        ASSERT_TRUE(control->WaitForTermination(PTimeInterval(10000)));
      }
      control.reset();
    }
    running = false;
  }

  ModuleLog log;
  std::unique_ptr<TempConfig> config;
  std::unique_ptr<CMyPTZControl> control;
  bool running = false;
};

TEST_F(MyPTZControlTest, CommandsBecomeTheirCodesAndStopsTheStopOfTheLastMovement)
{
  // Each sequence ends with command 0 (code 0) as the marker that every
  // command before it has been taken.
  struct Case
  {
    std::vector<int> commands;
    std::vector<int> codes;
  } cases[] = {
      {{0, 11}, {0, 4}},
      {{4, 11}, {19}},                // nothing stops the home position
      {{11, 11}, {}},                 // a stop with no movement before it
      {{1, 11}, {1, 4}},
      {{2, 11}, {2, 4}},
      {{3, 11}, {3, 4}},
      {{5, 11}, {10, 12}},
      {{6, 11}, {11, 12}},
      {{7, 11}, {5, 7}},
      {{8, 11}, {6, 7}},
      {{9, 11}, {16}},
      {{10, 11}, {15}},
      {{12, -1, 100, 11}, {}},        // unknown commands are dropped, so no last movement
      {{7, 11, 11}, {5, 7, 7}},       // the last movement stays after a stop
  };
  for (const Case& c : cases) {
    log.sent.clear();
    Make();
    Run();
    for (int command : c.commands)
      control->QueueCommand(command, false);
    control->QueueCommand(0, false);
    std::vector<int> expected = c.codes;
    expected.push_back(0);
    ASSERT_TRUE(log.WaitForCodes(expected.size())) << "sequence of " << c.commands.front();
    Stop();
    EXPECT_EQ(expected, log.Codes()) << "sequence of " << c.commands.front();
  }
}

TEST_F(MyPTZControlTest, AMovementIsHeldForHalfASecondBeforeItsStop)
{
  Make();
  Run();
  control->QueueCommand(5, false);
  control->QueueCommand(11, false);
  control->QueueCommand(2, false);
  control->QueueCommand(11, false);
  ASSERT_TRUE(log.WaitForCodes(4));
  std::lock_guard<std::mutex> lock(log.mutex);
  EXPECT_GE(log.sent[1].at - log.sent[0].at, std::chrono::milliseconds(500));
  EXPECT_GE(log.sent[2].at - log.sent[1].at, std::chrono::milliseconds(5));
  EXPECT_GE(log.sent[3].at - log.sent[2].at, std::chrono::milliseconds(500));
}

TEST_F(MyPTZControlTest, RemoteCommandsOnlyWithRemoteControlOn)
{
  Make("[PARAMS]\nptz_enable_remote_control=0\n");
  Run();
  control->QueueCommand(3, true);   // the chairman's: dropped
  control->QueueCommand(1, false);  // the own: taken
  ASSERT_TRUE(log.WaitForCodes(1));
  Stop();
  EXPECT_EQ(std::vector<int>({1}), log.Codes());

  log.sent.clear();
  Make();  // remote control is on by default
  Run();
  control->QueueCommand(3, true);
  ASSERT_TRUE(log.WaitForCodes(1));
  EXPECT_EQ(std::vector<int>({3}), log.Codes());
}

TEST_F(MyPTZControlTest, AnEmptyConfigurationOpensCom1At110BaudAndWritesTheSettingsBack)
{
  Make();
  {
    std::lock_guard<std::mutex> lock(log.mutex);
    EXPECT_EQ(std::vector<std::string>({"C:\\kiv\\camera.ini"}), log.configFiles);
    EXPECT_EQ(std::vector<std::string>({"1|COM1:110,n,5,1"}), log.opened);
    EXPECT_EQ(1, log.closes);  // closed before the open
  }
  PConfig& c = *config->Get();
  for (const char* key : {"ptz_protocol_index", "ptz_com", "ptz_baudrate", "ptz_data_bit",
                          "ptz_stop_bit", "ptz_check_bit"}) {
    EXPECT_TRUE(c.HasKey(key)) << key;
    EXPECT_EQ(0, c.GetInteger(key, -1)) << key;
  }
  EXPECT_EQ(1, c.GetInteger("ptz_enable_remote_control", -1));

  std::list<PString> names;
  PTZSettings read;
  read.remoteControl = false;
  ASSERT_TRUE(control->ReadSettings(names, read));
  EXPECT_EQ(std::list<PString>({"ONE", "TWO"}), names);
  EXPECT_TRUE(read.remoteControl);
  EXPECT_EQ(0, read.baudRateIndex);
}

TEST_F(MyPTZControlTest, PortTextsOfTheStoredIndexes)
{
  struct Case
  {
    int port, baud, data, stop, parity;
    const char* text;
  } cases[] = {
      {0, 6, 3, 0, 0, "COM1:9600,n,8,1"},
      {0, 99, 3, 0, 0, "COM1:9600,n,8,1"},   // an unknown baud index is 9600
      {2, 12, 2, 2, 2, "COM3:115200,e,7,2"},
      {1, 14, 1, 1, 4, "COM2:256000,s,6,1"}, // only index 2 is two stop bits
      {0, 0, 7, 2, 9, "COM1:110,n,8,2"},     // unknown data bits 8, parity n
      {0, 3, -1, 0, 1, "COM1:1200,o,8,1"},
      {0, 10, 0, 0, 3, "COM1:56000,m,5,1"},
  };
  for (const Case& c : cases) {
    PTZSettings s;
    s.portIndex = c.port;
    s.baudRateIndex = c.baud;
    s.dataBitsIndex = c.data;
    s.stopBitsIndex = c.stop;
    s.parityIndex = c.parity;
    EXPECT_EQ(PString(c.text), CMyPTZControl::PortText(s));
  }
}

TEST_F(MyPTZControlTest, ApplyingSettingsReopensThePortAndReportsTheOpen)
{
  Make();
  PTZSettings s;
  s.protocolIndex = 1;
  s.portIndex = 3;
  s.baudRateIndex = 6;
  s.dataBitsIndex = 3;
  s.remoteControl = false;
  EXPECT_TRUE(control->ApplySettings(s));
  log.openResult = 0;
  s.portIndex = 4;
  EXPECT_FALSE(control->ApplySettings(s));
  s.portIndex = -1;  // no port number: nothing is opened
  EXPECT_FALSE(control->ApplySettings(s));
  {
    std::lock_guard<std::mutex> lock(log.mutex);
    EXPECT_EQ(std::vector<std::string>({"1|COM1:110,n,5,1", "4|COM4:9600,n,8,1",
                                        "5|COM5:9600,n,8,1"}),
              log.opened);
  }
  EXPECT_EQ(1, config->Get()->GetInteger("ptz_protocol_index", -1));
  EXPECT_EQ(0, config->Get()->GetInteger("ptz_enable_remote_control", -1));
}

TEST_F(MyPTZControlTest, TheQueueIsBounded)
{
  Make();  // not running: nothing is taken
  for (int i = 0; i < 100; ++i)
    control->QueueCommand(i % 11, false);
  EXPECT_EQ(CMyPTZControl::kMaxQueuedCommands, control->GetQueuedCount());
}

TEST_F(MyPTZControlTest, ThePortIsClosedWhenTheThreadEndsSoThatANewModuleOpensIt)
{
  Make();
  Run();
  control->QueueCommand(0, false);
  ASSERT_TRUE(log.WaitForCodes(1));
  control->Stop();
  ASSERT_TRUE(control->WaitForTermination(PTimeInterval(10000)));
  running = false;
  {
    // The thread itself closes the port as it ends.
    std::lock_guard<std::mutex> lock(log.mutex);
    EXPECT_EQ(2, log.closes);  // before the open, and at the end
  }
  std::list<PString> names;
  PTZSettings s;
  EXPECT_FALSE(control->ReadSettings(names, s));  // the thread let go of the module
  control.reset();  // and frees nothing of it: the library keeps it

  Make();  // the next conference
  Run();
  control->QueueCommand(2, false);
  ASSERT_TRUE(log.WaitForCodes(2));
  std::lock_guard<std::mutex> lock(log.mutex);
  EXPECT_EQ(2u, log.opened.size());
}

}  // namespace
