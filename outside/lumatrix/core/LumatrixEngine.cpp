/*
 * Implements the test video engine. A capture thread wakes at stream 0's frame rate. Each pass it
 * copies what it needs from the configuration under m_mutex, then draws a test pattern, or the
 * screen for stream 1, without the lock. The picture goes to the callback as a captured frame and,
 * when its stream is uploaded, through that stream's CFrameEncoder to the callback as an encoded
 * frame. Configuration calls take the same mutex and store a checked copy that the next pass picks
 * up. Environment variables shape the camera list and log each configuration given.
 */
#include "LumatrixEngine.h"

#include "Platform.h"
#include "TestPattern.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace lumatrix {

const char kTestDeviceName[] = "Lumatrix test pattern";
const char kSecondDeviceName[] = "Lumatrix test pattern #2";

// snprintf returns the length it would have written, so `at` can pass the end of the buffer; the
// loop then stops appending, and the line stays cut short but terminated.
std::string DescribeConfig(const VideoEngineConfig& config)
{
  char name[VideoEngineConfig::kDeviceNameSize];
  KIVCopyText(name, sizeof name, config.captureDevice, sizeof name - 1);
  char line[640];
  int at = std::snprintf(line, sizeof line, "device=%s; panel=%llx; blt=%u; adaptive=%u", name,
                         static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(config.panelWindow)),
                         unsigned(config.captureBlt), unsigned(config.networkAdaptive));
  for (int s = 0; s < VideoEngineConfig::kStreamCount && at > 0 && size_t(at) < sizeof line; ++s) {
    const VideoStreamConfig& c = config.streams[s];
    at += std::snprintf(line + at, sizeof line - size_t(at),
                        "; stream%d=%dx%d %dfps %dkbps key %d settings %d %d flag %u", s, int(c.width),
                        int(c.height), int(c.frameRate), int(c.bitRate), int(c.keyFrameInterval),
                        int(c.setting1), int(c.setting2), unsigned(c.flag));
  }
  return line;
}

namespace {

const VideoPictureSize kTestDeviceSizes[] = { { 176, 144 }, { 320, 240 }, { 352, 288 },
                                              { 640, 480 }, { 704, 576 }, { 1280, 720 } };

class CLumatrixDecoder : public CVideoDecoder
{
public:
  CLumatrixDecoder() : m_decoder(&FindCodec) {}
  virtual ~CLumatrixDecoder() {}

  bool Decode(VideoFrameRecord frame, VideoPicture* picture) override
  {
    if (picture == nullptr || !m_decoder.Decode(frame.data, frame.length))
      return false;
    // Points into the decoder's own picture, which the next Decode may overwrite or reallocate.
    picture->picture = m_decoder.Picture();
    picture->stride = m_decoder.Width() * 4;
    picture->frameType = m_decoder.LastWasKey() ? 1 : 0;
    picture->width = m_decoder.Width();
    picture->height = m_decoder.Height();
    picture->frameNumber = int32_t(m_decoder.FrameNumber());
    // Any stream number other than 1 is reported as 0.
    picture->stream = uint8_t(frame.stream == 1 ? 1 : 0);
    return true;
  }

private:
  CFrameDecoder m_decoder;
};

// Not a clamp: a value out of range is replaced, so Clamp(2000, 16, 1920, 352) gives 352, not
// 1920.
int Clamp(int value, int low, int high, int otherwise)
{
  return value < low || value > high ? otherwise : value;
}

// LUMATRIX_CAMERAS=2: a machine with two cameras; otherwise one.
int CameraCount()
{
  const char* cameras = std::getenv("LUMATRIX_CAMERAS");
  // Only the exact text "2" counts; any other value means one camera.
  return cameras != nullptr && std::strcmp(cameras, "2") == 0 ? 2 : 1;
}

// LUMATRIX_LOG (not empty): the file each configuration given is added to.
void LogConfig(const char* call, const VideoEngineConfig& config)
{
  const char* path = std::getenv("LUMATRIX_LOG");
  if (path == nullptr || path[0] == '\0')
    return;
  // Opened in append mode for each call, so every Start and SetConfig adds one line.
  if (std::FILE* file = std::fopen(path, "ab")) {
    std::fprintf(file, "%s: %s\n", call, DescribeConfig(config).c_str());
    std::fclose(file);
  }
}

}  // namespace

CLumatrixEngine::CLumatrixEngine(uint8_t tag) : m_tag(tag)
{
  // An all-zero configuration is out of every range, so Checked turns it into the defaults: stream
  // 0 at 352 x 288 and 15 fps, stream 1 at 800 x 600 and 5 fps, both 384 kbps with a key frame
  // every 30.
  std::memset(&m_config, 0, sizeof m_config);
  m_config = Checked(m_config);
  // One encoder for each stream, each with its own previous picture and frame numbers.
  for (auto& encoder : m_encoders)
    encoder.reset(new CFrameEncoder(CreateSendCodec()));
}

