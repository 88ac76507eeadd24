// Records that cross the engine interface (CKIVProtocol and its callbacks).
//
// Plain records without virtual operations. Those that travel as raw bytes
// (the launcher keeps OnlineUserRecord and ServerRecord in its shared blocks;
// ChatFormat, VideoStreamConfig and VideoEngineConfig are handed to the
// outside engines by value) use fixed-width fields, and their sizes are
// checked below. The header stays free of <windows.h>: a window handle is
// carried as an opaque pointer-sized value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <list>
#include <type_traits>

#include <ptlib.h>

// A window handle (HWND) as the records carry it. An HWND converts to it
// implicitly; the user of the handle casts it back.
typedef void* KIVWindowHandle;

// Copies a text into a fixed character field: at most maxLength bytes (never
// more than the field's size less one byte), then a NUL, and every byte after
// it 0, so that a record written out byte for byte carries nothing stale.
// A null text leaves the field empty.
inline void KIVCopyText(char* field, size_t fieldSize, const char* text,
                        size_t maxLength)
{
  if (field == nullptr || fieldSize == 0)
    return;
  size_t limit = fieldSize - 1;
  if (maxLength < limit)
    limit = maxLength;
  size_t length = 0;
  if (text != nullptr) {
    while (length < limit && text[length] != '\0')
      ++length;
    std::memcpy(field, text, length);
  }
  std::memset(field + length, 0, fieldSize - length);
}

// The usual case: the whole field less its terminating NUL.
template <size_t N>
inline void KIVCopyText(char (&field)[N], const char* text)
{
  KIVCopyText(field, N, text, N - 1);
}

// A field whose documented limit is shorter than the field itself.
template <size_t N>
inline void KIVCopyText(char (&field)[N], const char* text, size_t maxLength)
{
  KIVCopyText(field, N, text, maxLength);
}

// Loss percentage of one reading: lost packets since the last reading x 100 /
// packets since the last reading, truncated; 0 when nothing was counted, and
// 100 when at least as many were lost as were counted (total loss must never
// read as "no loss").
inline int32_t KIVLossPercent(int32_t lostSinceLastReading,
                              int32_t packetsSinceLastReading)
{
  if (packetsSinceLastReading <= 0 || lostSinceLastReading <= 0)
    return 0;
  if (lostSinceLastReading >= packetsSinceLastReading)
    return 100;
  return static_cast<int32_t>(static_cast<int64_t>(lostSinceLastReading) * 100 /
                              packetsSinceLastReading);
}

// One conference of the manager's list. The state fields (sessionState to
// secondFlag) are meaningful only in the copy returned by
// CKIVProtocol::GetConferenceInfo.
struct ConferenceRecord
{
  int32_t id = 0;                  // item 0
  PString name;                    // item 1
  PString startTime;               // item 2
  PString endTime;                 // item 3
  PString creator;                 // item 4
  PString conferencePassword;      // item 5, empty when there is none
  PString chairmanPassword;        // item 6
  int32_t value7 = 0;              // item 7
  int32_t onlineCount = 0;         // kept from the count messages
  int32_t roomSize = 0;            // item 8
  PString text14;                  // item 14
  PString serverAddress;           // item 9
  PString signalPort;              // item 10, decimal text
  PString videoPort;               // item 12, decimal text
  PString videoPort2;              // item 13, decimal text
  PString audioPort;               // item 11, decimal text
  int32_t audioCodec = 0;          // item 15
  uint8_t gainControl = 0;         // item 17, nonzero -> 1
  uint8_t echoCancellation = 0;    // item 16, nonzero -> 1
  uint8_t noiseSuppression = 0;    // item 18, nonzero -> 1
  uint8_t voiceDetection = 0;      // item 19, nonzero -> 1
  int32_t value20 = 0;             // item 20
  int32_t sizeAWidth = 0;          // item 21, "<width>x<height>"
  int32_t sizeAHeight = 0;
  int32_t value22 = 0;             // item 22
  int32_t bandwidth = 0;           // item 23, kbit/s
  int32_t value24 = 0;             // items 24-26
  int32_t value25 = 0;
  int32_t value26 = 0;
  int32_t sizeBWidth = 0;          // item 27, as item 21
  int32_t sizeBHeight = 0;
  int32_t value28 = 0;             // items 28-31
  int32_t value29 = 0;
  int32_t value30 = 0;
  int32_t value31 = 0;
  int32_t sessionState = 0;        // 0 idle, 1 in conference, 2 meeting over, 3 server lost
  int32_t conferenceMode = 0;      // 0 no chairman, 1 chairman, 2 chairman sync, 3 lecture
  int32_t ownMemberId = 0;
  int32_t chairmanId = -1;         // -1 none
  uint8_t syncFlag = 0;            // chairman synchronisation on
  uint8_t secondFlag = 0;          // always 0
  uint8_t clusterMode = 0;         // item 33 present and nonzero
};

