// The video manager: connects the outside video engine (lumatrix.dll) with
// the conference. It starts and configures the video engine, keeps one
// record for every member video stream open on this terminal (decoder,
// renderer drawing into the member's window, picture effects, counters),
// sends the local streams' encoded frames as video packets, puts received
// packets back together into frames, decodes and draws them, and shows the
// own camera in the local preview.
//
// Three threads come here: the window thread (configuration, open, close,
// captions, options), the video engine's thread (encoded and captured
// frames) and the video channel's receive thread (received packets). The
// stream lock guards the stream table, the local renderer and the render
// mode; the packetiser has its own lock. Open and close take the
// packetiser's lock while they hold the stream lock; the receive path
// releases the packetiser's lock before it takes the stream lock.
#pragma once

#include "VideoEngine.h"
#include "VideoPacketiser.h"
#include "VideoProcessing.h"

#include <ptlib.h>

#include <map>
#include <memory>
#include <utility>
#include <vector>

class CVideoMgr : public CVideoEngineCallback
{
public:
  // What the video manager needs of the engine object.
  class Ports
  {
  public:
    virtual ~Ports() {}
    virtual uint32_t OwnMemberId() = 0;
    // One video packet for the conference server's video queue; video info
    // is the stream << 16 | the frame type.
    virtual bool QueueVideoPacket(const uint8_t* body, size_t length, uint32_t videoInfo) = 0;
    // A decoded second-stream picture of a member, for the desktop-sharing module.
    virtual void ShowSharedDesktop(uint8_t* picture, int width, int height, uint32_t memberId) = 0;
  };

  static constexpr size_t kLargestEncodedFrame = 524288;
  static constexpr int kBrightnessStep = 50;

  // Owns the ports; takes the video engine (made by CreateNewVideoEngine;
  // never destroyed here) and reads video_render_mode, video_font_color and
  // video_deinterlace.
  CVideoMgr(std::unique_ptr<Ports> ports, CVideoEngine* videoEngine, PConfig* config);
  ~CVideoMgr() override;
  CVideoMgr(const CVideoMgr&) = delete;
  CVideoMgr& operator=(const CVideoMgr&) = delete;

  CVideoEngine* VideoEngine() { return m_videoEngine; }

  bool Start(const VideoEngineConfig& config);
  bool SetConfig(const VideoEngineConfig& config);
  bool GetEncoderSettings(int stream, VideoStreamConfig* settings);
  void SetEncoderSettings(int stream, int width, int height, int frameRate, int kbps);

  // Streams 0 and 1 only. Open is false when the stream is open already,
  // close when it is not.
  bool OpenStream(uint32_t memberId, int stream, const PString& text, KIVWindowHandle window);
  bool CloseStream(uint32_t memberId, int stream);
  bool HasStream(uint32_t memberId, int stream);
  // Leaving the conference: every stream closes, so that a member who comes
  // back can be opened again.
  void CloseAllStreams();

  // Video channel's receive thread.
  void ReceivePacket(const uint8_t* body, size_t length, uint32_t senderId);

  // Reads and resets the bytes and frames since the last reading; the size
  // of the last frame. False when the stream is not open.
  bool ReadCounters(uint32_t memberId, int stream, int* bytes, int* frames, int* width,
                    int* height);
  bool ReadStatistics(int stream, MediaStatistics* out)
  {
    return m_packetiser.ReadStatistics(stream, out);
  }

  bool SetRenderMode(int mode);
  bool SetLocalWindow(KIVWindowHandle window);
  bool IsVideoShown(uint32_t memberId, int stream);
  bool IsLocalVideoShown();
  bool SetCaption(uint32_t memberId, int stream, const PString& text, int line);
  bool SetLocalCaption(const PString& text, int line);
  bool SetOriginalRatio(uint32_t memberId, int stream, bool originalRatio);
  void SetColourEnhancement(uint32_t memberId, int stream, bool enable);
  bool GetColourEnhancement(uint32_t memberId, int stream);
  void SetNoiseReduction(uint32_t memberId, int stream, bool enable);
  bool GetNoiseReduction(uint32_t memberId, int stream);
  void AdjustBrightness(uint32_t memberId, int stream, bool brighter);
  // -1 when the stream is not open.
  int GetBrightness(uint32_t memberId, int stream);
  void SetFontColour(int colour);

  // CVideoEngineCallback, on the video engine's thread.
  void OnEncodedFrame(const uint8_t* data, int length, int frameType, int width, int height,
                      int unused1, int stream, int unused2, int unused3) override;
  void OnCapturedFrame(uint8_t* picture, int unused1, int unused2, int width, int height,
                       int unused3, int stream, int unused4, bool flag, int shownWidth,
                       int shownHeight) override;

private:
  struct StreamRecord
  {
    uint32_t memberId = 0;
    int stream = 0;
    PString text;
    KIVWindowHandle window = nullptr;
    CVideoRenderer* renderer = nullptr;
    CVideoDecoder* decoder = nullptr;
    int bytes = 0;    // since the last reading
    int frames = 0;   // since the last reading
    int width = 0;
    int height = 0;
    std::unique_ptr<CVideoProcessing> processing;
    bool colourEnhancement = false;
    bool noiseReduction = false;
    int brightness = 0;
    // The effects work on a copy: the decoder's picture is the reference of
    // the next delta frame and must stay as decoded.
    std::vector<uint8_t> effected;
  };
  using Key = std::pair<uint32_t, int>;

  static bool ValidStream(int stream) { return stream == 0 || stream == 1; }
  StreamRecord* Find(uint32_t memberId, int stream);  // with m_streamLock held
  CVideoRenderer* NewRenderer();                       // with m_streamLock held
  // With m_streamLock held: the record's effects, then the picture drawn.
  void Draw(StreamRecord& record, uint8_t* picture, int width, int height, bool setOption,
            uint8_t option);

  std::unique_ptr<Ports> m_portsOwned;
  Ports& m_ports;
  CVideoPacketiser m_packetiser;
  CVideoEngine* m_videoEngine;
  PConfig* m_config;

  PMutex m_streamLock;  // guards the fields below
  std::map<Key, StreamRecord> m_streams;
  CVideoRenderer* m_localRenderer = nullptr;
  KIVWindowHandle m_localWindow = nullptr;
  uint8_t m_localOrientation = 1;
  int m_renderMode = 0;
  int m_fontColour = 0xFFFF;
};