CLumatrixEngine::~CLumatrixEngine()
{
  // Stops and joins the capture thread before the members it uses are destroyed.
  Stop();
}

VideoEngineConfig CLumatrixEngine::Checked(VideoEngineConfig config)
{
  static const int kDefaults[2][2] = { { 352, 288 }, { 800, 600 } };
  for (int s = 0; s < 2; ++s) {
    VideoStreamConfig& c = config.streams[s];
    c.width = Clamp(c.width, 16, 1920, kDefaults[s][0]);
    c.height = Clamp(c.height, 16, 1080, kDefaults[s][1]);
    c.frameRate = Clamp(c.frameRate, 1, 30, s == 0 ? 15 : 5);
    c.bitRate = Clamp(c.bitRate, 16, 16384, 384);
    c.keyFrameInterval = Clamp(c.keyFrameInterval, 1, 3000, 30);
  }
  // Forces a terminator at the last byte, so the string comparisons on the device name stay inside
  // the array.
  config.captureDevice[VideoEngineConfig::kDeviceNameSize - 1] = '\0';
  return config;
}

bool CLumatrixEngine::Start(VideoEngineConfig config)
{
  LogConfig("Start", config);
  std::lock_guard<std::mutex> lock(m_mutex);
  // The configuration is replaced even when already started, and the running loop takes it on its
  // next pass; a second Start makes no second thread.
  m_config = Checked(config);
  if (m_started)
    return true;
  m_started = true;
  m_stopping = false;
  m_thread = std::thread([this] { CaptureLoop(); });
  return true;
}

int CLumatrixEngine::Stop()
{
  // The thread is taken out under the lock but joined outside it, because each pass of CaptureLoop
  // takes m_mutex; returns 1 when there was nothing to stop and 0 after stopping.
  std::thread thread;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_started)
      return 1;
    m_started = false;
    m_stopping = true;
    thread.swap(m_thread);
  }
  // Wakes a loop waiting for its next pass, so it sees m_stopping at once.
  m_wake.notify_all();
  if (thread.joinable())
    thread.join();
  return 0;
}

bool CLumatrixEngine::IsStarted()
{
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_started;
}

bool CLumatrixEngine::SetConfig(VideoEngineConfig config)
{
  LogConfig("SetConfig", config);
  std::lock_guard<std::mutex> lock(m_mutex);
  m_config = Checked(config);
  return true;
}

bool CLumatrixEngine::GetConfig(VideoEngineConfig* config)
{
  if (config == nullptr)
    return false;
  std::lock_guard<std::mutex> lock(m_mutex);
  *config = m_config;
  return true;
}

void CLumatrixEngine::GetDeviceList(std::list<VideoDeviceInfo>& devices)
{
  // LUMATRIX_NO_CAMERA (not empty): a machine without a camera.
  const char* noCamera = std::getenv("LUMATRIX_NO_CAMERA");
  if (noCamera != nullptr && noCamera[0] != '\0')
    return;
  const char* const names[2] = { kTestDeviceName, kSecondDeviceName };
  // Lists one or two cameras, each with all six sizes.
  for (int camera = 0; camera < CameraCount(); ++camera) {
    VideoDeviceInfo device;
    KIVCopyText(device.name, sizeof device.name, names[camera], sizeof device.name - 1);
    for (const VideoPictureSize& size : kTestDeviceSizes)
      device.sizes.push_back(size);
    devices.push_back(device);
  }
}

int CLumatrixEngine::ChosenCamera(const VideoEngineConfig& config)
{
  // An empty name chooses the first camera; the second is known only when two are listed, and any
  // other name gives 0.
  if (config.captureDevice[0] == '\0' || std::strcmp(config.captureDevice, kTestDeviceName) == 0)
    return 1;
  if (CameraCount() == 2 && std::strcmp(config.captureDevice, kSecondDeviceName) == 0)
    return 2;
  return 0;
}

void CLumatrixEngine::QueryText(char* buffer, int first, int)
{
  if (buffer == nullptr)
    return;
  // Writes up to 256 bytes, so the buffer must hold that many; the tag is the one the engine was
  // made with.
  if (first == kVideoQueryInstanceTag)
    std::snprintf(buffer, 256, "%u", unsigned(m_tag));
  else
    std::snprintf(buffer, 256, "%s", kTestDeviceName);
}

void CLumatrixEngine::SetOption(int value)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  m_option = value;
}

// The test device has no driver dialog to show.
void CLumatrixEngine::ShowAdjustDialog(KIVWindowHandle) {}

void CLumatrixEngine::SetSetting(int value)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  m_setting = value;
}

void CLumatrixEngine::EnableStreamUpload(int stream, bool enable)
{
  if (stream != 0 && stream != 1)
    return;
  std::lock_guard<std::mutex> lock(m_mutex);
  // Whoever starts watching needs a key frame first.
  if (enable && !m_upload[stream])
    m_keyWanted[stream] = true;
  m_upload[stream] = enable;
}

