// Recording a conference into an AVI through the recorder stand-in
// (capturo.dll): Alice records while she and Bob talk (her microphone is a
// 440 Hz tone, his 660 Hz) and a red window is on the screen. The file reads
// back through avifil32 with its pictures (the red window at the right edge)
// and its sound (both voices). A second start and a second stop are
// refused; after audio was stopped and started again the next recording
// takes the new voice engine's sound, in a file of its own.
#include "DeviceTestSupport.h"
#include "EngineTestSupport.h"
#include "ToneAnalysis.h"

#include <windows.h>
#include <vfw.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace enginetest;
using devicetest::TempConfig;

const uint32_t kAlice = SimSetup::kAliceMember;
const uint32_t kBob = SimSetup::kBobMember;
const int kL16 = 103;
const milliseconds kWait(20000);

// A red window at the middle of the screen's right edge, above the others.
// Not in a corner where other tests' windows are placed by default: on this
// display a window that another program shows later lies over it, topmost
// or not. Its own thread keeps it painted while the test waits: a window
// that passes over it leaves it to be painted again, as a program that
// pumps its messages does.
const int kRedSide = 400;
POINT RedCorner()
{
  return POINT{GetSystemMetrics(SM_CXSCREEN) - kRedSide, GetSystemMetrics(SM_CYSCREEN) / 2 - kRedSide / 2};
}

class RedWindow
{
public:
  RedWindow()
  {
    HANDLE shown = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    m_thread = std::thread([this, shown] {
      WNDCLASSW wc = {};
      wc.lpfnWndProc = DefWindowProcW;
      wc.hInstance = GetModuleHandleW(nullptr);
      wc.hbrBackground = CreateSolidBrush(RGB(255, 0, 0));
      wc.lpszClassName = L"RecordingTestRed";
      RegisterClassW(&wc);
      const POINT at = RedCorner();
      const HWND hwnd = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, wc.lpszClassName, L"", WS_POPUP, at.x,
                                        at.y, kRedSide, kRedSide, nullptr, nullptr, wc.hInstance, nullptr);
      ShowWindow(hwnd, SW_SHOWNOACTIVATE);
      UpdateWindow(hwnd);
      m_threadId = GetCurrentThreadId();
      SetEvent(shown);
      MSG msg;
      while (GetMessageW(&msg, nullptr, 0, 0) > 0)
        DispatchMessageW(&msg);
      DestroyWindow(hwnd);
    });
    WaitForSingleObject(shown, INFINITE);
    CloseHandle(shown);
  }
  ~RedWindow()
  {
    PostThreadMessageW(m_threadId, WM_QUIT, 0, 0);
    m_thread.join();
  }

private:
  std::thread m_thread;
  DWORD m_threadId = 0;
};

