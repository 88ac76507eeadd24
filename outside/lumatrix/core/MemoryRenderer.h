// A renderer without a screen: keeps the last picture it was given, with
// the overlay, where a test can look at it. The window handle only has to be
// non-null.
#pragma once

#include "Renderer.h"

#include <vector>

namespace lumatrix {

class CMemoryRenderer : public CRendererBase
{
public:
  // A copy of the last picture drawn, its size and its overlay.
  std::vector<uint8_t> LastPicture(int* width, int* height, Overlay* overlay);

protected:
  bool WindowUsable(KIVWindowHandle) override { return true; }
  bool WindowVisible(KIVWindowHandle) override { return true; }
  void Draw(KIVWindowHandle window, const uint8_t* picture, int width, int height,
            const Overlay& overlay) override;

private:
  std::mutex m_pictureMutex;  // guards the three fields below
  std::vector<uint8_t> m_picture;
  int m_width = 0, m_height = 0;
  Overlay m_drawnOverlay;
};

}  // namespace lumatrix
