// The stand-in engine's capture thread: pictures of the test device with
// its tag and a rising counter, key frames when upload starts and every key
// frame interval, delta frames between, nothing sent once upload stops; a
// second camera on a machine that has two, and the log of the
// configurations given.
#include "FrameCodec.h"
#include "LumatrixEngine.h"
#include "PatternReader.h"
#include "Platform.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <process.h>
#else
#include <unistd.h>
#endif

namespace {

using namespace std::chrono;

// Gives each test process its own log file name.
long ProcessId()
{
#if defined(_WIN32)
  return _getpid();
#else
  return static_cast<long>(getpid());
#endif
}

struct Sent
{
  int stream;
  int type;
  std::vector<uint8_t> bytes;
};

// Collects what the engine hands back from its capture thread. Every list is guarded by m_mutex,
// and each callback wakes WaitFor.
class Recorder : public CVideoEngineCallback
{
public:
  void OnEncodedFrame(const uint8_t* data, int length, int frameType, int, int, int,
                      int stream, int, int) override
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Copies the bytes so they remain available after the call returns.
    sent.push_back(Sent{ stream, frameType, std::vector<uint8_t>(data, data + length) });
    m_changed.notify_all();
  }
  void OnCapturedFrame(uint8_t* picture, int, int, int width, int height, int, int stream, int,
                       bool, int, int) override
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Only stream 0 is inspected here: its code, its camera and its width.
    if (stream == 0) {
      captured.push_back(lumatrix::ReadPatternCode(picture, width, height, width * 4));
      cameras.push_back(lumatrix::ReadCamera(picture, width, height, width * 4));
      capturedWidth = width;
    }
    m_changed.notify_all();
  }
  bool WaitFor(const std::function<bool()>& condition)
  {
    std::unique_lock<std::mutex> lock(m_mutex);
    // Waits up to 20 s, checking the condition under the lock. Returns false on timeout, which the
    // tests turn into a failed ASSERT.
    return m_changed.wait_for(lock, seconds(20), condition);
  }
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::vector<Sent> sent;
  std::vector<lumatrix::PatternCode> captured;
  std::vector<int> cameras;
  int capturedWidth = 0;
};

// Sets an environment variable of the stand-in for one test (empty: unset).
class ScopedEnv
{
public:
  ScopedEnv(const char* name, const char* value) : m_name(name) { Set(value); }
  ~ScopedEnv() { Set(""); }

private:
  void Set(const char* value)
  {
#ifdef _WIN32
    // On Windows, _putenv_s with an empty value removes the variable, as unsetenv does elsewhere.
    _putenv_s(m_name, value);
#else
    if (value[0] == '\0')
      unsetenv(m_name);
    else
      setenv(m_name, value, 1);
#endif
  }
  const char* m_name;
};

// Both streams run at 30 fps and 512 kbps with the given key frame interval; stream 0 is 176 x 144
// and stream 1 is 320 x 240. memset zeroes every other field, including the device name.
VideoEngineConfig Config(int keyInterval)
{
  VideoEngineConfig config;
  std::memset(&config, 0, sizeof config);
  config.streams[0] = VideoStreamConfig{ 176, 144, 30, 512, keyInterval, 1, 1, 0, 1 };
  config.streams[1] = VideoStreamConfig{ 320, 240, 30, 512, keyInterval, 1, 1, 0, 1 };
  return config;
}

TEST(LumatrixEngine, CapturesTheTaggedPatternWithARisingCounter)
{
  lumatrix::CLumatrixEngine engine(0x3C);
  Recorder recorder;
  engine.RegisterCallback(&recorder);
  ASSERT_TRUE(engine.Start(Config(30)));
  ASSERT_TRUE(recorder.WaitFor([&] { return recorder.captured.size() >= 3; }));
  engine.Stop();
  std::lock_guard<std::mutex> lock(recorder.m_mutex);
  EXPECT_EQ(176, recorder.capturedWidth);
  for (size_t i = 0; i < 3; ++i) {
    ASSERT_TRUE(recorder.captured[i].valid);
    EXPECT_EQ(0x3C, recorder.captured[i].tag);
    // The counter starts at 0 and rises by one for each stream 0 capture.
    EXPECT_EQ(i, recorder.captured[i].counter);
  }
  EXPECT_TRUE(recorder.sent.empty()) << "nothing is sent before upload is asked for";
  char text[256] = {};
  engine.QueryText(text, kVideoQueryInstanceTag, 0);
  // The tag is reported in decimal: 0x3C is 60.
  EXPECT_STREQ("60", text);
}