// The visible windows over a point of the screen, topmost first: what a
// picture of the screen shows there.
std::string WindowsAt(POINT at)
{
  struct Search {
    POINT at;
    std::string found;
  } search{at, {}};
  EnumWindows(
      [](HWND hwnd, LPARAM param) -> BOOL {
        auto* s = reinterpret_cast<Search*>(param);
        RECT rect;
        if (!IsWindowVisible(hwnd) || !GetWindowRect(hwnd, &rect) || !PtInRect(&rect, s->at))
          return TRUE;
        // UTF-8, as the rest of the log: a Chinese title stays readable.
        auto utf8 = [](const wchar_t* text) {
          char bytes[512] = {};
          WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes, sizeof bytes, nullptr, nullptr);
          return std::string(bytes);
        };
        wchar_t name[128] = {}, title[128] = {};
        GetClassNameW(hwnd, name, 128);
        GetWindowTextW(hwnd, title, 128);
        DWORD process = 0;
        GetWindowThreadProcessId(hwnd, &process);
        s->found += std::string(s->found.empty() ? "" : "; ") + "[" + utf8(name) + "] \"" + utf8(title) +
                    "\" of process " + std::to_string(process) +
                    (process == GetCurrentProcessId() ? " (this one)" : "") + " at " + std::to_string(rect.left) +
                    "," + std::to_string(rect.top) + " " + std::to_string(rect.right - rect.left) + "x" +
                    std::to_string(rect.bottom - rect.top);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found.empty() ? "no window" : search.found;
}

// The recordings of one test case: a folder of its own.
class RecordingFolder
{
public:
  RecordingFolder()
  {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    m_path = std::wstring(temp) + L"rec_" + std::wstring(name.begin(), name.end()) + L"_" +
             std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(m_path.c_str(), nullptr);
  }
  ~RecordingFolder()
  {
    for (const std::wstring& file : Files())
      DeleteFileW((m_path + L"\\" + file).c_str());
    RemoveDirectoryW(m_path.c_str());
  }
  std::string Narrow() const { return std::string(m_path.begin(), m_path.end()); }
  std::vector<std::wstring> Files() const
  {
    std::vector<std::wstring> files;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((m_path + L"\\*.avi").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
      return files;
    do
      files.push_back(data.cFileName);
    while (FindNextFileW(find, &data));
    FindClose(find);
    return files;
  }
  std::wstring Path(const std::wstring& file) const { return m_path + L"\\" + file; }

private:
  std::wstring m_path;
};

struct Recording
{
  bool opened = false;
  LONG frames = 0;
  DWORD framesPerSecond = 0;
  BITMAPINFOHEADER picture = {};
  std::vector<uint8_t> lastFrame;
  WAVEFORMATEX sound = {};
  std::vector<int16_t> samples;
};

// The sound chunks ("01wb", the second stream's wave bytes) of the file's
// "movi" list, in order, read from the file's RIFF structure.
std::vector<int16_t> SoundChunks(const std::wstring& path)
{
  std::vector<int16_t> samples;
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return samples;
  std::vector<uint8_t> bytes(GetFileSize(file, nullptr));
  DWORD read = 0;
  ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
  CloseHandle(file);
  auto word = [&](size_t at) {
    return static_cast<uint32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                                 bytes[at + 3] << 24);
  };
  size_t at = 0;
  for (; at + 12 <= bytes.size(); ++at)
    if (std::memcmp(&bytes[at], "LIST", 4) == 0 && std::memcmp(&bytes[at + 8], "movi", 4) == 0)
      break;
  if (at + 12 > bytes.size())
    return samples;
  const size_t end = std::min(bytes.size(), at + 8 + word(at + 4));
  for (at += 12; at + 8 <= end;) {
    const uint32_t size = word(at + 4);
    if (at + 8 + size > end)
      break;
    if (std::memcmp(&bytes[at], "01wb", 4) == 0)
      for (uint32_t i = 0; i + 1 < size; i += 2)
        samples.push_back(static_cast<int16_t>(bytes[at + 8 + i] | bytes[at + 9 + i] << 8));
    if (std::memcmp(&bytes[at], "LIST", 4) == 0)
      at += 12;  // a record list: its chunks follow
    else
      at += 8 + size + (size & 1);
  }
  return samples;
}

Recording ReadRecording(const std::wstring& path)
{
  Recording r;
  AVIFileInit();
  PAVISTREAM video = nullptr;
  PAVISTREAM audio = nullptr;
  if (AVIStreamOpenFromFileW(&video, path.c_str(), streamtypeVIDEO, 0, OF_READ, nullptr) == AVIERR_OK &&
      AVIStreamOpenFromFileW(&audio, path.c_str(), streamtypeAUDIO, 0, OF_READ, nullptr) == AVIERR_OK) {
    r.opened = true;
    r.frames = AVIStreamLength(video);
    AVISTREAMINFOW info = {};
    if (AVIStreamInfoW(video, &info, sizeof info) == AVIERR_OK && info.dwScale != 0)
      r.framesPerSecond = info.dwRate / info.dwScale;
    LONG size = sizeof r.picture;
    AVIStreamReadFormat(video, 0, &r.picture, &size);
    r.lastFrame.resize(r.picture.biSizeImage);
    LONG bytes = 0, count = 0;
    AVIStreamRead(video, AVIStreamStart(video) + r.frames - 1, 1, r.lastFrame.data(),
                  static_cast<LONG>(r.lastFrame.size()), &bytes, &count);
    size = sizeof r.sound;
    AVIStreamReadFormat(audio, 0, &r.sound, &size);
  }
  if (video != nullptr)
    AVIStreamRelease(video);
  if (audio != nullptr)
    AVIStreamRelease(audio);
  AVIFileExit();
  r.samples = SoundChunks(path);
  return r;
}

class RecordingTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    std::string error;
    ASSERT_TRUE(sim.Start(SimSetup::Config(), &error)) << error;
    config.Get()->SetString("recording_folder", folder.Narrow().c_str());
    ASSERT_EQ(0, JoinSim(alice, sim, kAlice, "Alice"));
    ASSERT_EQ(0, JoinSim(bob, sim, kBob, "Bob"));
    alice.SetMCUCallback(&aliceSink);
    bob.SetMCUCallback(&bobSink);
    ASSERT_EQ(0, alice.StartAudio(0, -2, kL16, false, false, false, false, 0));  // 440 Hz
    ASSERT_EQ(0, bob.StartAudio(1, -2, kL16, false, false, false, false, 0));    // 660 Hz
  }
  void TearDown() override
  {
    alice.StopRecording();
    alice.StopAudio();
    bob.StopAudio();
  }

  // A second and a half of conversation: Bob's packets relayed to Alice.
  void Talk()
  {
    const uint64_t before = sim.AudioTrafficOf(kAlice).delivered;
    ASSERT_TRUE(sim.WaitForAudioTraffic(
        kAlice, [&](const kivsim::AudioTraffic& t) { return t.delivered >= before + 75; }, kWait));
  }

  RecordingFolder folder;
  TempConfig config{"recording"};
  testing::NiceMock<MockMCUCallback> aliceSink, bobSink;
  kivsim::Simulator sim;
  CKIVProtocolImpl alice{config.Get()};
  CKIVProtocolImpl bob{nullptr};
};

