/*
 * Turns a Replay into JSON text and back, with the Base64 coding that carries file contents inside
 * it. Write builds the document and lays it out as text; Read checks the format number and version
 * first, and only then lets ReadBody fill a Replay through one Reader. A failed check returns
 * false up the whole chain, and the Reader keeps the message. ReadBody needs the frame count
 * before the clock, events and checkpoints, because those are checked against it. ToJson and
 * ReadHappening share the row layout of an event, so they have to change together.
 */
#include "app/replay/ReplayFile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/replay/WorldHash.h"

namespace App::Replays {
namespace {

using Json = nlohmann::ordered_json;

// Read refuses a file with a different number here, even if its version string matches.
constexpr int kFormat = 1;
/// No run is longer than this many frames (about 19 days at 60 fps).
constexpr int64_t kMostFrames = 100'000'000;
// 65,536 bytes, the limit ReadBody puts on the "end" text. Sizes here count bytes, not characters.
constexpr size_t kLongestText = 1 << 16;

// ---- writing ----------------------------------------------------------------------------------

struct KindName {
  Platform::InputEventKind kind;
  const char* name;
};

// Used in both directions: ToJson looks up the name by kind, ReadHappening the kind by name.
// Renaming an entry makes existing recordings unreadable. A new kind needs an entry here, or its
// row is written without a name, and a decision in HasPosition and HasId.
constexpr std::array<KindName, 11> kKinds = {{
    {Platform::InputEventKind::PointerDown, "down"},
    {Platform::InputEventKind::PointerMove, "move"},
    {Platform::InputEventKind::PointerUp, "up"},
    {Platform::InputEventKind::PointerCancel, "cancel"},
    {Platform::InputEventKind::ButtonDown, "button-down"},
    {Platform::InputEventKind::ButtonUp, "button-up"},
    {Platform::InputEventKind::KeyDown, "key-down"},
    {Platform::InputEventKind::KeyUp, "key-up"},
    {Platform::InputEventKind::Text, "text"},
    {Platform::InputEventKind::Scroll, "scroll"},
    {Platform::InputEventKind::FocusLost, "focus-lost"},
}};

// Decides whether a row carries x and y. A cancelled pointer has none, so its row ends after the
// id.
bool HasPosition(Platform::InputEventKind kind) {
  using K = Platform::InputEventKind;
  return kind == K::PointerDown || kind == K::PointerMove || kind == K::PointerUp ||
         kind == K::Scroll;
}

// Decides whether a row carries an id, which comes right after the kind name and before any
// position.
bool HasId(Platform::InputEventKind kind) {
  using K = Platform::InputEventKind;
  return kind != K::Text && kind != K::Scroll && kind != K::FocusLost;
}

// Makes one row, [frame, kind, ...]. A pointer press gives [12, "down", 0, 100.5, 200], a scroll
// [12, "scroll", x, y], and lost focus just [12, "focus-lost"]. ReadHappening checks the exact
// number of entries, so anything added here must be counted there too.
Json ToJson(const Happening& h) {
  Json row = Json::array({h.frame});
  switch (h.kind) {
    case Happening::Kind::Pause:
      row.push_back("pause");
      row.push_back(h.paused);
      return row;
    case Happening::Kind::Screen:
      row.push_back("screen");
      row.push_back(h.width);
      row.push_back(h.height);
      row.push_back(h.dpi);
      return row;
    case Happening::Kind::Input:
      break;
  }
  const Platform::InputEvent& e = h.input;
  for (const KindName& k : kKinds) {
    if (k.kind == e.kind)
      row.push_back(k.name);
  }
  if (HasId(e.kind))
    row.push_back(e.id);
  if (HasPosition(e.kind)) {
    row.push_back(e.position.x);
    row.push_back(e.position.y);
  }
  if (e.kind == Platform::InputEventKind::Text)
    row.push_back(e.text);
  return row;
}

// An empty optional becomes an explicit null rather than a missing key. ReadBody relies on this:
// it reports an absent key as an error but takes null as "not set".
template <class T>
Json Optional(const std::optional<T>& value) {
  return value ? Json(*value) : Json(nullptr);
}

// ---- reading ----------------------------------------------------------------------------------

/// The first problem found; reading stops there.
class Reader {
 public:
  bool failed() const { return !error.empty(); }
  // Keeps only the first message, so a later failure can't hide the cause. It returns false so
  // that a check can report and leave in one statement.
  bool Fail(const std::string& why) {
    if (error.empty())
      error = why;
    return false;
  }

