/*
 * Keeps one record per open stream, keyed by member id and stream number, each holding a decoder,
 * a renderer, picture processing and counters. The own member's record has no decoder. The video
 * receive thread passes packets through the packetiser, and each completed frame is decoded and
 * drawn. The video engine's thread delivers encoded frames, which are cut into packets and queued
 * through the ports, and captured frames, which are drawn on the local renderer and on the own
 * stream 0 record. m_streamLock guards the records, the local renderer and the local settings.
 * Start registers this as the engine's callback, and the destructor unregisters it before anything
 * else.
 */
#include "VideoMgr.h"

#include <algorithm>

CVideoMgr::CVideoMgr(std::unique_ptr<Ports> ports, CVideoEngine* videoEngine, PConfig* config)
  : m_portsOwned(std::move(ports)),
    m_ports(*m_portsOwned),
    m_videoEngine(videoEngine),
    m_config(config)
{
  if (m_config != nullptr) {
    // Without a config, the render mode and font colour keep their initial values; with one, the
    // defaults are mode 0 and colour 0xFFFF.
    m_renderMode = int(m_config->GetInteger("video_render_mode", 0));
    m_fontColour = int(m_config->GetInteger("video_font_color", 0xFFFF));
  }
  // Deinterlacing is on only when a config is present and its value is nonzero.
  if (m_videoEngine != nullptr)
    m_videoEngine->SetDeinterlace(m_config != nullptr &&
                                  m_config->GetInteger("video_deinterlace", 0) != 0);
}

CVideoMgr::~CVideoMgr()
{
  // The video engine lives on (it is never destroyed); it must not call
  // into a manager that is gone.
  if (m_videoEngine != nullptr)
    m_videoEngine->RegisterCallback(nullptr);
  // CloseAllStreams takes the stream lock per stream, so it runs before the lock below is taken.
  CloseAllStreams();
  PWaitAndSignal lock(m_streamLock);
  if (m_localRenderer != nullptr && m_videoEngine != nullptr)
    m_videoEngine->DestroyRenderer(m_localRenderer);
  m_localRenderer = nullptr;
}

bool CVideoMgr::Start(const VideoEngineConfig& config)
{
  if (m_videoEngine == nullptr || !m_videoEngine->Start(config))
    return false;
  {
    PWaitAndSignal lock(m_streamLock);
    // Stream 0's flag becomes the orientation option for captured frames that OnCapturedFrame
    // draws.
    m_localOrientation = config.streams[0].flag;
  }
  // Registered only after the engine started, so a failed start leaves no callback into this
  // manager.
  m_videoEngine->RegisterCallback(this);
  return true;
}

bool CVideoMgr::SetConfig(const VideoEngineConfig& config)
{
  {
    PWaitAndSignal lock(m_streamLock);
    // The orientation is updated even when there is no engine or its SetConfig fails.
    m_localOrientation = config.streams[0].flag;
  }
  return m_videoEngine != nullptr && m_videoEngine->SetConfig(config);
}

bool CVideoMgr::GetEncoderSettings(int stream, VideoStreamConfig* settings)
{
  VideoEngineConfig config;
  // The engine returns its whole configuration; only the requested stream's entry is copied out.
  if (!ValidStream(stream) || m_videoEngine == nullptr || !m_videoEngine->GetConfig(&config))
    return false;
  *settings = config.streams[stream];
  return true;
}

void CVideoMgr::SetEncoderSettings(int stream, int width, int height, int frameRate, int kbps)
{
  VideoEngineConfig config;
  if (!ValidStream(stream) || m_videoEngine == nullptr || !m_videoEngine->GetConfig(&config))
    return;
  // Read, modify, write: the other streams' entries go back to the engine unchanged.
  VideoStreamConfig& s = config.streams[stream];
  s.width = width;
  s.height = height;
  // The frame rate is capped at 30, so a request of 60 becomes 30 and a request of 25 stays 25.
  s.frameRate = std::min(frameRate, 30);
  s.bitRate = kbps;
  m_videoEngine->SetConfig(config);
}

CVideoMgr::StreamRecord* CVideoMgr::Find(uint32_t memberId, int stream)
{
  // The returned pointer is valid only while the caller holds m_streamLock and the entry is not
  // erased.
  auto found = m_streams.find(Key(memberId, stream));
  return found == m_streams.end() ? nullptr : &found->second;
}

CVideoRenderer* CVideoMgr::NewRenderer()
{
  // Callers make sure an engine exists. Each new renderer gets the current font colour, so
  // renderers made after SetFontColour match the older ones.
  CVideoRenderer* renderer = m_videoEngine->CreateRenderer(m_renderMode);
  if (renderer != nullptr)
    renderer->SetFontColor(m_fontColour);
  return renderer;
}

