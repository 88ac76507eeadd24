// Small rules of the control panel: the level meters' pictures, the member
// list's pictures and the processor figure of the status band.
#pragma once

#include <cstdint>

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

}  // namespace panelrules