  // Returns a pointer into the parsed document, valid only while that document lives, or null
  // after recording which key is missing.
  const Json* Field(const Json& object, const char* name) {
    auto it = object.find(name);
    if (it == object.end()) {
      Fail(std::string("no \"") + name + "\"");
      return nullptr;
    }
    return &*it;
  }

  // Accepts whole numbers from lo to hi inclusive; 3.0 is refused because JSON parsing makes it a
  // floating-point value. hi must not be negative, since it is cast to unsigned for the first
  // comparison.
  bool Int(const Json& j, const std::string& what, int64_t lo, int64_t hi, int64_t& out) {
    if (j.is_number_unsigned()) {
      const uint64_t u = j.get<uint64_t>();
      // Compared before the cast to int64_t: a value above the signed maximum, such as
      // 18446744073709551615, would otherwise turn into -1 and be judged as that.
      if (u > static_cast<uint64_t>(hi))
        return Fail(what + " is out of range");
      out = static_cast<int64_t>(u);
    } else if (j.is_number_integer()) {
      out = j.get<int64_t>();
    } else {
      return Fail(what + " is not a whole number");
    }
    if (out < lo || out > hi)
      return Fail(what + " is out of range");
    return true;
  }
  // For narrower targets. The inner call picks the int64_t overload, so it doesn't recurse. The
  // caller's lo and hi must fit in T, because the cast itself checks nothing, and out stays
  // untouched on failure.
  template <class T>
  bool Int(const Json& j, const std::string& what, int64_t lo, int64_t hi, T& out) {
    int64_t wide = 0;
    if (!Int(j, what, lo, hi, wide))
      return false;
    out = static_cast<T>(wide);
    return true;
  }

  // Takes whole numbers as well as fractions. The finite test is needed because a NaN would pass
  // both range comparisons.
  bool Number(const Json& j, const std::string& what, double lo, double hi, double& out) {
    if (!j.is_number())
      return Fail(what + " is not a number");
    out = j.get<double>();
    if (!std::isfinite(out) || out < lo || out > hi)
      return Fail(what + " is out of range");
    return true;
  }

  bool Bool(const Json& j, const std::string& what, bool& out) {
    if (!j.is_boolean())
      return Fail(what + " is not true or false");
    out = j.get<bool>();
    return true;
  }

  bool Text(const Json& j, const std::string& what, size_t longest, std::string& out) {
    if (!j.is_string())
      return Fail(what + " is not a text");
    out = j.get<std::string>();
    if (out.size() > longest)
      return Fail(what + " is too long");
    return true;
  }

