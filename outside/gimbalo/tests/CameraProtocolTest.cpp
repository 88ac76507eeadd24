// The camera control's window-free core: "camera.ini", the port text and
// the command frames (written out here from the frame layouts: sync 0xFF,
// address, command 1, command 2, data 1, data 2, sum of the five; or STX
// 0xA0, address from 0, the four bytes, ETX 0xAF, XOR of the seven).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CameraProtocol.h"

namespace {

using gimbalo::CameraSettings;
using gimbalo::Protocol;

// Passes a std::string's data and length, embedded CR characters included, to ReadCameraSettings.
CameraSettings Read(const std::string& text)
{
  return gimbalo::ReadCameraSettings(text.data(), text.size());
}

TEST(CameraSettingsTest, AnEmptyOrMissingFileGivesTheDefaults)
{
  // A null text with length 0 must give the same defaults as an empty one.
  for (const CameraSettings& s : {Read(""), gimbalo::ReadCameraSettings(nullptr, 0)}) {
    EXPECT_EQ(Protocol::PelcoD, s.protocol);
    EXPECT_EQ(1, s.address);
    EXPECT_EQ(32, s.panSpeed);
    EXPECT_EQ(32, s.tiltSpeed);
  }
}

TEST(CameraSettingsTest, KeysOfTheCameraSectionAreRead)
{
  // Covers a leading comment line, a mixed-case section name and keys, blanks around names and
  // values, CRLF line ends, and a '#' comment after a value.
  const CameraSettings s = Read("; camera\r\n[Camera]\r\n Protocol = pelco-p \r\nADDRESS=7\r\n"
                                "pan_speed=63 # fastest\r\ntilt_speed=0\r\n");
  EXPECT_EQ(Protocol::PelcoP, s.protocol);
  EXPECT_EQ(7, s.address);
  EXPECT_EQ(63, s.panSpeed);
  EXPECT_EQ(0, s.tiltSpeed);
}

TEST(CameraSettingsTest, WrongValuesAndOtherSectionsKeepTheDefaults)
{
  struct Case
  {
    // Each text must leave every field at its default: addresses 0, 256 and -3, speed 64, an empty
    // value, an 11-digit number, an unknown protocol and an unclosed section name are all
    // rejected.
    const char* text;
  } cases[] = {
      {"address=9\npan_speed=10\n"},                     // before any section
      {"[other]\naddress=9\n"},                          // another section
      {"[camera]\naddress=0\naddress=256\n"},            // out of range
      {"[camera]\naddress=-3\npan_speed=64\n"},          // negative, too fast
      {"[camera]\naddress=1x\ntilt_speed=\n"},           // not numbers
      {"[camera]\naddress=99999999999\n"},               // too long
      {"[camera]\nprotocol=VISCA\n"},                    // unknown protocol
      {"[camera\naddress=9\n"},                          // unclosed section name
  };
  for (const Case& c : cases) {
    const CameraSettings s = Read(c.text);
    EXPECT_EQ(Protocol::PelcoD, s.protocol) << c.text;
    EXPECT_EQ(1, s.address) << c.text;
    EXPECT_EQ(32, s.panSpeed) << c.text;
    EXPECT_EQ(32, s.tiltSpeed) << c.text;
  }
}

TEST(PortSettingsTest, TheEnginesTextsAreRead)
{
  gimbalo::PortSettings p;
  // The first text has the smallest numbers shown, baud 110 and 5 data bits; the second has a
  // two-digit port, a six-digit baud rate and an upper-case parity that comes back in lower case.
  ASSERT_TRUE(gimbalo::ParsePortSettings("COM1:110,n,5,1", p));
  EXPECT_EQ(1, p.port);
  EXPECT_EQ(110, p.baudRate);
  EXPECT_EQ('n', p.parity);
  EXPECT_EQ(5, p.dataBits);
  EXPECT_EQ(1, p.stopBits);
  ASSERT_TRUE(gimbalo::ParsePortSettings("COM12:115200,E,8,2", p));
  EXPECT_EQ(12, p.port);
  EXPECT_EQ(115200, p.baudRate);
  EXPECT_EQ('e', p.parity);
  EXPECT_EQ(8, p.dataBits);
  EXPECT_EQ(2, p.stopBits);
}

TEST(PortSettingsTest, AnythingElseIsRefused)
{
  // Covers a missing colon, a fifth field after a trailing comma, data and stop bits out of range,
  // baud 0, a letter in the baud rate, a wrong prefix, an empty or two-letter parity, and ports 0
  // and 257.
  for (const char* text : {"", "COM", "COM0:9600,n,8,1", "COM1", "COM1:9600,n,8", "COM1:9600,n,8,1,",
                           "COM1:9600,x,8,1", "COM1:9600,n,9,1", "COM1:9600,n,4,1",
                           "COM1:9600,n,8,3", "COM1:0,n,8,1", "COM1:96k,n,8,1", "LPT1:9600,n,8,1",
                           "COM1:9600,,8,1", "COM1:9600,no,8,1", "COM257:9600,n,8,1"}) {
    gimbalo::PortSettings p;
    EXPECT_FALSE(gimbalo::ParsePortSettings(text, p)) << text;
  }
  gimbalo::PortSettings p;
  // A null text is refused.
  EXPECT_FALSE(gimbalo::ParsePortSettings(nullptr, p));
}

TEST(CommandFrameTest, FramesOfTheCodes)
{
  // The default settings: PELCO-D at address 1 with both speeds 32, so the pan and tilt bytes are
  // 0x20.
  CameraSettings d;  // PELCO-D, address 1, speeds 32
  CameraSettings fast;
  fast.address = 5;
  fast.panSpeed = 63;
  CameraSettings p;
  p.protocol = Protocol::PelcoP;
  // Each case gives settings, a code and the expected frame. The check bytes are worked from the
  // layouts: PELCO-D up at address 1 is 01+00+08+00+20 = 0x29, the three stop codes all sum to the
  // address byte 0x01, and right at address 5 with pan 63 gives 05+02+3F = 0x46.
  struct Case
  {
    const CameraSettings* settings;
    int code;
    // The PELCO-P rows send address 1 as 0x00 and XOR all seven bytes: up gives A0^08^20^AF =
    // 0x27, stop gives A0^AF = 0x0F, and focus near, with its command 1 bit 0x02, gives 0x0D.
    std::vector<uint8_t> frame;
  } cases[] = {
      {&d, 0, {0xFF, 0x01, 0x00, 0x08, 0x00, 0x20, 0x29}},   // up
      {&d, 1, {0xFF, 0x01, 0x00, 0x10, 0x00, 0x20, 0x31}},   // down
      {&d, 2, {0xFF, 0x01, 0x00, 0x04, 0x20, 0x00, 0x25}},   // left
      {&d, 3, {0xFF, 0x01, 0x00, 0x02, 0x20, 0x00, 0x23}},   // right
      {&d, 4, {0xFF, 0x01, 0x00, 0x00, 0x00, 0x00, 0x01}},   // stop
      {&d, 5, {0xFF, 0x01, 0x00, 0x20, 0x00, 0x00, 0x21}},   // zoom in
      {&d, 6, {0xFF, 0x01, 0x00, 0x40, 0x00, 0x00, 0x41}},   // zoom out
      {&d, 7, {0xFF, 0x01, 0x00, 0x00, 0x00, 0x00, 0x01}},
      {&d, 10, {0xFF, 0x01, 0x01, 0x00, 0x00, 0x00, 0x02}},  // focus near
      {&d, 11, {0xFF, 0x01, 0x00, 0x80, 0x00, 0x00, 0x81}},  // focus far
      {&d, 12, {0xFF, 0x01, 0x00, 0x00, 0x00, 0x00, 0x01}},
      {&d, 15, {0xFF, 0x01, 0x04, 0x00, 0x00, 0x00, 0x05}},  // iris close
      {&d, 16, {0xFF, 0x01, 0x02, 0x00, 0x00, 0x00, 0x03}},  // iris open
      {&d, 19, {0xFF, 0x01, 0x00, 0x07, 0x00, 0x01, 0x09}},  // preset 1
      {&fast, 3, {0xFF, 0x05, 0x00, 0x02, 0x3F, 0x00, 0x46}},
      {&fast, 19, {0xFF, 0x05, 0x00, 0x07, 0x00, 0x01, 0x0D}},
      {&p, 0, {0xA0, 0x00, 0x00, 0x08, 0x00, 0x20, 0xAF, 0x27}},
      {&p, 4, {0xA0, 0x00, 0x00, 0x00, 0x00, 0x00, 0xAF, 0x0F}},
      {&p, 10, {0xA0, 0x00, 0x02, 0x00, 0x00, 0x00, 0xAF, 0x0D}},
      {&d, -1, {}}, {&d, 8, {}}, {&d, 9, {}}, {&d, 13, {}}, {&d, 20, {}}, {&p, 17, {}},
  };
  // The last rows expect an empty vector for codes without a frame: -1, 8, 9, 13 and 20 in
  // PELCO-D, and 17 in PELCO-P.
  for (const Case& c : cases)
    EXPECT_EQ(c.frame, gimbalo::EncodeCommand(*c.settings, c.code)) << "code " << c.code;
}

TEST(CommandFrameTest, ProtocolNames)
{
  EXPECT_STREQ("PELCO-D", gimbalo::ProtocolName(0));
  EXPECT_STREQ("PELCO-P", gimbalo::ProtocolName(1));
  // Indexes past the list or below zero give an empty string, not null.
  EXPECT_STREQ("", gimbalo::ProtocolName(2));
  EXPECT_STREQ("", gimbalo::ProtocolName(-1));
}

}  // namespace