TEST(LumatrixEngine, UploadStartsWithAKeyFrameAndRepeatsItEveryInterval)
{
  lumatrix::CLumatrixEngine engine(7);
  Recorder recorder;
  engine.RegisterCallback(&recorder);
  // A key frame interval of 4 is what makes the expected pattern below repeat every four frames.
  ASSERT_TRUE(engine.Start(Config(4)));
  ASSERT_TRUE(recorder.WaitFor([&] { return recorder.captured.size() >= 2; }));
  engine.EnableStreamUpload(0, true);
  // Nine frames are needed to see three key frames: key, three deltas, key, three deltas, key.
  ASSERT_TRUE(recorder.WaitFor([&] { return recorder.sent.size() >= 9; }));
  engine.EnableStreamUpload(0, false);
  size_t stoppedAt;
  {
    std::lock_guard<std::mutex> lock(recorder.m_mutex);
    stoppedAt = recorder.sent.size();
  }
  // Two more captures after the stop: nothing more was sent.
  size_t captures;
  {
    std::lock_guard<std::mutex> lock(recorder.m_mutex);
    captures = recorder.captured.size();
  }
  // Waiting for two more captures gives a frame that was already being encoded time to arrive.
  ASSERT_TRUE(recorder.WaitFor([&] { return recorder.captured.size() >= captures + 2; }));
  engine.Stop();

  std::lock_guard<std::mutex> lock(recorder.m_mutex);
  EXPECT_LE(recorder.sent.size(), stoppedAt + 1);  // one may have been under way
  const std::vector<int> want = { 1, 0, 0, 0, 1, 0, 0, 0, 1 };
  // One decoder reads the whole sequence. Each delta needs the frame before it, so a missing or
  // reordered frame would make Decode fail.
  lumatrix::CFrameDecoder decoder(&lumatrix::FindCodec);
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(0, recorder.sent[i].stream);
    EXPECT_EQ(want[i], recorder.sent[i].type);
    ASSERT_TRUE(decoder.Decode(recorder.sent[i].bytes.data(), recorder.sent[i].bytes.size()));
    const lumatrix::PatternCode code =
        lumatrix::ReadPatternCode(decoder.Picture(), decoder.Width(), decoder.Height(),
                                  decoder.Width() * 4);
    ASSERT_TRUE(code.valid);
    EXPECT_EQ(7, code.tag);
  }
}

TEST(LumatrixEngine, SecondStreamUploadsOnlyWhenAsked)
{
  lumatrix::CLumatrixEngine engine(8);
  Recorder recorder;
  engine.RegisterCallback(&recorder);
  ASSERT_TRUE(engine.Start(Config(30)));
  // Upload is enabled right after Start, yet the first frame sent must still be a key frame of
  // stream 1.
  engine.EnableStreamUpload(1, true);
  ASSERT_TRUE(recorder.WaitFor([&] { return !recorder.sent.empty(); }));
  engine.Stop();
  std::lock_guard<std::mutex> lock(recorder.m_mutex);
  EXPECT_EQ(1, recorder.sent[0].stream);
  EXPECT_EQ(1, recorder.sent[0].type);
  lumatrix::CFrameDecoder decoder(&lumatrix::FindCodec);
  ASSERT_TRUE(decoder.Decode(recorder.sent[0].bytes.data(), recorder.sent[0].bytes.size()));
  // Stream 1's configured width of 320, not stream 0's 176.
  EXPECT_EQ(320, decoder.Width());
}

TEST(LumatrixEngine, ListsTheTestDeviceAndKeepsItsConfiguration)
{
  lumatrix::CLumatrixEngine engine(1);
  std::list<VideoDeviceInfo> devices;
  engine.GetDeviceList(devices);
  ASSERT_EQ(1u, devices.size());
  EXPECT_STREQ(lumatrix::kTestDeviceName, devices.front().name);
  // The device lists six picture sizes.
  EXPECT_EQ(6u, devices.front().sizes.size());
  VideoEngineConfig config = Config(12);
  config.streams[0].frameRate = 99;  // beyond what the device does
  ASSERT_TRUE(engine.SetConfig(config));
  VideoEngineConfig read;
  ASSERT_TRUE(engine.GetConfig(&read));
  EXPECT_EQ(176, read.streams[0].width);
  EXPECT_EQ(12, read.streams[0].keyFrameInterval);
  // The 99 fps asked for comes back as 15.
  EXPECT_EQ(15, read.streams[0].frameRate);
  EXPECT_EQ(1, engine.GetCaptureDeviceStatus());
  // Names a device that is not listed. SetConfig's result is not checked, but the status falls to
  // 0.
  std::strcpy(config.captureDevice, "Unplugged camera");
  engine.SetConfig(config);
  EXPECT_EQ(0, engine.GetCaptureDeviceStatus());
  EXPECT_EQ(1, engine.Stop()) << "it was not running";
}

