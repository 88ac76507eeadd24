// One member of the joined conference, as the engine's member table keeps it
// and as CKIVProtocol::GetMemberList / GetMemberInfo hand it out by value.
#pragma once

#include <cstdint>

#include <ptlib.h>

struct MemberRecord
{
  static constexpr int kStreamCount = 2;   // 0 camera, 1 second stream

  int32_t memberId = 0;            // conference id << 16 | user id
  PString name;                    // as the member list gives it
  bool chairman = false;           // from the member list; GetMemberList sets it to (id == chairman id)
  int32_t memberListValue = 0;     // fourth item of the member's entry, 0 when absent
  uint8_t stream0Opened = 0;       // this terminal receives the camera stream
  uint8_t stream1Opened = 0;       // this terminal receives the second stream
  uint8_t speaking = 0;            // holds the speaking right
  uint8_t dataRight = 0;           // holds the data-operation right
  int32_t width[kStreamCount] = {};     // announced encoder parameters per stream
  int32_t height[kStreamCount] = {};
  int32_t frameRate[kStreamCount] = {};
  int32_t bitRate[kStreamCount] = {};   // kbit/s
  int32_t sendRate = 0;            // bytes/s, reported by the server
  int32_t receiveRate = 0;         // bytes/s, reported by the server
  int32_t delay = 0;               // ms, reported by the server
  int32_t quality = 0;             // 0 good, 1 fair, 2 poor
  PTime joinTime;                  // when the member entered the table
  uint8_t present = 0;             // 1 for every member in the table
  uint8_t nadp = 0;                // network adaptation announced by the member
};