  std::string error;
};

// Reads one row into h, the reverse of ToJson. The frame must lie in 1 to frames. The order
// between rows is checked by ReadBody, which sees them all.
bool ReadHappening(Reader& r, const Json& row, int64_t frames, Happening& h) {
  if (!row.is_array() || row.size() < 2)
    return r.Fail("an event is not [frame, kind, ...]");
  if (!r.Int(row[0], "an event's frame", 1, frames, h.frame))
    return false;
  std::string kind;
  if (!r.Text(row[1], "an event's kind", 32, kind))
    return false;
  // Built once the frame and kind are known, so later messages can say which event is wrong.
  const std::string where = "the " + kind + " event at frame " + std::to_string(h.frame);
  // Has to succeed before entries past the first two are indexed. The && and || chains below keep
  // that order.
  auto expect = [&](size_t size) {
    return row.size() == size || r.Fail(where + " has " + std::to_string(row.size()) +
                                        " entries, not " + std::to_string(size));
  };
  if (kind == "pause") {
    h.kind = Happening::Kind::Pause;
    return expect(3) && r.Bool(row[2], where, h.paused);
  }
  if (kind == "screen") {
    h.kind = Happening::Kind::Screen;
    double dpi = 0;
    if (!expect(5) || !r.Int(row[2], where + "'s width", 1, 16384, h.width) ||
        !r.Int(row[3], where + "'s height", 1, 16384, h.height) ||
        !r.Number(row[4], where + "'s density", 1.0, 10000.0, dpi))
      return false;
    h.dpi = static_cast<float>(dpi);
    return true;
  }
  h.kind = Happening::Kind::Input;
  const KindName* found = nullptr;
  for (const KindName& k : kKinds) {
    if (kind == k.name)
      found = &k;
  }
  if (found == nullptr)
    return r.Fail("an event at frame " + std::to_string(h.frame) + " is of unknown kind \"" + kind +
                  "\"");
  Platform::InputEvent& e = h.input;
  e.kind = found->kind;
  // Frame and kind make 2, an id adds 1, a position 2, a text 1. So "down" needs 5 entries,
  // "cancel" 3, "scroll" 4, "text" 3 and "focus-lost" 2.
  const size_t size = 2 + (HasId(e.kind) ? 1 : 0) + (HasPosition(e.kind) ? 2 : 0) +
                      (e.kind == Platform::InputEventKind::Text ? 1 : 0);
  if (!expect(size))
    return false;
  // The next unread entry. It moves on only past parts this kind has, so x is at index 3 for
  // "move" but at 2 for "scroll".
  size_t at = 2;
  if (HasId(e.kind) && !r.Int(row[at++], where + "'s id", 0, 4096, e.id))
    return false;
  if (HasPosition(e.kind)) {
    double x = 0, y = 0;
    if (!r.Number(row[at++], where + "'s x", -1e6, 1e6, x) ||
        !r.Number(row[at++], where + "'s y", -1e6, 1e6, y))
      return false;
    e.position = {static_cast<float>(x), static_cast<float>(y)};
  }
  if (e.kind == Platform::InputEventKind::Text && !r.Text(row[at], where, 4096, e.text))
    return false;
  return true;
}

// Looks keys up by name, so their order in the file doesn't matter and unknown keys are ignored.
// On failure out may be partly filled; Read then drops it.
bool ReadBody(Reader& r, const Json& j, Replay& out) {
  const Json* f = nullptr;
  if ((f = r.Field(j, "seed")) == nullptr || !r.Int(*f, "the seed", 0, UINT32_MAX, out.seed))
    return false;

  if ((f = r.Field(j, "options")) == nullptr)
    return false;
  if (!f->is_object())
    return r.Fail("\"options\" is not an object");
  const Json& o = *f;
  for (auto [name, target] : {std::pair{"level", &out.level}, {"language", &out.language}}) {
    const Json* v = r.Field(o, name);
    if (v == nullptr)
      return false;
    // Null leaves the optional empty, which keeps "not given" distinct from a given 0.
    if (!v->is_null()) {
      int value = 0;
      if (!r.Int(*v, std::string("the ") + name, 0, 1'000'000, value))
        return false;
      *target = value;
    }
  }
  for (auto [name, target] : {std::pair{"debugMode", &out.debugMode},
                              {"gallery", &out.gallery},
                              {"openedFromNotification", &out.openedFromNotification}}) {
    const Json* v = r.Field(o, name);
    if (v == nullptr || !r.Bool(*v, std::string("\"") + name + "\"", *target))
      return false;
  }
  if ((f = r.Field(o, "console")) == nullptr)
    return false;
  if (!f->is_array() || f->size() > 1000)
    return r.Fail("\"console\" is not a list of command lines");
  for (const Json& line : *f) {
    std::string text;
    if (!r.Text(line, "a console line", 4096, text))
      return false;
    out.consoleCommands.push_back(text);
  }

  if ((f = r.Field(j, "wallClockStart")) == nullptr ||
      !r.Int(*f, "\"wallClockStart\"", 0, 253402300799, out.wallClockStart))
    return false;
  if ((f = r.Field(j, "screen")) == nullptr)
    return false;
  double dpi = 0;
  if (!f->is_array() || f->size() != 3)
    return r.Fail("\"screen\" is not [width, height, density]");
  if (!r.Int((*f)[0], "the screen's width", 1, 16384, out.width) ||
      !r.Int((*f)[1], "the screen's height", 1, 16384, out.height) ||
      !r.Number((*f)[2], "the screen's density", 1.0, 10000.0, dpi))
    return false;
  out.dpi = static_cast<float>(dpi);

  if ((f = r.Field(j, "frames")) == nullptr || !r.Int(*f, "\"frames\"", 1, kMostFrames, out.frames))
    return false;
  if ((f = r.Field(j, "frameTime")) == nullptr)
    return false;
  // A recording has either one fixed step for all frames or, when this is null, a list of measured
  // times. Write puts "clock" in the file only in the second case.
  if (!f->is_null()) {
    double step = 0;
    if (!r.Number(*f, "\"frameTime\"", 1e-6, 1.0, step))
      return false;
    out.frameTime = step;
  } else {
    if ((f = r.Field(j, "clock")) == nullptr)
      return false;
    // Entry 0 is the start and entry n belongs to frame n, so 3 frames need 4 times.
    if (!f->is_array() || static_cast<int64_t>(f->size()) != out.frames + 1)
      return r.Fail("\"clock\" does not have a time for each of the " + std::to_string(out.frames) +
                    " frames and the start");
    double last = 0;
    out.times.reserve(f->size());
    for (const Json& t : *f) {
      double now = 0;
      if (!r.Number(t, "a clock time", 0.0, 1e9, now))
        return false;
      // Equal times are allowed, only a step back is refused. times.size() is the index of the
      // entry being read: for 0, 0.02, 0.01 the message names frame 2.
      if (now < last)
        return r.Fail("the clock goes back at frame " + std::to_string(out.times.size()));
      out.times.push_back(now);
      last = now;
    }
  }

  if ((f = r.Field(j, "cards")) == nullptr)
    return false;
  if (!f->is_object())
    return r.Fail("\"cards\" is not an object");
  const Json* ad = r.Field(*f, "ad");
  // Left null if either key is missing, so the single test below covers both, and the Reader
  // already holds the name of the missing one.
  const Json* banner = ad != nullptr ? r.Field(*f, "banner") : nullptr;
  if (banner == nullptr || !r.Bool(*ad, "the ad card", out.adCards) ||
      !r.Bool(*banner, "the banner card", out.bannerCards))
    return false;

  if ((f = r.Field(j, "services")) == nullptr)
    return false;
  if (!f->is_null()) {
    std::string text;
    if (!r.Text(*f, "\"services\"", 1 << 20, text))
      return false;
    out.services = text;
  }

  if ((f = r.Field(j, "files")) == nullptr)
    return false;
  if (!f->is_object())
    return r.Fail("\"files\" is not an object");
  for (const auto& [name, content] : f->items()) {
    // Only plain relative paths inside the data folder.
    const bool plain = !name.empty() && name.size() < 512 && name.front() != '/' &&
                       name.find('\\') == std::string::npos &&
                       name.find('\0') == std::string::npos && name != ".." &&
                       !name.starts_with("../") && name.find("/../") == std::string::npos &&
                       !name.ends_with("/..");
    // ".." is refused only as a whole path component: "a/../b" and "a/.." fail, while "a/..b"
    // passes.
    if (!plain)
      return r.Fail("the file name \"" + name.substr(0, 80) + "\" is not a plain relative path");
    std::string text;
    // The limit applies to the Base64 text: 64 MiB of it holds at most 48 MiB of file content.
    if (!r.Text(content, "the file " + name, 64u << 20, text))
      return false;
    std::optional<std::string> bytes = FromBase64(text);
    // Tests for a missing result, not an empty one: an empty text decodes to an empty file, which
    // is valid.
    if (!bytes)
      return r.Fail("the file " + name + " is not Base64");
    out.files[name] = std::move(*bytes);
  }

  if ((f = r.Field(j, "events")) == nullptr)
    return false;
  if (!f->is_array())
    return r.Fail("\"events\" is not a list");
  int64_t last = 1;
  for (const Json& row : *f) {
    Happening h;
    if (!ReadHappening(r, row, out.frames, h))
      return false;
    // Several events may share a frame and keep their order in the list, so only a smaller frame
    // number is an error.
    if (h.frame < last)
      return r.Fail("the events are not in frame order at frame " + std::to_string(h.frame));
    last = h.frame;
    out.happenings.push_back(std::move(h));
  }

  if ((f = r.Field(j, "checkpoints")) == nullptr)
    return false;
  if (!f->is_array())
    return r.Fail("\"checkpoints\" is not a list");
  for (const Json& row : *f) {
    Checkpoint c;
    std::string hash;
    if (!row.is_array() || row.size() != 2)
      return r.Fail("a checkpoint is not [frame, hash]");
    if (!r.Int(row[0], "a checkpoint's frame", 1, out.frames, c.frame) ||
        !r.Text(row[1], "a checkpoint's hash", 32, hash))
      return false;
    if (!ParseHexHash(hash, c.hash))
      return r.Fail("the checkpoint at frame " + std::to_string(c.frame) + " has no hash");
    // Stricter than for events: a frame has at most one checkpoint, so an equal frame number is
    // refused too.
    if (!out.checkpoints.empty() && c.frame <= out.checkpoints.back().frame)
      return r.Fail("the checkpoints are not in frame order at frame " + std::to_string(c.frame));
    out.checkpoints.push_back(c);
  }

  std::string hash;
  if ((f = r.Field(j, "hash")) == nullptr || !r.Text(*f, "\"hash\"", 32, hash))
    return false;
  if (!ParseHexHash(hash, out.hash))
    return r.Fail("\"hash\" is not 0x and 16 hex digits");
  // The one key that may be absent. The summary then keeps its initial value.
  if (const auto it = j.find("end");
      it != j.end() && !r.Text(*it, "\"end\"", kLongestText, out.summary))
    return false;
  return true;
}

}  // namespace

// The order of the assignments is the order of the keys in the file, because ordered_json keeps
// insertion order.
std::string Write(const Replay& replay) {
  Json j;
  j["kel-replay"] = kFormat;
  j["version"] = replay.version;
  j["seed"] = replay.seed;
  // Each inner pair starts with a string, so the JSON library builds an object from these braces,
  // not an array of arrays.
  j["options"] = {{"level", Optional(replay.level)},
                  {"language", Optional(replay.language)},
                  {"debugMode", replay.debugMode},
                  {"gallery", replay.gallery},
                  {"openedFromNotification", replay.openedFromNotification},
                  {"console", replay.consoleCommands}};
  j["wallClockStart"] = replay.wallClockStart;
  j["screen"] = Json::array({replay.width, replay.height, replay.dpi});
  j["frames"] = replay.frames;
  j["frameTime"] = Optional(replay.frameTime);
  if (!replay.frameTime)
    j["clock"] = replay.times;
  j["cards"] = {{"ad", replay.adCards}, {"banner", replay.bannerCards}};
  j["services"] = Optional(replay.services);
  Json files = Json::object();
  for (const auto& [name, bytes] : replay.files)
    files[name] = ToBase64(bytes);
  j["files"] = std::move(files);
  Json events = Json::array();
  for (const Happening& h : replay.happenings)
    events.push_back(ToJson(h));
  j["events"] = std::move(events);
  Json checkpoints = Json::array();
  for (const Checkpoint& c : replay.checkpoints)
    checkpoints.push_back(Json::array({c.frame, HexHash(c.hash)}));
  j["checkpoints"] = std::move(checkpoints);
  j["hash"] = HexHash(replay.hash);
  j["end"] = replay.summary;
  // One event or checkpoint a line: a person can read and edit it, and diffs stay small.
  std::string text = "{\n";
  bool first = true;
  for (const auto& [key, value] : j.items()) {
    if (!first)
      text += ",\n";
    first = false;
    text += "  " + Json(key).dump() + ": ";
    // An empty list takes the other branch and is written as [] on the key's line.
    if ((key == "events" || key == "checkpoints") && !value.empty()) {
      text += "[\n";
      // The -1 keeps each row on one line. The replace handler turns invalid UTF-8, possible in
      // typed text for example, into a replacement character; the default handler would throw and
      // lose the whole recording.
      for (size_t i = 0; i < value.size(); ++i)
        text += "    " + value[i].dump(-1, ' ', false, Json::error_handler_t::replace) +
                (i + 1 < value.size() ? ",\n" : "\n");
      text += "  ]";
    } else {
      text += value.dump(-1, ' ', false, Json::error_handler_t::replace);
    }
  }
  text += "\n}\n";
  return text;
}

// Reports problems through result.error and sets result.replay only on full success, so a caller
// never receives a half-read replay.
ReadResult Read(const std::string& text, const std::string& currentVersion) {
  ReadResult result;
  // With exceptions turned off, malformed JSON comes back as a discarded value, which the next
  // test catches.
  const Json j = Json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    result.error = "not a replay: not a JSON object";
    return result;
  }
  const auto format = j.find("kel-replay");
  if (format == j.end() || !format->is_number_integer()) {
    result.error = "not a replay: no \"kel-replay\" format number";
    return result;
  }
  const auto version = j.find("version");
  if (version == j.end() || !version->is_string()) {
    result.error = "not a replay: no \"version\"";
    return result;
  }
  const std::string recorded = version->get<std::string>().substr(0, 200);
  // Checked before the body, so a file from another build is reported as such and not as a list of
  // missing or odd fields. The version must match exactly.
  if (recorded != currentVersion || format->get<int64_t>() != kFormat) {
    result.otherVersion = true;
    result.error = "recorded by " + recorded + ", but this is " + currentVersion +
                   ": another build plays differently, so it cannot be played back; record it "
                   "again with this build";
    return result;
  }
  Reader r;
  Replay replay;
  replay.version = recorded;
  if (!ReadBody(r, j, replay)) {
    result.error = "not a valid replay: " + r.error;
    return result;
  }
  result.replay = std::move(replay);
  return result;
}