bool CVideoMgr::OpenStream(uint32_t memberId, int stream, const PString& text,
                           KIVWindowHandle window)
{
  if (!ValidStream(stream) || m_videoEngine == nullptr)
    return false;
  PWaitAndSignal lock(m_streamLock);
  // A stream that is already open is left as it is, and false is returned.
  if (Find(memberId, stream) != nullptr)
    return false;
  StreamRecord& record = m_streams[Key(memberId, stream)];
  record.memberId = memberId;
  record.stream = stream;
  record.text = text;
  record.window = window;
  // The own video is not received: no decoder.
  if (memberId != m_ports.OwnMemberId())
    record.decoder = m_videoEngine->CreateDecoder(0);
  // The renderer may be null; the stream still opens, and Draw and the caption calls then skip it.
  record.renderer = NewRenderer();
  record.processing.reset(new CVideoProcessing(int32_t(memberId)));
  // Each open stream has its own packetiser state, removed again in CloseStream.
  m_packetiser.CreateState(memberId, stream);
  return true;
}

bool CVideoMgr::HasStream(uint32_t memberId, int stream)
{
  PWaitAndSignal lock(m_streamLock);
  return Find(memberId, stream) != nullptr;
}

bool CVideoMgr::CloseStream(uint32_t memberId, int stream)
{
  if (!ValidStream(stream))
    return false;
  PWaitAndSignal lock(m_streamLock);
  auto found = m_streams.find(Key(memberId, stream));
  if (found == m_streams.end())
    return false;
  StreamRecord& record = found->second;
  if (m_videoEngine != nullptr) {
    // Decoder and renderer are given back to the engine before the record is erased; with no
    // engine they are only dropped from the map.
    m_videoEngine->DestroyDecoder(record.decoder);
    if (record.renderer != nullptr)
      m_videoEngine->DestroyRenderer(record.renderer);
  }
  m_streams.erase(found);
  m_packetiser.RemoveState(memberId, stream);
  return true;
}

void CVideoMgr::CloseAllStreams()
{
  // The keys are copied under the lock and each stream is closed by CloseStream, which takes the
  // lock itself; a stream closed in between just returns false.
  std::vector<Key> keys;
  {
    PWaitAndSignal lock(m_streamLock);
    for (const auto& entry : m_streams)
      keys.push_back(entry.first);
  }
  for (const Key& key : keys)
    CloseStream(key.first, key.second);
}

void CVideoMgr::Draw(StreamRecord& record, uint8_t* picture, int width, int height,
                     bool setOption, uint8_t option)
{
  // A renderer that cannot prepare for this window and size draws nothing for this frame.
  if (record.renderer == nullptr || !record.renderer->Prepare(record.window, width, height))
    return;
  if (setOption)
    record.renderer->SetOption(option);
  if (record.colourEnhancement || record.noiseReduction || record.brightness != 0) {
    // Effects work on a copy at 4 bytes per pixel, so the decoder's or the capture's buffer stays
    // unchanged; 640 x 480 copies 1,228,800 bytes. Colour, then noise, then brightness are
    // applied.
    record.effected.assign(picture, picture + size_t(width) * height * 4);
    picture = record.effected.data();
    if (record.colourEnhancement)
      record.processing->EnhanceColour(picture, width, height);
    if (record.noiseReduction)
      record.processing->ReduceNoise(picture, width, height);
    if (record.brightness != 0)
      record.processing->Brighten(picture, width, height, record.brightness);
  }
  try {
    record.renderer->Render(picture);
  } catch (...) {
    // A renderer that fails draws nothing this time; the stream goes on.
  }
}

// Video channel's receive thread.
void CVideoMgr::ReceivePacket(const uint8_t* body, size_t length, uint32_t senderId)
{
  CVideoPacketiser::Frame frame{};
  const bool complete = m_packetiser.AddReceivedPacket(body, length, senderId, &frame);
  // The packetiser's lock is released here; the frame keeps its buffer alive
  // even if the stream is closed before the stream lock is taken.
  const int stream = length > CVideoPacketiser::kHeaderSize ? body[12] : -1;
  if (!ValidStream(stream))
    return;
  PWaitAndSignal lock(m_streamLock);
  StreamRecord* record = Find(senderId, stream);
  if (record == nullptr)
    return;
  // Bytes are counted for every packet of an open stream, whether or not it completes a frame.
  record->bytes += int(length);
  if (!complete)
    return;
  VideoPicture picture{};
  if (record->decoder != nullptr && record->decoder->Decode(frame.record, &picture) &&
      picture.picture != nullptr) {
    Draw(*record, picture.picture, picture.width, picture.height, false, 0);
    // Only stream 1 pictures also go to the shared-desktop port, after they are drawn.
    if (picture.stream == 1)
      m_ports.ShowSharedDesktop(picture.picture, picture.width, picture.height, senderId);
  }
  // Frame size and count are updated for each completed frame, even when decoding failed.
  record->width = frame.record.width;
  record->height = frame.record.height;
  record->frames += 1;
}

