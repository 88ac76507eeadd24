// The engine's camera control on a real serial line: an engine in a
// conference on the simulator, its camera on a pseudo-terminal linked as
// the prefix's COM port (serial_line.py). The frames of the own commands and
// their spacing, the port settings of a configuration that names only the
// port, commands from the chairman with remote control off and on, and a
// rejoin that opens the port again.
#include "DeviceTestSupport.h"
#include "EngineTestSupport.h"
#include "SerialLog.h"

#include <chrono>
#include <string>
#include <vector>

namespace {

using namespace enginetest;
using devicetest::TempConfig;
using serialtest::AllBytes;
using serialtest::ReadLog;
using serialtest::WaitForBytes;

const uint32_t kAlice = SimSetup::kAliceMember;
const uint32_t kBob = SimSetup::kBobMember;
const size_t kFrame = 7;

// The frames of the stand-in's default camera (address 1, speeds 32).
const std::vector<uint8_t> kUp = {0xFF, 0x01, 0x00, 0x08, 0x00, 0x20, 0x29};
const std::vector<uint8_t> kDownFrame = {0xFF, 0x01, 0x00, 0x10, 0x00, 0x20, 0x31};
const std::vector<uint8_t> kLeft = {0xFF, 0x01, 0x00, 0x04, 0x20, 0x00, 0x25};
const std::vector<uint8_t> kRight = {0xFF, 0x01, 0x00, 0x02, 0x20, 0x00, 0x23};
const std::vector<uint8_t> kStop = {0xFF, 0x01, 0x00, 0x00, 0x00, 0x00, 0x01};
const std::vector<uint8_t> kZoomIn = {0xFF, 0x01, 0x00, 0x20, 0x00, 0x00, 0x21};
const std::vector<uint8_t> kHome = {0xFF, 0x01, 0x00, 0x07, 0x00, 0x01, 0x09};

std::vector<uint8_t> Frames(std::initializer_list<std::vector<uint8_t>> frames)
{
  std::vector<uint8_t> bytes;
  for (const std::vector<uint8_t>& f : frames)
    bytes.insert(bytes.end(), f.begin(), f.end());
  return bytes;
}

// The engine with the chairman set, as the server's chairman message does.
class CameraEngine : public CKIVProtocolImpl
{
public:
  explicit CameraEngine(PConfig* config) : CKIVProtocolImpl(config) {}
  void SetChairmanId(int id) { m_chairmanId = id; }
};

class CameraLineTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    port = serialtest::LinePort();
    ASSERT_NE(0, port) << "run through serial_line.py";
    std::string error;
    ASSERT_TRUE(sim.Start(SimSetup::Config(), &error)) << error;
  }

  // A configuration naming only the camera's port (and what is added).
  std::string Config(const std::string& more = std::string()) const
  {
    return "[PARAMS]\nptz_com=" + std::to_string(port - 1) + "\n" + more;
  }

  void ChairmanCommand(CKIVProtocolImpl& engine, int command)
  {
    Inject(engine, 2000027, kBob, kAlice, kivsim::BuildBody({{std::to_string(command)}}));
  }

  int port = 0;
  testing::NiceMock<MockMCUCallback> sink;
  kivsim::Simulator sim;
};

