// Small rules of the control panel: the level meters' pictures, the member
// list's pictures and the processor figure of the status band.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "KIVRecords.h"

namespace panelrules {

// Picture of the microphone (or speaker) meter for a level 0 to 9.
int MeterPicture(bool microphone, bool muted, unsigned level);

// Member-list pictures, in the image list's order.
enum ListPicture
{
  kMember = 0,
  kChairman = 1,
  kDataRight = 2,
  kNoDataRight = 3,
  kNotSpeaking = 4,
  kSpeaking = 5,
  kVideoClosed = 6,
  kVideoOpen = 7,
};

// Columns of the member list.
enum ListColumn
{
  kNameColumn = 0,
  kDataColumn = 1,
  kSpeakingColumn = 3,
  kVideoColumn = 5,
};

// Processor use in percent from the changes of the system's idle, kernel
// (which includes idle) and user times; -1 when no time passed. Computed in
// 64 bits and clamped to 0..100.
int ProcessorUse(uint64_t idle, uint64_t kernel, uint64_t user);

// A hot key as the settings keep it: a modifier number and a key text whose
// first character is the key. An empty text registers nothing; a letter is
// taken upper-case (the virtual key of a letter is its capital).
struct HotKey
{
  bool valid = false;
  unsigned modifiers = 0;  // MOD_ALT 1, MOD_CONTROL 2, MOD_SHIFT 4, MOD_WIN 8
  unsigned virtualKey = 0;
};
HotKey ParseHotKey(int modifiers, const std::wstring& key);

// The server records of a "SERVERLIST" block of `size` bytes: a
// little-endian count, then the records. The count is capped at what the
// block holds (112 records in a whole block); every text of a record read
// ends within its field.
constexpr size_t kServerBlockSize = 0x20000;
constexpr size_t kMaxServerRecords = 112;
std::vector<ServerRecord> ReadServerBlock(const uint8_t* block, size_t size);

}  // namespace panelrules
