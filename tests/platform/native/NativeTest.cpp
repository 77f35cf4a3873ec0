/*
 * Exercises the bridge between game code and native classes in both directions. Messages are sent
 * from worker threads or the test itself, wait in a queue, and are handed out during a frame to
 * the enabled recorders on the named object, or dropped with a warning if it is missing or
 * inactive. The object tests register a class by name, construct it through its factory and call
 * methods with string arguments, checking the variant that comes back and the exceptions for bad
 * calls.
 */
#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "MessageRecorder.h"
#include "SceneFixture.h"
#include "platform/native/Native.h"
#include "platform/scene/GameObject.h"

namespace {

using KelTest::LogCapture;
using KelTest::MessageRecorder;
using Platform::GameObject;
using Platform::Native;
using Platform::NativeValue;

// True when a single line holds all the words; words spread over two lines do not count.
bool Mentions(const std::vector<std::string>& lines, const std::vector<std::string>& words) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
    return std::all_of(words.begin(), words.end(),
                       [&](const std::string& w) { return line.find(w) != std::string::npos; });
  });
}

class NativeMessagesTest : public KelTest::SceneFixture {};

TEST_F(NativeMessagesTest, MessagesFromSeveralThreadsArriveOnTheMainThreadInOrderPerThread) {
  auto& target = GameObject::Create("Sablefin");
  auto& first = target.AddComponent<MessageRecorder>();
  auto& second = target.AddComponent<MessageRecorder>();
  auto& disabled = target.AddComponent<MessageRecorder>();
  disabled.setEnabled(false);

  constexpr int kThreads = 4;
  constexpr int kEach = 100;
  std::vector<std::thread> senders;
  for (int t = 0; t < kThreads; ++t) {
    // The thread number is captured by value, because the loop goes on changing it while the
    // threads run.
    senders.emplace_back([t] {
      // Appended, not "M" + …: GCC 12 at -O3 warns falsely (-Wrestrict) on that form.
      std::string method = "M";
      method += std::to_string(t);
      for (int i = 0; i < kEach; ++i) {
        Native::SendMessage("Sablefin", method, std::to_string(i));
        if (i % 10 == 0)
          std::this_thread::yield();
      }
    });
  }
  // Frames run while the threads send, as they would on a phone.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Waits for 4 x 100 = 400 messages. The deadline turns a lost message into a failed size check
  // instead of an endless loop. The list needs no lock, as it is filled on this thread during
  // Step.
  while (first.received.size() < kThreads * kEach && std::chrono::steady_clock::now() < deadline)
    Step();
  // Joined before the first ASSERT, which may return early: destroying a thread that is still
  // joinable ends the process.
  for (auto& s : senders)
    s.join();
  Step();

  ASSERT_EQ(first.received.size(), size_t{kThreads * kEach});
  // Order holds per sender only. Each thread uses its own method name, so Payloads can pick its 0
  // to 99 out of the interleaved list.
  for (int t = 0; t < kThreads; ++t) {
    std::vector<std::string> expected;
    for (int i = 0; i < kEach; ++i)
      expected.push_back(std::to_string(i));
    EXPECT_EQ(first.Payloads("M" + std::to_string(t)), expected) << "thread " << t;
  }
  for (const auto& r : first.received)
    EXPECT_EQ(r.thread, std::this_thread::get_id());
  EXPECT_EQ(second.received.size(), first.received.size()) << "every receiver of the object";
  EXPECT_TRUE(disabled.received.empty());
}

TEST_F(NativeMessagesTest, MessagesWaitForTheNextFrame) {
  auto& recorder = GameObject::Create("Sablefin").AddComponent<MessageRecorder>();
  Native::SendMessage("Sablefin", "OnA", "1");
  Native::SendMessage("Sablefin", "OnB", "2");
  // Sending from the main thread queues as well; nothing is delivered inside SendMessage.
  EXPECT_TRUE(recorder.received.empty());
  EXPECT_EQ(Native::pendingMessageCount(), 2u);
  Step();
  ASSERT_EQ(recorder.received.size(), 2u);
  EXPECT_EQ(recorder.received[0].method, "OnA");
  EXPECT_EQ(recorder.received[1].method, "OnB");
  EXPECT_EQ(Native::pendingMessageCount(), 0u);
}

TEST_F(NativeMessagesTest, MessageForAMissingOrInactiveObjectIsDroppedWithAWarning) {
  LogCapture log;
  auto& hidden = GameObject::Create("Hidden");
  auto& recorder = hidden.AddComponent<MessageRecorder>();
  hidden.SetActive(false);
  Native::SendMessage("Nobody", "OnAdClosed", "{}");
  Native::SendMessage("Hidden", "OnRateAppResult", "true");
  Step();
  EXPECT_TRUE(recorder.received.empty());
  EXPECT_TRUE(Mentions(log.Problems(), {"Nobody", "OnAdClosed"}));
  EXPECT_TRUE(Mentions(log.Problems(), {"Hidden", "OnRateAppResult"}));
  EXPECT_EQ(Native::pendingMessageCount(), 0u);

  // Activating the object after the drop shows that the message was discarded and not kept for
  // later.
  hidden.SetActive(true);
  Step(2);
  EXPECT_TRUE(recorder.received.empty()) << "a dropped message does not come back";
}

