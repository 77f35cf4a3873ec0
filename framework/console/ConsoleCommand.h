// Tester commands. C++ cannot scan code for marked functions, so a KEL_CONSOLE_COMMAND line next
// to each static function records it once, at start-up, in one process-wide list: category,
// name, help, parameter names and types, and a caller that takes the converted words.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <variant>
#include <vector>

namespace Corvix {

/// The marker: category and name are stored lower-cased, the help as given.
struct ConsoleAttribute {
  ConsoleAttribute(std::string_view className, std::string_view methodName, std::string_view info);
  std::string cmdClass;
  std::string cmdMethod;
  std::string cmdInfo;
};

enum class ConsoleParamType { Bool, Int, Float, String, Other };

struct ConsoleParam {
  std::string name;
  ConsoleParamType type = ConsoleParamType::Other;
  /// "bool", "int", "float", "string", or the C++ type's own name.
  std::string typeName;
};

/// One converted word; a parameter of another type never gets one (the command does not run).
using ConsoleArg = std::variant<bool, int, float, std::string>;

/// One registered command.
struct ConsoleCommand {
  std::string space;
  std::string name;
  /// The given help, or "name:type" per parameter joined by blanks when none was given.
  std::string help;
  std::vector<ConsoleParam> params;
  /// Called with exactly one argument per parameter, of the parameter's type.
  std::function<void(const std::vector<ConsoleArg>&)> invoke;
};

class ConsoleCommands {
 public:
  /// Every registered command, in registration order; filled before main runs.
  static const std::vector<ConsoleCommand>& All();
  /// Registers `function` under the attribute; an empty name takes `functionName`, lower-cased.
  /// Returns true so that it can initialise a static.
  static bool Add(const ConsoleAttribute& attribute, std::string_view functionName,
                  std::vector<ConsoleParam> params,
                  std::function<void(const std::vector<ConsoleArg>&)> invoke);
  /// The first command of that category and name (both lower case), or none.
  static const ConsoleCommand* Find(std::string_view space, std::string_view name);

  /// Converts one typed word: bool is true only for "true" in any case; int and float parse
  /// in full or give 0; a string is the word as typed.
  static ConsoleArg Convert(ConsoleParamType type, std::string_view word);
};

namespace Detail {

std::string DemangledName(const char* mangled);

template <typename T>
ConsoleParam ConsoleParamOf(std::string name) {
  using U = std::remove_cvref_t<T>;
  if constexpr (std::is_same_v<U, bool>)
    return {std::move(name), ConsoleParamType::Bool, "bool"};
  else if constexpr (std::is_same_v<U, int>)
    return {std::move(name), ConsoleParamType::Int, "int"};
  else if constexpr (std::is_same_v<U, float>)
    return {std::move(name), ConsoleParamType::Float, "float"};
  else if constexpr (std::is_same_v<U, std::string>)
    return {std::move(name), ConsoleParamType::String, "string"};
  else
    return {std::move(name), ConsoleParamType::Other, DemangledName(typeid(U).name())};
}

template <typename T>
decltype(auto) ConsoleValue(const ConsoleArg& arg) {
  using U = std::remove_cvref_t<T>;
  if constexpr (std::is_same_v<U, bool> || std::is_same_v<U, int> || std::is_same_v<U, float> ||
                std::is_same_v<U, std::string>)
    return std::get<U>(arg);
  else
    return U{};  // never reached: a command with such a parameter does not run
}

template <typename... Args, std::size_t... I>
void ConsoleCall(void (*function)(Args...), const std::vector<ConsoleArg>& args,
                 std::index_sequence<I...>) {
  function(ConsoleValue<Args>(args[I])...);
}

template <typename... Args, typename... Names>
bool RegisterConsoleCommand(void (*function)(Args...), std::string_view functionName,
                            const ConsoleAttribute& attribute, Names... names) {
  static_assert(sizeof...(Names) == 0 || sizeof...(Names) == sizeof...(Args),
                "name every parameter or none");
  const std::vector<std::string> given{std::string(names)...};
  std::size_t i = 0;
  [[maybe_unused]] auto nextName = [&] {
    std::string name = i < given.size() ? given[i] : "arg" + std::to_string(i);
    ++i;
    return name;
  };
  // A braced list is evaluated left to right, so the names pair up in order.
  std::vector<ConsoleParam> params{ConsoleParamOf<Args>(nextName())...};
  return ConsoleCommands::Add(attribute, functionName, std::move(params),
                              [function](const std::vector<ConsoleArg>& args) {
                                ConsoleCall(function, args, std::index_sequence_for<Args...>{});
                              });
}

}  // namespace Detail
}  // namespace Corvix

#define KEL_CONSOLE_CONCAT_(a, b) a##b
#define KEL_CONSOLE_CONCAT(a, b) KEL_CONSOLE_CONCAT_(a, b)

/// Registers a static function as a console command, e.g.
///   KEL_CONSOLE_COMMAND(&Profile::Display, "profile", "display", ": Display all profile data");
///   KEL_CONSOLE_COMMAND(&MobileNotification::TestNotif, "game", "notif", "...", "delayInSeconds");
/// The trailing strings name the parameters for the generated help. Put it in the function's own
/// source file, at namespace scope, so that it is linked whenever the function is.
#define KEL_CONSOLE_COMMAND(function, className, methodName, info, ...)                 \
  [[maybe_unused]] static const bool KEL_CONSOLE_CONCAT(kelConsoleCommand_, __LINE__) = \
      ::Corvix::Detail::RegisterConsoleCommand(                                         \
          function, #function,                                                          \
          ::Corvix::ConsoleAttribute(className, methodName, info) __VA_OPT__(, ) __VA_ARGS__)
