#include <ptlib/thread.h>
#include <ptlib/mutex.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#include <process.h>
#else
#include <climits>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

// What the layer's thread and its object share. The system thread keeps its
// own reference, so the record outlives whichever of the two ends first.
struct PThread::State {
  enum Phase { Suspended, Running, Terminated };

  PPlainLock mutex;                // guards phase and cancelled
  PPlainCondition changed;
  Phase phase = Suspended;
  bool cancelled = false;          // the object went away before Main began
  bool mainEntered = false;
  PThread* thread = nullptr;
  bool hasSystemThread = false;
#ifdef _WIN32
  HANDLE handle = nullptr;
#else
  pthread_t handle{};
#endif

  static void Run(std::shared_ptr<State> state);
};

namespace {

thread_local PThread* t_currentThread = nullptr;

// Stands for a thread the layer did not create; owned by that thread.
class PExternalThread : public PThread
{
public:
  PExternalThread() : PThread(ExternalTag()) {}
  void Main() override {}
};

#ifdef _WIN32
// The object of a thread the layer did not create lives in a fiber-local
// slot whose callback deletes it when the thread ends. A thread_local
// object with a destructor is not safe here: with emulated thread-local
// storage (this DLL's), the thread's storage block can be freed before
// that destructor runs, which then deletes whatever the freed block holds.
// While the process ends, the runtime that the object's destructor needs
// may be gone already: the object is left to the process's end.
extern "C" BOOLEAN NTAPI RtlDllShutdownInProgress();

void WINAPI DeleteExternalThread(void* object)
{
  if (!RtlDllShutdownInProgress())
    delete static_cast<PExternalThread*>(object);
}

DWORD ExternalThreadSlot()
{
  static const DWORD slot = ::FlsAlloc(&DeleteExternalThread);
  return slot;
}
#else
thread_local std::unique_ptr<PExternalThread> t_externalThread;
#endif

#ifdef _WIN32
unsigned __stdcall SystemThreadProc(void* arg)
#else
void* SystemThreadProc(void* arg)
#endif
{
  std::unique_ptr<std::shared_ptr<PThread::State>> holder(
      static_cast<std::shared_ptr<PThread::State>*>(arg));
  PThread::State::Run(*holder);
  return 0;
}

} // namespace

void PThread::State::Run(std::shared_ptr<State> state)
{
  PThread* thread = nullptr;
  {
    std::unique_lock<PPlainLock> lock(state->mutex);
    state->changed.wait(lock, [&] { return state->phase != Suspended || state->cancelled; });
    if (state->cancelled)
      return;
    state->mainEntered = true;
    thread = state->thread;
  }
  t_currentThread = thread;
  thread->RunOnThisThread();
  t_currentThread = nullptr;
}

void PThread::RunOnThisThread()
{
  Main();
  // Read before the object may go away: once the phase says Terminated the
  // owner may delete a thread that does not delete itself.
  const bool autoDelete = m_autoDelete;
  std::shared_ptr<State> state = m_state;
  if (autoDelete) {
    delete this;  // the destructor sees its own thread and does not wait
    return;
  }
  std::lock_guard<PPlainLock> lock(state->mutex);
  state->phase = State::Terminated;
  state->changed.notify_all();
}

PThread::PThread(PINDEX stackSize, AutoDeleteFlag deletion, Priority priority, const PString& name)
  : m_state(std::make_shared<State>()), m_name(name), m_priority(priority),
    m_autoDelete(deletion == AutoDeleteThread)
{
  m_state->thread = this;
  auto* arg = new std::shared_ptr<State>(m_state);
#ifdef _WIN32
  unsigned id = 0;
  const uintptr_t handle = _beginthreadex(nullptr, stackSize > 0 ? static_cast<unsigned>(stackSize) : 0,
                                          SystemThreadProc, arg, STACK_SIZE_PARAM_IS_A_RESERVATION, &id);
  if (handle != 0) {
    m_state->handle = reinterpret_cast<HANDLE>(handle);
    m_state->hasSystemThread = true;
    if (m_name.IsEmpty())
      m_name = psprintf("Thread:%u", id);
  }
#else
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  if (stackSize > 0) {
    size_t size = static_cast<size_t>(stackSize);
    if (size < static_cast<size_t>(PTHREAD_STACK_MIN))
      size = static_cast<size_t>(PTHREAD_STACK_MIN);
    pthread_attr_setstacksize(&attr, size);
  }
  if (pthread_create(&m_state->handle, &attr, SystemThreadProc, arg) == 0)
    m_state->hasSystemThread = true;
  pthread_attr_destroy(&attr);
  if (m_name.IsEmpty())
    m_name = psprintf("Thread:%p", static_cast<void*>(this));
#endif
  if (!m_state->hasSystemThread) {
    delete arg;
    // Nothing will ever run: the thread counts as ended.
    m_state->phase = State::Terminated;
  } else {
    SetPriority(priority);
  }
}

