// A one-line dump of any value for log lines and console commands: records through their
// KEL_FIELDS list, collections element by element, scalars and texts in square brackets.
// C++ has no properties: a record's members are its listed fields, so only the Field flag
// lists anything.
#pragma once

#include <array>
#include <charconv>
#include <concepts>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "framework/console/ConsoleCommand.h"
#include "platform/object/Ref.h"
#include "platform/serialize/Json.h"

namespace Corvix {

class DebugEx {
 public:
  /// Which members of a record are listed (a set of flags).
  enum class MemberType : int { Field = 2, Property = 4 };

  /// "[null]" for none; "[text]" for scalars, enumerations (their number) and strings; "{…}"
  /// for collections and records, a record's members as name + dump, down to `levels` deep.
  /// A dump longer than 100 characters starts on a new line.
  template <class T>
  static std::string GetStringDebug(const T& object, MemberType memberTypes, int levels);
  template <class T>
  static std::string GetStringDebug(const T& object) {
    return GetStringDebug(object, Both(), 1);
  }

  static MemberType Both() { return MemberType(2 | 4); }
  static bool Has(MemberType set, MemberType flag) {
    return (static_cast<int>(set) & static_cast<int>(flag)) != 0;
  }
};

inline DebugEx::MemberType operator|(DebugEx::MemberType a, DebugEx::MemberType b) {
  return DebugEx::MemberType(static_cast<int>(a) | static_cast<int>(b));
}

namespace DebugDump {

template <class T>
struct IsFunction : std::false_type {};
template <class S>
struct IsFunction<std::function<S>> : std::true_type {};

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class T>
struct IsSmartPointer : std::false_type {};
template <class T>
struct IsSmartPointer<std::shared_ptr<T>> : std::true_type {};
template <class T, class D>
struct IsSmartPointer<std::unique_ptr<T, D>> : std::true_type {};
template <class T>
struct IsSmartPointer<Platform::Ref<T>> : std::true_type {};

template <class T>
struct IsPair : std::false_type {};
template <class A, class B>
struct IsPair<std::pair<A, B>> : std::true_type {};

template <class T>
concept Collection = !std::is_convertible_v<T, std::string_view> && requires(const T& t) {
  t.begin();
  t.end();
};

class MemberVisitor;

template <class T>
concept Record = requires(T& t, MemberVisitor& v) {
  t.Visit(v);
};

inline std::string Scalar(std::string text) {
  if (text.size() == 1 && text[0] == '\0')
    text = "null";
  // Appended, not "[" + text: GCC's optimiser warns falsely about the latter.
  std::string out = "[";
  out += text;
  out += ']';
  return out;
}

template <class T>
std::string Number(T value) {
  std::array<char, 64> buffer{};
  const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  return error == std::errc() ? std::string(buffer.data(), end) : std::string();
}

inline std::string Closed(std::string text) {
  // "{" and the elements each followed by a blank: the last blank goes.
  if (text.size() > 3)
    text.pop_back();
  text += '}';
  return text;
}

inline std::string OnItsOwnLine(std::string text) {
  if (text.size() <= 100)
    return text;
  std::string out = "\n";
  out += text;
  return out;
}

template <class T>
std::string Dump(const T& value, DebugEx::MemberType members, int levels);

/// Hands a record's fields to Dump, name first.
class MemberVisitor {
 public:
  MemberVisitor(DebugEx::MemberType members, int levels) : members_(members), levels_(levels) {}
  template <class F>
  void operator()(const char* name, const F& field) {
    out_ += name;
    out_ += Dump(field, members_, levels_ - 1);
    out_ += ' ';
  }
  std::string& text() { return out_; }

 private:
  DebugEx::MemberType members_;
  int levels_;
  std::string out_ = "{";
};

template <class T>
std::string Dump(const T& value, DebugEx::MemberType members, int levels) {
  using U = std::remove_cvref_t<T>;
  if constexpr (std::is_same_v<U, std::nullptr_t>) {
    return "[null]";
  } else if constexpr (std::is_pointer_v<U> || IsSmartPointer<U>::value) {
    if (value == nullptr)
      return "[null]";
    return Dump(*value, members, levels);
  } else if constexpr (IsOptional<U>::value) {
    return value ? Dump(*value, members, levels) : std::string("[null]");
  } else if constexpr (IsFunction<U>::value) {
    return Scalar(Detail::DemangledName(typeid(U).name()));
  } else if constexpr (std::is_same_v<U, bool>) {
    return value ? "[true]" : "[false]";
  } else if constexpr (std::is_same_v<U, char>) {
    return Scalar(std::string(1, value));
  } else if constexpr (std::is_enum_v<U>) {
    return Scalar(Number(static_cast<std::underlying_type_t<U>>(value)));
  } else if constexpr (std::is_arithmetic_v<U>) {
    return Scalar(Number(value));
  } else if constexpr (std::is_convertible_v<const U&, std::string_view>) {
    return Scalar(std::string(std::string_view(value)));
  } else if constexpr (IsPair<U>::value) {
    if (levels <= 0)
      return "{}";
    std::string text = "{key";
    text += Dump(value.first, members, levels - 1);
    text += " value";
    text += Dump(value.second, members, levels - 1);
    text += '}';
    return text;
  } else if constexpr (Collection<U>) {
    std::string text = "{";
    for (const auto& element : value) {
      text += Dump(element, members, levels - 1);
      text += ' ';
    }
    return OnItsOwnLine(Closed(std::move(text)));
  } else if constexpr (std::is_same_v<U, Platform::Color>) {
    if (levels <= 0)
      return "{}";
    std::string text = "{";
    const std::pair<const char*, float> parts[] = {
        {"r", value.r}, {" g", value.g}, {" b", value.b}, {" a", value.a}};
    for (const auto& [name, component] : parts) {
      text += name;
      text += Scalar(Number(component));
    }
    text += '}';
    return text;
  } else if constexpr (Record<U>) {
    if (levels <= 0 || !DebugEx::Has(members, DebugEx::MemberType::Field))
      return "{}";
    MemberVisitor visitor(members, levels);
    // The field list is written once for every visitor; this one only reads.
    const_cast<U&>(value).Visit(visitor);
    std::string text = std::move(visitor.text());
    if (text.size() > 1)
      text.back() = '}';
    else
      text += '}';
    return OnItsOwnLine(std::move(text));
  } else {
    return "";
  }
}

}  // namespace DebugDump

template <class T>
std::string DebugEx::GetStringDebug(const T& object, MemberType memberTypes, int levels) {
  return DebugDump::Dump(object, memberTypes, levels);
}

}  // namespace Corvix
