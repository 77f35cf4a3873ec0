// The player's preferences: typed values (32-bit int, float, string) by key, kept in one JSON
// file in the data folder and replaced atomically on Save. The engine owns the store, makes it
// current and saves it at pause, quit and shutdown, and at most once a second while dirty.
//
// The file holds one object per type, keys sorted:
//
//   {"ints": {"coins": 1200}, "floats": {"volume": 0.8}, "strings": {"lang": "fa"}}
//
// Floats are written in their shortest exact form; NaN and the infinities, which JSON lacks,
// are written as the strings "NaN", "Infinity" and "-Infinity". Strings are UTF-8 text: bytes
// that are not valid UTF-8 are saved as U+FFFD.
//
// A file that cannot be read as this shape (not JSON, another program's JSON) is reported once
// by name and the store starts empty. The file is left alone until the first successful Save,
// which first keeps it as "<name>.damaged" so nothing the player had is lost. Single entries of
// the wrong type are dropped with a warning, and the file is kept the same way.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace Platform {

class PreferenceStore {
 public:
  explicit PreferenceStore(std::filesystem::path file);
  ~PreferenceStore();
  PreferenceStore(const PreferenceStore&) = delete;
  PreferenceStore& operator=(const PreferenceStore&) = delete;

  /// The store `Prefs` works on; the store is not owned. A store that is destroyed stops being
  /// current by itself.
  static void SetCurrent(PreferenceStore* store);
  static PreferenceStore* current();

  /// A key holding another type reads as the default.
  int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const;
  float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
  std::string GetString(std::string_view key, std::string_view defaultValue = "") const;
  /// Setting a key replaces its value whatever type it held.
  void SetInt(std::string_view key, int32_t value);
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);

  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();

  /// Writes the file when something changed since the last successful save. False when the
  /// write failed; the store then stays dirty and the old file stays as it was.
  bool Save();
  bool dirty() const { return dirty_; }
  const std::filesystem::path& file() const { return file_; }

 private:
  using Value = std::variant<int32_t, float, std::string>;

  void Load();
  void Put(std::string_view key, Value value);
  bool KeepDamagedFile();
  void ReportSaveFailure(const std::string& reason);

  std::filesystem::path file_;
  std::map<std::string, Value, std::less<>> values_;
  bool dirty_ = false;
  // The file as it was found when it could not be taken in whole; written to "<name>.damaged"
  // before the first save replaces it.
  std::optional<std::string> damaged_;
  // The file exists but could not be read; it is moved aside instead.
  bool unreadable_ = false;
  std::string lastSaveError_;
};

/// The current store's preferences, for code that has no store at hand. With no current store
/// the getters give the defaults and the first change is reported once.
class Prefs {
 public:
  static int32_t GetInt(std::string_view key, int32_t defaultValue = 0);
  static float GetFloat(std::string_view key, float defaultValue = 0.0f);
  static std::string GetString(std::string_view key, std::string_view defaultValue = "");
  static void SetInt(std::string_view key, int32_t value);
  static void SetFloat(std::string_view key, float value);
  static void SetString(std::string_view key, std::string_view value);
  static bool HasKey(std::string_view key);
  static void DeleteKey(std::string_view key);
  static void DeleteAll();
  static bool Save();
  static bool dirty();
};

}  // namespace Platform
