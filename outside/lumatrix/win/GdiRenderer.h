// Draws pictures into a video window with GDI from the thread that decodes:
// the picture is stretched into an off-screen bitmap with the caption and
// information lines on it, then copied to the window in one BitBlt. Only
// GetDC and GDI calls are made, so a decoding thread never waits for the
// window's thread (no message is sent to the window).
#pragma once

#include "Renderer.h"

#include <vector>

namespace lumatrix {

class CGdiRenderer : public CRendererBase
{
protected:
  bool WindowUsable(KIVWindowHandle window) override;
  bool WindowVisible(KIVWindowHandle window) override;
  void Draw(KIVWindowHandle window, const uint8_t* picture, int width, int height,
            const Overlay& overlay) override;

private:
  std::vector<uint8_t> m_mirrored;  // rendering thread only
};

}  // namespace lumatrix
