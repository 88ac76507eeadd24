// The camera control on a real serial line: a pseudo-terminal linked as the
// prefix's COM port carries the frames the module writes, and shows the
// settings the port was opened with.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "PTZControl.h"
#include "SerialLog.h"

namespace {

using serialtest::AllBytes;
using serialtest::LinePort;
using serialtest::ReadLog;
using serialtest::WaitForBytes;

// A "camera.ini" of the test's own.
std::string WriteCameraIni(const std::string& text)
{
  char folder[MAX_PATH];
  GetTempPathA(MAX_PATH, folder);
  const std::string path = std::string(folder) + "camera_" +
                           ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".ini";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
  return path;
}

std::string PortText(int port, const char* settings)
{
  return "COM" + std::to_string(port) + ":" + settings;
}

// The wait for bytes on the line, with a clock of the test's own: what a
// look at the log found tells the moment only as far as the clock readings
// around it do. A look that ends after the moment and finds the bytes does
// not say they came before it (a thread kept from running between reading
// the clock and reading the log would), and a thread first let run after
// the moment still looks, and says what it could not see.
TEST(SerialLog, ALookTellsTheMomentOnlyAsFarAsTheClockAroundItDoes)
{
  using serialtest::LineBy;
  using Time = std::chrono::steady_clock::time_point;
  const std::string log = WriteCameraIni("5 ff0100000000 9600 8 n 1\n");  // one read of 6 bytes
  const Time until = std::chrono::steady_clock::now() + std::chrono::hours(1);
  const Time earlier = until - std::chrono::milliseconds(20), later = until + std::chrono::seconds(1);
  struct Case
  {
    const char* what;
    size_t count;
    std::vector<Time> clock;  // readings in turn, the last one over and over
    LineBy expected;
  } cases[] = {
      {"found by a look that ended before the moment", 6, {earlier}, LineBy::Arrived},
      {"found by a look that began before the moment and ended after it", 6, {earlier, later}, LineBy::Unseen},
      {"found by the first look, which began after the moment", 6, {later}, LineBy::Unseen},
      {"not found by a look that began after the moment", 7, {later}, LineBy::NotArrived},
      {"not found before the moment, then not found after it", 7, {earlier, earlier, later}, LineBy::NotArrived},
  };
  for (const Case& c : cases) {
    size_t next = 0;
    const auto now = [&] { return c.clock[next < c.clock.size() ? next++ : c.clock.size() - 1]; };
    EXPECT_EQ(int(c.expected), int(serialtest::BytesByOn(log, c.count, until, now))) << c.what;
  }
  std::remove(log.c_str());
}

class SerialLineTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    port = LinePort();
    ASSERT_NE(0, port) << "run through serial_line.py";
    control = KIV_CreatePTZControl();
    ASSERT_NE(nullptr, control);
  }
  void TearDown() override
  {
    if (control != nullptr)
      control->Close();  // the library keeps the module
  }

  int port = 0;
  CPTZControl* control = nullptr;
};

TEST_F(SerialLineTest, EachCommandIsOneFrameOnTheLine)
{
  control->SetConfigFile(WriteCameraIni("").c_str());
  ASSERT_NE(0, control->Open(port, PortText(port, "9600,n,8,1").c_str()));
  for (int code : {0, 4, 5, 7, 8, 19, -1, 16})
    control->SendCommand(code);
  const std::vector<uint8_t> expected = {
      0xFF, 0x01, 0x00, 0x08, 0x00, 0x20, 0x29,  // up
      0xFF, 0x01, 0x00, 0x00, 0x00, 0x00, 0x01,  // stop
      0xFF, 0x01, 0x00, 0x20, 0x00, 0x00, 0x21,  // zoom in
      0xFF, 0x01, 0x00, 0x00, 0x00, 0x00, 0x01,  // stop
      0xFF, 0x01, 0x00, 0x07, 0x00, 0x01, 0x09,  // home (8 and -1 have no frame)
      0xFF, 0x01, 0x02, 0x00, 0x00, 0x00, 0x03,  // iris open
  };
  ASSERT_TRUE(WaitForBytes(expected.size()));
  const std::vector<serialtest::LineRead> reads = ReadLog();
  EXPECT_EQ(expected, AllBytes(reads));
  EXPECT_EQ(9600, reads.front().baud);
  EXPECT_EQ(1, reads.front().stopBits);
}

TEST_F(SerialLineTest, TheSettingsOfTheTextAndOfCameraIni)
{
  control->SetConfigFile(WriteCameraIni("[camera]\nprotocol=PELCO-P\naddress=3\n").c_str());
  ASSERT_NE(0, control->Open(port, PortText(port, "2400,e,7,2").c_str()));
  control->SendCommand(2);
  const std::vector<uint8_t> expected = {0xA0, 0x02, 0x00, 0x04, 0x20, 0x00, 0xAF, 0x29};
  ASSERT_TRUE(WaitForBytes(expected.size()));
  const std::vector<serialtest::LineRead> reads = ReadLog();
  EXPECT_EQ(expected, AllBytes(reads));
  // A pseudo-terminal keeps eight data bits and no parity whatever it is
  // told; the speed and the stop bits show what the port was opened with.
  EXPECT_EQ(2400, reads.front().baud);
  EXPECT_EQ(2, reads.front().stopBits);
}

TEST_F(SerialLineTest, NothingIsWrittenWithoutAnOpenPortAndAPortOpensAgainAfterClose)
{
  control->SetConfigFile(WriteCameraIni("").c_str());
  EXPECT_EQ(0, control->Open(port, "COM1:9600,n,8,1"));           // the text names another port
  EXPECT_EQ(0, control->Open(port, PortText(port, "9600,x,8,1").c_str()));
  EXPECT_EQ(0, control->Open(19, "COM19:9600,n,8,1"));            // no such port
  control->SendCommand(0);                                        // no port: dropped
  ASSERT_NE(0, control->Open(port, PortText(port, "9600,n,8,1").c_str()));
  control->Close();
  ASSERT_NE(0, control->Open(port, PortText(port, "4800,n,8,1").c_str()));
  control->SendCommand(3);  // the marker: only this frame reaches the line
  const std::vector<uint8_t> right = {0xFF, 0x01, 0x00, 0x02, 0x20, 0x00, 0x23};
  ASSERT_TRUE(WaitForBytes(right.size()));
  const std::vector<serialtest::LineRead> reads = ReadLog();
  EXPECT_EQ(right, AllBytes(reads));
  EXPECT_EQ(4800, reads.front().baud);
}

}  // namespace
