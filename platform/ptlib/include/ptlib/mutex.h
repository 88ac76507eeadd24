// Locks and synchronisation points.
#ifndef PTLIB_MUTEX_H
#define PTLIB_MUTEX_H

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <ptlib/object.h>
#include <ptlib/timeint.h>

// The lock and condition the layer's own objects are built on. The C++
// runtime's mutex and condition variable on Windows take an event or
// semaphores on first use or contention and, having no destructor that
// frees them, never give them back: every engine made and destroyed would
// leave some behind. These are the system's slim reader-writer lock and
// condition variable there, which hold no system object at all; elsewhere
// the standard ones.
class PPlainLock
{
public:
  PPlainLock() = default;
  PPlainLock(const PPlainLock&) = delete;
  PPlainLock& operator=(const PPlainLock&) = delete;

  void lock();
  void unlock();

private:
  friend class PPlainCondition;
#ifdef _WIN32
  void* m_lock = nullptr;  // an SRWLOCK, all zero when free
#else
  std::mutex m_lock;
#endif
};

class PPlainCondition
{
public:
  PPlainCondition() = default;
  PPlainCondition(const PPlainCondition&) = delete;
  PPlainCondition& operator=(const PPlainCondition&) = delete;

  // The caller holds lock; it is given up while waiting and held again on
  // return. False when the time ran out (a wake-up may also be spurious).
  void Wait(PPlainLock& lock);
  bool Wait(PPlainLock& lock, std::chrono::milliseconds timeout);
  void NotifyOne();
  void NotifyAll();

  template <class Predicate>
  void wait(std::unique_lock<PPlainLock>& lock, Predicate done)
  {
    while (!done())
      Wait(*lock.mutex());
  }

  // False when the time ran out with done() still false.
  template <class Predicate>
  bool wait_for(std::unique_lock<PPlainLock>& lock, std::chrono::milliseconds timeout, Predicate done)
  {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
      const auto now = std::chrono::steady_clock::now();
      if (now >= end)
        return false;
      Wait(*lock.mutex(), std::chrono::duration_cast<std::chrono::milliseconds>(end - now) +
                              std::chrono::milliseconds(1));
    }
    return true;
  }

  void notify_one() { NotifyOne(); }
  void notify_all() { NotifyAll(); }

private:
#ifdef _WIN32
  void* m_condition = nullptr;  // a CONDITION_VARIABLE, all zero when new
#else
  std::condition_variable m_condition;
#endif
};

// A recursive lock, like a Win32 mutex: the owning thread may take it again
// and must give it back as often as it took it.
class PMutex : public PObject
{
public:
  PMutex();
  PMutex(const PMutex&) = delete;
  PMutex& operator=(const PMutex&) = delete;
  ~PMutex() override;

  void Wait();
  // False when the time-out ran out before the lock was taken.
  bool Wait(const PTimeInterval& timeout);
  void Signal();

private:
  PPlainLock m_lock;            // guards the two fields below
  PPlainCondition m_released;
  std::thread::id m_owner;
  unsigned m_depth = 0;
};

typedef PMutex PTimedMutex;

// Holds a mutex for the life of the object.
class PWaitAndSignal
{
public:
  explicit PWaitAndSignal(PMutex& mutex) : m_mutex(mutex) { m_mutex.Wait(); }
  PWaitAndSignal(const PWaitAndSignal&) = delete;
  PWaitAndSignal& operator=(const PWaitAndSignal&) = delete;
  ~PWaitAndSignal() { m_mutex.Signal(); }

private:
  PMutex& m_mutex;
};

// An auto-reset event: Signal releases one waiter, or the next Wait when
// nobody waits; signals do not accumulate.
class PSyncPoint : public PObject
{
public:
  PSyncPoint();
  PSyncPoint(const PSyncPoint&) = delete;
  PSyncPoint& operator=(const PSyncPoint&) = delete;
  ~PSyncPoint() override;

  void Signal();
  void Wait();
  // False when the time-out ran out before a signal came.
  bool Wait(const PTimeInterval& timeout);

private:
  PPlainLock m_lock;  // guards m_signalled
  PPlainCondition m_changed;
  bool m_signalled = false;
};

#endif
