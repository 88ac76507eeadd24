// Threads of the layer.
#ifndef PTLIB_THREAD_H
#define PTLIB_THREAD_H

#include <memory>

#include <ptlib/pstring.h>
#include <ptlib/timeint.h>

// A thread is created suspended: the system thread exists from construction
// (with the requested stack size) but Main() runs only after Resume().
//
// Lifetime: deleting a PThread never frees a thread that still runs. The
// destructor of this base waits until Main() has returned; a thread whose
// Main() has not begun yet (never resumed, or deleted at once after Resume)
// is released without running it. Because the base's wait comes after a
// derived class's destructor has run, a derived class must make its thread
// end and wait for it (WaitForTermination) before it is deleted, or in its
// own destructor; the system's threads do so with their running flags.
// With AutoDeleteThread the object deletes itself on its own thread once
// Main() returns; nobody else may delete it then.
class PThread : public PObject
{
public:
  enum AutoDeleteFlag { AutoDeleteThread, NoAutoDeleteThread };
  enum Priority { LowestPriority, LowPriority, NormalPriority, HighPriority, HighestPriority };

  PThread(PINDEX stackSize, AutoDeleteFlag deletion = AutoDeleteThread,
          Priority priority = NormalPriority, const PString& name = PString());
  PThread(const PThread&) = delete;
  PThread& operator=(const PThread&) = delete;
  ~PThread() override;

  // Runs on the new thread.
  virtual void Main() = 0;

  // Lets a suspended thread run Main(); no effect on a running one.
  void Resume();
  bool IsSuspended() const;
  // True once Main() has returned.
  bool IsTerminated() const;
  void WaitForTermination() const;
  // False when the time-out ran out while Main() still ran.
  bool WaitForTermination(const PTimeInterval& timeout) const;

  void SetPriority(Priority priority);
  Priority GetPriority() const { return m_priority; }
  bool IsAutoDelete() const { return m_autoDelete; }
  const PString& GetThreadName() const { return m_name; }
  void SetThreadName(const PString& name);

  static void Sleep(const PTimeInterval& delay);
  // The PThread of the calling thread. A thread that the layer did not create
  // (the program's main thread, a foreign library's thread) is given an
  // object of its own on its first call, named "Thread:<id>", that lives until
  // that thread ends.
  static PThread* Current();
  // The system's id of the calling thread.
  static unsigned long GetCurrentThreadId();

  struct State;

protected:
  // For the object that stands for a thread the layer did not create.
  struct ExternalTag {};
  explicit PThread(ExternalTag);

private:
  friend struct State;
  void RunOnThisThread();

  std::shared_ptr<State> m_state;
  PString m_name;
  Priority m_priority;
  bool m_autoDelete;
};

#endif
