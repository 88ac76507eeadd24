// The stand-in engine without a screen: raw pictures, renderers in memory.
#include "MemoryRenderer.h"
#include "Platform.h"

namespace lumatrix {

void StartPlatform() {}

std::unique_ptr<CPictureCodec> CreateSendCodec()
{
  return std::unique_ptr<CPictureCodec>(new CRawCodec());
}

CPictureCodec* FindCodec(uint8_t id)
{
  static CRawCodec raw;  // keeps no state between calls
  return id == CRawCodec::kId ? &raw : nullptr;
}

CRendererBase* CreatePlatformRenderer(int)
{
  return new CMemoryRenderer();
}

bool CaptureScreen(uint8_t*, int, int)
{
  return false;
}

}  // namespace lumatrix