// A user logged in to the manager, kept raw in the launcher's shared block.
struct OnlineUserRecord
{
  static constexpr size_t kNameSize = 256;

  int32_t userId;
  char name[kNameSize];            // UTF-8 as received, at most 255 bytes, NUL-terminated
};

// A media server, kept raw in the launcher's shared block. Built zero-filled;
// every byte not set is 0.
struct ServerRecord
{
  static constexpr size_t kZoneSize = 1024;
  static constexpr size_t kAddressSize = 100;
  static constexpr size_t kAddressMaxLength = 49;   // dotted IPv4 text
  static constexpr int kDelayCount = 5;
  static constexpr int32_t kNoAnswerDelay = 2000;   // ms, until the launcher probes

  int32_t serverId;                // item 0
  char zone[kZoneSize];            // item 1, at most 1023 bytes
  char address[kAddressSize];      // item 2, at most 49 bytes, the rest 0
  int32_t value3;                  // item 3
  int32_t probePort;               // item 4
  int32_t mediaPort;               // item 5, the client's cluster port
  int32_t value6;                  // item 6
  int32_t load;                    // item 7
  int32_t delay[kDelayCount];      // ms
};

// Character format of a chat line: the layout of Windows' CHARFORMATW with
// narrow text (the thread's ANSI code page) in the face-name area.
struct ChatFormat
{
  static constexpr size_t kFaceNameSize = 64;

  uint32_t cbSize;
  uint32_t dwMask;                 // CFM_* bits
  uint32_t dwEffects;              // CFE_* bits
  int32_t yHeight;                 // twips
  int32_t yOffset;
  uint32_t crTextColor;            // 0x00BBGGRR
  uint8_t bCharSet;
  uint8_t bPitchAndFamily;
  char szFaceName[kFaceNameSize];  // at most 63 bytes, NUL-terminated
};

// The video arrangement of one terminal: 17 entries, of which the client
// fills the first 16.
struct VideoLayoutRecord
{
  static constexpr int kEntryCount = 17;

  int32_t layoutMode = 0;          // layout number of the client's video panel
  int32_t reserved = 0;            // neither set by the client nor sent
  PString captions[kEntryCount];
  int32_t memberIds[kEntryCount] = {};
  int32_t streams[kEntryCount] = {}; // 0 camera, 1 second stream
};

// Figures of one direction of a media stream.
struct MediaStreamFigures
{
  PString name;                            // codec name
  int32_t bytesSinceLastReading = 0;       // reset at each reading
  int32_t packetsTotal = 0;
  int32_t bytesTotal = 0;
  int32_t lossPercent = 0;                 // computed at the reading (KIVLossPercent)
  int32_t lostPacketsTotal = 0;
  int32_t packetsSinceLastReading = 0;     // reset at each reading
  int32_t lostPacketsSinceLastReading = 0; // reset at each reading
};

// Figures of one media stream: first the sending half, then the receiving half.
struct MediaStatistics
{
  MediaStreamFigures sending;
  MediaStreamFigures receiving;
};

// Encoder settings of one local stream.
struct VideoStreamConfig
{
  int32_t width;                   // pixels
  int32_t height;
  int32_t frameRate;               // frames per second
  int32_t bitRate;                 // kbit/s
  int32_t keyFrameInterval;        // frames
  int32_t setting1;                // the client sets both to 1; for the video engine only
  int32_t setting2;
  int32_t reserved;
  uint8_t flag;                    // stream 0: local orientation (0 when flipped)
};

