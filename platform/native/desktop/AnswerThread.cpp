/*
 * Runs posted jobs on one worker thread. Post queues a job under mutex_ and wakes Run, which calls
 * it and then raises done_; a waiting Post compares that count with its own ticket.
 */
#include "platform/native/desktop/AnswerThread.h"

#include <exception>
#include <string>

#include "platform/log/Log.h"

namespace Platform {

AnswerThread::AnswerThread(bool waitForEach)
    : waitForEach_(waitForEach), thread_([this] { Run(); }) {}

AnswerThread::~AnswerThread() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    jobs_.clear();
  }
  wake_.notify_all();
  thread_.join();
}

void AnswerThread::Post(std::function<void()> job) {
  std::unique_lock lock(mutex_);
  if (stopping_)
    return;
  jobs_.push_back(std::move(job));
  const uint64_t ticket = ++posted_;
  wake_.notify_one();
  if (waitForEach_)
    finished_.wait(lock, [&] { return done_ >= ticket || stopping_; });
}

void AnswerThread::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
    if (stopping_)
      return;
    std::function<void()> job = std::move(jobs_.front());
    jobs_.pop_front();
    // Released while the job runs, so other threads can go on queueing.
    lock.unlock();
    try {
      job();
    } catch (const std::exception& e) {
      Log::Exception(std::string("[DesktopServices] An answer failed: ") + e.what());
    } catch (...) {
      Log::Exception("[DesktopServices] An answer failed with an unknown exception");
    }
    lock.lock();
    // Counted after a job that threw as well, or a Post waiting for its ticket would stay blocked.
    ++done_;
    finished_.notify_all();
  }
}

}  // namespace Platform
