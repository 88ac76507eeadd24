// What the camera control does without a window or a port: the settings of
// its own file "camera.ini", the serial-port text the engine hands over
// ("COM1:9600,n,8,1") and the bytes of one camera command.
//
// "camera.ini" (all keys optional, section [camera]):
//   protocol   = PELCO-D | PELCO-P   (the frame format; default PELCO-D)
//   address    = 1..255              (the camera's address; default 1)
//   pan_speed  = 0..63               (default 32)
//   tilt_speed = 0..63               (default 32)
// Lines are "key=value", ';' and '#' start comments, names are
// case-insensitive, blanks around names and values do not count; a value
// out of range or not a number leaves the default.
//
// Command codes (what the engine sends):
//   0 up, 1 down, 2 left, 3 right, 4 stop turning, 5 zoom in, 6 zoom out,
//   7 stop zooming, 10 focus near, 11 focus far, 12 stop focusing,
//   15 iris close, 16 iris open, 19 go to the home position (preset 1).
// Any other code has no frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace gimbalo {

enum class Protocol { PelcoD = 0, PelcoP = 1 };
constexpr int kProtocolCount = 2;
// The names the settings page lists, in protocol order.
const char* ProtocolName(int index);

struct CameraSettings
{
  Protocol protocol = Protocol::PelcoD;
  int address = 1;
  int panSpeed = 32;
  int tiltSpeed = 32;
};

// Reads the text of "camera.ini"; what it does not set keeps its default.
CameraSettings ReadCameraSettings(const char* text, size_t length);

struct PortSettings
{
  int port = 0;  // 1 for COM1
  int baudRate = 0;
  char parity = 'n';  // n, o, e, m or s
  int dataBits = 8;   // 5-8
  int stopBits = 1;   // 1 or 2
};

// "COM<n>:<baud>,<parity>,<data bits>,<stop bits>"; false for anything else
// (a port of 0, an unknown parity letter, data bits outside 5-8, stop bits
// other than 1 and 2, numbers with other characters).
bool ParsePortSettings(const char* text, PortSettings& out);

// The frame of one command code; empty for a code without one.
std::vector<uint8_t> EncodeCommand(const CameraSettings& settings, int code);

}  // namespace gimbalo
