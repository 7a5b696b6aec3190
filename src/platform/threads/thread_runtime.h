#pragma once
// A runtime of plain threads: one main executor that runs synchronous work in order, and a small
// worker pool for asynchronous commands. Used by the test host.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "bridge/outlet.h"

namespace tallowind::platform {

// A queue of work drained by a fixed number of threads.
class WorkQueue {
 public:
  explicit WorkQueue(unsigned threads);
  ~WorkQueue();
  WorkQueue(const WorkQueue&) = delete;
  WorkQueue& operator=(const WorkQueue&) = delete;

  void post(std::function<void()> work);
  // Runs what is queued, then stops the threads.
  void stop();

 private:
  void loop();

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> queue_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

class ThreadRuntime : public bridge::Runtime {
 public:
  explicit ThreadRuntime(unsigned workers = 8) : main_(1), workers_(workers) {}
  void run_on_main(std::function<void()> work) override { main_.post(std::move(work)); }
  void run_on_worker(std::function<void()> work) override { workers_.post(std::move(work)); }
  void stop() {
    workers_.stop();
    main_.stop();
  }

 private:
  WorkQueue main_;
  WorkQueue workers_;
};

}  // namespace tallowind::platform
