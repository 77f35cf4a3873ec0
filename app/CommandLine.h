// The executable's options. Parsing never exits: it returns what to do, or an error text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace App {

struct Options {
  bool help = false;
  bool version = false;
  bool headless = false;
  double frameTime = 1.0 / 60.0;
  std::optional<int64_t> frames;
  std::optional<uint32_t> seed;
  std::string dataDir;
  std::string resourcesDir;
  /// Window size in screen units.
  int width = 540;
  int height = 960;
  /// A PNG of the last frame is written here before exit.
  std::string screenshot;
  /// Plays campaign level N at once instead of the start-up menus.
  std::optional<int> level;
  /// With a level: a scripted player times every throw.
  bool autotap = false;
  /// Settings of the desktop services stand-in (ads, remote values, purchases).
  std::string servicesFile;
};

struct ParseResult {
  Options options;
  std::string error;  // empty when the command line was good
};

ParseResult ParseCommandLine(const std::vector<std::string>& args);
std::string Usage();

}  // namespace App