TEST_F(NativeMessagesTest, AThrowingReceiverIsLoggedAndDeliveryGoesOn) {
  LogCapture log;
  auto& target = GameObject::Create("Sablefin");
  auto& thrower = target.AddComponent<MessageRecorder>();
  thrower.throwOn = "OnBad";
  auto& after = target.AddComponent<MessageRecorder>();
  Native::SendMessage("Sablefin", "OnBad", "x");
  Native::SendMessage("Sablefin", "OnGood", "y");
  Step();
  EXPECT_EQ(after.Payloads("OnBad"), std::vector<std::string>{"x"}) << "the next receiver";
  EXPECT_EQ(thrower.Payloads("OnGood"), std::vector<std::string>{"y"}) << "the next message";
  EXPECT_EQ(after.Payloads("OnGood"), std::vector<std::string>{"y"});
  // The recorder throws "refused " plus the payload, so one log line must carry both the method
  // and the exception's text.
  EXPECT_TRUE(Mentions(log.Problems(), {"OnBad", "refused x"}));
}

TEST_F(NativeMessagesTest, WhatOneEngineRunQueuedNeverReachesTheNext) {
  // No frame runs before the restart, so this message is still queued when the engine ends.
  Native::SendMessage("Sablefin", "OnStale", "");
  Restart(DefaultOptions());
  auto& recorder = GameObject::Create("Sablefin").AddComponent<MessageRecorder>();
  Step();
  EXPECT_TRUE(recorder.received.empty());
}

/// A class with one method of each result kind.
class Counter : public Platform::NativeMethodTable {
 public:
  // The number given to Method is the exact argument count that Call enforces. The lambdas capture
  // this, so a Counter must not be copied or moved; "copy" builds a new one from the value
  // instead.
  explicit Counter(int start) : NativeMethodTable("com.example.Counter"), value_(start) {
    Method("add", 1, [this](const auto& a) {
      value_ += std::stoi(a[0]);
      // An empty NativeValue holds std::monostate, the result of a method that returns nothing.
      return NativeValue{};
    });
    Method("positive", 0, [this](const auto&) { return NativeValue(value_ > 0); });
    Method("text", 0, [this](const auto&) { return NativeValue(std::to_string(value_)); });
    Method("copy", 0, [this](const auto&) {
      // Converted to a pointer to the base class first, since that is the type callers take out of
      // the variant.
      return NativeValue(std::shared_ptr<NativeObject>(std::make_shared<Counter>(value_)));
    });
  }

 private:
  int value_;
};

class NativeObjectsTest : public KelTest::SceneFixture {};

TEST_F(NativeObjectsTest, RegisteredClassesConstructAndCallByName) {
  Native::RegisterClass("com.example.Counter", [](const std::vector<std::string>& args) {
    // The factory checks its own arguments, as construction has no declared count.
    if (args.size() != 1)
      throw std::runtime_error("Counter(start)");
    return std::make_shared<Counter>(std::stoi(args[0]));
  });
  // Starting at -2 and adding 5 gives 3, so "positive" is true and "text" is "3"; the copy starts
  // from that 3.
  auto counter = Native::Construct("com.example.Counter", {"-2"});
  ASSERT_NE(counter, nullptr);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(counter->Call("add", {"5"})));
  EXPECT_EQ(std::get<bool>(counter->Call("positive", {})), true);
  EXPECT_EQ(std::get<std::string>(counter->Call("text", {})), "3");
  auto copy = std::get<std::shared_ptr<Platform::NativeObject>>(counter->Call("copy", {}));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(std::get<std::string>(copy->Call("text", {})), "3");
  // The two hold the same value, so the text after the "@" has to tell them apart.
  EXPECT_NE(copy->ToString(), counter->ToString());
  EXPECT_EQ(counter->ToString().rfind("com.example.Counter@", 0), 0u) << counter->ToString();

  EXPECT_THROW(Native::Construct("com.example.Counter", {}), std::runtime_error)
      << "what the constructor throws reaches the caller";
}

TEST_F(NativeObjectsTest, UnknownClassesMethodsAndArgumentCountsThrow) {
  EXPECT_THROW(Native::Construct("com.example.Missing", {}), std::runtime_error);
  EXPECT_FALSE(Native::IsClassRegistered("com.example.Missing"));
  EXPECT_TRUE(Native::IsClassRegistered("io.kelvane.sablefin.Sablefin"))
      << "the desktop services are there from the start";

  // Built directly, without registration: the checks on names and counts belong to the method
  // table.
  Counter counter(1);
  try {
    counter.Call("multiply", {"2"});
    ADD_FAILURE() << "an unknown method must throw";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("multiply"), std::string::npos) << e.what();
  }
  EXPECT_THROW(counter.Call("add", {}), std::runtime_error);
  EXPECT_THROW(counter.Call("add", {"1", "2"}), std::runtime_error);
  EXPECT_THROW(counter.Call("positive", {"1"}), std::runtime_error);
}

}  // namespace
