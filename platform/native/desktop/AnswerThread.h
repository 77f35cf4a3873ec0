// The desktop services' own thread: answers to the game leave from here, as a phone SDK's
// callbacks arrive on a thread of its own. Jobs run one at a time in the order posted.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace Platform {

class AnswerThread {
 public:
  /// With `waitForEach`, Post returns only once its job has run, so a run on the virtual clock
  /// sees every answer at the same frame each time.
  explicit AnswerThread(bool waitForEach);
  /// Stops: jobs not yet started are dropped, the running one finishes, the thread is joined.
  ~AnswerThread();
  AnswerThread(const AnswerThread&) = delete;
  AnswerThread& operator=(const AnswerThread&) = delete;

  void Post(std::function<void()> job);

 private:
  void Run();

  const bool waitForEach_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable finished_;
  std::deque<std::function<void()>> jobs_;
  uint64_t posted_ = 0;
  uint64_t done_ = 0;
  bool stopping_ = false;
  std::thread thread_;  // last: starts once everything above exists
};

}  // namespace Platform
