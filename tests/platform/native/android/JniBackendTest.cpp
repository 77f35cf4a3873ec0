// What only the JNI back end has to get right: constructors and methods picked by their count
// of String parameters, each kind of answer, Java exceptions from every kind of call, text
// that JNI's own string calls would mangle, threads attached and detached, and messages sent
// from Java threads. The VM runs with JNI checking on; a test fails on any warning it prints.
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "../MessageRecorder.h"
#include "HostJvm.h"
#include "LogCapture.h"
#include "SceneFixture.h"
#include "platform/native/Native.h"
#include "platform/native/android/JniObject.h"
#include "platform/scene/GameObject.h"

namespace {

using Platform::JniObject;
using Platform::NativeObject;
using Platform::NativeValue;
using Handle = std::shared_ptr<NativeObject>;

// Written with dots, as the start of ToString() is expected to read, so the same constant serves
// for constructing the object and for checking its name.
constexpr const char* kProbe = "io.kelvane.test.Probe";

class JniBackendTest : public KelTest::SceneFixture {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_NE(KelTest::HostJvm(&error), nullptr) << error;
    // The kept output grows for the whole process, so only its length at this point is remembered.
    // It is read after the VM has started, which leaves start-up messages out, and before the
    // probe is made, so that a warning from its constructor counts against this test.
    printedBefore_ = KelTest::HostJvmOutput().size();
    probe = JniObject::Construct(kProbe, {});
  }
  void TearDown() override {
    // The output is only ever appended to, so the offset cannot lie past its end. GoogleTest runs
    // TearDown even after a failed assertion in SetUp; the offset is then still 0 and everything
    // printed so far is searched.
    const std::string printed = KelTest::HostJvmOutput().substr(printedBefore_);
    EXPECT_EQ(printed.find("WARNING"), std::string::npos) << printed;
  }

  // Calls a method that must answer with a String. Any other kind of answer makes std::get throw,
  // which fails the test at that call.
  std::string Text(const Handle& object, const char* method, std::vector<std::string> args) {
    return std::get<std::string>(object->Call(method, args));
  }
  /// The error `call` fails with; empty (and a failure) when it does not.
  static std::string ErrorOf(const std::function<void()>& call) {
    // Only std::runtime_error is caught, because that is the type the back end's failures must
    // have. Anything else leaves the helper and fails the test.
    try {
      call();
    } catch (const std::runtime_error& e) {
      return e.what();
    }
    ADD_FAILURE() << "no error";
    return {};
  }

  Handle probe;

 private:
  size_t printedBefore_ = 0;
};

// The label shows which constructor ran: "plain" without arguments, otherwise the String that was
// passed.
TEST_F(JniBackendTest, ConstructorsArePickedByTheirCountOfStrings) {
  EXPECT_EQ(Text(probe, "label", {}), "plain");
  const Handle named = JniObject::Construct(kProbe, {"named"});
  EXPECT_EQ(Text(named, "label", {}), "named");
  EXPECT_NE(named->ToString(), probe->ToString());
  // rfind with position 0 can only match at the very start, so this is a starts-with test that
  // does not search the rest of the text.
  EXPECT_EQ(named->ToString().rfind(std::string(kProbe) + "@", 0), 0u) << named->ToString();

  // A count of Strings that no constructor takes must be refused with that count in the message,
  // and a missing class with the Java exception's name.
  EXPECT_NE(ErrorOf([] {
              JniObject::Construct(kProbe, {"a", "b"});
            }).find("2 String"),
            std::string::npos);
  EXPECT_NE(ErrorOf([] {
              JniObject::Construct("io.kelvane.test.Missing", {});
            }).find("ClassNotFoundException"),
            std::string::npos);
}

