// The camera control's own settings file ("camera.ini", gimbalo.dll's core)
// and the port settings text it is handed.
// Properties: the settings read are always within their ranges (a known
// protocol, address 1-255, speeds 0-63); a frame of any code is empty or
// of its protocol's length with its check byte right; an accepted port text
// has a port, a known parity letter, 5-8 data bits and 1 or 2 stop bits.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "CameraProtocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const char* text = reinterpret_cast<const char*>(data);
  const gimbalo::CameraSettings s = gimbalo::ReadCameraSettings(text, size);
  if ((s.protocol != gimbalo::Protocol::PelcoD && s.protocol != gimbalo::Protocol::PelcoP) ||
      s.address < 1 || s.address > 255 || s.panSpeed < 0 || s.panSpeed > 63 || s.tiltSpeed < 0 ||
      s.tiltSpeed > 63)
    std::abort();
  for (int code = -1; code <= 20; ++code) {
    const std::vector<uint8_t> frame = gimbalo::EncodeCommand(s, code);
    if (frame.empty())
      continue;
    if (s.protocol == gimbalo::Protocol::PelcoD) {
      unsigned sum = 0;
      for (size_t i = 1; i < 6; ++i)
        sum += frame[i];
      if (frame.size() != 7 || frame[0] != 0xFF || frame[6] != (sum & 0xFF))
        std::abort();
    }
    else {
      uint8_t check = 0;
      for (size_t i = 0; i < 7; ++i)
        check ^= frame[i];
      if (frame.size() != 8 || frame[0] != 0xA0 || frame[6] != 0xAF || frame[7] != check)
        std::abort();
    }
  }

  const std::string port(text, size);  // up to the first NUL
  gimbalo::PortSettings p;
  if (gimbalo::ParsePortSettings(port.c_str(), p) &&
      (p.port < 1 || p.baudRate <= 0 || std::strchr("noems", p.parity) == nullptr ||
       p.parity == '\0' || p.dataBits < 5 || p.dataBits > 8 || (p.stopBits != 1 && p.stopBits != 2)))
    std::abort();
  return 0;
}
