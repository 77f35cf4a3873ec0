/*
 * Turns a program's arguments into an Options, or into a text saying what is wrong with them, and
 * holds the help text. ParseCommandLine walks the arguments once: it splits off a value joined by
 * an equals sign, matches the name and checks the value before storing it or going on. The first
 * bad argument ends the walk. Rules between options are checked after it, so their order on the
 * command line does not matter. Only the text is judged here; the files and folders it names are
 * not looked at.
 */
#include "app/CommandLine.h"

#include <charconv>
#include <cmath>

namespace App {
namespace {

// Accepts the text only when all of it is one number that fits T. from_chars ignores the locale
// and refuses an empty text, a leading space or a plus sign, and it reports 4294967296 for a
// uint32_t as out of range instead of wrapping. For "12x" it stops at the x, so ptr is not end and
// the result is false, although out already holds 12; callers therefore parse into a local.
template <class T>
bool ParseNumber(const std::string& text, T& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end;
}

}  // namespace

// The defaults quoted here (1/60, 540x960) are written by hand and repeat those in Options, so a
// change to one needs the other. An option added to ParseCommandLine needs its entry here too.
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
         "  --safe-area T,B     pixels a phone's cutout and gesture bar take off the top and\n"
         "                      the bottom; screens keep their content clear of them\n"
         "  --screenshot FILE   save a PNG of the last frame before exit (drawn off-screen\n"
         "                      when headless)\n"
         "  --gles              draw on an OpenGL ES 3.0 context, as phones have, instead of\n"
         "                      desktop OpenGL 3.3\n"
         "  --level N           go on with the campaign from level N (saved as the progress)\n"
         "  --language N        play in language N (0 English, 1 Persian), remembered\n"
         "  --autoplay N        a scripted player plays N levels through the menus, prints a\n"
         "                      line per level and a summary, then the run ends\n"
         "  --autoplay-ads      with --autoplay: the scripted player watches the offered ads\n"
         "  --challenges        with --autoplay: play challenges from the menu's challenge\n"
         "                      popup, in order, instead of campaign levels\n"
         "  --skill NAME        with --autoplay: how well the scripted player times throws, a\n"
         "                      skill of Configs/Skills.json (perfect, regular, novice);\n"
         "                      its hand is seeded from --seed\n"
         "  --report FILE       with --autoplay: write each level's outcome and counts to FILE,\n"
         "                      a JSON object a line (see docs/balance.md)\n"
         "  --challenge N       go on with the challenges from challenge N (saved as progress)\n"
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
         "  --show NAME         go to one screen or popup as a player would, let it settle and\n"
         "                      end the run there (with --screenshot: a picture of it);\n"
         "                      --show list names them\n"
         "  --date S            the device's clock starts at S seconds since 1970 UTC and runs\n"
         "                      with the game's clock (countdowns read the same every run)\n"
         "  --record FILE       record the run (its start, every input, state hashes) to FILE\n"
         "                      when it ends; see docs/replays.md\n"
         "  --replay FILE       play a recorded run back and check that it ends in the recorded\n"
         "                      state (with --headless: no window); exit 1 when it does not\n";
}