TEST_F(JniBackendTest, EachKindOfAnswer) {
  EXPECT_EQ(probe->Call("echo", {"x"}), NativeValue(std::string("x")));
  EXPECT_EQ(probe->Call("join", {"a", "b"}), NativeValue(std::string("a|b")));
  EXPECT_EQ(probe->Call("isEmpty", {""}), NativeValue(true));
  EXPECT_EQ(probe->Call("isEmpty", {"x"}), NativeValue(false));
  EXPECT_TRUE(std::holds_alternative<std::monostate>(probe->Call("touch", {})));
  EXPECT_TRUE(std::holds_alternative<std::monostate>(probe->Call("nothing", {})))
      << "a null String is no answer";
  // The two nulls differ: a null String comes back as the empty alternative, a null object as a
  // Handle that holds nullptr. A caller expecting an object can therefore use std::get<Handle> and
  // then test the pointer.
  const NativeValue nobody = probe->Call("nobody", {});
  ASSERT_TRUE(std::holds_alternative<Handle>(nobody));
  EXPECT_EQ(std::get<Handle>(nobody), nullptr) << "a null object is a null handle";

  // An object that Java returns is a full handle and can be called in turn. The labels show the
  // chain: "plain", then "plain/c", then "plain/c/d" from a child of the child.
  const Handle child = std::get<Handle>(probe->Call("child", {"c"}));
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(Text(child, "label", {}), "plain/c");
  EXPECT_EQ(Text(std::get<Handle>(child->Call("child", {"d"})), "label", {}), "plain/c/d");

  struct Refused {
    const char* method;
    std::vector<std::string> args;
    const char* named;
  };
  // Three reasons to refuse a call: a return type that has no NativeValue, a name that does not
  // exist, and a name that exists but not with this count. For the last, join takes two Strings
  // and gets one, and the message must give the count asked for.
  for (const Refused& r :
       {Refused{"count", {}, "returns int"}, Refused{"explode", {}, "no method \"explode\""},
        Refused{"join", {"a"}, "join(1 String)"}}) {
    SCOPED_TRACE(r.method);
    EXPECT_NE(ErrorOf([&] { probe->Call(r.method, r.args); }).find(r.named), std::string::npos);
  }
}

// JNI has separate call functions for the different return types, so each kind has its own path on
// which the exception check could be forgotten. The reasons are all different, so an error left
// from one case cannot pass for the next.
TEST_F(JniBackendTest, JavaExceptionsFromEveryKindOfCallBecomeTheErrorAndTheVmGoesOn) {
  struct Case {
    const char* name;
    std::function<void()> call;
    const char* thrown;
  };
  const Case cases[] = {
      {"constructor", [] { JniObject::Construct(kProbe, {"throw"}); },
       "java.lang.IllegalArgumentException: no probe called throw"},
      {"void", [&] { probe->Call("fail", {"why 1"}); }, "java.lang.IllegalStateException: why 1"},
      {"boolean", [&] { probe->Call("failBool", {"why 2"}); },
       "java.lang.IllegalStateException: why 2"},
      {"String", [&] { probe->Call("failText", {"why 3"}); },
       "java.lang.IllegalStateException: why 3"},
      {"object", [&] { probe->Call("failObject", {"چرا"}); },
       "java.lang.IllegalStateException: چرا"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NE(ErrorOf(c.call).find(c.thrown), std::string::npos);
    // JNI forbids most calls while an exception is pending, so a plain call that answers correctly
    // shows the exception was cleared.
    EXPECT_EQ(Text(probe, "echo", {"after"}), "after") << "nothing left pending";
  }
}

TEST_F(JniBackendTest, TextCrossesBothWaysAsTheCharactersItHolds) {
  struct Case {
    std::string sent;
    const char* javaSees;
    std::string comesBack;
  };
  // U+FFFD, the replacement character, in UTF-8.
  const std::string replacement = "\xEF\xBF\xBD";
  // JNI's own string calls use modified UTF-8, which writes U+0000 as two bytes and a character
  // beyond U+FFFF as two surrogates of three bytes each. The ball U+1F3C0, D83C DFC0 in Java, and
  // the embedded zero are here for that. The zero needs an explicit length of 3, or the
  // std::string would end after "a".
  const Case cases[] = {
      {"Ab", "U+0041 U+0062", "Ab"},
      {"سلام", "U+0633 U+0644 U+0627 U+0645", "سلام"},
      {"🏀!", "U+1F3C0 U+0021", "🏀!"},  // a pair in Java, four bytes here
      {std::string("a\0b", 3), "U+0061 U+0000 U+0062", std::string("a\0b", 3)},
      {"", "", ""},
      {"a\xFF", "U+0061 U+FFFD", "a" + replacement},             // not UTF-8
      {"\xD8", "U+FFFD", replacement},                           // cut short
      {"\xC0\xAF", "U+FFFD U+FFFD", replacement + replacement},  // overlong
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.javaSees);
    // Java's own view is checked apart from the echo, since a wrong encoding that is undone on the
    // way back would pass an echo alone.
    EXPECT_EQ(Text(probe, "codePoints", {c.sent}), c.javaSees);
    EXPECT_EQ(Text(probe, "echo", {c.sent}), c.comesBack);
  }
  // Half a surrogate pair is legal in a Java String but has no UTF-8 form, so it comes back as the
  // replacement character, with its neighbours kept.
  EXPECT_EQ(Text(probe, "loneSurrogate", {}), "a" + replacement + "b");
}

