// Plain records to and from JSON, field by field in declaration order (base fields first), the
// shape stored files and configuration assets use. A record lists its fields once:
//
//   struct Update { Mode mode = Mode::Null; KEL_FIELDS(mode) };
//   struct Derived : Base { int extra = 0; KEL_FIELDS_DERIVED(Base, extra) };
//
// Reading is defensive: a missing field keeps its default; a field of the wrong shape is
// logged with its path and keeps its default; nothing throws.
#pragma once

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "platform/serialize/Fields.h"

namespace Platform {

using Json = nlohmann::ordered_json;

/// Resolves references a prefab makes to its own objects and to other resources; the reader
/// hands such fields to it, and it fills them once the whole tree exists.
class ReferenceResolver {
 public:
  virtual ~ReferenceResolver() = default;
  /// `assign` gets the object at `path` (relative to the prefab root), or nullptr.
  virtual void Defer(std::string path, std::function<void(class GameObject*)> assign) = 0;
};

class JsonReader {
 public:
  explicit JsonReader(const Json& object, std::string context = {},
                      ReferenceResolver* resolver = nullptr)
      : object_(object), context_(std::move(context)), resolver_(resolver) {}

  template <class T>
  void operator()(const char* name, T& value) {
    if (!object_.is_object())
      return;
    auto it = object_.find(name);
    if (it == object_.end())
      return;
    // One buffer for the paths of all this reader's fields: they only name errors, and a
    // prefab reads thousands of fields each time it is instantiated.
    path_.assign(context_);
    if (!context_.empty())
      path_ += '.';
    path_ += name;
    Read(*it, value, path_);
  }

  /// Reads one value; false (and a log line) when the JSON has another shape.
  template <class T>
  bool Read(const Json& json, T& value, const std::string& path);

  /// The named components of a vector or colour; a component's path is only put together
  /// when it is of the wrong shape (a prefab reads thousands of them each time). A vector
  /// stops at its first bad component, a colour reads the rest.
  template <int N, bool KeepGoing = false, class V>
  bool ReadComponents(const Json& json, V& value, const char* const (&names)[4],
                      const std::string& path) {
    bool ok = true;
    for (int i = 0; i < N; ++i) {
      auto c = json.find(names[i]);
      if (c == json.end())
        continue;
      using Component = std::remove_reference_t<decltype(value[i])>;
      if constexpr (std::is_floating_point_v<Component>) {
        if (c->is_number()) {
          value[i] = static_cast<Component>(c->template get<double>());
          continue;
        }
        Mismatch(path + "." + names[i], "a number", *c);
      } else if (Read(*c, value[i], path + "." + names[i])) {
        continue;
      }
      ok = false;
      if (!KeepGoing)
        return false;
    }
    return ok;
  }

  ReferenceResolver* resolver() const { return resolver_; }
  /// Set when any field was of the wrong shape.
  bool hadErrors() const { return errors_ > 0; }

 private:
  void Mismatch(const std::string& path, const char* expected, const Json& got);

  const Json& object_;
  std::string context_;
  std::string path_;
  ReferenceResolver* resolver_;
  int errors_ = 0;
};

class JsonWriter {
 public:
  template <class T>
  void operator()(const char* name, const T& value) {
    out_[name] = Write(value);
  }
  template <class T>
  static Json Write(const T& value);
  Json& result() { return out_; }

