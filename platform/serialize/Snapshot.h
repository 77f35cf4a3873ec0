// A record's fields as compact text, for telling whether it changed: equal values give equal
// text and different values different text. It is not JSON and is never stored. It is written
// into the caller's string, which keeps its room, so checking a record that has not grown
// allocates nothing. The shapes are those JsonWriter knows.
#pragma once

#include <charconv>
#include <cstdint>
#include <string>
#include <type_traits>

#include "platform/serialize/Json.h"

namespace Platform {

class SnapshotWriter {
 public:
  explicit SnapshotWriter(std::string& out) : out_(out) {}

  template <class T>
  void operator()(const char* name, const T& value) {
    out_ += name;
    out_ += '=';
    Write(value);
    out_ += ';';
  }

  template <class T>
  void Write(const T& value) {
    if constexpr (std::is_same_v<T, bool>) {
      out_ += value ? 't' : 'f';
    } else if constexpr (std::is_arithmetic_v<T>) {
      Number(value);
    } else if constexpr (std::is_enum_v<T>) {
      Number(static_cast<int64_t>(value));
    } else if constexpr (std::is_same_v<T, std::string>) {
      // Length first: no text inside can be taken for what follows it.
      Number(value.size());
      out_ += '"';
      out_ += value;
    } else if constexpr (std::is_same_v<T, Json>) {
      Write(value.dump());  // allocates; no record the game checks often holds raw JSON
    } else if constexpr (detail::IsOptional<T>::value) {
      out_ += value ? '+' : '-';
      if (value)
        Write(*value);
    } else if constexpr (detail::IsVector<T>::value) {
      out_ += '[';
      Number(value.size());
      for (const auto& item : value) {
        out_ += ',';
        Write(item);
      }
      out_ += ']';
    } else if constexpr (detail::IsStringMap<T>::value) {
      out_ += '{';
      Number(value.size());
      for (const auto& [k, v] : value) {
        out_ += ',';
        Write(k);
        out_ += ':';
        Write(v);
      }
      out_ += '}';
    } else if constexpr (std::is_same_v<T, glm::quat>) {
      Components(value, 4);
    } else if constexpr (std::is_same_v<T, glm::vec2> || std::is_same_v<T, glm::ivec2> ||
                         std::is_same_v<T, glm::vec3> || std::is_same_v<T, glm::ivec3> ||
                         std::is_same_v<T, glm::vec4>) {
      Components(value, T::length());
    } else if constexpr (std::is_same_v<T, Color>) {
      const float rgba[4] = {value.r, value.g, value.b, value.a};
      Components(rgba, 4);
    } else {
      static_assert(VisitableRecord<T>, "no snapshot shape for this type");
      out_ += '{';
      // Visit only reads the fields when the visitor is a writer.
      const_cast<T&>(value).Visit(*this);
      out_ += '}';
    }
  }

 private:
  template <class N>
  void Number(N n) {
    char text[64];
    const auto [end, ec] = std::to_chars(text, text + sizeof(text), n);  // shortest exact form
    out_.append(text, ec == std::errc() ? end : text);
  }
  template <class V>
  void Components(const V& value, int n) {
    out_ += '(';
    for (int i = 0; i < n; ++i) {
      if (i > 0)
        out_ += ',';
      Number(value[i]);
    }
    out_ += ')';
  }

  std::string& out_;
};

/// Replaces `out` with the snapshot of `record`.
template <class T>
void WriteSnapshot(const T& record, std::string& out) {
  out.clear();
  SnapshotWriter(out).Write(record);
}

}  // namespace Platform
