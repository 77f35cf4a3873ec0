// The executable's command line: the input is the argument list, one argument per line.
// Accepted options must lie within the ranges the usage text promises, and written back as
// plain "--name value" arguments they must parse to the very same options.
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "app/CommandLine.h"

namespace {

// Splits on line breaks and keeps empty pieces, so n breaks give n + 1 arguments: "a\n" becomes
// "a" and "", and an empty input becomes one empty argument.
std::vector<std::string> Arguments(std::string_view text) {
  std::vector<std::string> args;
  size_t start = 0;
  while (start <= text.size()) {
    // The clamp ends the loop: without it, a last line with no break would leave npos in `end`,
    // and npos + 1 wraps round to 0, starting over for good.
    const size_t end = std::min(text.find('\n', start), text.size());
    args.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return args;
}

void CheckAccepted(const App::Options& o) {
  using KelFuzz::Expect;
  Expect(std::isfinite(o.frameTime) && o.frameTime > 0 && o.frameTime <= 1, "frame time range");
  Expect(!o.frames || *o.frames >= 0, "frames not negative");
  Expect(o.width >= 64 && o.width <= 8192 && o.height >= 64 && o.height <= 8192, "size range");
  Expect(!o.level || *o.level >= 1, "level from 1");
  Expect(!o.autoplay || *o.autoplay >= 1, "autoplay from 1");
  // Reads as "if ads are on, autoplay is set"; `autoplay` is an optional, so only its presence is
  // tested here.
  Expect(!o.autoplayAds || o.autoplay, "autoplay ads only with autoplay");
}

// Without a precision, to_chars writes the shortest text that parses back to the very same double,
// which the exact comparison in Same needs. std::to_string would cut 1/60 to 0.016667.
std::string Number(double value) {
  char text[64];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

// Optional values are written only when set and texts only when not empty, so that an option left
// out stays unset on the second parse. Frame time and size have no unset state and are written
// each time.
std::vector<std::string> WrittenBack(const App::Options& o) {
  std::vector<std::string> args;
  auto add = [&](const char* name, std::string value) {
    args.emplace_back(name);
    args.push_back(std::move(value));
  };
  if (o.help)
    args.emplace_back("--help");
  if (o.version)
    args.emplace_back("--version");
  if (o.headless)
    args.emplace_back("--headless");
  add("--frame-time", Number(o.frameTime));
  if (o.frames)
    add("--frames", std::to_string(*o.frames));
  if (o.seed)
    add("--seed", std::to_string(*o.seed));
  if (!o.dataDir.empty())
    add("--data-dir", o.dataDir);
  if (!o.resourcesDir.empty())
    add("--resources", o.resourcesDir);
  add("--size", std::to_string(o.width) + "x" + std::to_string(o.height));
  if (!o.screenshot.empty())
    add("--screenshot", o.screenshot);
  if (o.level)
    add("--level", std::to_string(*o.level));
  if (o.autoplay)
    add("--autoplay", std::to_string(*o.autoplay));
  if (o.autoplayAds)
    args.emplace_back("--autoplay-ads");
  if (!o.servicesFile.empty())
    add("--services", o.servicesFile);
  return args;
}

// Compares field by field, so a new option has to be added both here and in WrittenBack, or its
// loss on the way goes unnoticed.
bool Same(const App::Options& a, const App::Options& b) {
  return a.help == b.help && a.version == b.version && a.headless == b.headless &&
         a.frameTime == b.frameTime && a.frames == b.frames && a.seed == b.seed &&
         a.dataDir == b.dataDir && a.resourcesDir == b.resourcesDir && a.width == b.width &&
         a.height == b.height && a.screenshot == b.screenshot && a.level == b.level &&
         a.autoplay == b.autoplay && a.autoplayAds == b.autoplayAds &&
         a.servicesFile == b.servicesFile;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> args = Arguments(KelFuzz::AsText(data, size));
  const App::ParseResult parsed = App::ParseCommandLine(args);
  // Refusing the arguments is a fine outcome; only accepted ones have promises to check.
  if (!parsed.error.empty())
    return 0;
  CheckAccepted(parsed.options);
  const App::ParseResult again = App::ParseCommandLine(WrittenBack(parsed.options));
  KelFuzz::Expect(again.error.empty(), "accepted options written back are accepted");
  KelFuzz::Expect(Same(again.options, parsed.options), "written back they parse the same");
  return 0;
}
