/*
 * Turns text and codes into data for the serial camera control: camera.ini text into
 * CameraSettings, the engine's port text into PortSettings, and a command code into a PELCO-D or
 * PELCO-P frame. ReadCameraSettings splits the text into lines, strips comments and blanks, and
 * tracks whether the current section is [camera]. It hands each key and value to Apply, which
 * keeps a value only when it is valid. ParsePortSettings checks every field before it writes its
 * output. EncodeCommand takes the command bytes from the protocol's table and wraps them in that
 * protocol's framing and check byte.
 */
#include "CameraProtocol.h"

#include <cstring>

namespace gimbalo {

namespace {

// Indexed by Protocol value, so Apply can cast a matching index straight to Protocol.
const char* const kProtocolNames[kProtocolCount] = {"PELCO-D", "PELCO-P"};

char Lower(char c)
{
  // Only ASCII letters are folded, so names compare case-insensitively whatever the locale.
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(const std::string& a, const char* b)
{
  const size_t length = std::strlen(b);
  if (a.size() != length)
    return false;
  for (size_t i = 0; i < length; ++i)
    if (Lower(a[i]) != Lower(b[i]))
      return false;
  return true;
}

std::string Trimmed(const std::string& text)
{
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && (text[begin] == ' ' || text[begin] == '\t'))
    ++begin;
  // A trailing carriage return is dropped as well, so CRLF files read the same as LF ones; a
  // leading one is kept.
  while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r'))
    --end;
  return text.substr(begin, end - begin);
}

// A decimal number of at most six digits and nothing else; false otherwise.
bool ReadNumber(const std::string& text, int& value)
{
  // Six digits cap the value at 999999, so the sum below cannot overflow an int; signs, blanks and
  // empty text are refused.
  if (text.empty() || text.size() > 6)
    return false;
  int number = 0;
  for (char c : text) {
    if (c < '0' || c > '9')
      return false;
    number = number * 10 + (c - '0');
  }
  value = number;
  return true;
}

void Apply(CameraSettings& settings, const std::string& key, const std::string& value)
{
  int number = 0;
  // Unknown keys and invalid values leave the field as it was; a later valid line for the same key
  // overwrites an earlier one.
  if (SameName(key, "protocol")) {
    for (int i = 0; i < kProtocolCount; ++i)
      if (SameName(value, kProtocolNames[i]))
        settings.protocol = static_cast<Protocol>(i);
  }
  else if (SameName(key, "address")) {
    // Addresses run from 1 to 255, so both frames carry the value in one byte, PELCO-P after
    // subtracting one.
    if (ReadNumber(value, number) && number >= 1 && number <= 255)
      settings.address = number;
  }
  else if (SameName(key, "pan_speed")) {
    // Speeds run from 0 to 63; ReadNumber has already refused negatives.
    if (ReadNumber(value, number) && number <= 63)
      settings.panSpeed = number;
  }
  else if (SameName(key, "tilt_speed")) {
    if (ReadNumber(value, number) && number <= 63)
      settings.tiltSpeed = number;
  }
}

// The two command bytes and two data bytes of a code, in the layout of the
// protocol's frame; false for a code without a frame.
struct Command
{
  uint8_t command1 = 0, command2 = 0, data1 = 0, data2 = 0;
};

// Each case sets only the bytes it needs and the rest stay zero from Command's initialisers, so
// the three stop codes are all-zero commands.
bool PelcoDCommand(const CameraSettings& s, int code, Command& c)
{
  const uint8_t pan = static_cast<uint8_t>(s.panSpeed);
  const uint8_t tilt = static_cast<uint8_t>(s.tiltSpeed);
  switch (code) {
    case 0: c.command2 = 0x08; c.data2 = tilt; return true;  // up
    case 1: c.command2 = 0x10; c.data2 = tilt; return true;  // down
    case 2: c.command2 = 0x04; c.data1 = pan; return true;   // left
    case 3: c.command2 = 0x02; c.data1 = pan; return true;   // right
    case 4: case 7: case 12: return true;                    // stop: all zero
    case 5: c.command2 = 0x20; return true;                  // zoom in
    case 6: c.command2 = 0x40; return true;                  // zoom out
    case 10: c.command1 = 0x01; return true;                 // focus near
    case 11: c.command2 = 0x80; return true;                 // focus far
    case 15: c.command1 = 0x04; return true;                 // iris close
    case 16: c.command1 = 0x02; return true;                 // iris open
    case 19: c.command2 = 0x07; c.data2 = 1; return true;    // go to preset 1
    default: return false;
  }
}

// Same codes as PELCO-D, and same bytes for turning, zoom and preset, but focus and iris use other
// command 1 bits: focus near 0x02, far 0x01 (not command 2's 0x80), iris close 0x08, open 0x04.
bool PelcoPCommand(const CameraSettings& s, int code, Command& c)
{
  const uint8_t pan = static_cast<uint8_t>(s.panSpeed);
  const uint8_t tilt = static_cast<uint8_t>(s.tiltSpeed);
  switch (code) {
    case 0: c.command2 = 0x08; c.data2 = tilt; return true;
    case 1: c.command2 = 0x10; c.data2 = tilt; return true;
    case 2: c.command2 = 0x04; c.data1 = pan; return true;
    case 3: c.command2 = 0x02; c.data1 = pan; return true;
    case 4: case 7: case 12: return true;
    case 5: c.command2 = 0x20; return true;
    case 6: c.command2 = 0x40; return true;
    case 10: c.command1 = 0x02; return true;
    case 11: c.command1 = 0x01; return true;
    case 15: c.command1 = 0x08; return true;
    case 16: c.command1 = 0x04; return true;
    case 19: c.command2 = 0x07; c.data2 = 1; return true;
    default: return false;
  }
}

}  // namespace

const char* ProtocolName(int index)
{
  // An index out of range gives an empty name, never null.
  return index >= 0 && index < kProtocolCount ? kProtocolNames[index] : "";
}

CameraSettings ReadCameraSettings(const char* text, size_t length)
{
  CameraSettings settings;
  if (text == nullptr)
    return settings;
  bool inCamera = false;
  size_t at = 0;
  // Each pass takes the text up to the next newline or the end, so a last line without a newline
  // is still read; at then moves one past the newline.
  while (at < length) {
    size_t end = at;
    while (end < length && text[end] != '\n')
      ++end;
    std::string line(text + at, end - at);
    at = end + 1;
    // Everything from the first ';' or '#' onward is a comment, even inside a value.
    const size_t comment = line.find_first_of(";#");
    if (comment != std::string::npos)
      line.erase(comment);
    line = Trimmed(line);
    if (line.empty())
      continue;
    if (line.front() == '[') {
      const size_t close = line.find(']');
      // Every line starting with '[' decides afresh whether keys count; only a closed name that is
      // 'camera' in any case turns reading on, so '[camera' with no ']' turns it off.
      inCamera = close != std::string::npos && SameName(Trimmed(line.substr(1, close - 1)), "camera");
      continue;
    }
    const size_t equals = line.find('=');
    // Lines before any section, in other sections, or without an '=' are skipped.
    if (!inCamera || equals == std::string::npos)
      continue;
    Apply(settings, Trimmed(line.substr(0, equals)), Trimmed(line.substr(equals + 1)));
  }
  return settings;
}

bool ParsePortSettings(const char* text, PortSettings& out)
{
  // Evaluation stops at the first letter that fails, so short text is never read past its
  // terminating '\0'; an empty text fails on text[0].
  if (text == nullptr || Lower(text[0]) != 'c' || Lower(text[1]) != 'o' || Lower(text[2]) != 'm')
    return false;
  const std::string rest(text + 3);
  const size_t colon = rest.find(':');
  if (colon == std::string::npos)
    return false;
  std::string fields[4];
  size_t count = 0;
  size_t start = colon + 1;
  // Splits off at most four comma-separated fields after the colon, and a comma after the fourth
  // means a fifth field. Example: '9600,n,8' yields three fields and fails the count check below.
  while (count < 4) {
    const size_t comma = rest.find(',', start);
    fields[count++] = rest.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (comma == std::string::npos)
      break;
    start = comma + 1;
    if (count == 4)
      return false;  // a fifth field
  }
  PortSettings settings;
  // The port number lies between 'COM' and the colon and must be 1 to 256; a baud rate of 0 is
  // refused, and so is a parity field that is not exactly one letter.
  if (count != 4 || !ReadNumber(rest.substr(0, colon), settings.port) || settings.port < 1 ||
      settings.port > 256 || !ReadNumber(fields[0], settings.baudRate) || settings.baudRate == 0 ||
      fields[1].size() != 1 || !ReadNumber(fields[2], settings.dataBits) ||
      !ReadNumber(fields[3], settings.stopBits))
    return false;
  settings.parity = Lower(fields[1][0]);
  // The parity letter is folded to lower case, so 'E' is kept as 'e'; data bits must be 5 to 8 and
  // stop bits 1 or 2.
  if (std::strchr("noems", settings.parity) == nullptr || settings.parity == '\0' ||
      settings.dataBits < 5 || settings.dataBits > 8 ||
      (settings.stopBits != 1 && settings.stopBits != 2))
    return false;
  // out is written only on success, so a failed parse leaves the caller's settings as they were.
  out = settings;
  return true;
}

std::vector<uint8_t> EncodeCommand(const CameraSettings& settings, int code)
{
  Command c;
  if (settings.protocol == Protocol::PelcoP) {
    if (!PelcoPCommand(settings, code, c))
      return {};
    // STX, address (counted from 0), four command bytes, ETX, XOR of all.
    std::vector<uint8_t> frame = {0xA0, static_cast<uint8_t>(settings.address - 1), c.command1,
                                  c.command2, c.data1, c.data2, 0xAF};
    // Example, up at address 1 with tilt 32: the frame A0 00 00 08 00 20 AF XORs to the check byte
    // 0x27.
    uint8_t check = 0;
    for (uint8_t b : frame)
      check ^= b;
    frame.push_back(check);
    return frame;
  }
  if (!PelcoDCommand(settings, code, c))
    return {};
  // Sync, address, four command bytes, the sum of the five before it.
  std::vector<uint8_t> frame = {0xFF, static_cast<uint8_t>(settings.address), c.command1,
                                c.command2, c.data1, c.data2};
  // The sum skips the 0xFF sync byte and keeps only its low 8 bits. Example: right at address 5
  // with pan 63 gives 05+00+02+3F+00 = 0x46.
  unsigned sum = 0;
  for (size_t i = 1; i < frame.size(); ++i)
    sum += frame[i];
  frame.push_back(static_cast<uint8_t>(sum & 0xFF));
  return frame;
}

}  // namespace gimbalo