void ExpectBothVoices(const Recording& r)
{
  ASSERT_GE(r.samples.size(), 16000u);
  // Half a second in which both voices sound, well above any other tone.
  // Not necessarily the last: the recorder fills with silence what a voice
  // engine held up on a busy machine did not deliver in time.
  const size_t window = 8000;
  double own = 0, heard = 0, other = 0;
  for (size_t first = 0; first + window <= r.samples.size(); first += window / 4) {
    own = tonetest::GoertzelPower(r.samples, first, window, 440, 16000);
    heard = tonetest::GoertzelPower(r.samples, first, window, 660, 16000);
    other = tonetest::GoertzelPower(r.samples, first, window, 1000, 16000);
    if (own > 100 * (other + 1) && heard > 100 * (other + 1))
      return;
  }
  ADD_FAILURE() << "no half second with both voices in " << r.samples.size() << " samples (the last: 440 Hz "
                << own << ", 660 Hz " << heard << ", 1000 Hz " << other << ")";
}

TEST_F(RecordingTest, ARecordingReadsBackWithPicturesAndBothVoices)
{
  RedWindow red;
  Talk();  // Alice already hears Bob
  ASSERT_EQ(0, alice.StartRecording(10, 2));
  EXPECT_TRUE(alice.IsRecording());
  EXPECT_EQ(0, alice.CheckRecorder());
  EXPECT_EQ(0, alice.StartRecording(10, 2)) << "a recording runs: nothing failed";
  EXPECT_TRUE(alice.IsRecording());
  Talk();
  // The point the picture is read at (the red window's middle), with what
  // the screen shows there now.
  const POINT middle{RedCorner().x + kRedSide / 2, RedCorner().y + kRedSide / 2};
  const std::string overMiddle = WindowsAt(middle);
  ASSERT_EQ(0, alice.StopRecording());
  EXPECT_FALSE(alice.IsRecording());
  EXPECT_EQ(1, alice.StopRecording()) << "nothing records any more";
  EXPECT_EQ(1, alice.CheckRecorder());

  const std::vector<std::wstring> files = folder.Files();
  ASSERT_EQ(1u, files.size()) << "the second start began no second file";
  // Year, month, day, hour, minute and second without separators.
  EXPECT_GE(files[0].size(), std::wstring(L"202611.avi").size() + 4);
  EXPECT_EQ(std::wstring::npos, files[0].find_first_not_of(L"0123456789.avi"));
  const Recording r = ReadRecording(folder.Path(files[0]));
  ASSERT_TRUE(r.opened);
  EXPECT_EQ(10u, r.framesPerSecond);
  EXPECT_GE(r.frames, 10);  // 10 frames a second for more than a second
  EXPECT_EQ(480, r.picture.biWidth) << "quality 2: at most 480 pixels wide";
  EXPECT_EQ(24, r.picture.biBitCount);
  EXPECT_EQ(WAVE_FORMAT_PCM, r.sound.wFormatTag);
  EXPECT_EQ(16000u, r.sound.nSamplesPerSec);
  EXPECT_EQ(1, r.sound.nChannels);
  EXPECT_EQ(16, r.sound.wBitsPerSample);
  // Sound and pictures cover the same time (to a frame and a half).
  const double soundSeconds = r.samples.size() / 16000.0;
  EXPECT_NEAR(r.frames / 10.0, soundSeconds, 0.15);
  ExpectBothVoices(r);
  // The red window, scaled with the screen (1600 to 480 pixels), shows at
  // the right edge of the picture; the rows are stored bottom up.
  ASSERT_EQ(r.picture.biSizeImage, r.lastFrame.size());
  const int rowBytes = (r.picture.biWidth * 3 + 3) & ~3;
  const int x = middle.x * r.picture.biWidth / GetSystemMetrics(SM_CXSCREEN);
  const int y = r.picture.biHeight - 1 - middle.y * r.picture.biHeight / GetSystemMetrics(SM_CYSCREEN);
  const uint8_t* pixel = &r.lastFrame[static_cast<size_t>(y) * rowBytes + static_cast<size_t>(x) * 3];
  EXPECT_LT(pixel[0], 40) << overMiddle;   // blue
  EXPECT_LT(pixel[1], 40) << overMiddle;   // green
  EXPECT_GT(pixel[2], 200) << overMiddle;  // red
}

