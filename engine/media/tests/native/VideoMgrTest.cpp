// The video manager over the stand-in video engine (its native build draws
// into memory): streams opened and closed once, frames sent as packets and
// received, decoded and drawn with the sender's tag and a rising counter,
// effects on the drawn picture only, size limits, render modes. Native
// only: it looks at the pictures the memory renderers keep.
#include "VideoMgr.h"

#include "MemoryRenderer.h"
#include "PatternReader.h"
#include "TraceCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono;

// Member ids keep 7 in the upper 16 bits and the terminal number below, so kAlice is 0x70003 and
// kBob is 0x70004; each Ports reports its own one as the sender of every packet it forwards.
const uint32_t kAlice = (7u << 16) | 3;
const uint32_t kBob = (7u << 16) | 4;
KIVWindowHandle const kWindow = reinterpret_cast<KIVWindowHandle>(0x1234);

// The stand-in engine, keeping what it made so a test can look at it. The
// engine inside stays with its library, as the conference engine's does.
class RecordingEngine : public CVideoEngine
{
public:
  RecordingEngine() : m_inner(CreateNewVideoEngine()) {}
  // Stopping here lets a test that started the inner engine end without calling Stop itself;
  // m_inner is not deleted.
  ~RecordingEngine() { m_inner->Stop(); }
  bool Start(VideoEngineConfig c) override { return m_inner->Start(c); }
  int Stop() override { return m_inner->Stop(); }
  bool SetConfig(VideoEngineConfig c) override { return m_inner->SetConfig(c); }
  bool GetConfig(VideoEngineConfig* c) override { return m_inner->GetConfig(c); }
  void GetDeviceList(std::list<VideoDeviceInfo>& d) override { m_inner->GetDeviceList(d); }
  void QueryText(char* b, int f, int s) override { m_inner->QueryText(b, f, s); }
  void SetOption(int v) override { m_inner->SetOption(v); }
  void ShowAdjustDialog(KIVWindowHandle o) override { m_inner->ShowAdjustDialog(o); }
  void SetSetting(int v) override { m_inner->SetSetting(v); }
  void EnableStreamUpload(int s, bool e) override { m_inner->EnableStreamUpload(s, e); }
  bool EnableLocalVideo(bool e) override { return m_inner->EnableLocalVideo(e); }
  void SetDeinterlace(bool d) override { m_inner->SetDeinterlace(d); }
  int GetCaptureDeviceStatus() override { return m_inner->GetCaptureDeviceStatus(); }
  void RegisterCallback(CVideoEngineCallback* c) override { m_inner->RegisterCallback(c); }
  // Each renderer is cast to CMemoryRenderer, so the inner engine's renderers are taken to be
  // memory renderers; the lock pairs with the one in Renderer(), which a test calls while the
  // engine's threads run.
  CVideoRenderer* CreateRenderer(int mode) override
  {
    CVideoRenderer* r = m_inner->CreateRenderer(mode);
    std::lock_guard<std::mutex> lock(m_mutex);
    renderers.push_back(static_cast<lumatrix::CMemoryRenderer*>(r));
    return r;
  }
  // The entry in renderers is kept, so renderers.size() counts every renderer ever created and not
  // the live ones: 4 after the render-mode change below, with 2 destroyed.
  void DestroyRenderer(CVideoRenderer* r) override
  {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      ++destroyedRenderers;
    }
    m_inner->DestroyRenderer(r);
  }
  CVideoDecoder* CreateDecoder(int kind) override { return m_inner->CreateDecoder(kind); }
  // Every call is counted, null ones included, but only a real decoder goes back to the inner
  // engine; closing the own camera's stream makes exactly one such null call.
  void DestroyDecoder(CVideoDecoder* d) override
  {
    ++destroyDecoderCalls;
    if (d != nullptr)
      m_inner->DestroyDecoder(d);
  }
  // at() throws std::out_of_range when no renderer with that index has been created yet.
  lumatrix::CMemoryRenderer* Renderer(size_t i)
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    return renderers.at(i);
  }
  // atoi gives 0 for text that is not a number, and the cast keeps only the low byte, so a tag
  // text of "300" would become 44.
  uint8_t Tag()
  {
    char text[256] = {};
    m_inner->QueryText(text, kVideoQueryInstanceTag, 0);
    return uint8_t(std::atoi(text));
  }

  CVideoEngine* m_inner;
  std::mutex m_mutex;
  std::vector<lumatrix::CMemoryRenderer*> renderers;
  int destroyedRenderers = 0;
  int destroyDecoderCalls = 0;
};