// A machine with two cameras lists both, each with its sizes; the one
// chosen by name is there and draws its own picture, still with the
// engine's tag. Without the second camera, naming it names an unplugged one.
TEST(LumatrixEngine, ASecondCameraIsListedAndDrawsItsOwnPicture)
{
  {
    // Without LUMATRIX_CAMERAS only the test device is listed, so naming the second device reads
    // as unplugged.
    lumatrix::CLumatrixEngine engine(0x2A);
    VideoEngineConfig config = Config(30);
    std::strcpy(config.captureDevice, lumatrix::kSecondDeviceName);
    engine.SetConfig(config);
    EXPECT_EQ(0, engine.GetCaptureDeviceStatus()) << "one camera: the second is not there";
  }
  // Set for the rest of this test and unset when it ends.
  ScopedEnv cameras("LUMATRIX_CAMERAS", "2");
  lumatrix::CLumatrixEngine engine(0x2A);
  std::list<VideoDeviceInfo> devices;
  engine.GetDeviceList(devices);
  ASSERT_EQ(2u, devices.size());
  EXPECT_STREQ(lumatrix::kTestDeviceName, devices.front().name);
  EXPECT_STREQ(lumatrix::kSecondDeviceName, devices.back().name);
  EXPECT_STRNE(devices.front().name, devices.back().name);
  EXPECT_EQ(6u, devices.back().sizes.size());

  Recorder recorder;
  engine.RegisterCallback(&recorder);
  VideoEngineConfig config = Config(30);
  std::strcpy(config.captureDevice, lumatrix::kSecondDeviceName);
  ASSERT_TRUE(engine.Start(config));
  EXPECT_EQ(1, engine.GetCaptureDeviceStatus());
  ASSERT_TRUE(recorder.WaitFor([&] { return recorder.captured.size() >= 2; }));
  {
    std::lock_guard<std::mutex> lock(recorder.m_mutex);
    ASSERT_TRUE(recorder.captured[0].valid);
    EXPECT_EQ(0x2A, recorder.captured[0].tag);
    // ReadCamera tells the cameras apart by the colour of the lower field.
    EXPECT_EQ(2, recorder.cameras[0]);
  }
  // Back to the first camera: its picture comes next.
  std::strcpy(config.captureDevice, lumatrix::kTestDeviceName);
  // The camera is switched while the engine runs, through SetConfig alone.
  ASSERT_TRUE(engine.SetConfig(config));
  EXPECT_EQ(1, engine.GetCaptureDeviceStatus());
  size_t seen;
  {
    std::lock_guard<std::mutex> lock(recorder.m_mutex);
    seen = recorder.cameras.size();
  }
  ASSERT_TRUE(recorder.WaitFor([&] {
    // The wait ends only once the newest capture comes from camera 1, since frames already under
    // way may still show camera 2.
    return recorder.cameras.size() >= seen + 2 && recorder.cameras.back() == 1;
  }));
  engine.Stop();
  std::lock_guard<std::mutex> lock(recorder.m_mutex);
  // Every capture, including those made around the switch, came from camera 1 or camera 2.
  for (int camera : recorder.cameras)
    EXPECT_TRUE(camera == 1 || camera == 2) << camera;
}

// Each configuration given is a line of the log, every field as given
// (before the engine keeps what it can do).
TEST(LumatrixEngine, LogsTheConfigurationsItIsGiven)
{
  // The process's own file: another run of the tests may share the folder.
  const std::string path = testing::TempDir() + "lumatrix_config_" + std::to_string(ProcessId()) + ".log";
  // Removes a file left by an earlier run, so the lines read below come only from this test.
  std::remove(path.c_str());
  ScopedEnv log("LUMATRIX_LOG", path.c_str());
  lumatrix::CLumatrixEngine engine(3);
  VideoEngineConfig config = Config(45);
  std::strcpy(config.captureDevice, "Camera A");
  // The panel handle is logged in lowercase hex without a prefix, so 0x1A2B appears as 1a2b.
  config.panelWindow = reinterpret_cast<KIVWindowHandle>(uintptr_t(0x1A2B));
  config.captureBlt = 1;
  // 99 fps is logged as given, even though the engine keeps 15.
  config.streams[0].frameRate = 99;
  config.streams[0].flag = 0;
  ASSERT_TRUE(engine.Start(config));
  // Changed only after Start, so just the SetConfig line shows adaptive=1 and stream 1's second
  // setting 7.
  config.networkAdaptive = 1;
  config.streams[1].setting2 = 7;
  ASSERT_TRUE(engine.SetConfig(config));
  engine.Stop();
  std::ifstream in(path);
  std::string start, set, more;
  ASSERT_TRUE(std::getline(in, start));
  ASSERT_TRUE(std::getline(in, set));
  // Only Start and SetConfig write lines; Stop adds none.
  EXPECT_FALSE(std::getline(in, more)) << more;
  EXPECT_EQ("Start: device=Camera A; panel=1a2b; blt=1; adaptive=0; "
            "stream0=176x144 99fps 512kbps key 45 settings 1 1 flag 0; "
            "stream1=320x240 30fps 512kbps key 45 settings 1 1 flag 1",
            start);
  EXPECT_EQ("SetConfig: device=Camera A; panel=1a2b; blt=1; adaptive=1; "
            "stream0=176x144 99fps 512kbps key 45 settings 1 1 flag 0; "
            "stream1=320x240 30fps 512kbps key 45 settings 1 7 flag 1",
            set);
  // Removes the log so later runs start without it.
  std::remove(path.c_str());
}

}  // namespace
