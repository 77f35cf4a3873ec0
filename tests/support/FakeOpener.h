// A stand-in xdg-open first on PATH that records the arguments of every call, so a test sees
// exactly what a link opener was handed and that nothing else ran. While it lives the desktop
// looks present (DISPLAY is set).
#pragma once

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "Environment.h"
#include "ScratchFolder.h"

namespace KelTest {

class FakeOpener {
 public:
  FakeOpener() {
    std::filesystem::create_directories(dir_ / "bin");
    std::filesystem::create_directories(calls());
    // The count first, then each argument ended by a NUL byte: newlines stay visible. Written
    // under a temporary name and renamed, so a call file is complete when it appears.
    const std::string script = "#!/bin/sh\nout='" + (calls() / "call").string() +
                               "'-$$\n{ printf '%s\\n' \"$#\"; printf '%s\\0' \"$@\"; } > "
                               "\"$out.part\" && mv \"$out.part\" \"$out\"\n";
    const std::filesystem::path program = dir_ / "bin" / "xdg-open";
    std::ofstream(program) << script;
    ::chmod(program.c_str(), 0755);
    env_.Set("PATH", (dir_ / "bin").string() + ":/usr/bin:/bin");
    env_.Set("DISPLAY", ":0");
  }

  /// A folder for marks that hostile input would leave if it ever ran.
  std::filesystem::path scratch() const { return dir_.path(); }

  /// The argument lists of the calls made, once `count` have arrived or `timeout` has passed.
  std::vector<std::vector<std::string>> Calls(
      size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (CallFiles().size() < count && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::vector<std::vector<std::string>> result;
    for (const std::filesystem::path& file : CallFiles()) {
      std::ifstream in(file, std::ios::binary);
      const std::string bytes{std::istreambuf_iterator<char>(in), {}};
      const size_t newline = bytes.find('\n');
      const size_t declared = std::stoul(bytes.substr(0, newline));
      std::vector<std::string> args;
      for (size_t at = newline + 1; at < bytes.size();) {
        const size_t end = bytes.find('\0', at);
        args.push_back(bytes.substr(at, end - at));
        at = end + 1;
      }
      if (declared == 0)
        args.clear();  // printf still wrote one empty word
      result.push_back(std::move(args));
    }
    return result;
  }

 private:
  std::filesystem::path calls() const { return dir_ / "calls"; }
  std::vector<std::filesystem::path> CallFiles() const {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(calls())) {
      if (entry.path().extension() != ".part")
        files.push_back(entry.path());
    }
    return files;
  }

  ScratchFolder dir_;
  Environment env_;
};

}  // namespace KelTest
