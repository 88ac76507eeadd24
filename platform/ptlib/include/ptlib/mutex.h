// Locks and synchronisation points.
#ifndef PTLIB_MUTEX_H
#define PTLIB_MUTEX_H

#include <condition_variable>
#include <mutex>

#include <ptlib/object.h>
#include <ptlib/timeint.h>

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
  std::recursive_timed_mutex m_mutex;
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
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_signalled = false;
};

#endif