// The video engine's configuration, passed by value between the client, the
// engine and the outside video engine.
struct VideoEngineConfig
{
  static constexpr size_t kDeviceNameSize = 256;
  static constexpr int kStreamCount = 2;

  int32_t reserved;
  char captureDevice[kDeviceNameSize];
  KIVWindowHandle panelWindow;     // the client's control panel
  uint8_t captureBlt;              // appshare_capture_blt
  uint8_t networkAdaptive;         // video_network_adaptive
  VideoStreamConfig streams[kStreamCount]; // 0 camera, 1 second stream
};

// One picture size offered by a capture device.
struct VideoPictureSize
{
  int32_t width;
  int32_t height;
};

// One capture device, as the video engine lists it.
struct VideoDeviceInfo
{
  static constexpr size_t kNameSize = 256;

  char name[kNameSize];
  std::list<VideoPictureSize> sizes;
};

// Layouts that other processes or the outside engines read byte for byte.
static_assert(std::is_trivially_copyable<OnlineUserRecord>::value &&
              std::is_trivially_copyable<ServerRecord>::value &&
              std::is_trivially_copyable<ChatFormat>::value &&
              std::is_trivially_copyable<VideoEngineConfig>::value,
              "raw records are copied byte for byte");
static_assert(sizeof(OnlineUserRecord) == 260, "OnlineUserRecord is 260 bytes");
static_assert(offsetof(OnlineUserRecord, name) == 4, "OnlineUserRecord layout");

static_assert(sizeof(ServerRecord) == 1168, "ServerRecord is 1168 bytes");
static_assert(offsetof(ServerRecord, zone) == 4 &&
              offsetof(ServerRecord, address) == 1028 &&
              offsetof(ServerRecord, value3) == 1128 &&
              offsetof(ServerRecord, probePort) == 1132 &&
              offsetof(ServerRecord, mediaPort) == 1136 &&
              offsetof(ServerRecord, value6) == 1140 &&
              offsetof(ServerRecord, load) == 1144 &&
              offsetof(ServerRecord, delay) == 1148, "ServerRecord layout");

static_assert(sizeof(ChatFormat) == 92, "ChatFormat is CHARFORMATW's 92 bytes");
static_assert(offsetof(ChatFormat, crTextColor) == 20 &&
              offsetof(ChatFormat, bCharSet) == 24 &&
              offsetof(ChatFormat, bPitchAndFamily) == 25 &&
              offsetof(ChatFormat, szFaceName) == 26, "ChatFormat layout");

static_assert(sizeof(VideoStreamConfig) == 36, "VideoStreamConfig is 36 bytes");
static_assert(offsetof(VideoStreamConfig, flag) == 32, "VideoStreamConfig layout");

// The window handle is the only pointer-sized field: 340 bytes on the 32-bit
// target; the 64-bit build grows by the handle's width and its alignment.
static_assert(sizeof(void*) != 4 || sizeof(VideoEngineConfig) == 340,
              "VideoEngineConfig is 340 bytes on the 32-bit target");
static_assert(sizeof(void*) != 4 || (offsetof(VideoEngineConfig, panelWindow) == 260 &&
                                     offsetof(VideoEngineConfig, captureBlt) == 264 &&
                                     offsetof(VideoEngineConfig, networkAdaptive) == 265 &&
                                     offsetof(VideoEngineConfig, streams) == 268),
              "VideoEngineConfig layout on the 32-bit target");
static_assert(sizeof(void*) != 8 || (offsetof(VideoEngineConfig, panelWindow) == 264 &&
                                     offsetof(VideoEngineConfig, captureBlt) == 272 &&
                                     offsetof(VideoEngineConfig, streams) == 276 &&
                                     sizeof(VideoEngineConfig) == 352),
              "VideoEngineConfig layout on the 64-bit target");
static_assert(offsetof(VideoEngineConfig, captureDevice) == 4, "VideoEngineConfig layout");
