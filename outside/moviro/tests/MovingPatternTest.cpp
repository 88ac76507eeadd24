#include "MovingPattern.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(MovingPattern, FirstFrameHasBandsAlongTheDiagonalAndTheBlockAtTheLeftEdge)
{
  CMovingPattern pattern(320, 240);
  pattern.Draw(0);
  const auto& px = pattern.Pixels();
  ASSERT_EQ(px.size(), 320u * 240u);
  // Frame 0: the block lies just left of the picture, so the bands show
  // everywhere; band n covers x + y in [32n, 32n + 32).
  EXPECT_EQ(px[0], CMovingPattern::kBandColours[0]);
  EXPECT_EQ(px[31], CMovingPattern::kBandColours[0]);
  EXPECT_EQ(px[32], CMovingPattern::kBandColours[1]);
  EXPECT_EQ(px[1 * 320 + 31], CMovingPattern::kBandColours[1]);
  EXPECT_EQ(px[100 * 320 + 100], CMovingPattern::kBandColours[(200 / 32) % 6]);
  for (uint32_t colour : px)
    EXPECT_NE(colour, CMovingPattern::kBlockColour);
}

TEST(MovingPattern, BandsMoveFourPixelsAFrame)
{
  CMovingPattern pattern(320, 240);
  pattern.Draw(0);
  const std::vector<uint32_t> first = pattern.Pixels();
  pattern.Draw(1);
  // What was at (x, 10) is now at (x + 4, 10).
  for (int x = 0; x < 300; ++x)
    EXPECT_EQ(pattern.Pixels()[10 * 320 + x + 4], first[10 * 320 + x]) << x;
  // After one whole period of the bands (192 pixels = 48 frames) they repeat.
  pattern.Draw(48);
  EXPECT_EQ(pattern.Pixels()[5 * 320 + 7], first[5 * 320 + 7]);
}

TEST(MovingPattern, BlockCrossesTheMiddleRows)
{
  CMovingPattern pattern(320, 240);
  pattern.Draw(30);  // left edge at 30 * 4 - 48 = 72
  const auto& px = pattern.Pixels();
  const int top = (240 - 48) / 2;
  EXPECT_EQ(px[top * 320 + 72], CMovingPattern::kBlockColour);
  EXPECT_EQ(px[(top + 47) * 320 + 119], CMovingPattern::kBlockColour);
  EXPECT_NE(px[top * 320 + 71], CMovingPattern::kBlockColour);
  EXPECT_NE(px[top * 320 + 120], CMovingPattern::kBlockColour);
  EXPECT_NE(px[(top - 1) * 320 + 80], CMovingPattern::kBlockColour);
}

TEST(MovingPattern, BandColoursDifferFromEachOtherAndFromTheBlock)
{
  std::set<uint32_t> colours(std::begin(CMovingPattern::kBandColours), std::end(CMovingPattern::kBandColours));
  EXPECT_EQ(colours.size(), 6u);
  EXPECT_EQ(colours.count(CMovingPattern::kBlockColour), 0u);
}

TEST(MovingPattern, DegenerateSizeStillHasOnePixel)
{
  CMovingPattern pattern(0, -5);
  pattern.Draw(7);
  EXPECT_EQ(pattern.Pixels().size(), 1u);
}

TEST(FrameInterval, FromStreamRateAndScale)
{
  struct Case { uint32_t rate, scale; unsigned ms; };
  const Case cases[] = {
    {25, 1, 40},          // 25 frames a second
    {10, 1, 100},
    {30000, 1001, 33},    // 29.97 frames a second
    {1000000, 33367, 33}, // rate and scale in microseconds
    {1, 5, 1000},         // one frame in 5 s: kept at 1 s
    {1000, 1, 10},        // 1000 frames a second: kept at 10 ms
    {0, 1, 40},           // no rate in the header
    {25, 0, 40},
    {0xFFFFFFFFu, 0xFFFFFFFFu, 1000},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FrameIntervalMs(c.rate, c.scale), c.ms) << c.rate << "/" << c.scale;
}

}  // namespace
