// The log fed from many threads at once: every message reaches the threaded listeners as it is
// logged, and the main-thread listeners once the main thread hands the queue over, each
// thread's messages in the order it logged them.
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/log/Log.h"

namespace {

using Platform::Log;
using Platform::LogEntry;

constexpr int kThreads = 4;
constexpr int kLines = 500;

/// The sequence numbers each thread's messages ("t<thread> <n>") arrived with.
using Arrivals = std::map<int, std::vector<int>>;

void Record(const LogEntry& e, Arrivals& into) {
  int thread = 0;
  int n = 0;
  if (std::sscanf(e.message.c_str(), "t%d %d", &thread, &n) == 2)
    into[thread].push_back(n);
}

void ExpectEveryLineInOrder(const Arrivals& arrivals) {
  ASSERT_EQ(arrivals.size(), static_cast<size_t>(kThreads));
  for (const auto& [thread, numbers] : arrivals) {
    ASSERT_EQ(numbers.size(), static_cast<size_t>(kLines)) << "thread " << thread;
    for (int i = 0; i < kLines; ++i)
      ASSERT_EQ(numbers[i], i) << "thread " << thread;
  }
}

TEST(LogThreadsTest, MessagesFromManyThreadsReachBothKindsOfListenerInEachThreadsOrder) {
  Log::Reset();
  Log::SetConsoleEcho(false);
  Log::BindMainThread();
  std::mutex mutex;
  Arrivals threaded;
  Arrivals onMain;
  const int threadedId = Log::AddThreadedListener([&](const LogEntry& e) {
    std::lock_guard lock(mutex);
    Record(e, threaded);
  });
  const int mainId = Log::AddListener([&](const LogEntry& e) {
    EXPECT_TRUE(Log::OnMainThread());
    Record(e, onMain);
  });

  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t) {
    writers.emplace_back([t] {
      char line[32];
      for (int i = 0; i < kLines; ++i) {
        std::snprintf(line, sizeof line, "t%d %d", t, i);
        Log::Info(line);
      }
    });
  }
  // The main thread keeps handing the queue over while the writers run, as frames do.
  for (int frame = 0; frame < 50; ++frame)
    Log::DeliverPending();
  for (std::thread& w : writers)
    w.join();
  Log::DeliverPending();

  {
    std::lock_guard lock(mutex);
    ExpectEveryLineInOrder(threaded);
  }
  ExpectEveryLineInOrder(onMain);
  Log::RemoveListener(threadedId);
  Log::RemoveListener(mainId);
  Log::Reset();
}

}  // namespace