// The engine object's side: packets go straight to the other terminal.
class Ports : public CVideoMgr::Ports
{
public:
  explicit Ports(uint32_t own) : m_own(own) {}
  uint32_t OwnMemberId() override { return m_own; }
  // The packet is recorded, then handed synchronously to the peer with this terminal's id as
  // sender, all while this mutex is held; it always reports success, so no packet is lost between
  // the two terminals.
  bool QueueVideoPacket(const uint8_t* body, size_t length, uint32_t videoInfo) override
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    infos.push_back(videoInfo);
    lengths.push_back(length);
    if (peer != nullptr)
      peer->ReceivePacket(body, length, m_own);
    return true;
  }
  // Only the member and the width are kept; the picture bytes are not copied.
  void ShowSharedDesktop(uint8_t*, int width, int, uint32_t memberId) override
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    desktops.push_back(std::make_pair(memberId, width));
  }
  std::mutex m_mutex;
  CVideoMgr* peer = nullptr;
  std::vector<uint32_t> infos;
  std::vector<size_t> lengths;
  std::vector<std::pair<uint32_t, int>> desktops;

private:
  uint32_t m_own;
};

// memset zeroes every field first; stream 0 is 176x144 and stream 1 is 320x240, the widths the
// tests later expect on Bob's side.
VideoEngineConfig Config()
{
  VideoEngineConfig config;
  std::memset(&config, 0, sizeof config);
  config.streams[0] = VideoStreamConfig{ 176, 144, 30, 2048, 10, 1, 1, 0, 1 };
  config.streams[1] = VideoStreamConfig{ 320, 240, 30, 2048, 10, 1, 1, 0, 1 };
  return config;
}

// Polls every 5 ms for up to 20 seconds and returns false on timeout; the condition runs at least
// once.
template <typename F>
bool WaitUntil(F condition)
{
  const auto deadline = steady_clock::now() + seconds(20);
  while (!condition()) {
    if (steady_clock::now() > deadline)
      return false;
    std::this_thread::sleep_for(milliseconds(5));
  }
  return true;
}

struct Terminal
{
  // The Ports object is created with new and owned by mgr through the unique_ptr; engine and ports
  // come before mgr in declaration order, so both exist when mgr is built and engine outlives mgr.
  explicit Terminal(uint32_t id)
    : ports(*new Ports(id)), mgr(std::unique_ptr<CVideoMgr::Ports>(&ports), &engine, nullptr)
  {
  }
  RecordingEngine engine;
  Ports& ports;  // owned by mgr
  CVideoMgr mgr;
};

TEST(VideoMgr, StreamsOpenOnceAndCloseOnce)
{
  Terminal bob(kBob);
  EXPECT_TRUE(bob.mgr.OpenStream(kAlice, 0, "", kWindow));
  EXPECT_FALSE(bob.mgr.OpenStream(kAlice, 0, "", kWindow));
  EXPECT_EQ(1u, bob.engine.renderers.size()) << "the second open keeps the first record";
  for (int stream : { -1, 2, 256 })
    EXPECT_FALSE(bob.mgr.OpenStream(kAlice, stream, "", kWindow)) << stream;
  EXPECT_TRUE(bob.mgr.OpenStream(kBob, 0, "", kWindow)) << "the own camera, without a decoder";
  EXPECT_TRUE(bob.mgr.CloseStream(kBob, 0));
  EXPECT_EQ(1, bob.engine.destroyDecoderCalls) << "a null decoder is destroyed harmlessly";
  EXPECT_FALSE(bob.mgr.CloseStream(kBob, 0));
  EXPECT_FALSE(bob.mgr.CloseStream(kAlice, 2));
  int bytes, frames, width, height;
  // Counters exist only for an opened stream: 0 was opened, 1 never was.
  EXPECT_TRUE(bob.mgr.ReadCounters(kAlice, 0, &bytes, &frames, &width, &height));
  EXPECT_FALSE(bob.mgr.ReadCounters(kAlice, 1, &bytes, &frames, &width, &height));
  // Leaving closes everything, so a member who comes back opens again.
  bob.mgr.CloseAllStreams();
  EXPECT_FALSE(bob.mgr.IsVideoShown(kAlice, 0));
  EXPECT_TRUE(bob.mgr.OpenStream(kAlice, 0, "", kWindow));
}