// The arguments must come without the program's name, since the walk starts at index 0 and would
// report it as an unknown option. When an option is repeated the later value replaces the earlier
// one, except for --console, which collects. After an error the options hold whatever was set
// before it, so the error has to be looked at first.
ParseResult ParseCommandLine(const std::vector<std::string>& args) {
  ParseResult result;
  Options& o = result.options;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    std::optional<std::string> inlineValue;
    // Only the first equals sign splits, so "--console=a=b" gives the name "--console" and the
    // value "a=b". The value is copied out before arg is cut down to the name.
    if (auto eq = arg.find('='); arg.starts_with("--") && eq != std::string::npos) {
      inlineValue = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
    }
    // Fetches the option's value from either spelling. The inline one wins, even when it is empty;
    // otherwise the next argument is taken and i moves past it, so that the loop does not read it
    // as an option. That argument is taken whatever it looks like, which lets "--level -1" reach
    // the number check and get its own message.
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
    // Refuses "--headless=no" rather than switching the option on against what was typed.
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
    } else if (arg == "--gles") {
      if (!flag(o.gles))
        return result;
    } else if (arg == "--frame-time") {
      if (!value(text))
        return result;
      double seconds = 0;
      // from_chars also reads "nan" and "inf" as numbers. A NaN makes both range comparisons
      // false, so without isfinite it would pass as a frame time.
      if (!ParseNumber(text, seconds) || !std::isfinite(seconds) || seconds <= 0 || seconds > 1) {
        result.error = "--frame-time needs seconds above 0 and at most 1, not \"" + text + "\"";
        return result;
      }
      o.frameTime = seconds;
    } else if (arg == "--frames") {
      if (!value(text))
        return result;
      // Zero is accepted, and because the field is optional it stays distinct from a run that was
      // given no frame count.
      int64_t frames = 0;
      if (!ParseNumber(text, frames) || frames < 0) {
        result.error = "--frames needs a whole number of frames, not \"" + text + "\"";
        return result;
      }
      o.frames = frames;
    } else if (arg == "--seed") {
      if (!value(text))
        return result;
      // The type sets the range: for an unsigned number from_chars takes no minus sign, so "-1" is
      // refused instead of becoming 4294967295.
      uint32_t seed = 0;
      if (!ParseNumber(text, seed)) {
        result.error = "--seed needs a whole number from 0 to 4294967295, not \"" + text + "\"";
        return result;
      }
      o.seed = seed;
    } else if (arg == "--data-dir") {
      if (!value(o.dataDir))
        return result;
      // "--data-dir=" gets this far with an empty value. An empty string in Options stands for an
      // option that was not given, so letting it through would silently drop the request; the
      // other text options are checked for the same reason.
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
      // "540x960" splits at index 3 into "540" and "960". A missing side leaves an empty text and
      // "540x960x2" leaves "960x2", and ParseNumber refuses both. The limits are tested last, once
      // w and h have been read.
      if (x == std::string::npos || !ParseNumber(text.substr(0, x), w) ||
          !ParseNumber(text.substr(x + 1), h) || w < 64 || h < 64 || w > 8192 || h > 8192) {
        result.error = "--size needs WIDTHxHEIGHT from 64 to 8192, not \"" + text + "\"";
        return result;
      }
      o.width = w;
      o.height = h;
      // Kept apart from the numbers because "--size 540x960" equals the defaults and could not be
      // told from no --size at all.
      o.windowAsked = true;
    } else if (arg == "--safe-area") {
      if (!value(text))
        return result;
      const size_t comma = text.find(',');
      int top = 0, bottom = 0;
      // "80,40" gives 80 at the top and 40 at the bottom. Both sides must be written, so a zero is
      // typed out, as in "0,40".
      if (comma == std::string::npos || !ParseNumber(text.substr(0, comma), top) ||
          !ParseNumber(text.substr(comma + 1), bottom) || top < 0 || bottom < 0 || top > 4096 ||
          bottom > 4096) {
        result.error = "--safe-area needs TOP,BOTTOM pixels from 0 to 4096, not \"" + text + "\"";
        return result;
      }
      o.safeTop = top;
      o.safeBottom = bottom;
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
    } else if (arg == "--skill") {
      if (!value(o.skill))
        return result;
      if (o.skill.empty()) {
        result.error = "--skill needs a skill name";
        return result;
      }
    } else if (arg == "--report") {
      if (!value(o.report))
        return result;
      if (o.report.empty()) {
        result.error = "--report needs a file";
        return result;
      }
    } else if (arg == "--challenge") {
      if (!value(text))
        return result;
      int challenge = 0;
      if (!ParseNumber(text, challenge) || challenge < 1) {
        result.error = "--challenge needs a challenge number from 1, not \"" + text + "\"";
        return result;
      }
      o.challenge = challenge;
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
      // Added to the list rather than replacing it, so that repeated --console options keep their
      // order.
      o.consoleCommands.push_back(text);
    } else if (arg == "--debug-mode") {
      if (!flag(o.debugMode))
        return result;
    } else if (arg == "--show") {
      if (!value(o.show))
        return result;
      if (o.show.empty()) {
        result.error = "--show needs a screen's name (--show list names them)";
        return result;
      }
    } else if (arg == "--date") {
      if (!value(text))
        return result;
      // Needs 64 bits: the upper limit of 253402300799 does not fit in 32.
      int64_t date = 0;
      // Year 2000 to year 9999: what a device's clock could read.
      if (!ParseNumber(text, date) || date < 946684800 || date > 253402300799) {
        result.error =
            "--date needs seconds since 1970 UTC from 946684800 to 253402300799, not \"" + text +
            "\"";
        return result;
      }
      o.date = date;
    } else if (arg == "--record" || arg == "--replay") {
      // Both options take a file in the same way, so the reference picks the field to fill and arg
      // names the right option in the error.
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
      // args[i] is still the argument as typed, with any "=value" that was cut from arg; no value
      // has been fetched on this path, so i has not moved.
      result.error = "unknown option \"" + args[i] + "\"";
      return result;
    }
  }
  // Each check below overwrites the error of the one before, so the last rule broken is the one
  // reported: --autoplay-ads with --skill and no --autoplay ends with the message about --skill.
  if (o.autoplayAds && !o.autoplay)
    result.error = "--autoplay-ads needs --autoplay";
  if (o.autoplayChallenges && !o.autoplay)
    result.error = "--challenges needs --autoplay";
  if (!o.skill.empty() && !o.autoplay)
    result.error = "--skill needs --autoplay";
  if (!o.report.empty() && !o.autoplay)
    result.error = "--report needs --autoplay";
  // Some screens of --show are reached by a scripted player that the show creates itself.
  if (!o.show.empty() && o.autoplay)
    result.error = "--show brings the game to a screen itself: it does not go with --autoplay";
  if (!o.recordFile.empty() && !o.resourcesDir.empty())
    result.error = "--record plays on the build's own resources: leave out --resources";
  if (!o.replayFile.empty() && !o.recordFile.empty())
    result.error = "--replay and --record do not go together";
  // A replay starts from what was recorded and takes no input of its own.
  const Options plain;
  // An optional counts as given whatever its value, so "--frames 0" or "--seed 0" is enough to
  // make this false. The frame time has no such mark and is compared with its default, which means
  // typing the default passes. A new option that changes how a run plays has to be added to this
  // list, or a replay would accept it without a word.
  const bool onlyHeadless = o.frameTime == plain.frameTime && !o.frames && !o.seed &&
                            o.dataDir.empty() && o.resourcesDir.empty() && !o.windowAsked &&
                            !o.level && !o.autoplay && !o.language && o.servicesFile.empty() &&
                            !o.gallery && !o.openedFromNotification && o.consoleCommands.empty() &&
                            !o.debugMode && o.skill.empty() && o.report.empty() && !o.challenge &&
                            o.show.empty() && !o.date && o.safeTop == 0 && o.safeBottom == 0;
  // The test for an empty recordFile keeps the message above from being overwritten when --replay
  // and --record are given together.
  if (!o.replayFile.empty() && o.recordFile.empty() && !onlyHeadless)
    result.error = "--replay takes only --headless and --screenshot: the rest was recorded";
  return result;
}

}  // namespace App