// Video engine's thread.
void CVideoMgr::OnEncodedFrame(const uint8_t* data, int length, int frameType, int width,
                               int height, int, int stream, int, int)
{
  if (!ValidStream(stream) || data == nullptr || length <= 0)
    return;
  // An oversized frame is traced and dropped before packetising.
  if (size_t(length) > kLargestEncodedFrame) {
    PTRACE(2, "Size of encoded frame is too large, size = " << length);
    return;
  }
  const CVideoPacketiser::Packet* packets = nullptr;
  const size_t count = m_packetiser.Packetise(data, size_t(length), frameType, width, height,
                                              stream, &packets);
  // A frame of more than 250 packets is dropped whole and silently: sent cut
  // short, the receivers would wait for its end forever.
  if (count == 0)
    return;
  // The stream goes in the high 16 bits and the frame type in the low 16 bits: stream 1 with frame
  // type 3 gives 0x00010003.
  const uint32_t videoInfo = uint32_t(stream) << 16 | (uint32_t(frameType) & 0xFFFF);
  for (size_t i = 0; i < count; ++i)
    m_ports.QueueVideoPacket(packets[i].data, packets[i].length, videoInfo);
  // The packets are queued without the stream lock; only the own stream's byte count needs it, and
  // it counts the encoded length.
  PWaitAndSignal lock(m_streamLock);
  if (StreamRecord* own = Find(m_ports.OwnMemberId(), stream))
    own->bytes += length;
}

// Video engine's thread.
void CVideoMgr::OnCapturedFrame(uint8_t* picture, int, int, int width, int height, int,
                                int stream, int, bool flag, int shownWidth, int shownHeight)
{
  // Captures of stream 1 are not drawn here.
  if (stream == 1 || picture == nullptr)
    return;
  PWaitAndSignal lock(m_streamLock);
  // A set flag draws with option 0; otherwise the orientation taken from stream 0 of the last
  // Start or SetConfig is used.
  const uint8_t option = flag ? 0 : m_localOrientation;
  if (m_localRenderer != nullptr && m_localRenderer->Prepare(m_localWindow, width, height)) {
    m_localRenderer->SetOption(option);
    try {
      m_localRenderer->Render(picture);
    } catch (...) {
    }
  }
  // The own stream 0 record draws the capture with its effects and records the shown size rather
  // than the captured size.
  if (StreamRecord* own = Find(m_ports.OwnMemberId(), 0)) {
    Draw(*own, picture, width, height, true, option);
    own->width = shownWidth;
    own->height = shownHeight;
    own->frames += 1;
  }
}

bool CVideoMgr::ReadCounters(uint32_t memberId, int stream, int* bytes, int* frames, int* width,
                             int* height)
{
  PWaitAndSignal lock(m_streamLock);
  StreamRecord* record = Find(memberId, stream);
  if (record == nullptr)
    return false;
  *bytes = record->bytes;
  *frames = record->frames;
  *width = record->width;
  *height = record->height;
  // Bytes and frames restart with each reading, while width and height keep the last values.
  record->bytes = 0;
  record->frames = 0;
  return true;
}

bool CVideoMgr::SetRenderMode(int mode)
{
  PWaitAndSignal lock(m_streamLock);
  // The same mode, or no engine, changes nothing and returns false.
  if (mode == m_renderMode || m_videoEngine == nullptr)
    return false;
  m_renderMode = mode;
  // Every renderer, the local one included, is replaced by one of the new mode; a replacement may
  // be null.
  for (auto& entry : m_streams) {
    StreamRecord& record = entry.second;
    if (record.renderer != nullptr)
      m_videoEngine->DestroyRenderer(record.renderer);
    record.renderer = NewRenderer();
  }
  if (m_localRenderer != nullptr) {
    m_videoEngine->DestroyRenderer(m_localRenderer);
    m_localRenderer = NewRenderer();
  }
  return true;
}

