// One thread that runs timed tasks of the simulator: delayed closes,
// delayed probe replies and the periodic keep-alive check.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace kivsim {

class Scheduler {
 public:
  using Clock = std::chrono::steady_clock;
  using Task = std::function<void()>;

  ~Scheduler();
  // 'tick' runs every 'period' besides the tasks.
  void Start(Task tick, std::chrono::milliseconds period);
  // Runs nothing after Stop returns; pending tasks are dropped.
  void Stop();
  void RunAfter(std::chrono::milliseconds delay, Task task);

 private:
  void Loop();

  std::mutex mutex_;  // guards tasks_ and stopping_
  std::condition_variable wake_;
  std::multimap<Clock::time_point, Task> tasks_;
  bool stopping_ = false;
  Task tick_;
  std::chrono::milliseconds period_{100};
  std::thread thread_;
};

}  // namespace kivsim
