// kel-screens: the golden screens' picture work for tools/screens/run.
//   kel-screens check STORED CAPTURED FAILURES [--channel N] [--pixels N]
//     exit 0 when they agree; 1, with the new and difference pictures written to FAILURES and
//     named in the message, when they do not; 2 on a usage error.
//   kel-screens thumb IN OUT [--factor N] [--colours N]
//     a shrunk palette copy for the screens page.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/screens/ImageDiff.h"

namespace {

int Usage() {
  std::fputs(
      "usage: kel-screens check STORED CAPTURED FAILURES [--channel N] [--pixels N]\n"
      "       kel-screens thumb IN OUT [--factor N] [--colours N]\n",
      stderr);
  return 2;
}

/// Splits the arguments into the positional ones and --name N pairs; false on a bad number.
bool Parse(const std::vector<std::string>& args, std::vector<std::string>& positional,
           std::vector<std::pair<std::string, long long>>& numbers) {
  for (size_t i = 0; i < args.size(); ++i) {
    if (!args[i].starts_with("--")) {
      positional.push_back(args[i]);
      continue;
    }
    if (i + 1 >= args.size())
      return false;
    long long value = 0;
    const std::string& text = args[i + 1];
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < 0)
      return false;
    numbers.emplace_back(args[i], value);
    ++i;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2)
    return Usage();
  const std::string command = argv[1];
  std::vector<std::string> positional;
  std::vector<std::pair<std::string, long long>> numbers;
  if (!Parse(std::vector<std::string>(argv + 2, argv + argc), positional, numbers))
    return Usage();

  if (command == "check" && positional.size() == 3) {
    Screens::Tolerance tolerance;
    for (const auto& [name, value] : numbers) {
      if (name == "--channel")
        tolerance.channel = static_cast<int>(std::min(value, 255LL));
      else if (name == "--pixels")
        tolerance.pixels = value;
      else
        return Usage();
    }
    const Screens::Verdict verdict =
        Screens::CheckAgainstStored(positional[0], positional[1], positional[2], tolerance);
    std::printf("%s: %s\n", verdict.agrees ? "same" : "DIFFERENT", verdict.message.c_str());
    return verdict.agrees ? 0 : 1;
  }
  if (command == "thumb" && positional.size() == 2) {
    int factor = 3, colours = 128;
    for (const auto& [name, value] : numbers) {
      if (name == "--factor")
        factor = static_cast<int>(std::clamp(value, 1LL, 64LL));
      else if (name == "--colours")
        colours = static_cast<int>(std::clamp(value, 2LL, 256LL));
      else
        return Usage();
    }
    std::string error;
    const auto image = Screens::LoadPng(positional[0], &error);
    if (!image) {
      std::fprintf(stderr, "kel-screens: %s\n", error.c_str());
      return 1;
    }
    if (!Screens::SavePalettePng(positional[1], Screens::Shrink(*image, factor), colours)) {
      std::fprintf(stderr, "kel-screens: could not write %s\n", positional[1].c_str());
      return 1;
    }
    return 0;
  }
  return Usage();
}