bool CVideoMgr::SetLocalWindow(KIVWindowHandle window)
{
  PWaitAndSignal lock(m_streamLock);
  // The local renderer is made on first use; the call returns true even when there is no engine to
  // make it.
  if (m_localRenderer == nullptr && m_videoEngine != nullptr)
    m_localRenderer = NewRenderer();
  m_localWindow = window;
  return true;
}

bool CVideoMgr::IsVideoShown(uint32_t memberId, int stream)
{
  PWaitAndSignal lock(m_streamLock);
  StreamRecord* record = Find(memberId, stream);
  if (record == nullptr || record->renderer == nullptr)
    return false;
  // A renderer that throws counts as showing no video.
  try {
    return record->renderer->IsVideoShown();
  } catch (...) {
    return false;
  }
}

bool CVideoMgr::IsLocalVideoShown()
{
  PWaitAndSignal lock(m_streamLock);
  try {
    return m_localRenderer != nullptr && m_localRenderer->IsVideoShown();
  } catch (...) {
    return false;
  }
}

bool CVideoMgr::SetCaption(uint32_t memberId, int stream, const PString& text, int line)
{
  PWaitAndSignal lock(m_streamLock);
  StreamRecord* record = Find(memberId, stream);
  if (record == nullptr || record->renderer == nullptr)
    return false;
  // Unlike SetLocalCaption, this returns the renderer's own answer.
  return record->renderer->SetCaption(text, line);
}

bool CVideoMgr::SetLocalCaption(const PString& text, int line)
{
  // Takes the stream lock too: the local renderer is re-created by a change
  // of render mode, which must not free it under this call.
  PWaitAndSignal lock(m_streamLock);
  if (m_localRenderer == nullptr)
    return false;
  m_localRenderer->SetCaption(text, line);
  return true;
}

bool CVideoMgr::SetOriginalRatio(uint32_t memberId, int stream, bool originalRatio)
{
  PWaitAndSignal lock(m_streamLock);
  StreamRecord* record = Find(memberId, stream);
  if (record == nullptr || record->renderer == nullptr)
    return false;
  record->renderer->SetOriginalRatio(originalRatio);
  return true;
}

void CVideoMgr::SetColourEnhancement(uint32_t memberId, int stream, bool enable)
{
  PWaitAndSignal lock(m_streamLock);
  if (StreamRecord* record = Find(memberId, stream))
    record->colourEnhancement = enable;
}

bool CVideoMgr::GetColourEnhancement(uint32_t memberId, int stream)
{
  PWaitAndSignal lock(m_streamLock);
  StreamRecord* record = Find(memberId, stream);
  return record != nullptr && record->colourEnhancement;
}

void CVideoMgr::SetNoiseReduction(uint32_t memberId, int stream, bool enable)
{
  PWaitAndSignal lock(m_streamLock);
  if (StreamRecord* record = Find(memberId, stream))
    record->noiseReduction = enable;
}

bool CVideoMgr::GetNoiseReduction(uint32_t memberId, int stream)
{
  PWaitAndSignal lock(m_streamLock);
  StreamRecord* record = Find(memberId, stream);
  return record != nullptr && record->noiseReduction;
}

void CVideoMgr::AdjustBrightness(uint32_t memberId, int stream, bool brighter)
{
  PWaitAndSignal lock(m_streamLock);
  // The step is clamped to the range 0 to kBrightnessLimit, so making a stream at 0 darker leaves
  // it at 0.
  if (StreamRecord* record = Find(memberId, stream))
    record->brightness = std::min(
        std::max(record->brightness + (brighter ? kBrightnessStep : -kBrightnessStep), 0),
        CVideoProcessing::kBrightnessLimit);
}

int CVideoMgr::GetBrightness(uint32_t memberId, int stream)
{
  PWaitAndSignal lock(m_streamLock);
  StreamRecord* record = Find(memberId, stream);
  // -1 marks a missing stream, so it cannot be mistaken for brightness 0.
  return record != nullptr ? record->brightness : -1;
}

void CVideoMgr::SetFontColour(int colour)
{
  PWaitAndSignal lock(m_streamLock);
  for (auto& entry : m_streams) {
    CVideoRenderer* renderer = entry.second.renderer;
    if (renderer == nullptr)
      continue;
    renderer->SetFontColor(colour);
    try {
      renderer->IsVideoShown();
    } catch (...) {
    }
  }
  if (m_localRenderer != nullptr)
    m_localRenderer->SetFontColor(colour);
  // Stored so that renderers made later by NewRenderer use the same colour.
  m_fontColour = colour;
}