TEST(VideoMgr, BrightnessStaysWithinItsLimitsAndFlagsAreKept)
{
  Terminal bob(kBob);
  ASSERT_TRUE(bob.mgr.OpenStream(kAlice, 0, "", kWindow));
  // Lowering at 0 stays at 0; five raises stop at 200, and one lowering gives 150, so each step is
  // 50.
  bob.mgr.AdjustBrightness(kAlice, 0, false);
  EXPECT_EQ(0, bob.mgr.GetBrightness(kAlice, 0));
  for (int i = 0; i < 5; ++i)
    bob.mgr.AdjustBrightness(kAlice, 0, true);
  EXPECT_EQ(200, bob.mgr.GetBrightness(kAlice, 0));
  bob.mgr.AdjustBrightness(kAlice, 0, false);
  EXPECT_EQ(150, bob.mgr.GetBrightness(kAlice, 0));
  bob.mgr.SetColourEnhancement(kAlice, 0, true);
  bob.mgr.SetNoiseReduction(kAlice, 0, true);
  EXPECT_TRUE(bob.mgr.GetColourEnhancement(kAlice, 0));
  EXPECT_TRUE(bob.mgr.GetNoiseReduction(kAlice, 0));
  EXPECT_FALSE(bob.mgr.GetColourEnhancement(kAlice, 1));
  // The unopened stream 1 answers with false and -1 rather than defaults.
  EXPECT_EQ(-1, bob.mgr.GetBrightness(kAlice, 1));
}

TEST(VideoMgr, RenderModeChangeRecreatesRenderersOnlyWhenItChanges)
{
  Terminal bob(kBob);
  ASSERT_TRUE(bob.mgr.OpenStream(kAlice, 0, "", kWindow));
  ASSERT_TRUE(bob.mgr.SetLocalWindow(kWindow));
  ASSERT_EQ(2u, bob.engine.renderers.size());
  // Setting the current mode returns false and keeps the renderers; a new mode destroys both
  // (remote and local) and creates two more.
  EXPECT_FALSE(bob.mgr.SetRenderMode(0));
  EXPECT_EQ(2u, bob.engine.renderers.size());
  EXPECT_TRUE(bob.mgr.SetRenderMode(1));
  EXPECT_EQ(4u, bob.engine.renderers.size());
  EXPECT_EQ(2, bob.engine.destroyedRenderers);
  EXPECT_TRUE(bob.mgr.SetCaption(kAlice, 0, "Alice", 0));
  EXPECT_FALSE(bob.mgr.SetCaption(kAlice, 1, "Alice", 0));
  EXPECT_TRUE(bob.mgr.SetLocalCaption("me", 0));
}

// A frame over 512 KiB is dropped with a trace line; one within it that
// needs more than 250 packets is dropped without one.
TEST(VideoMgr, OversizedFramesAreDroppedWithATraceLineTooManyPacketsSilently)
{
  Terminal alice(kAlice);
  kivtest::TraceCapture trace;
  // The numbers fit 871 payload bytes and 13 header bytes per packet: 884 + 142 = 1000 + 2 × 13,
  // and 250 × 871 = 217750, so 217751 is the first length needing 251 packets; 524288 is exactly
  // the 512 KiB limit and so is dropped silently too.
  std::vector<uint8_t> frame(524289, 0);
  alice.mgr.OnEncodedFrame(frame.data(), 524288, 1, 176, 144, 0, 0, 0, 0);
  alice.mgr.OnEncodedFrame(frame.data(), 217751, 1, 176, 144, 0, 0, 0, 0);
  alice.mgr.OnEncodedFrame(frame.data(), 524289, 1, 176, 144, 0, 0, 0, 0);
  // The last frame's line is the only one: the two before it said nothing.
  ASSERT_EQ(1u, trace.Lines().size());
  EXPECT_EQ("Size of encoded frame is too large, size = 524289", trace.Lines()[0].text);
  EXPECT_EQ(2u, trace.Lines()[0].level);
  // Stream 2 does not exist, so nothing is queued and infos stays empty.
  alice.mgr.OnEncodedFrame(frame.data(), 100, 1, 176, 144, 0, 2, 0, 0);  // no stream 2
  EXPECT_TRUE(alice.ports.infos.empty());
  alice.mgr.OnEncodedFrame(frame.data(), 1000, 1, 176, 144, 0, 1, 0, 0);
  EXPECT_EQ((std::vector<uint32_t>{ 0x10001, 0x10001 }), alice.ports.infos);
  EXPECT_EQ((std::vector<size_t>{ 884, 142 }), alice.ports.lengths);
}

TEST(VideoMgr, CapturedSecondStreamIsNotDrawn)
{
  Terminal alice(kAlice);
  ASSERT_TRUE(alice.mgr.SetLocalWindow(kWindow));
  std::vector<uint8_t> picture(16 * 16 * 4, 200);
  // A captured stream 1 picture does not mark the local video shown; only stream 0 is drawn in the
  // local window.
  alice.mgr.OnCapturedFrame(picture.data(), 0, 0, 16, 16, 0, 1, 0, false, 16, 16);
  EXPECT_FALSE(alice.mgr.IsLocalVideoShown());
  alice.mgr.OnCapturedFrame(picture.data(), 0, 0, 16, 16, 0, 0, 0, false, 16, 16);
  EXPECT_TRUE(alice.mgr.IsLocalVideoShown());
}

