// What the stand-in engine takes from the platform it is built for: the
// picture codec it sends with and those it can decode, its renderers, and
// the screen for the second stream. Windows: GDI+ JPEG, GDI drawing into the
// given window, the desktop through BitBlt. Elsewhere: the raw codec and
// renderers that keep the last picture in memory.
#pragma once

#include "FrameCodec.h"
#include "Renderer.h"

#include <memory>

namespace lumatrix {

void StartPlatform();
std::unique_ptr<CPictureCodec> CreateSendCodec();
CPictureCodec* FindCodec(uint8_t id);
CRendererBase* CreatePlatformRenderer(int mode);
// The screen reduced to the picture's size; false where there is none.
bool CaptureScreen(uint8_t* picture, int width, int height);

}  // namespace lumatrix
