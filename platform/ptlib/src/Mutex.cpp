/*
 * Builds a plain non-recursive lock and a condition variable on Windows SRW locks and condition
 * variables, or on std::mutex and std::condition_variable elsewhere. On top of them it builds a
 * recursive timed mutex (PMutex) and an auto-reset event (PSyncPoint). PMutex keeps its owner
 * thread and depth under its plain lock, and waiters sleep on m_released until the depth falls to
 * zero. PSyncPoint keeps one signalled flag, which each successful Wait consumes. Every condition
 * wait is entered with the plain lock held and returns with it held again.
 */
#include <ptlib/mutex.h>

#include <chrono>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// Waits of PMaxTimeInterval or longer never run out.
bool IsEndless(const PTimeInterval& timeout)
{
  return timeout >= PMaxTimeInterval;
}

// A negative interval becomes zero, so the wait only checks its predicate and returns at once.
std::chrono::milliseconds AsDuration(const PTimeInterval& timeout)
{
  return std::chrono::milliseconds(timeout.GetMilliSeconds() < 0 ? 0 : timeout.GetMilliSeconds());
}

} // namespace

#ifdef _WIN32
// The casts below treat m_lock and m_condition as these Windows types, which holds only while each
// type is one pointer wide.
static_assert(sizeof(SRWLOCK) == sizeof(void*), "an SRWLOCK is one pointer");
static_assert(sizeof(CONDITION_VARIABLE) == sizeof(void*), "a CONDITION_VARIABLE is one pointer");

void PPlainLock::lock() { ::AcquireSRWLockExclusive(reinterpret_cast<PSRWLOCK>(&m_lock)); }
void PPlainLock::unlock() { ::ReleaseSRWLockExclusive(reinterpret_cast<PSRWLOCK>(&m_lock)); }

void PPlainCondition::Wait(PPlainLock& lock)
{
  ::SleepConditionVariableSRW(reinterpret_cast<PCONDITION_VARIABLE>(&m_condition),
                              reinterpret_cast<PSRWLOCK>(&lock.m_lock), INFINITE, 0);
}

bool PPlainCondition::Wait(PPlainLock& lock, std::chrono::milliseconds timeout)
{
  // INFINITE is the DWORD value for no time-out, so a very long finite wait is capped one below it
  // to stay a timed wait; zero or negative gives 0, which returns at once.
  const DWORD ms = timeout.count() <= 0 ? 0
                   : timeout.count() >= INFINITE ? INFINITE - 1
                                                  : static_cast<DWORD>(timeout.count());
  // FALSE means timed out or failed; TRUE may still be a spurious wake, so callers recheck their
  // condition.
  return ::SleepConditionVariableSRW(reinterpret_cast<PCONDITION_VARIABLE>(&m_condition),
                                     reinterpret_cast<PSRWLOCK>(&lock.m_lock), ms, 0) != FALSE;
}

void PPlainCondition::NotifyOne()
{
  ::WakeConditionVariable(reinterpret_cast<PCONDITION_VARIABLE>(&m_condition));
}

void PPlainCondition::NotifyAll()
{
  ::WakeAllConditionVariable(reinterpret_cast<PCONDITION_VARIABLE>(&m_condition));
}
#else
void PPlainLock::lock() { m_lock.lock(); }
void PPlainLock::unlock() { m_lock.unlock(); }

void PPlainCondition::Wait(PPlainLock& lock)
{
  // adopt_lock wraps the mutex the caller already holds so that wait can release and retake it;
  // release() hands it back without unlocking, so the caller still holds it afterwards.
  std::unique_lock<std::mutex> held(lock.m_lock, std::adopt_lock);
  m_condition.wait(held);
  held.release();
}

bool PPlainCondition::Wait(PPlainLock& lock, std::chrono::milliseconds timeout)
{
  std::unique_lock<std::mutex> held(lock.m_lock, std::adopt_lock);
  // no_timeout covers both a notify and a spurious wake.
  const bool woken = m_condition.wait_for(held, timeout) == std::cv_status::no_timeout;
  held.release();
  return woken;
}

void PPlainCondition::NotifyOne() { m_condition.notify_one(); }
void PPlainCondition::NotifyAll() { m_condition.notify_all(); }
#endif

PMutex::PMutex() = default;
PMutex::~PMutex() = default;

void PMutex::Wait()
{
  Wait(PMaxTimeInterval);
}

bool PMutex::Wait(const PTimeInterval& timeout)
{
  // A thread that already owns the mutex only deepens it and never waits on itself.
  const std::thread::id self = std::this_thread::get_id();
  std::unique_lock<PPlainLock> lock(m_lock);
  if (m_depth > 0 && m_owner == self) {
    ++m_depth;
    return true;
  }
  // The predicate rechecks the depth after every wake, so a spurious wake or a lost race puts the
  // thread back to sleep.
  auto free = [this] { return m_depth == 0; };
  if (IsEndless(timeout))
    m_released.wait(lock, free);
  else if (!m_released.wait_for(lock, AsDuration(timeout), free))
    return false;
  m_owner = self;
  m_depth = 1;
  return true;
}

void PMutex::Signal()
{
  std::unique_lock<PPlainLock> lock(m_lock);
  // A Signal with depth 0 does nothing. Only the Signal that takes the depth from 1 to 0 frees the
  // mutex: after Wait, Wait, the first Signal leaves depth 1.
  if (m_depth == 0 || --m_depth > 0)
    return;
  m_owner = std::thread::id();
  // One waiter is enough, because only one thread can take the freed mutex.
  m_released.NotifyOne();
}

PSyncPoint::PSyncPoint() = default;
PSyncPoint::~PSyncPoint() = default;

void PSyncPoint::Signal()
{
  std::lock_guard<PPlainLock> lock(m_lock);
  // Signals before any Wait collapse into one: two Signals release only one Wait.
  m_signalled = true;
  m_changed.NotifyOne();
}

void PSyncPoint::Wait()
{
  std::unique_lock<PPlainLock> lock(m_lock);
  m_changed.wait(lock, [this] { return m_signalled; });
  // Clearing the flag makes the event auto-reset, so the next Wait blocks until a new Signal.
  m_signalled = false;
}

bool PSyncPoint::Wait(const PTimeInterval& timeout)
{
  if (IsEndless(timeout)) {
    Wait();
    return true;
  }
  std::unique_lock<PPlainLock> lock(m_lock);
  // False when the interval ran out with the flag still clear; the flag is then left as it was.
  if (!m_changed.wait_for(lock, AsDuration(timeout), [this] { return m_signalled; }))
    return false;
  m_signalled = false;
  return true;
}
