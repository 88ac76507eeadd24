// The recorder's window-free plan: picture sizes of the qualities and the
// frames and samples due, which keep the two streams of a file together.
#include <gtest/gtest.h>

#include "RecordingPlan.h"

namespace {

TEST(RecordingPlanTest, PictureSizes)
{
  struct Case
  {
    int width, height, quality, outWidth, outHeight;
  } cases[] = {
      {1600, 1000, 0, 800, 500},  {1600, 1000, 1, 640, 400}, {1600, 1000, 2, 480, 300},
      {1600, 1000, -5, 800, 500}, {1600, 1000, 9, 480, 300},  // beyond the offered ones
      {640, 480, 0, 640, 480},    {333, 201, 0, 332, 200},       // never enlarged; even sides
      {1, 1, 0, 2, 2},            {0, 0, 1, 2, 2},
  };
  for (const Case& c : cases) {
    const capturo::FrameSize size = capturo::PictureSize(c.width, c.height, c.quality);
    EXPECT_EQ(c.outWidth, size.width) << c.width << "x" << c.height << " q" << c.quality;
    EXPECT_EQ(c.outHeight, size.height) << c.width << "x" << c.height << " q" << c.quality;
  }
}

TEST(RecordingPlanTest, FrameRatesStayWithinOneToThirty)
{
  const int cases[][2] = {{-7, 1}, {0, 1}, {1, 1}, {20, 20}, {25, 25}, {30, 30}, {31, 30}};
  for (const auto& c : cases)
    EXPECT_EQ(c[1], capturo::RecordedFrameRate(c[0])) << c[0];
}

TEST(RecordingPlanTest, FramesAndSamplesDue)
{
  EXPECT_EQ(1, capturo::FramesDue(0, 10));
  EXPECT_EQ(1, capturo::FramesDue(99, 10));
  EXPECT_EQ(2, capturo::FramesDue(100, 10));
  EXPECT_EQ(21, capturo::FramesDue(1000, 20));
  EXPECT_EQ(0, capturo::FramesDue(-1, 10));
  EXPECT_EQ(0, capturo::FramesDue(1000, 0));
  EXPECT_EQ(0, capturo::SamplesDue(0));
  EXPECT_EQ(16, capturo::SamplesDue(1));
  EXPECT_EQ(16000, capturo::SamplesDue(1000));
  EXPECT_EQ(0, capturo::SamplesDue(-20));
}

}  // namespace
