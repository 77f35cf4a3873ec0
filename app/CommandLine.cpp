#include "app/CommandLine.h"

#include <charconv>
#include <cmath>

namespace App {
namespace {

template <class T>
bool ParseNumber(const std::string& text, T& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end;
}

}  // namespace

std::string Usage() {
  return "Usage: kel [options]\n"
         "\n"
         "  --help              show this help and exit\n"
         "  --version           show the version and exit\n"
         "  --headless          no window, no GPU, no sound device; a virtual clock\n"
         "  --frame-time S      seconds each headless frame advances (default 1/60)\n"
         "  --frames N          stop cleanly after N frames\n"
         "  --seed N            seed of the engine's random source\n"
         "  --data-dir DIR      keep preferences, saved files, logs and caches under DIR\n"
         "  --resources DIR     load the game's resources from DIR\n"
         "  --size WxH          window size (default 540x960, portrait)\n"
         "  --screenshot FILE   save a PNG of the last frame before exit\n"
         "  --level N           go on with the campaign from level N (saved as the progress)\n"
         "  --language N        play in language N (0 English, 1 Persian), remembered\n"
         "  --autoplay N        a scripted player plays N levels through the menus, prints a\n"
         "                      line per level and a summary, then the run ends\n"
         "  --autoplay-ads      with --autoplay: the scripted player watches the offered ads\n"
         "  --challenges        with --autoplay: play challenges from the menu's challenge\n"
         "                      popup, in order, instead of campaign levels\n"
         "  --services FILE     how the desktop stand-in of the phone's services behaves (ads,\n"
         "                      remote values, purchases); see docs/services-sdk.md\n"
         "  --gallery           open the widget gallery over the game once it has loaded (the\n"
         "                      back key returns to the game)\n"
         "  --opened-from-notification\n"
         "                      start as if the earliest due reminder of notifications.json\n"
         "                      (in the data folder) had been tapped\n"
         "  --console LINE      run a console command line once the game has loaded and print\n"
         "                      what it logs to standard output; repeatable, run in order\n"
         "                      (--console help lists the commands)\n"
         "  --debug-mode        switch debug mode on (remembered): the console shows over the\n"
         "                      game and the banner stays off\n"
         "  --record FILE       record the run (its start, every input, state hashes) to FILE\n"
         "                      when it ends; see docs/replays.md\n"
         "  --replay FILE       play a recorded run back and check that it ends in the recorded\n"
         "                      state (with --headless: no window); exit 1 when it does not\n";
}

ParseResult ParseCommandLine(const std::vector<std::string>& args) {
  ParseResult result;
  Options& o = result.options;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    std::optional<std::string> inlineValue;
    if (auto eq = arg.find('='); arg.starts_with("--") && eq != std::string::npos) {
      inlineValue = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
    }
    auto value = [&](std::string& out) {
      if (inlineValue) {
        out = *inlineValue;
        return true;
      }
      if (i + 1 >= args.size()) {
        result.error = arg + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    auto flag = [&](bool& out) {
      if (inlineValue) {
        result.error = arg + " takes no value";
        return false;
      }
      out = true;
      return true;
    };

    std::string text;
    if (arg == "--help" || arg == "-h") {
      if (!flag(o.help))
        return result;
    } else if (arg == "--version") {
      if (!flag(o.version))
        return result;
    } else if (arg == "--headless") {
      if (!flag(o.headless))
        return result;
    } else if (arg == "--frame-time") {
      if (!value(text))
        return result;
      double seconds = 0;
      if (!ParseNumber(text, seconds) || !std::isfinite(seconds) || seconds <= 0 || seconds > 1) {
        result.error = "--frame-time needs seconds above 0 and at most 1, not \"" + text + "\"";
        return result;
      }
      o.frameTime = seconds;
    } else if (arg == "--frames") {
      if (!value(text))
        return result;
      int64_t frames = 0;
      if (!ParseNumber(text, frames) || frames < 0) {
        result.error = "--frames needs a whole number of frames, not \"" + text + "\"";
        return result;
      }
      o.frames = frames;
    } else if (arg == "--seed") {
      if (!value(text))
        return result;
      uint32_t seed = 0;
      if (!ParseNumber(text, seed)) {
        result.error = "--seed needs a whole number from 0 to 4294967295, not \"" + text + "\"";
        return result;
      }
      o.seed = seed;
    } else if (arg == "--data-dir") {
      if (!value(o.dataDir))
        return result;
      if (o.dataDir.empty()) {
        result.error = "--data-dir needs a folder";
        return result;
      }
    } else if (arg == "--resources") {
      if (!value(o.resourcesDir))
        return result;
      if (o.resourcesDir.empty()) {
        result.error = "--resources needs a folder";
        return result;
      }
    } else if (arg == "--size") {
      if (!value(text))
        return result;
      const size_t x = text.find('x');
      int w = 0, h = 0;
      if (x == std::string::npos || !ParseNumber(text.substr(0, x), w) ||
          !ParseNumber(text.substr(x + 1), h) || w < 64 || h < 64 || w > 8192 || h > 8192) {
        result.error = "--size needs WIDTHxHEIGHT from 64 to 8192, not \"" + text + "\"";
        return result;
      }
      o.width = w;
      o.height = h;
      o.windowAsked = true;
    } else if (arg == "--screenshot") {
      if (!value(o.screenshot))
        return result;
      if (o.screenshot.empty()) {
        result.error = "--screenshot needs a file";
        return result;
      }
    } else if (arg == "--level") {
      if (!value(text))
        return result;
      int level = 0;
      if (!ParseNumber(text, level) || level < 1) {
        result.error = "--level needs a level number from 1, not \"" + text + "\"";
        return result;
      }
      o.level = level;
    } else if (arg == "--language") {
      if (!value(text))
        return result;
      int language = 0;
      if (!ParseNumber(text, language) || language < 0) {
        result.error = "--language needs a language number from 0, not \"" + text + "\"";
        return result;
      }
      o.language = language;
    } else if (arg == "--autoplay") {
      if (!value(text))
        return result;
      int levels = 0;
      if (!ParseNumber(text, levels) || levels < 1) {
        result.error = "--autoplay needs a number of levels from 1, not \"" + text + "\"";
        return result;
      }
      o.autoplay = levels;
    } else if (arg == "--autoplay-ads") {
      if (!flag(o.autoplayAds))
        return result;
    } else if (arg == "--challenges") {
      if (!flag(o.autoplayChallenges))
        return result;
    } else if (arg == "--gallery") {
      if (!flag(o.gallery))
        return result;
    } else if (arg == "--opened-from-notification") {
      if (!flag(o.openedFromNotification))
        return result;
    } else if (arg == "--console") {
      if (!value(text))
        return result;
      if (text.empty()) {
        result.error = "--console needs a command line";
        return result;
      }
      o.consoleCommands.push_back(text);
    } else if (arg == "--debug-mode") {
      if (!flag(o.debugMode))
        return result;
    } else if (arg == "--record" || arg == "--replay") {
      std::string& file = arg == "--record" ? o.recordFile : o.replayFile;
      if (!value(file))
        return result;
      if (file.empty()) {
        result.error = arg + " needs a file";
        return result;
      }
    } else if (arg == "--services") {
      if (!value(o.servicesFile))
        return result;
      if (o.servicesFile.empty()) {
        result.error = "--services needs a file";
        return result;
      }
    } else {
      result.error = "unknown option \"" + args[i] + "\"";
      return result;
    }
  }
  if (o.autoplayAds && !o.autoplay)
    result.error = "--autoplay-ads needs --autoplay";
  if (o.autoplayChallenges && !o.autoplay)
    result.error = "--challenges needs --autoplay";
  if (!o.recordFile.empty() && !o.resourcesDir.empty())
    result.error = "--record plays on the build's own resources: leave out --resources";
  if (!o.replayFile.empty() && !o.recordFile.empty())
    result.error = "--replay and --record do not go together";
  // A replay starts from what was recorded and takes no input of its own.
  const Options plain;
  const bool onlyHeadless = o.frameTime == plain.frameTime && !o.frames && !o.seed &&
                            o.dataDir.empty() && o.resourcesDir.empty() && !o.windowAsked &&
                            !o.level && !o.autoplay && !o.language && o.servicesFile.empty() &&
                            !o.gallery && !o.openedFromNotification && o.consoleCommands.empty() &&
                            !o.debugMode;
  if (!o.replayFile.empty() && o.recordFile.empty() && !onlyHeadless)
    result.error = "--replay takes only --headless and --screenshot: the rest was recorded";
  return result;
}

}  // namespace App
