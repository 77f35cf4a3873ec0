// Enciphered object files: a value under a string key, stored as its JSON enciphered with the
// core byte cipher, in a file whose name is the key enciphered the same way, so neither names
// nor contents are readable. Every write replaces the whole file atomically (a crash or a full
// disk leaves the previous copy); every load says whether it found the object, found nothing,
// or found a file it cannot use. The cipher key is Core's; this class adds none of its own.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/serialize/Json.h"

namespace Corvix {

enum class LoadStatus {
  Loaded,      // the file was there and read
  NoFile,      // nothing stored under the key: a first run, or after ClearData
  Damaged,     // a file is there but is not ours: truncated, empty, not JSON, another cipher key
  Unreadable,  // a file is there but could not be read (permissions, I/O, not a regular file)
};

/// What a load found. `value` is the stored object only when `status` is Loaded, otherwise a
/// default-constructed one; a caller that must not lose data looks at `status` before it saves
/// over a Damaged or Unreadable file.
template <class T>
struct LoadResult {
  LoadStatus status = LoadStatus::NoFile;
  T value{};

  bool loaded() const { return status == LoadStatus::Loaded; }
  explicit operator bool() const { return loaded(); }
};

class LocalStorage {
 public:
  /// The wrapper of the typed operations: their JSON is always {"obj": …}.
  template <class T>
  struct ObjectData {
    T obj{};
    KEL_FIELDS(obj)
  };

  /// File names of object files end with this.
  static constexpr const char* kExtension = ".corvix";

  /// Standard Base64 (with "=" padding) of the enciphered UTF-8 bytes of `value`.
  static std::string EncryptString(std::string_view value);
  /// Inverse of EncryptString; none when `text` is not Base64.
  static std::optional<std::string> DecryptString(std::string_view text);
  /// EncryptString with the characters a file name cannot carry replaced, in this order:
  /// "+" by "p", "/" by "s", "=" by "e", "." by "d". The letters name the stored files: they
  /// must never change, or every installation loses its saved data.
  static std::string EncryptName(std::string_view value);
  /// EncryptName(key) + ".corvix", relative to the persistent data folder.
  static std::string FileName(std::string_view key);

  // ---- typed objects: stored as {"obj": value} --------------------------------------------

  /// Writes `value` wrapped in ObjectData. False (and an error line) when it could not be
  /// written; the previous file then stays as it was.
  template <class T>
  [[nodiscard]] static bool SetObject(std::string_view key, const T& value) {
    return WriteJson(key, Platform::ToJson(ObjectData<T>{value}));
  }
  /// Reads what SetObject wrote under `key`.
  template <class T>
  static LoadResult<T> LoadObject(std::string_view key) {
    LoadResult<T> result;
    LoadResult<Platform::Json> json = ReadJson(key);
    result.status = json.status;
    if (!json.loaded())
      return result;
    auto obj = json.value.is_object() ? json.value.find("obj") : json.value.end();
    if (obj == json.value.end()) {
      result.status = ReportDamaged(key, "it holds no \"obj\"");
    } else if (!ReadValue(*obj, result.value, key)) {
      result.value = T{};
      result.status = ReportDamaged(key, "its value has another shape");
    }
    return result;
  }
  /// The stored object, or `defaultValue` itself when none can be had (no file, damaged,
  /// unreadable; the last two are logged). The default is never merged into a stored object.
  template <class T>
  static T GetObject(std::string_view key, T defaultValue) {
    LoadResult<T> result = LoadObject<T>(key);
    return result.loaded() ? std::move(result.value) : std::move(defaultValue);
  }

  // ---- bare objects: stored as the value's own JSON, no wrapper ---------------------------
  // The player profile keeps its record this way. Platform::Json works as T for a value whose
  // type is only known at run time.

  template <class T>
  [[nodiscard]] static bool SetBareObject(std::string_view key, const T& value) {
    return WriteJson(key, Platform::JsonWriter::Write(value));
  }
  template <class T>
  static LoadResult<T> LoadBareObject(std::string_view key) {
    LoadResult<T> result;
    LoadResult<Platform::Json> json = ReadJson(key);
    result.status = json.status;
    if (json.loaded() && !ReadValue(json.value, result.value, key)) {
      result.value = T{};
      result.status = ReportDamaged(key, "its value has another shape");
    }
    return result;
  }
  template <class T>
  static T GetBareObject(std::string_view key, T defaultValue) {
    LoadResult<T> result = LoadBareObject<T>(key);
    return result.loaded() ? std::move(result.value) : std::move(defaultValue);
  }

  // ---- raw files under the persistent data folder ------------------------------------------

  /// Replaces persistent data folder + "/" + `path` with `data`, creating missing folders.
  /// False and "Can't save the file: " + the reason in the log when it fails; the previous
  /// file is kept whole.
  [[nodiscard]] static bool SaveData(std::string_view path, std::span<const uint8_t> data);
  /// The bytes of persistent data folder + "/" + `path`: NoFile when there is none,
  /// Unreadable (and "Can't read file: " + the reason in the log) when it cannot be read.
  static LoadResult<std::vector<uint8_t>> LoadData(std::string_view path);
  /// Copies the object file of `key` to a new file beside it (".damaged-1", "-2", … never one
  /// that exists), so a damaged record is kept for a person to look at before anything saves
  /// over it. The copy's path, or empty (logged) when there is no file or it cannot be copied.
  static std::string KeepAside(std::string_view key);
  /// Deletes every file and folder in the persistent data folder, then in the temporary
  /// cache folder. A deletion that fails is logged and the rest still go; false when any
  /// failed. The preference store's in-memory values are not touched.
  [[nodiscard]] static bool ClearData();

  /// Writes the compact JSON text of `json`, enciphered, as the object file of `key`.
  [[nodiscard]] static bool WriteJson(std::string_view key, const Platform::Json& json);
  /// Reads the object file of `key` back into JSON; a file that is empty or does not decipher
  /// to JSON is Damaged (logged once, naming the key).
  static LoadResult<Platform::Json> ReadJson(std::string_view key);

 private:
  static LoadStatus ReportDamaged(std::string_view key, std::string_view why);

  // Only a value of the wrong kind altogether counts as damage; a field of the wrong shape
  // inside it is logged by the JSON reader and keeps its default, like any other record read.
  template <class T>
  static bool ReadValue(const Platform::Json& json, T& value, std::string_view key) {
    Platform::JsonReader reader(json, std::string(key));
    if constexpr (Platform::VisitableRecord<T>) {
      if (!json.is_object())
        return false;
      value.Visit(reader);
      return true;
    } else if constexpr (Platform::detail::IsVector<T>::value) {
      if (!json.is_array())
        return false;
      reader.Read(json, value, std::string(key));
      return true;
    } else if constexpr (Platform::detail::IsStringMap<T>::value) {
      if (!json.is_object())
        return false;
      reader.Read(json, value, std::string(key));
      return true;
    } else {
      return reader.Read(json, value, std::string(key));
    }
  }
};

}  // namespace Corvix