// ---- Base64 -----------------------------------------------------------------------------------

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}

// Packs three bytes into 24 bits and cuts them into four 6-bit digits. "Hi" gives 0x486900, digits
// 18, 6 and 36, and so "SGk=".
std::string ToBase64(const std::string& bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const size_t n = std::min<size_t>(3, bytes.size() - i);
    uint32_t v = 0;
    // The unsigned char cast stops bytes from 0x80 up from being sign-extended over the bits
    // already in v. Missing bytes at the end count as zero.
    for (size_t k = 0; k < 3; ++k)
      v = (v << 8) | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
    // n bytes need n + 1 digits; the rest of the group is filled with '='.
    for (size_t k = 0; k < 4; ++k)
      out += k <= n ? kAlphabet[(v >> (18 - 6 * k)) & 0x3f] : '=';
  }
  return out;
}

// Strict decoding: line breaks, spaces and missing padding all give nullopt. An empty text gives
// an empty string.
std::optional<std::string> FromBase64(const std::string& text) {
  if (text.size() % 4 != 0)
    return std::nullopt;
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z')
      return c - 'A';
    if (c >= 'a' && c <= 'z')
      return c - 'a' + 26;
    if (c >= '0' && c <= '9')
      return c - '0' + 52;
    if (c == '+')
      return 62;
    if (c == '/')
      return 63;
    return -1;
  };
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    uint32_t v = 0;
    int pad = 0;
    for (size_t k = 0; k < 4; ++k) {
      const char c = text[i + k];
      const bool last = i + 4 == text.size();
      // Padding counts only at the end of the last group, as "=" or "==". Elsewhere '=' falls
      // through to value(), which returns -1 and ends the decoding. text[i + 3] exists because the
      // length is a multiple of 4.
      if (c == '=' && last && k >= 2 && (k == 3 || text[i + 3] == '=')) {
        ++pad;
        v <<= 6;
        continue;
      }
      const int d = value(c);
      if (d < 0 || pad > 0)
        return std::nullopt;
      v = (v << 6) | static_cast<uint32_t>(d);
    }
    // Each '=' takes away one output byte: "SGk=" yields two bytes, "SA==" one. The shift for
    // padding above keeps the real bytes at the top of v.
    out += static_cast<char>((v >> 16) & 0xff);
    if (pad < 2)
      out += static_cast<char>((v >> 8) & 0xff);
    if (pad < 1)
      out += static_cast<char>(v & 0xff);
  }
  return out;
}

}  // namespace App::Replays
