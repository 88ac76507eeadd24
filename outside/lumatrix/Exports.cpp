// lumatrix.dll's export: the engine factory. Its user keeps an engine as
// long as itself and never gives it back, so the library keeps every
// engine it made and frees them itself when it is unloaded.
#include "LumatrixEngine.h"
#include "KeptObjects.h"
#include "Platform.h"

#ifdef _WIN32
#include <windows.h>
#endif

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>

namespace {

// Each engine draws its own tag (never 0), so that a test reading a picture
// knows whose camera it shows. On Windows the number of the next engine is
// kept in a section every process of the session shares: the engines of all
// the programs running at once draw different tags, up to 255 of them. The
// first process seeds it from the clock.
#ifdef _WIN32
unsigned NextEngineNumber()
{
  static volatile LONG* shared = [] {
    HANDLE section = ::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(LONG),
                                          L"Local\\lumatrix-engine-numbers");
    if (section == nullptr)
      return static_cast<volatile LONG*>(nullptr);
    const bool first = ::GetLastError() != ERROR_ALREADY_EXISTS;
    auto* counter = static_cast<volatile LONG*>(::MapViewOfFile(section, FILE_MAP_WRITE, 0, 0, sizeof(LONG)));
    // The section stays open as long as the process: later engines and
    // other processes go on counting in it.
    if (counter != nullptr && first)
      ::InterlockedCompareExchange(counter, LONG(::GetTickCount() % 251), 0);
    return counter;
  }();
  static std::atomic<unsigned> local{ ::GetTickCount() % 251 };
  return shared != nullptr ? unsigned(::InterlockedIncrement(shared)) : local++;
}
#else
unsigned NextEngineNumber()
{
  static std::atomic<unsigned> made{ 0 };
  static const unsigned seed = unsigned(
      std::chrono::steady_clock::now().time_since_epoch().count() / 1000000 % 251);
  return seed + 37 * made++;
}
#endif

uint8_t NextTag()
{
  return uint8_t(1 + NextEngineNumber() % 255);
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