bool CLumatrixEngine::EnableLocalVideo(bool enable)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  if (enable && !m_localVideo)
    m_keyWanted[0] = true;
  m_localVideo = enable;
  return true;
}

void CLumatrixEngine::SetDeinterlace(bool deinterlace)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  m_deinterlace = deinterlace;
}

int CLumatrixEngine::GetCaptureDeviceStatus()
{
  std::lock_guard<std::mutex> lock(m_mutex);
  // A listed camera is there when it is chosen; so is the test device
  // when no device is named.
  return ChosenCamera(m_config) != 0 ? 1 : 0;
}

void CLumatrixEngine::RegisterCallback(CVideoEngineCallback* callback)
{
  m_callback = callback;
}

CVideoRenderer* CLumatrixEngine::CreateRenderer(int mode)
{
  return CreatePlatformRenderer(mode);
}

void CLumatrixEngine::DestroyRenderer(CVideoRenderer* renderer)
{
  delete static_cast<CRendererBase*>(renderer);
}

CVideoDecoder* CLumatrixEngine::CreateDecoder(int)
{
  return new CLumatrixDecoder();
}

void CLumatrixEngine::DestroyDecoder(CVideoDecoder* decoder)
{
  // The decoder is deleted as a CLumatrixDecoder, so it must be one that CreateDecoder made.
  delete static_cast<CLumatrixDecoder*>(decoder);
}

// The capture thread.
void CLumatrixEngine::CaptureLoop()
{
  auto next = std::chrono::steady_clock::now();
  for (;;) {
    StreamWork work[2];
    bool local;
    {
      std::unique_lock<std::mutex> lock(m_mutex);
      // wait_until returns the predicate's value: true only when stopping; otherwise `next` has
      // passed and a pass begins.
      if (m_wake.wait_until(lock, next, [this] { return m_stopping; }))
        return;
      local = m_localVideo;
      // A camera that is not there shows the test device's picture, as before.
      const int camera = std::max(1, ChosenCamera(m_config));
      for (int s = 0; s < 2; ++s) {
        const VideoStreamConfig& c = m_config.streams[s];
        work[s].width = c.width;
        work[s].height = c.height;
        work[s].fps = c.frameRate;
        work[s].kbps = c.bitRate;
        work[s].keyInterval = c.keyFrameInterval;
        work[s].camera = camera;
        work[s].upload = m_upload[s];
        // A pending key request is taken only by a stream that uploads, so one made while a stream
        // is not uploaded waits until it is.
        work[s].key = m_keyWanted[s];
        if (m_upload[s])
          m_keyWanted[s] = false;
      }
    }
    // Both streams are paced by stream 0's rate: 15 fps gives 66 ms; Checked keeps the rate at
    // least 1, so this never divides by zero.
    next += std::chrono::milliseconds(1000 / work[0].fps);
    const auto now = std::chrono::steady_clock::now();
    if (next < now)
      next = now;  // a slow pass does not make the next ones hurry
    CVideoEngineCallback* callback = m_callback;
    // Stream 0 is captured, and so encoded, only while local video is on; stream 1 only while it
    // is uploaded.
    if (local)
      CaptureStream(0, work[0], callback);
    if (work[1].upload)
      CaptureStream(1, work[1], callback);
  }
}

void CLumatrixEngine::CaptureStream(int stream, const StreamWork& work,
                                    CVideoEngineCallback* callback)
{
  std::vector<uint8_t>& picture = m_pictures[stream];
  picture.resize(size_t(work.width) * work.height * 4);
  // Each stream's own count moves the pattern on from one capture to the next.
  const uint32_t counter = m_counter[stream]++;
  if (stream == 1 && CaptureScreen(picture.data(), work.width, work.height)) {
    // the desktop
  } else {
    DrawTestPattern(picture.data(), work.width, work.height, m_tag, counter, stream, work.camera);
  }
  if (callback)
    callback->OnCapturedFrame(picture.data(), 0, 0, work.width, work.height, 0, stream, 0,
                              false, work.width, work.height);
  if (!work.upload)
    return;
  // With an interval of 30 the frame after 29 deltas is a key; an interval of 1 makes every frame
  // a key.
  const bool key = work.key || m_sinceKey[stream] + 1 >= uint32_t(work.keyInterval);
  int frameType = 0;
  if (!m_encoders[stream]->Encode(picture.data(), work.width, work.height, key, work.kbps,
                                  work.fps, m_encoded, &frameType))
    return;
  // The encoder can make a key frame itself when the size changes, so the count follows the frame
  // type it reports; a frame it could not make is dropped and not counted.
  m_sinceKey[stream] = frameType == 1 ? 0 : m_sinceKey[stream] + 1;
  if (callback)
    callback->OnEncodedFrame(m_encoded.data(), int(m_encoded.size()), frameType, work.width,
                             work.height, 0, stream, 0, 0);
}

}  // namespace lumatrix