 private:
  Json out_ = Json::object();
};

/// A record's fields as a JSON object.
template <class T>
Json ToJson(const T& record) {
  return JsonWriter::Write(record);
}

/// Fills `record` from `json`; returns false when the JSON was not an object or a field had the
/// wrong shape (the fields that could be read are read).
template <class T>
bool FromJson(const Json& json, T& record, const std::string& context = {}) {
  JsonReader reader(json, context);
  if (!json.is_object()) {
    return reader.Read(json, record, context.empty() ? std::string("value") : context);
  }
  record.Visit(reader);
  return !reader.hadErrors();
}

/// Parses text without throwing; nullopt and a log line naming `what` on bad input.
std::optional<Json> ParseJson(std::string_view text, const std::string& what);
/// Reads and parses a JSON file; nullopt and a log line naming `what` when it cannot.
std::optional<Json> ReadJsonFile(const std::filesystem::path& file, const std::string& what);

// ---- value shapes --------------------------------------------------------------------------

template <class T>
concept VisitableRecord = requires(T& t, JsonReader& r) {
  t.Visit(r);
};

/// Colours are stored {"r":…,"g":…,"b":…,"a":…} with components from 0 to 1.
struct Color {
  float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
  bool operator==(const Color&) const = default;
};

namespace detail {
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsStringMap : std::false_type {};
template <class T>
struct IsStringMap<std::map<std::string, T>> : std::true_type {};
}  // namespace detail

/// Reading of types the JSON layer does not know (references, assets) is added by overloads
/// found next to those types; anything else does not compile.
template <class T>
bool ReadSpecial(JsonReader&, const Json&, T&, const std::string&) = delete;

template <class T>
bool JsonReader::Read(const Json& json, T& value, const std::string& path) {
  if constexpr (std::is_same_v<T, bool>) {
    if (!json.is_boolean())
      return Mismatch(path, "true or false", json), false;
    value = json.get<bool>();
  } else if constexpr (std::is_enum_v<T>) {
    if (!json.is_number_integer())
      return Mismatch(path, "an integer", json), false;
    value = static_cast<T>(json.get<int64_t>());
  } else if constexpr (std::is_integral_v<T>) {
    if (!json.is_number())
      return Mismatch(path, "an integer", json), false;
    if (json.is_number_float()) {
      // Looked at before any cast: casting a double beyond int64_t is undefined.
      const double d = json.get<double>();
      if (d != std::trunc(d))
        return Mismatch(path, "an integer", json), false;
      constexpr double kInt64Limit = 9223372036854775808.0;  // 2^63
      if (!(d >= -kInt64Limit && d < kInt64Limit))
        return Mismatch(path, "an integer in range", json), false;
    }
    const int64_t v = json.is_number_unsigned() ? static_cast<int64_t>(json.get<uint64_t>())
                                                : json.get<int64_t>();
    if (v < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
        (v > 0 &&
         static_cast<uint64_t>(v) > static_cast<uint64_t>(std::numeric_limits<T>::max()))) {
      return Mismatch(path, "an integer in range", json), false;
    }
    value = static_cast<T>(v);
  } else if constexpr (std::is_floating_point_v<T>) {
    if (!json.is_number())
      return Mismatch(path, "a number", json), false;
    const double d = json.get<double>();
    if constexpr (sizeof(T) < sizeof(double)) {
      // Numbers up to half a step past the largest value still round to it; a finite number
      // beyond would be an undefined cast.
      const double limit = std::ldexp(2.0 - std::ldexp(1.0, -std::numeric_limits<T>::digits),
                                      std::numeric_limits<T>::max_exponent - 1);
      if (std::isfinite(d) && !(std::fabs(d) < limit))
        return Mismatch(path, "a number in range", json), false;
    }
    value = static_cast<T>(d);
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (json.is_null()) {
      value.clear();
      return true;
    }
    if (!json.is_string())
      return Mismatch(path, "a string", json), false;
    value = json.get_ref<const std::string&>();  // into the room the value already has
  } else if constexpr (std::is_same_v<T, Json>) {
    value = json;
  } else if constexpr (detail::IsOptional<T>::value) {
    if (json.is_null()) {
      value.reset();
      return true;
    }
    // Read in place: a reference inside is filled later, through the address it is read at.
    T previous = std::move(value);
    value.emplace();
    if (!Read(json, *value, path)) {
      value = std::move(previous);
      return false;
    }
  } else if constexpr (detail::IsVector<T>::value) {
    if (!json.is_array())
      return Mismatch(path, "a list", json), false;
    // Items are read where they will stay (the capacity is reserved up front and a move keeps
    // the buffer): a reference inside one is filled later, through the address it is read at.
    T items;
    items.reserve(json.size());
    bool ok = true;
    std::string itemPath = path;  // one buffer for all the items' paths
    for (size_t i = 0; i < json.size(); ++i) {
      itemPath.resize(path.size());
      itemPath += '[';
      itemPath += std::to_string(i);
      itemPath += ']';
      items.emplace_back();
      if (!Read(json[i], items.back(), itemPath)) {
        items.pop_back();
        ok = false;
      }
    }
    value = std::move(items);
    return ok;
  } else if constexpr (detail::IsStringMap<T>::value) {
    if (!json.is_object())
      return Mismatch(path, "an object", json), false;
    T items;
    bool ok = true;
    for (auto it = json.begin(); it != json.end(); ++it) {
      // Map nodes keep their address, so each item is read in place.
      auto [slot, added] = items.try_emplace(it.key());
      if (!Read(it.value(), slot->second, path + "." + it.key())) {
        items.erase(slot);
        ok = false;
      }
    }
    value = std::move(items);
    return ok;
  } else if constexpr (std::is_same_v<T, glm::vec2> || std::is_same_v<T, glm::vec3> ||
                       std::is_same_v<T, glm::vec4> || std::is_same_v<T, glm::ivec2> ||
                       std::is_same_v<T, glm::ivec3> || std::is_same_v<T, glm::quat>) {
    if (!json.is_object())
      return Mismatch(path, "an object of x, y, z", json), false;
    static constexpr const char* kNames[] = {"x", "y", "z", "w"};
    constexpr int n = std::is_same_v<T, glm::quat> ? 4 : T::length();
    return ReadComponents<n>(json, value, kNames, path);
  } else if constexpr (std::is_same_v<T, Color>) {
    if (!json.is_object())
      return Mismatch(path, "an object of r, g, b, a", json), false;
    static constexpr const char* kNames[] = {"r", "g", "b", "a"};
    float rgba[4] = {value.r, value.g, value.b, value.a};
    const bool ok = ReadComponents<4, true>(json, rgba, kNames, path);
    value = {rgba[0], rgba[1], rgba[2], rgba[3]};
    return ok;
  } else if constexpr (VisitableRecord<T>) {
    if (!json.is_object())
      return Mismatch(path, "an object", json), false;
    JsonReader inner(json, path, resolver_);
    value.Visit(inner);
    if (inner.hadErrors())
      ++errors_;
    return !inner.hadErrors();
  } else {
    return ReadSpecial(*this, json, value, path);
  }
  return true;
}

template <class T>
Json JsonWriter::Write(const T& value) {
  if constexpr (std::is_same_v<T, bool> || std::is_arithmetic_v<T> ||
                std::is_same_v<T, std::string>) {
    return Json(value);
  } else if constexpr (std::is_enum_v<T>) {
    return Json(static_cast<int64_t>(value));
  } else if constexpr (std::is_same_v<T, Json>) {
    return value;
  } else if constexpr (detail::IsOptional<T>::value) {
    return value ? Write(*value) : Json(nullptr);
  } else if constexpr (detail::IsVector<T>::value) {
    Json list = Json::array();
    for (const auto& item : value)
      list.push_back(Write(item));
    return list;
  } else if constexpr (detail::IsStringMap<T>::value) {
    Json map = Json::object();
    for (const auto& [k, v] : value)
      map[k] = Write(v);
    return map;
  } else if constexpr (std::is_same_v<T, glm::vec2> || std::is_same_v<T, glm::ivec2>) {
    return Json{{"x", value.x}, {"y", value.y}};
  } else if constexpr (std::is_same_v<T, glm::vec3> || std::is_same_v<T, glm::ivec3>) {
    return Json{{"x", value.x}, {"y", value.y}, {"z", value.z}};
  } else if constexpr (std::is_same_v<T, glm::vec4> || std::is_same_v<T, glm::quat>) {
    return Json{{"x", value.x}, {"y", value.y}, {"z", value.z}, {"w", value.w}};
  } else if constexpr (std::is_same_v<T, Color>) {
    return Json{{"r", value.r}, {"g", value.g}, {"b", value.b}, {"a", value.a}};
  } else {
    static_assert(VisitableRecord<T>, "no JSON shape for this type");
    JsonWriter writer;
    // Visit only reads the fields when the visitor is a writer.
    const_cast<T&>(value).Visit(writer);
    return std::move(writer.result());
  }
}

}  // namespace Platform
