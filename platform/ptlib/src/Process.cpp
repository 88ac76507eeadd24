/*
 * Keeps one process-wide current PProcess: each constructor registers itself under a mutex, and a
 * destructor clears the registration only while it is still its own. Current returns the
 * registered object, or else a default object made on first need that is never registered or
 * destroyed. The name and version come from the constructor's fields, with the name falling back
 * to the title of the running executable's path, which is read from the system.
 */
#include <ptlib/process.h>

#include <mutex>

#ifdef _WIN32
#include <windows.h>
#else
#include <climits>
#include <unistd.h>
#endif

namespace {

std::mutex g_processMutex;      // guards g_currentProcess
PProcess* g_currentProcess = nullptr;

} // namespace

PProcess::PProcess(const char* manufacturer, const char* name, WORD majorVersion, WORD minorVersion,
                   CodeStatus status, WORD buildNumber)
  : m_manufacturer(manufacturer), m_name(name), m_major(majorVersion), m_minor(minorVersion),
    m_status(status), m_build(buildNumber)
{
  std::lock_guard<std::mutex> lock(g_processMutex);
  // The most recently constructed process wins, replacing any earlier registration.
  g_currentProcess = this;
}

PProcess::~PProcess()
{
  std::lock_guard<std::mutex> lock(g_processMutex);
  // Destroying an older process leaves a newer registration in place.
  if (g_currentProcess == this)
    g_currentProcess = nullptr;
}

void PProcess::Main()
{
}

PProcess& PProcess::Current()
{
  {
    std::lock_guard<std::mutex> lock(g_processMutex);
    if (g_currentProcess != nullptr)
      return *g_currentProcess;
  }
  // Made outside the lock: its constructor takes it. Never destroyed, and it
  // does not become the current object.
  static PProcess* fallback = [] {
    // The default constructor registers the new object, so the registration is taken back below.
    PProcess* p = new PProcess();
    std::lock_guard<std::mutex> lock(g_processMutex);
    // Compared rather than cleared outright, because another thread may have registered a real
    // process in the meantime.
    if (g_currentProcess == p)
      g_currentProcess = nullptr;
    return p;
  }();
  return *fallback;
}

PString PProcess::GetName() const
{
  return m_name.IsEmpty() ? GetFile().GetTitle() : m_name;
}

PString PProcess::GetVersion(bool includeBuild) const
{
  // m_status is used directly as an index into these three marks. With major 1, minor 2 and build
  // 5, index 0 gives "1.2alpha5" and index 2 gives "1.2.5".
  static const char* const marks[] = {"alpha", "beta", "."};
  PString version = psprintf("%u.%u", static_cast<unsigned>(m_major), static_cast<unsigned>(m_minor));
  if (includeBuild)
    version += psprintf("%s%u", marks[m_status], static_cast<unsigned>(m_build));
  return version;
}

PFilePath PProcess::GetFile()
{
#ifdef _WIN32
  char buffer[MAX_PATH * 4];
  const DWORD len = GetModuleFileNameA(nullptr, buffer, sizeof(buffer));
  // A length equal to the buffer size means the path was truncated, so an empty path is returned
  // instead.
  if (len == 0 || len >= sizeof(buffer))
    return PFilePath();
  return PFilePath(PString(buffer, static_cast<PINDEX>(len)));
#else
  char buffer[PATH_MAX];
  // readlink does not add a terminator, so the returned length bounds the text; -1 on failure
  // gives an empty path.
  const ssize_t len = ::readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
  if (len <= 0)
    return PFilePath();
  return PFilePath(PString(buffer, static_cast<PINDEX>(len)));
#endif
}
