// The picture effects change the pixels as set: brightness lifts by half its
// value and stops at white, colour enhancement leaves greys and strengthens
// colours, noise reduction fades a lone pixel and keeps flat areas.
#include "VideoProcessing.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Flat(int width, int height, uint8_t b, uint8_t g, uint8_t r)
{
  Bytes p(size_t(width) * height * 4);
  for (size_t i = 0; i < p.size(); i += 4) {
    p[i] = b;
    p[i + 1] = g;
    p[i + 2] = r;
  }
  return p;
}

struct BrightnessCase
{
  int value;
  uint8_t in;
  uint8_t out;
};

class Brightness : public ::testing::TestWithParam<BrightnessCase> {};

TEST_P(Brightness, LiftsEveryColourByHalfTheValueUpToWhite)
{
  CVideoProcessing processing(1);
  Bytes p = Flat(3, 2, GetParam().in, GetParam().in, GetParam().in);
  processing.Brighten(p.data(), 3, 2, GetParam().value);
  for (size_t i = 0; i < p.size(); i += 4) {
    EXPECT_EQ(GetParam().out, p[i]);
    EXPECT_EQ(GetParam().out, p[i + 1]);
    EXPECT_EQ(GetParam().out, p[i + 2]);
  }
}

INSTANTIATE_TEST_SUITE_P(VideoProcessing, Brightness,
                         ::testing::Values(BrightnessCase{ 0, 100, 100 },
                                           BrightnessCase{ 50, 100, 125 },
                                           BrightnessCase{ 200, 100, 200 },
                                           BrightnessCase{ 200, 200, 255 },
                                           BrightnessCase{ 500, 100, 200 },  // past the limit
                                           BrightnessCase{ -50, 100, 100 }));

TEST(VideoProcessing, ColourEnhancementKeepsGreysAndStrengthensColours)
{
  CVideoProcessing processing(1);
  Bytes grey = Flat(2, 2, 90, 90, 90);
  processing.EnhanceColour(grey.data(), 2, 2);
  EXPECT_EQ(Flat(2, 2, 90, 90, 90), grey);

  Bytes reddish = Flat(2, 2, 100, 100, 160);  // blue, green, red
  processing.EnhanceColour(reddish.data(), 2, 2);
  EXPECT_GT(reddish[2], 160);  // more red
  EXPECT_LT(reddish[1], 100);  // less of the others
  EXPECT_LT(reddish[0], 100);
}

TEST(VideoProcessing, NoiseReductionFadesALonePixelAndKeepsFlatAreas)
{
  CVideoProcessing processing(1);
  Bytes flat = Flat(5, 4, 70, 80, 90);
  processing.ReduceNoise(flat.data(), 5, 4);
  EXPECT_EQ(Flat(5, 4, 70, 80, 90), flat);

  Bytes speck = Flat(5, 5, 0, 0, 0);
  const size_t centre = (2 * 5 + 2) * 4;
  speck[centre] = speck[centre + 1] = speck[centre + 2] = 240;
  processing.ReduceNoise(speck.data(), 5, 5);
  EXPECT_EQ(120, speck[centre + 1]);                 // 4/8 of it stays
  EXPECT_EQ(30, speck[(2 * 5 + 1) * 4 + 1]);         // 1/8 spreads to each neighbour
  EXPECT_EQ(0, speck[(1 * 5 + 1) * 4 + 1]);          // not to the diagonals
}

}  // namespace
