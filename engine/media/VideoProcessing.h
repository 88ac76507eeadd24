// Picture effects of a received stream, applied before it is drawn: colour
// enhancement, noise reduction and a brightness lift. One object per stream
// (it keeps the scratch rows of the noise reduction). Pictures are rows of
// four bytes a pixel (blue, green, red, unused), as the video engine gives
// them.
#pragma once

#include <cstdint>
#include <vector>

class CVideoProcessing
{
public:
  static constexpr int kBrightnessLimit = 200;

  explicit CVideoProcessing(int32_t id) : m_id(id) {}
  int32_t Id() const { return m_id; }

  // Moves each colour away from the pixel's grey level by half again:
  // greys stay, colours grow stronger.
  void EnhanceColour(uint8_t* picture, int width, int height);
  // Weighs each pixel with its four neighbours (centre 4/8, each neighbour
  // 1/8): single-pixel noise fades, flat areas stay as they are.
  void ReduceNoise(uint8_t* picture, int width, int height);
  // Lifts every colour by brightness / 2 (brightness 0 to 200), at most to 255.
  void Brighten(uint8_t* picture, int width, int height, int brightness);

private:
  int32_t m_id;
  std::vector<uint8_t> m_rows;  // the previous and the current source row
};
