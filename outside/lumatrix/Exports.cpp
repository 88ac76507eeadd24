// lumatrix.dll's exports: the engine factory and its release.
#include "LumatrixEngine.h"
#include "Platform.h"

#include <atomic>
#include <chrono>
#include <mutex>

namespace {

// Each engine draws its own tag: two engines of one process, or of two
// processes started together, draw different ones (never 0).
uint8_t NextTag()
{
  static std::atomic<unsigned> made{ 0 };
  static const unsigned seed = unsigned(
      std::chrono::steady_clock::now().time_since_epoch().count() / 1000000 % 251);
  return uint8_t(1 + (seed + 37 * made++) % 255);
}

}  // namespace

CVideoEngine* CreateNewVideoEngine()
{
  static std::once_flag started;
  std::call_once(started, [] { lumatrix::StartPlatform(); });
  return new lumatrix::CLumatrixEngine(NextTag());
}

void DestroyVideoEngine(CVideoEngine* engine)
{
  delete static_cast<lumatrix::CLumatrixEngine*>(engine);
}
