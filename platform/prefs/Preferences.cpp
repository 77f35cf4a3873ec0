/*
 * Holds typed values in a map and mirrors them to one JSON document. Construction loads the file;
 * setters and deletes touch only the map and mark it dirty, and Save splits the map back into
 * three sections and replaces the file. A load that could not take the file in whole leaves its
 * bytes, or a flag, behind, and Save must set the old file aside before it writes the new one. The
 * static Prefs calls forward to whichever store is current, through one global pointer that does
 * not own it.
 */
#include "platform/prefs/Preferences.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <system_error>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/files/Files.h"
#include "platform/log/Log.h"

namespace Platform {
namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kInts = "ints";
constexpr const char* kFloats = "floats";
constexpr const char* kStrings = "strings";

// SetCurrent sets this and the store's destructor clears it, so it does not dangle once the
// current store is gone.
PreferenceStore* g_current = nullptr;
bool g_warnedNoStore = false;

// JSON has no NaN or infinities; they travel as these strings.
constexpr std::string_view kNaN = "NaN";
constexpr std::string_view kInfinity = "Infinity";
constexpr std::string_view kMinusInfinity = "-Infinity";

Json FloatToJson(float value) {
  if (std::isnan(value))
    return std::string(kNaN);
  if (std::isinf(value))
    return std::string(value > 0 ? kInfinity : kMinusInfinity);
  // The shortest text that reads back as this float, read as a double, so the file says 0.1
  // and not 0.10000000149011612.
  char text[32];
  const auto written = std::to_chars(text, text + sizeof text, value);
  double shortest = value;
  std::from_chars(text, written.ptr, shortest);
  return shortest;
}

// Gives nullopt for a value no float can hold, so that Load drops the entry instead of storing an
// infinity the file never named: the number 1e39 is refused, while the string "Infinity" is
// accepted.
std::optional<float> FloatFromJson(const Json& value) {
  if (value.is_string()) {
    const auto& text = value.get_ref<const std::string&>();
    if (text == kNaN)
      return std::numeric_limits<float>::quiet_NaN();
    if (text == kInfinity)
      return std::numeric_limits<float>::infinity();
    if (text == kMinusInfinity)
      return -std::numeric_limits<float>::infinity();
    return std::nullopt;
  }
  if (!value.is_number())
    return std::nullopt;
  const double number = value.get<double>();
  // Numbers up to half a step past the largest float still round to it (the shortest text of
  // FLT_MAX reads as a slightly larger double); beyond that they would become infinite.
  const double limit = std::ldexp(2.0 - std::ldexp(1.0, -24), 127);
  // Written as a negated less-than so that a NaN, which fails every comparison, would be refused
  // too.
  if (!(std::fabs(number) < limit))
    return std::nullopt;
  return static_cast<float>(number);
}

std::optional<int32_t> IntFromJson(const Json& value) {
  // The JSON library parses non-negative integers as unsigned and negative ones as signed, and
  // is_number_integer is true for both, so the unsigned test has to come first. 1200 takes this
  // branch and -5 the next; 3000000000 is above the int32 maximum and is refused rather than
  // wrapped.
  if (value.is_number_unsigned()) {
    const auto number = value.get<uint64_t>();
    if (number > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
      return std::nullopt;
    return static_cast<int32_t>(number);
  }
  if (value.is_number_integer()) {
    const auto number = value.get<int64_t>();
    if (number < std::numeric_limits<int32_t>::min() ||
        number > std::numeric_limits<int32_t>::max()) {
      return std::nullopt;
    }
    return static_cast<int32_t>(number);
  }
  // Numbers written with a fraction or exponent end here, even 3.0; they are not truncated to an
  // int.
  return std::nullopt;
}

bool SameValue(const std::variant<int32_t, float, std::string>& a,
               const std::variant<int32_t, float, std::string>& b) {
  if (a.index() != b.index())
    return false;
  // Bitwise for floats: NaN equals itself here and -0 differs from 0, both worth keeping.
  if (const float* fa = std::get_if<float>(&a)) {
    // std::get cannot throw here, because the indexes were found equal above.
    return std::bit_cast<uint32_t>(*fa) == std::bit_cast<uint32_t>(std::get<float>(b));
  }
  return a == b;
}

}  // namespace

PreferenceStore::PreferenceStore(std::filesystem::path file) : file_(std::move(file)) {
  Load();
}

// Does not save: changes made since the last successful Save are lost with the store. Another
// store that has become current in the meantime is left in place.
PreferenceStore::~PreferenceStore() {
  if (g_current == this)
    g_current = nullptr;
}

void PreferenceStore::SetCurrent(PreferenceStore* store) {
  g_current = store;
  // Re-arms the warning, so dropped changes are reported once more if the store is later missing
  // again.
  g_warnedNoStore = false;
}

PreferenceStore* PreferenceStore::current() {
  return g_current;
}

void PreferenceStore::Load() {
  std::error_code ec;
  const auto status = std::filesystem::status(file_, ec);
  if (!std::filesystem::exists(status))
    return;  // first run

  std::string readError;
  std::optional<std::string> bytes = Files::ReadFile(file_, &readError);
  if (!bytes) {
    // Only a regular file is marked for moving aside. A directory or other special entry at this
    // path leaves the flag unset, so Save does not rename it.
    if (std::filesystem::is_regular_file(status))
      unreadable_ = true;
    Log::Warning("[Prefs] " + readError + "; starting with empty preferences." +
                 (unreadable_ ? " The file is moved to " + file_.filename().string() +
                                    ".damaged when preferences are next saved."
                              : std::string()));
    return;
  }

  // With exceptions off, a syntax error comes back as a discarded value, which is tested before
  // anything else is asked of the document.
  const Json doc = Json::parse(*bytes, nullptr, /*allow_exceptions=*/false);
  std::string problem;
  if (doc.is_discarded()) {
    problem = "it is not valid JSON";
  } else if (!doc.is_object()) {
    problem = "it is not a JSON object";
  } else {
    // One unknown or non-object section rejects the whole document, and nothing is taken even from
    // its good sections. A missing section is fine and simply adds no keys.
    for (const auto& [section, entries] : doc.items()) {
      if (section != kInts && section != kFloats && section != kStrings) {
        problem = "it has an unknown section \"" + section + "\"";
        break;
      }
      if (!entries.is_object()) {
        problem = "its section \"" + section + "\" is not an object";
        break;
      }
    }
  }
  if (!problem.empty()) {
    Log::Warning("[Prefs] Preferences file " + file_.string() + " is damaged (" + problem +
                 "); starting with empty preferences. The file is kept as " +
                 file_.filename().string() + ".damaged when preferences are next saved.");
    // The bytes stay in memory while dirty_ stays false, so loading a damaged file does not by
    // itself cause a rewrite; that waits for the first change.
    damaged_ = std::move(*bytes);
    return;
  }

  std::vector<std::string> dropped;
  // The three sections share one map, so a key can live in only one of them and the first section
  // taken wins. With "a" in both ints and floats, the int is kept and "floats.a" is listed as
  // dropped.
  auto take = [&](const char* section, auto convert) {
    if (!doc.contains(section))
      return;
    for (const auto& [key, value] : doc[section].items()) {
      auto converted = convert(value);
      if (!converted || values_.contains(key)) {
        dropped.push_back(std::string(section) + "." + key);
        continue;
      }
      values_.emplace(key, Value(std::move(*converted)));
    }
  };
  take(kInts, IntFromJson);
  take(kFloats, FloatFromJson);
  take(kStrings, [](const Json& value) -> std::optional<std::string> {
    if (!value.is_string())
      return std::nullopt;
    return value.get<std::string>();
  });
  if (!dropped.empty()) {
    std::string list;
    for (const std::string& entry : dropped)
      list += (list.empty() ? "" : ", ") + entry;
    Log::Warning("[Prefs] Preferences file " + file_.string() +
                 " has entries of the wrong type or given twice, left out: " + list +
                 ". The file is kept as " + file_.filename().string() +
                 ".damaged when preferences are next saved.");
    damaged_ = std::move(*bytes);
  }
}

// The three getters work alike: the map's transparent comparison finds a string_view without
// building a std::string, and get_if gives null for a key of another type, which then reads as the
// default.
int32_t PreferenceStore::GetInt(std::string_view key, int32_t defaultValue) const {
  const auto it = values_.find(key);
  if (it == values_.end())
    return defaultValue;
  const int32_t* value = std::get_if<int32_t>(&it->second);
  return value != nullptr ? *value : defaultValue;
}

float PreferenceStore::GetFloat(std::string_view key, float defaultValue) const {
  const auto it = values_.find(key);
  if (it == values_.end())
    return defaultValue;
  const float* value = std::get_if<float>(&it->second);
  return value != nullptr ? *value : defaultValue;
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
  const auto it = values_.find(key);
  if (it == values_.end())
    return std::string(defaultValue);
  const std::string* value = std::get_if<std::string>(&it->second);
  return value != nullptr ? *value : std::string(defaultValue);
}

void PreferenceStore::SetInt(std::string_view key, int32_t value) {
  Put(key, value);
}
void PreferenceStore::SetFloat(std::string_view key, float value) {
  Put(key, value);
}
void PreferenceStore::SetString(std::string_view key, std::string_view value) {
  // The text is copied, so the caller's view need not outlive the call.
  Put(key, std::string(value));
}

// The one path by which setters reach the map. Writing the value a key already holds returns early
// and leaves dirty_ alone, so code that sets the same volume every frame does not cause repeated
// saves. A value of another type counts as a change.
void PreferenceStore::Put(std::string_view key, Value value) {
  const auto it = values_.find(key);
  if (it == values_.end()) {
    values_.emplace(std::string(key), std::move(value));
  } else if (!SameValue(it->second, value)) {
    it->second = std::move(value);
  } else {
    return;
  }
  dirty_ = true;
}

bool PreferenceStore::HasKey(std::string_view key) const {
  return values_.find(key) != values_.end();
}

void PreferenceStore::DeleteKey(std::string_view key) {
  const auto it = values_.find(key);
  // Deleting an absent key is not a change and must not make the store dirty.
  if (it == values_.end())
    return;
  values_.erase(it);
  dirty_ = true;
}

void PreferenceStore::DeleteAll() {
  if (values_.empty())
    return;
  values_.clear();
  dirty_ = true;
}

void PreferenceStore::ReportSaveFailure(const std::string& reason) {
  // The engine retries every second while dirty; say it once per new reason.
  if (reason != lastSaveError_) {
    Log::Warning("[Prefs] Preferences not saved to " + file_.string() + ": " + reason);
  }
  // Remembered until a save succeeds. Save also reads it to decide whether to log that saving
  // works again.
  lastSaveError_ = reason;
}

// Puts the old file under a free name before Save replaces it. On failure it returns false with
// damaged_ and unreadable_ unchanged, so Save stops before overwriting anything and the next
// attempt tries again.
bool PreferenceStore::KeepDamagedFile() {
  // Never replace an older copy: each damaged file found gets its own name.
  std::filesystem::path copy;
  for (int n = 1; n <= 1000; ++n) {
    copy = file_;
    copy += n == 1 ? ".damaged" : ".damaged-" + std::to_string(n);
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link also counts as a name in use. With
    // ".damaged" taken, the next name tried is ".damaged-2".
    if (!std::filesystem::exists(std::filesystem::symlink_status(copy, ec)))
      break;
  }
  std::string error;
  bool kept = false;
  // When the bytes were read, they are written out as a copy and the original stays in place until
  // the new file replaces it.
  if (damaged_) {
    kept = Files::WriteFileAtomically(copy, *damaged_, &error);
  } else {
    // Unreadable: move it aside whole; the new file takes its place right after.
    kept = std::rename(file_.c_str(), copy.c_str()) == 0;
    if (!kept)
      error = std::error_code(errno, std::generic_category()).message();
  }
  if (!kept) {
    ReportSaveFailure("could not keep the damaged file as " + copy.string() + " (" + error +
                      "), so it is left in place");
    return false;
  }
  Log::Info("[Prefs] Kept the damaged preferences file as " + copy.string());
  // Cleared only once the copy exists. If the write that follows fails, the retry goes straight to
  // writing and makes no second copy.
  damaged_.reset();
  unreadable_ = false;
  return true;
}

// The order matters: the old file is set aside first, then the new text is written, and dirty_ is
// cleared last, so a failure at either step leaves the store dirty for another try. A clean store
// returns true without touching the disk, even while it still holds damaged bytes.
bool PreferenceStore::Save() {
  if (!dirty_)
    return true;
  if ((damaged_ || unreadable_) && !KeepDamagedFile())
    return false;
  if (const auto folder = file_.parent_path(); !folder.empty()) {
    std::string ignored;  // a missing folder shows in the write's own error below
    Files::EnsureDirectory(folder, &ignored);
  }

  Json ints = Json::object();
  Json floats = Json::object();
  Json strings = Json::object();
  // The map iterates in key order and ordered_json keeps insertion order, which together give
  // sorted keys within each section.
  for (const auto& [key, value] : values_) {
    if (const int32_t* i = std::get_if<int32_t>(&value)) {
      ints[key] = *i;
    } else if (const float* f = std::get_if<float>(&value)) {
      floats[key] = FloatToJson(*f);
    } else {
      strings[key] = std::get<std::string>(value);
    }
  }
  Json doc = Json::object();
  doc[kInts] = std::move(ints);
  doc[kFloats] = std::move(floats);
  doc[kStrings] = std::move(strings);
  // The replace handler matters: by default, dump throws on a string that is not valid UTF-8, and
  // one bad value would block the whole save.
  const std::string text = doc.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";

  std::string error;
  if (!Files::WriteFileAtomically(file_, text, &error)) {
    ReportSaveFailure(error);
    return false;
  }
  if (!lastSaveError_.empty())
    Log::Info("[Prefs] Preferences saved again to " + file_.string());
  // Emptied so that the same failure is reported afresh if it returns after a good save.
  lastSaveError_.clear();
  dirty_ = false;
  return true;
}

// --- Prefs ---------------------------------------------------------------------------------

namespace {

// Used by the calls that change or save preferences; the getters test g_current themselves, so
// reading without a store stays silent. Callers must handle a null result.
PreferenceStore* StoreForChange() {
  if (g_current == nullptr && !g_warnedNoStore) {
    g_warnedNoStore = true;
    Log::Warning("[Prefs] No preference store is set up; changes to preferences are dropped");
  }
  return g_current;
}

}  // namespace

int32_t Prefs::GetInt(std::string_view key, int32_t defaultValue) {
  return g_current ? g_current->GetInt(key, defaultValue) : defaultValue;
}
float Prefs::GetFloat(std::string_view key, float defaultValue) {
  return g_current ? g_current->GetFloat(key, defaultValue) : defaultValue;
}
std::string Prefs::GetString(std::string_view key, std::string_view defaultValue) {
  return g_current ? g_current->GetString(key, defaultValue) : std::string(defaultValue);
}
bool Prefs::HasKey(std::string_view key) {
  return g_current && g_current->HasKey(key);
}
bool Prefs::dirty() {
  return g_current && g_current->dirty();
}

void Prefs::SetInt(std::string_view key, int32_t value) {
  if (PreferenceStore* store = StoreForChange())
    store->SetInt(key, value);
}
void Prefs::SetFloat(std::string_view key, float value) {
  if (PreferenceStore* store = StoreForChange())
    store->SetFloat(key, value);
}
void Prefs::SetString(std::string_view key, std::string_view value) {
  if (PreferenceStore* store = StoreForChange())
    store->SetString(key, value);
}
void Prefs::DeleteKey(std::string_view key) {
  if (PreferenceStore* store = StoreForChange())
    store->DeleteKey(key);
}
void Prefs::DeleteAll() {
  if (PreferenceStore* store = StoreForChange())
    store->DeleteAll();
}
bool Prefs::Save() {
  PreferenceStore* store = StoreForChange();
  // False with no store, unlike a store with nothing to write, which reports true.
  return store != nullptr && store->Save();
}

}  // namespace Platform
