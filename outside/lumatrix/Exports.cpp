// lumatrix.dll's export: the engine factory. Its user keeps an engine as
// long as itself and never gives it back, so the library keeps every
// engine it made and frees them itself when it is unloaded.
#include "LumatrixEngine.h"
#include "Platform.h"

#include <atomic>
#include <chrono>
#include <list>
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

// The engines made so far. One still capturing when the library goes (the
// process ends without stopping it) is left to the system: its thread is
// gone already and could have held the engine's lock.
class CEngineRegistry
{
public:
  ~CEngineRegistry()
  {
    for (std::unique_ptr<lumatrix::CLumatrixEngine>& engine : m_engines)
      if (engine->IsStarted())
        engine.release();
  }
  CVideoEngine* Add(std::unique_ptr<lumatrix::CLumatrixEngine> engine)
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_engines.push_back(std::move(engine));
    return m_engines.back().get();
  }

private:
  std::mutex m_mutex;  // guards m_engines
  std::list<std::unique_ptr<lumatrix::CLumatrixEngine>> m_engines;
};

CEngineRegistry& Engines()
{
  static CEngineRegistry engines;
  return engines;
}

}  // namespace

CVideoEngine* CreateNewVideoEngine()
{
  static std::once_flag started;
  std::call_once(started, [] { lumatrix::StartPlatform(); });
  return Engines().Add(std::unique_ptr<lumatrix::CLumatrixEngine>(
      new lumatrix::CLumatrixEngine(NextTag())));
}