PThread::PThread(ExternalTag)
  : m_state(std::make_shared<State>()), m_priority(NormalPriority), m_autoDelete(false)
{
  m_state->thread = this;
  m_state->phase = State::Running;
  m_name = psprintf("Thread:%lu", GetCurrentThreadId());
}

PThread::~PThread()
{
  // An object without a system thread of its own (one that stands for a
  // thread the layer did not create) never has anything to wait for.
  // (Asked in this order: an object of a thread that is ending is deleted
  // after its thread-local storage may be gone.)
  const bool ownThread = !m_state->hasSystemThread || t_currentThread == this;
  {
    std::unique_lock<PPlainLock> lock(m_state->mutex);
    if (ownThread) {
      m_state->phase = State::Terminated;
      m_state->changed.notify_all();
    } else if (m_state->phase == State::Suspended || !m_state->mainEntered) {
      // Main has not begun (and, the derived part being gone, must not).
      m_state->cancelled = true;
      m_state->phase = State::Terminated;
      m_state->changed.notify_all();
    } else {
      m_state->changed.wait(lock, [this] { return m_state->phase == State::Terminated; });
    }
  }
  if (!m_state->hasSystemThread)
    return;
#ifdef _WIN32
  if (!ownThread)
    WaitForSingleObject(m_state->handle, INFINITE);
  CloseHandle(m_state->handle);
#else
  if (ownThread)
    pthread_detach(m_state->handle);
  else
    pthread_join(m_state->handle, nullptr);
#endif
}

void PThread::Resume()
{
  std::lock_guard<PPlainLock> lock(m_state->mutex);
  if (m_state->phase == State::Suspended) {
    m_state->phase = State::Running;
    m_state->changed.notify_all();
  }
}

bool PThread::IsSuspended() const
{
  std::lock_guard<PPlainLock> lock(m_state->mutex);
  return m_state->phase == State::Suspended;
}

bool PThread::IsTerminated() const
{
  std::lock_guard<PPlainLock> lock(m_state->mutex);
  return m_state->phase == State::Terminated;
}

void PThread::WaitForTermination() const
{
  std::unique_lock<PPlainLock> lock(m_state->mutex);
  m_state->changed.wait(lock, [this] { return m_state->phase == State::Terminated; });
}

bool PThread::WaitForTermination(const PTimeInterval& timeout) const
{
  if (timeout >= PMaxTimeInterval) {
    WaitForTermination();
    return true;
  }
  const long long ms = timeout.GetMilliSeconds() < 0 ? 0 : timeout.GetMilliSeconds();
  std::unique_lock<PPlainLock> lock(m_state->mutex);
  return m_state->changed.wait_for(lock, std::chrono::milliseconds(ms),
                                   [this] { return m_state->phase == State::Terminated; });
}

void PThread::SetPriority(Priority priority)
{
  m_priority = priority;
#ifdef _WIN32
  static const int levels[] = {THREAD_PRIORITY_LOWEST, THREAD_PRIORITY_BELOW_NORMAL,
                               THREAD_PRIORITY_NORMAL, THREAD_PRIORITY_ABOVE_NORMAL,
                               THREAD_PRIORITY_HIGHEST};
  if (m_state->hasSystemThread && priority >= LowestPriority && priority <= HighestPriority)
    ::SetThreadPriority(m_state->handle, levels[priority]);
#endif
  // POSIX systems change thread priorities only for privileged programs; the
  // priority is kept and otherwise ignored there.
}

void PThread::SetThreadName(const PString& name)
{
  m_name = name;
}

void PThread::Sleep(const PTimeInterval& delay)
{
  const long long ms = delay.GetMilliSeconds();
  if (ms <= 0) {
    std::this_thread::yield();
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

PThread* PThread::Current()
{
  if (t_currentThread != nullptr)
    return t_currentThread;
#ifdef _WIN32
  // Without a slot (none left) the object is kept for the thread's life
  // and not deleted.
  static thread_local PExternalThread* t_unslotted = nullptr;
  const DWORD slot = ExternalThreadSlot();
  auto* external = slot != FLS_OUT_OF_INDEXES ? static_cast<PExternalThread*>(::FlsGetValue(slot)) : nullptr;
  if (external == nullptr)
    external = t_unslotted;
  if (external == nullptr) {
    external = new PExternalThread();
    if (slot == FLS_OUT_OF_INDEXES || !::FlsSetValue(slot, external))
      t_unslotted = external;
  }
  return external;
#else
  if (!t_externalThread)
    t_externalThread.reset(new PExternalThread());
  return t_externalThread.get();
#endif
}

unsigned long PThread::GetCurrentThreadId()
{
#ifdef _WIN32
  return ::GetCurrentThreadId();
#else
  return static_cast<unsigned long>(::syscall(SYS_gettid));
#endif
}
