/*
 * Checks the stack trace the log attaches to warnings and errors: one frame per line, each naming
 * a module and a hexadecimal offset, with no slash that could reveal a folder.
 */
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/log/Log.h"

namespace {

std::vector<std::string> TraceOf(Platform::LogType type) {
  std::string trace;
  // The lambda fills a local by reference, so the listener must be removed before this function
  // returns.
  const int id = Platform::Log::AddThreadedListener(
      [&trace](const Platform::LogEntry& e) { trace = e.stackTrace; });
  Platform::Log::Write(type, "[Test] where am I");
  Platform::Log::RemoveListener(id);
  std::vector<std::string> frames;
  std::istringstream in(trace);
  for (std::string line; std::getline(in, line);)
    frames.push_back(line);
  return frames;
}

TEST(StackTraceTest, FramesNameTheModuleAndAnOffsetButNoFolder) {
  for (const auto type : {Platform::LogType::Warning, Platform::LogType::Error}) {
    const std::vector<std::string> frames = TraceOf(type);
    ASSERT_FALSE(frames.empty());
    bool ownModule = false;
    for (const std::string& frame : frames) {
      EXPECT_EQ(frame.find('/'), std::string::npos) << frame;
      const size_t plus = frame.find("+0x");
      ASSERT_NE(plus, std::string::npos) << frame;
      EXPECT_GT(plus, 0u) << frame;  // a module name comes first
      // Searching backwards from position 0 makes this a prefix test.
      ownModule = ownModule || frame.rfind("platform_tests+0x", 0) == 0;
    }
    EXPECT_TRUE(ownModule) << frames.front();
  }
}

}  // namespace
