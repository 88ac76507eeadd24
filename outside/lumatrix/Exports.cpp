// lumatrix.dll's export: the engine factory. Its user keeps an engine as
// long as itself and never gives it back, so the library keeps every
// engine it made and frees them itself when it is unloaded.
#include "LumatrixEngine.h"
#include "KeptObjects.h"
#include "Platform.h"

#include <atomic>
#include <chrono>
#include <memory>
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

CKeptObjects<lumatrix::CLumatrixEngine>& Engines()
{
  static CKeptObjects<lumatrix::CLumatrixEngine> engines(
      [](lumatrix::CLumatrixEngine& engine) { return engine.IsStarted(); });
  return engines;
}

}  // namespace

CVideoEngine* CreateNewVideoEngine()
{
  static std::once_flag started;
  std::call_once(started, [] { lumatrix::StartPlatform(); });
  return Engines().Keep(std::unique_ptr<lumatrix::CLumatrixEngine>(
      new lumatrix::CLumatrixEngine(NextTag())));
}