TEST_F(JniBackendTest, OtherThreadsAreAttachedForTheirCallsAndDetachedWhenTheyEnd) {
  constexpr int kThreads = 4;
  constexpr int kCalls = 200;
  // Both vectors have their full size before the threads start, and each thread writes only its
  // own element, so they need no lock. They are read after the joins.
  std::vector<std::string> names(kThreads);
  std::vector<int> right(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      names[t] = std::get<std::string>(probe->Call("threadName", {}));
      for (int i = 0; i < kCalls; ++i) {
        // The text holds both the thread and the call number, so an answer that went to the wrong
        // thread or call does not compare equal.
        const std::string text = std::to_string(t) + ":" + std::to_string(i);
        if (std::get<std::string>(probe->Call("echo", {text})) == text)
          ++right[t];
      }
    });
  }
  for (auto& t : threads)
    t.join();
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(names[t], "kel native");
    EXPECT_EQ(right[t], kCalls);
  }
  // Asked once all four have been joined: a thread that ended without detaching would still be
  // known to the VM under this name.
  EXPECT_EQ(Text(probe, "threadsNamed", {"kel native"}), "0");

  // A handle let go on another thread drops its reference there.
  Handle child = std::get<Handle>(probe->Call("child", {"away"}));
  // The handle is moved, not copied, so the reset on the new thread gives up the last reference.
  // That thread has made no call before, so the release itself has to cope with a thread the VM
  // does not know yet, and must leave none attached.
  std::thread([moved = std::move(child)]() mutable { moved.reset(); }).join();
  EXPECT_EQ(Text(probe, "threadsNamed", {"kel native"}), "0");
}

TEST_F(JniBackendTest, MessagesFromAJavaThreadReachTheirSceneObjectOnTheMainThreadInOrder) {
  auto& receiver =
      Platform::GameObject::Create("Receiver").AddComponent<KelTest::MessageRecorder>();
  constexpr int kCount = 300;
  probe->Call("sendFromThread", {"Receiver", "OnCount", std::to_string(kCount)});
  probe->Call("send", {"Receiver", "OnText", "سلام 🏀"});
  // A lost message ends the wait after 20 seconds, and the comparison below then reports it
  // instead of the test hanging.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (receiver.Payloads("OnCount").size() < kCount &&
         std::chrono::steady_clock::now() < deadline) {
    Step();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  std::vector<std::string> expected;
  for (int i = 0; i < kCount; ++i)
    expected.push_back(std::to_string(i));
  // Comparing the whole list catches loss, repetition and wrong order at once.
  EXPECT_EQ(receiver.Payloads("OnCount"), expected);
  EXPECT_EQ(receiver.Payloads("OnText"), std::vector<std::string>{"سلام 🏀"});
  for (const auto& r : receiver.received)
    EXPECT_EQ(r.thread, std::this_thread::get_id()) << r.method;
}

TEST_F(JniBackendTest, MessagesWithMissingPartsAreDroppedOrEmptiedNeverACrash) {
  // Made before the call, so that the lines about dropped messages are caught.
  KelTest::LogCapture log;
  auto& receiver =
      Platform::GameObject::Create("Receiver").AddComponent<KelTest::MessageRecorder>();
  // Of what this call sends, one message must arrive, its missing payload turned into an empty
  // one; two more lack the object or method name and must leave only a line in the log.
  probe->Call("sendIncomplete", {"Receiver"});
  Step();
  EXPECT_EQ(receiver.Payloads("OnNoPayload"), std::vector<std::string>{""});
  EXPECT_EQ(receiver.received.size(), 1u);
  int dropped = 0;
  for (const auto& line : log.Problems())
    dropped += line.find("without an object or method name") != std::string::npos ? 1 : 0;
  EXPECT_EQ(dropped, 2);
}

}  // namespace
