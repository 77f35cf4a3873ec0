// String, list and event helpers the whole framework leans on. Texts that may be missing come
// in as NullableText, so callers pass a std::string, a literal, a std::optional<std::string>,
// a pointer or nullptr alike.
#pragma once

#include <climits>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/events/Event.h"
#include "platform/log/Log.h"
#include "platform/object/Ref.h"
#include "platform/random/Random.h"

namespace Corvix {

/// A text or none, seen without copying. Only for parameters: it must not outlive the call.
class NullableText {
 public:
  NullableText(std::nullptr_t) {}
  NullableText(const char* text) : null_(text == nullptr), text_(text ? text : "") {}
  NullableText(const std::string& text) : null_(false), text_(text) {}
  NullableText(std::string_view text) : null_(false), text_(text) {}
  NullableText(const std::string* text)
      : null_(text == nullptr), text_(text ? std::string_view(*text) : std::string_view()) {}
  NullableText(const std::optional<std::string>& text)
      : null_(!text.has_value()), text_(text ? std::string_view(*text) : std::string_view()) {}

  bool null() const { return null_; }
  /// The text; empty for none.
  std::string_view view() const { return text_; }

 private:
  bool null_ = true;
  std::string_view text_;
};

template <class C>
concept HasEmpty = requires(const C& c) {
  { c.empty() } -> std::convertible_to<bool>;
};

class CommonEx {
 public:
  /// The object as a T, or none when it is not one (or is none).
  template <class T, class U>
  static T* As(U* object) {
    return dynamic_cast<T*>(object);
  }
  template <class T, class U>
  requires std::is_polymorphic_v<U>
  static T* As(U& object) { return dynamic_cast<T*>(&object); }
  template <class T, class U>
  static Platform::Ref<T> As(const Platform::Ref<U>& object) {
    return Platform::RefCast<T>(object);
  }

  static bool IsNullOrEmpty(NullableText text) { return text.view().empty(); }
  template <class C>
  requires HasEmpty<C>
  static bool IsNullOrEmpty(const C& items) { return items.empty(); }
  template <class C>
  requires HasEmpty<C>
  static bool IsNullOrEmpty(const C* items) { return items == nullptr || items->empty(); }
  template <class C>
  requires HasEmpty<C>
  static bool IsNullOrEmpty(const std::optional<C>& items) { return !items || items->empty(); }

  /// True when the text is there and not empty.
  static bool HasContent(NullableText text) { return !text.view().empty(); }
  /// ... and at least `minLength` characters long (characters, not bytes).
  static bool HasContent(NullableText text, int minLength);

  /// The UTF-8 bytes of the text (texts are UTF-8 already); none gives no bytes.
  static std::vector<uint8_t> GetBytes(NullableText text);

  /// True exactly when the text is "true" in any case; false for none.
  static bool ToBoolean(NullableText text);

  /// The whole text as a number (blanks around it and a leading sign allowed, '.' as the
  /// decimal point); `defaultValue` when it is empty, none, out of range or not a number.
  static int ToInt(NullableText text, int defaultValue = 0);
  static float ToFloat(NullableText text, float defaultValue = 0.0f);

  /// Empty for none or empty; otherwise the text without one leading byte-order mark.
  static std::string GetWithoutBOM(NullableText text);

  /// The core's salted MD5 digest as 32 upper-case hexadecimal digits.
  static std::string ComputeMD5(std::string_view str, std::string_view salt);

  /// Every double quote turned into a single quote, so the text can sit inside quoted code;
  /// none stays none.
  static std::optional<std::string> CleanFromCode(NullableText text);

  /// In-place shuffle: for n from the count down to 2, swaps item n − 1 with a uniformly picked
  /// item in [0, n). `randomer(n)` picks from [0, n); without one the engine's source does.
  template <class T>
  static std::vector<T>& Shuffle(std::vector<T>& list,
                                 const std::function<int(int)>& randomer = nullptr) {
    for (int n = static_cast<int>(list.size()); n > 1; --n) {
      const int i = randomer ? randomer(n) : Platform::Random::Range(0, n);
      if (i < 0 || i >= n) {
        Platform::Log::Error("[CommonEx] Shuffle: the randomer gave " + std::to_string(i) +
                             " outside [0, " + std::to_string(n) + "); the rest is left in place");
        break;
      }
      using std::swap;
      swap(list[static_cast<size_t>(i)], list[static_cast<size_t>(n - 1)]);
    }
    return list;
  }
  /// The same shuffle drawing from a generator of one's own (replays, tests).
  template <class T>
  static std::vector<T>& Shuffle(std::vector<T>& list, std::mt19937& generator) {
    return Shuffle(list, [&generator](int n) {
      return std::uniform_int_distribution<int>(0, n - 1)(generator);
    });
  }

  /// The last item, or none for an empty list.
  template <class T>
  static std::optional<T> LastOne(const std::vector<T>& list) {
    if (list.empty())
      return std::nullopt;
    return list.back();
  }

  /// An item picked by a random integer in [0, 2147483647) modulo the count; `defaultValue`
  /// for none or an empty list.
  template <class T>
  static T RandomOne(const std::vector<T>& list, std::type_identity_t<T> defaultValue) {
    if (list.empty())
      return defaultValue;
    const int r = Platform::Random::Range(0, INT_MAX);
    return list[static_cast<size_t>(r) % list.size()];
  }
  template <class T>
  static T RandomOne(const std::vector<T>* list, std::type_identity_t<T> defaultValue) {
    if (list == nullptr)
      return defaultValue;
    return RandomOne(*list, std::move(defaultValue));
  }

  /// Raises an event handler by handler; one that throws is logged and the next still runs.
  template <class... Params, class... Given>
  static void SafeInvoke(const Platform::Event<Params...>& event, Given&&... args) {
    event.SafeInvoke(std::forward<Given>(args)...);
  }
  /// Calls a single handler when there is one; an exception is logged, never passed on.
  template <class... Params, class... Given>
  static void SafeInvoke(const std::function<void(Params...)>& action, Given&&... args) {
    if (!action)
      return;
    try {
      action(std::forward<Given>(args)...);
    } catch (const std::exception& e) {
      Platform::Log::Exception(std::string("[CommonEx] Handler failed: ") + e.what());
    } catch (...) {
      Platform::Log::Exception("[CommonEx] Handler failed: unknown exception");
    }
  }

  /// `text` with every {n} replaced by args[n]; placeholders without an argument stay.
  static std::string Format(const std::string& text, const std::vector<std::string>& args);
};

}  // namespace Corvix
