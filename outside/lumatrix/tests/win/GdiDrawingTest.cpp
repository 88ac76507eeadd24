// What only Windows does: pictures travel as GDI+ JPEG and keep the test
// pattern's code readable; a renderer draws into a window from another
// thread without ever waiting for the window's thread, stretched, mirrored
// or with the picture's proportions.
#include "FrameCodec.h"
#include "PatternReader.h"
#include "Platform.h"
#include "TestPattern.h"
#include "WindowPixels.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Pattern(int width, int height, uint8_t tag, uint32_t counter)
{
  Bytes picture(size_t(width) * height * 4);
  lumatrix::DrawTestPattern(picture.data(), width, height, tag, counter, 0);
  return picture;
}

class Platform : public ::testing::Test
{
protected:
  static void SetUpTestSuite() { lumatrix::StartPlatform(); }
};

TEST_F(Platform, JpegFramesKeepTheCodeReadable)
{
  lumatrix::CFrameEncoder encoder(lumatrix::CreateSendCodec());
  lumatrix::CFrameDecoder decoder(&lumatrix::FindCodec);
  for (uint32_t counter : { 0u, 1u, 2u, 0xBEEFu }) {
    SCOPED_TRACE(counter);
    const Bytes picture = Pattern(352, 288, 0x5D, counter);
    Bytes frame;
    int type = -1;
    ASSERT_TRUE(encoder.Encode(picture.data(), 352, 288, counter == 0, 384, 15, frame, &type));
    EXPECT_EQ(1, frame[6]) << "pictures travel as JPEG";
    ASSERT_TRUE(decoder.Decode(frame.data(), frame.size()));
    const lumatrix::PatternCode code =
        lumatrix::ReadPatternCode(decoder.Picture(), 352, 288, 352 * 4);
    ASSERT_TRUE(code.valid);
    EXPECT_EQ(0x5D, code.tag);
    EXPECT_EQ(counter, code.counter);
  }
}

struct TestWindow
{
  HWND hwnd;
  TestWindow(int width, int height, bool visible = true)
  {
    hwnd = CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"video",
                           WS_POPUP | (visible ? WS_VISIBLE : 0), 40, 40, width, height,
                           nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  }
  ~TestWindow() { DestroyWindow(hwnd); }

  // The window's client area as the screen shows it.
  Bytes Pixels(int* width, int* height) { return kivtest::ClientPixels(hwnd, width, height); }
};

// The window's thread (this one) pumps no message while another thread
// renders: a renderer that sent the window a message would never return.
void RenderOnOtherThread(CVideoRenderer* renderer, Bytes& picture)
{
  std::thread([&] { renderer->Render(picture.data()); }).join();
}

TEST_F(Platform, RendererDrawsThePictureStretchedIntoTheWindow)
{
  TestWindow window(480, 360);
  ASSERT_TRUE(window.hwnd);
  std::unique_ptr<lumatrix::CRendererBase> renderer(lumatrix::CreatePlatformRenderer(0));
  EXPECT_FALSE(renderer->IsVideoShown());
  ASSERT_TRUE(renderer->Prepare(window.hwnd, 176, 144));
  renderer->SetOption(1);
  Bytes picture = Pattern(176, 144, 0x42, 0x0123);
  RenderOnOtherThread(renderer.get(), picture);
  EXPECT_TRUE(renderer->IsVideoShown());

  int width = 0, height = 0;
  const Bytes shown = window.Pixels(&width, &height);
  const lumatrix::PatternCode code = lumatrix::ReadPatternCode(shown.data(), width, height,
                                                               width * 4);
  ASSERT_TRUE(code.valid);
  EXPECT_EQ(0x42, code.tag);
  EXPECT_EQ(0x0123, code.counter);

  // Mirrored, the cells read backwards.
  renderer->SetOption(0);
  RenderOnOtherThread(renderer.get(), picture);
  const Bytes mirrored = window.Pixels(&width, &height);
  const lumatrix::PatternCode backwards =
      lumatrix::ReadPatternCode(mirrored.data(), width, height, width * 4);
  EXPECT_FALSE(backwards.valid && backwards.tag == 0x42 && backwards.counter == 0x0123);
}

TEST_F(Platform, OriginalRatioLeavesBlackBarsBesideThePicture)
{
  TestWindow window(480, 200);
  std::unique_ptr<lumatrix::CRendererBase> renderer(lumatrix::CreatePlatformRenderer(0));
  ASSERT_TRUE(renderer->Prepare(window.hwnd, 176, 144));
  renderer->SetOption(1);
  renderer->SetOriginalRatio(true);
  Bytes picture(176 * 144 * 4, 255);  // white
  RenderOnOtherThread(renderer.get(), picture);
  int width = 0, height = 0;
  const Bytes shown = window.Pixels(&width, &height);
  auto level = [&](int x, int y) { return shown[(size_t(y) * width + x) * 4 + 1]; };
  // 200 high: the picture is 244 wide, centred, with 118 black pixels each side.
  EXPECT_EQ(0, level(50, 100));
  EXPECT_EQ(0, level(width - 50, 100));
  EXPECT_EQ(255, level(width / 2, 100));
}

TEST_F(Platform, HiddenOrDestroyedWindowsShowNoVideo)
{
  std::unique_ptr<lumatrix::CRendererBase> renderer(lumatrix::CreatePlatformRenderer(0));
  {
    TestWindow hidden(100, 100, false);
    ASSERT_TRUE(renderer->Prepare(hidden.hwnd, 16, 16));
    Bytes picture = Pattern(16, 16, 1, 1);
    RenderOnOtherThread(renderer.get(), picture);
    EXPECT_FALSE(renderer->IsVideoShown());
  }
  EXPECT_FALSE(renderer->IsVideoShown());
  TestWindow gone(100, 100);
  HWND handle = gone.hwnd;
  DestroyWindow(handle);
  EXPECT_FALSE(renderer->Prepare(handle, 16, 16));
}

}  // namespace

namespace {

// The caption and information lines are drawn over the picture, in the
// font colour (whatever the glyphs look like).
TEST_F(Platform, CaptionLinesAreDrawnInTheFontColour)
{
  TestWindow window(320, 240);
  std::unique_ptr<lumatrix::CRendererBase> renderer(lumatrix::CreatePlatformRenderer(0));
  ASSERT_TRUE(renderer->Prepare(window.hwnd, 64, 48));
  renderer->SetOption(1);
  renderer->SetFontColor(0x0000FF);  // red
  Bytes grey(64 * 48 * 4, 128);
  auto redPixels = [&] {
    int width = 0, height = 0;
    const Bytes shown = window.Pixels(&width, &height);
    int count = 0;
    for (size_t i = 0; i + 3 < shown.size(); i += 4)
      count += shown[i + 2] > 200 && shown[i + 1] < 60 && shown[i] < 60;
    return count;
  };
  RenderOnOtherThread(renderer.get(), grey);
  EXPECT_EQ(0, redPixels());
  ASSERT_TRUE(renderer->SetCaption("Alice", 0));
  ASSERT_TRUE(renderer->SetCaption("352 x 288 15fps 240kbps", 1));
  EXPECT_FALSE(renderer->SetCaption("x", 2));
  RenderOnOtherThread(renderer.get(), grey);
  EXPECT_GT(redPixels(), 20);
}

}  // namespace
