/*
 * Runs one worker thread that executes delayed tasks, kept in due-time order in a multimap, plus a
 * periodic tick. Start first stops any earlier thread, drops pending tasks and launches Loop.
 * RunAfter queues a task under the mutex and wakes the thread. Stop sets the flag, wakes and joins
 * the thread, then discards whatever is still queued.
 */
#include "Scheduler.h"

namespace kivsim {

Scheduler::~Scheduler() { Stop(); }

void Scheduler::Start(Task tick, std::chrono::milliseconds period) {
  Stop();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = false;
    tasks_.clear();
  }
  tick_ = std::move(tick);
  period_ = period;
  thread_ = std::thread([this] { Loop(); });
}

void Scheduler::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
  std::lock_guard<std::mutex> lock(mutex_);
  tasks_.clear();
}

void Scheduler::RunAfter(std::chrono::milliseconds delay, Task task) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_) return;
    tasks_.emplace(Clock::now() + delay, std::move(task));
  }
  wake_.notify_all();
}

// Runs on the scheduler's thread; tasks run without the mutex held.
void Scheduler::Loop() {
  Clock::time_point nextTick = Clock::now() + period_;
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stopping_) {
    const Clock::time_point now = Clock::now();
    // A due task takes precedence over the tick. Each pass runs one task or one tick, outside the
    // lock, and then rechecks stopping_.
    if (!tasks_.empty() && tasks_.begin()->first <= now) {
      Task task = std::move(tasks_.begin()->second);
      tasks_.erase(tasks_.begin());
      lock.unlock();
      task();
      lock.lock();
      continue;
    }
    if (now >= nextTick) {
      // The next tick is counted from now rather than from the missed deadline, so a late tick
      // never causes a burst of catch-up ticks.
      nextTick = now + period_;
      lock.unlock();
      if (tick_) tick_();
      lock.lock();
      continue;
    }
    Clock::time_point until = nextTick;
    if (!tasks_.empty() && tasks_.begin()->first < until) until = tasks_.begin()->first;
    wake_.wait_until(lock, until);
  }
}

}  // namespace kivsim