TEST_F(RecordingTest, AfterAudioRestartedTheNextRecordingTakesTheNewVoiceEngine)
{
  ASSERT_EQ(0, alice.StartRecording(5, 0));
  Talk();
  ASSERT_EQ(0, alice.StopRecording());
  // Stopping audio destroys the voice engine the recorder was given.
  ASSERT_NE(0, alice.StopAudio());
  ASSERT_EQ(0, alice.StartAudio(0, -2, kL16, false, false, false, false, 0));
  // Beyond what the settings offer: the engine passes both on as they are,
  // and the recorder makes of them what it can (25 a second, its lowest quality).
  ASSERT_EQ(0, alice.StartRecording(25, 7));
  Talk();
  ASSERT_EQ(0, alice.StopRecording());

  const std::vector<std::wstring> files = folder.Files();
  ASSERT_EQ(2u, files.size()) << "the second recording never replaces the first";
  for (const std::wstring& file : files) {
    const Recording r = ReadRecording(folder.Path(file));
    ASSERT_TRUE(r.opened);
    ExpectBothVoices(r);
    if (r.picture.biWidth == 480) {
      EXPECT_EQ(25u, r.framesPerSecond);
      EXPECT_GE(r.frames, 25);  // 25 a second for more than a second
    }
    else {
      EXPECT_EQ(800, r.picture.biWidth);  // quality 0
      EXPECT_EQ(5u, r.framesPerSecond);
    }
  }
}

}  // namespace