TEST_F(CameraLineTest, OwnCommandsAreFramesHeldForHalfASecondAtTheStoredPortSettings)
{
  TempConfig config("cameraline", Config());
  CKIVProtocolImpl engine{config.Get()};
  ASSERT_EQ(0, JoinSim(engine, sim, kAlice, "Alice"));
  engine.SetMCUCallback(&sink);
  const int own = static_cast<int>(kAlice);
  const auto given = std::chrono::steady_clock::now();
  for (int command : {0, 11, 7, 11, 4, 11})
    ASSERT_EQ(0, engine.ControlPTZ(own, command));
  // Each movement runs half a second before its stop: the first stop is not
  // on the line before half a second from the commands, the second not
  // before a second. The line is looked at until then. (The line's reader
  // may see a frame late, so the gaps between the times it gives can be
  // shorter; what it has seen by a moment was on the line before it.) A
  // test kept from looking until past the moment takes the reader's times.
  const auto early = [&](size_t frames, std::chrono::milliseconds hold) -> std::string {
    switch (serialtest::BytesBy(frames * kFrame, given + hold - std::chrono::milliseconds(50))) {
      case serialtest::LineBy::Arrived:
        return "came early";
      case serialtest::LineBy::NotArrived:
        return std::string();
      case serialtest::LineBy::Unseen:
        break;
    }
    const long gap = serialtest::ReaderMsBetween(ReadLog(), 0, frames * kFrame - 1);
    return gap >= hold.count() - 50 ? std::string()
                                    : "was not seen in time by the test, and came " +
                                          std::to_string(gap) + " ms after the first frame by the line's reader";
  };
  EXPECT_EQ("", early(2, std::chrono::milliseconds(500))) << "the first stop";
  EXPECT_EQ("", early(4, std::chrono::milliseconds(1000))) << "the second stop";
  const std::vector<uint8_t> expected = Frames({kUp, kStop, kZoomIn, {0xFF, 0x01, 0x00, 0x00, 0x00, 0x00, 0x01}, kHome});
  ASSERT_TRUE(WaitForBytes(expected.size()));
  const std::vector<serialtest::LineRead> reads = ReadLog();
  EXPECT_EQ(expected, AllBytes(reads));
  // The empty settings but the port: 110 baud, one stop bit.
  EXPECT_EQ(110, reads.front().baud);
  EXPECT_EQ(1, reads.front().stopBits);
  // The settings read back through the engine.
  std::list<PString> names;
  int portIndex = -1, baud = -1, dataBits = -1, stopBits = -1, parity = -1, protocol = -1;
  bool remote = false;
  ASSERT_EQ(0, engine.GetPTZSettings(names, &protocol, &portIndex, &baud, &dataBits, &stopBits,
                                     &parity, &remote));
  EXPECT_EQ(std::list<PString>({"PELCO-D", "PELCO-P"}), names);
  EXPECT_EQ(port - 1, portIndex);
  EXPECT_EQ(0, baud);
  EXPECT_TRUE(remote);
  engine.LeaveConference();
}

TEST_F(CameraLineTest, TheChairmansCommandsOnlyWithRemoteControlOn)
{
  TempConfig config("cameraline", Config("ptz_enable_remote_control=0\n"));
  CameraEngine engine{config.Get()};
  ASSERT_EQ(0, JoinSim(engine, sim, kAlice, "Alice"));
  engine.SetMCUCallback(&sink);
  engine.SetChairmanId(static_cast<int>(kBob));
  ChairmanCommand(engine, 3);  // remote control off: dropped
  ASSERT_EQ(0, engine.ControlPTZ(static_cast<int>(kAlice), 1));  // the marker
  ASSERT_TRUE(WaitForBytes(kFrame));
  EXPECT_EQ(kDownFrame, AllBytes(ReadLog()));

  // Remote control on (the port opens again with the same settings).
  ASSERT_EQ(0, engine.SetPTZSettings(0, port - 1, 6, 3, 0, 0, true));
  ChairmanCommand(engine, 3);
  ASSERT_TRUE(WaitForBytes(2 * kFrame));
  const std::vector<serialtest::LineRead> reads = ReadLog();
  EXPECT_EQ(Frames({kDownFrame, kRight}), AllBytes(reads));
  EXPECT_EQ(9600, reads.back().baud);
  engine.LeaveConference();
}

TEST_F(CameraLineTest, ARejoinOpensThePortAgain)
{
  TempConfig config("cameraline", Config());
  CKIVProtocolImpl engine{config.Get()};
  ASSERT_EQ(0, JoinSim(engine, sim, kAlice, "Alice"));
  engine.SetMCUCallback(&sink);
  ASSERT_EQ(0, engine.ControlPTZ(static_cast<int>(kAlice), 0));
  ASSERT_TRUE(WaitForBytes(kFrame));
  engine.LeaveConference();
  std::list<PString> names;
  EXPECT_EQ(1, engine.GetPTZSettings(names, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                     nullptr))
      << "no camera control outside a conference";

  ASSERT_EQ(0, JoinSim(engine, sim, kAlice, "Alice"));
  ASSERT_EQ(0, engine.ControlPTZ(static_cast<int>(kAlice), 2));
  ASSERT_TRUE(WaitForBytes(2 * kFrame));
  EXPECT_EQ(Frames({kUp, kLeft}), AllBytes(ReadLog()));
  engine.LeaveConference();
}

}  // namespace