// Alice's camera reaches Bob's window: her tag, a rising counter, counters
// and the shown flag; Bob's brightness changes what he sees, not what he
// decodes next.
TEST(VideoMgr, FramesTravelFromCameraToTheViewersWindow)
{
  Terminal alice(kAlice), bob(kBob);
  // Alice's packets reach Bob's manager directly inside her QueueVideoPacket, on her engine's
  // thread.
  alice.ports.peer = &bob.mgr;
  ASSERT_TRUE(bob.mgr.OpenStream(kAlice, 0, "", kWindow));
  ASSERT_TRUE(alice.mgr.Start(Config()));
  alice.engine.EnableStreamUpload(0, true);
  lumatrix::CMemoryRenderer* shown = bob.engine.Renderer(0);

  // Reads the picture last drawn by Bob's first renderer; an empty picture gives a default
  // PatternCode, so waiting on valid keeps polling until something is drawn.
  auto code = [&](int* width = nullptr) {
    int w = 0, h = 0;
    const std::vector<uint8_t> picture = shown->LastPicture(&w, &h, nullptr);
    if (width)
      *width = w;
    return picture.empty() ? lumatrix::PatternCode()
                           : lumatrix::ReadPatternCode(picture.data(), w, h, w * 4);
  };
  ASSERT_TRUE(WaitUntil([&] { return code().valid; }));
  int width = 0;
  const lumatrix::PatternCode first = code(&width);
  EXPECT_EQ(alice.engine.Tag(), first.tag);
  EXPECT_EQ(176, width);
  ASSERT_TRUE(WaitUntil([&] { return code().counter >= first.counter + 3; }));
  EXPECT_TRUE(bob.mgr.IsVideoShown(kAlice, 0));
  int bytes, frames, w, h;
  ASSERT_TRUE(bob.mgr.ReadCounters(kAlice, 0, &bytes, &frames, &w, &h));
  EXPECT_GE(frames, 3);
  EXPECT_GT(bytes, 0);
  EXPECT_EQ(176, w);
  EXPECT_EQ(144, h);

  // Brighter: the black code cells turn grey on screen.
  for (int i = 0; i < 4; ++i)
    bob.mgr.AdjustBrightness(kAlice, 0, true);
  auto darkest = [&] {
    int pw = 0, ph = 0;
    const std::vector<uint8_t> p = shown->LastPicture(&pw, &ph, nullptr);
    int low = 255;
    for (int x = 0; x < pw; ++x)
      low = std::min<int>(low, p[size_t(x) * 4 + 1]);  // the code band's top row
    return low;
  };
  ASSERT_TRUE(WaitUntil([&] { return darkest() == 100; }));
  bob.mgr.AdjustBrightness(kAlice, 0, false);
  bob.mgr.AdjustBrightness(kAlice, 0, false);
  bob.mgr.AdjustBrightness(kAlice, 0, false);
  bob.mgr.AdjustBrightness(kAlice, 0, false);
  // Back to 0: black again, so the brightness never reached the decoder's picture.
  ASSERT_TRUE(WaitUntil([&] { return darkest() == 0; }));

  MediaStatistics statistics;
  ASSERT_TRUE(bob.mgr.ReadStatistics(0, &statistics));
  EXPECT_GT(statistics.receiving.packetsTotal, 0);
  // No loss is expected, since every packet is forwarded at once and in order.
  EXPECT_EQ(0, statistics.receiving.lostPacketsTotal);
  alice.engine.Stop();
}

// Stream 1 pictures go to ShowSharedDesktop rather than to a renderer, with stream 1's 320 width
// from Config().
TEST(VideoMgr, SecondStreamPicturesReachTheDesktopSharingSide)
{
  Terminal alice(kAlice), bob(kBob);
  alice.ports.peer = &bob.mgr;
  ASSERT_TRUE(bob.mgr.OpenStream(kAlice, 1, "", kWindow));
  ASSERT_TRUE(alice.mgr.Start(Config()));
  alice.engine.EnableStreamUpload(1, true);
  ASSERT_TRUE(WaitUntil([&] {
    std::lock_guard<std::mutex> lock(bob.ports.m_mutex);
    return !bob.ports.desktops.empty();
  }));
  // Alice's engine is stopped before the record is read, so capture has ended before the terminals
  // are destroyed.
  alice.engine.Stop();
  std::lock_guard<std::mutex> lock(bob.ports.m_mutex);
  EXPECT_EQ(kAlice, bob.ports.desktops[0].first);
  EXPECT_EQ(320, bob.ports.desktops[0].second);
}

}  // namespace
