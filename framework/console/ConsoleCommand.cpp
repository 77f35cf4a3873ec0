/*
 * Keeps the process-wide list of tester commands and turns typed words into argument values. Add
 * fills the list while statics are initialised; later Console::RunCommand finds an entry, converts
 * the words by its parameter types and calls its stored invoke. Category and name are lower-cased
 * before they are stored and Find compares exactly, so a caller must lower-case what it looks up.
 * The list has no lock of its own.
 */
#include "framework/console/ConsoleCommand.h"

#include <cxxabi.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <memory>

namespace Corvix {
namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Function-local so that registrations from any translation unit's statics find it built.
std::vector<ConsoleCommand>& Registry() {
  static std::vector<ConsoleCommand> commands;
  return commands;
}

// "&Corvix::Console::SaveLog" -> "savelog".
std::string ShortName(std::string_view functionName) {
  // Cutting at the last colon drops every qualifier; the loop below handles a name written without
  // one, where "&SaveLog" still carries its ampersand.
  if (const auto colon = functionName.rfind(':'); colon != std::string_view::npos)
    functionName.remove_prefix(colon + 1);
  while (!functionName.empty() && (functionName.front() == '&' || functionName.front() == ' '))
    functionName.remove_prefix(1);
  return Lower(functionName);
}

}  // namespace

ConsoleAttribute::ConsoleAttribute(std::string_view className, std::string_view methodName,
                                   std::string_view info)
    : cmdClass(Lower(className)), cmdMethod(Lower(methodName)), cmdInfo(info) {}

const std::vector<ConsoleCommand>& ConsoleCommands::All() {
  return Registry();
}

bool ConsoleCommands::Add(const ConsoleAttribute& attribute, std::string_view functionName,
                          std::vector<ConsoleParam> params,
                          std::function<void(const std::vector<ConsoleArg>&)> invoke) {
  ConsoleCommand command;
  command.space = attribute.cmdClass;
  command.name = attribute.cmdMethod.empty() ? ShortName(functionName) : attribute.cmdMethod;
  command.help = attribute.cmdInfo;
  if (command.help.empty()) {
    for (const ConsoleParam& param : params) {
      if (!command.help.empty())
        command.help += ' ';
      command.help += param.name + ":" + param.typeName;
    }
  }
  command.params = std::move(params);
  command.invoke = std::move(invoke);
  Registry().push_back(std::move(command));
  return true;
}

// Duplicates are not refused by Add, so the earliest registration wins here. The pointer goes into
// the registry's vector: a later Add may reallocate it and leave the pointer dangling.
const ConsoleCommand* ConsoleCommands::Find(std::string_view space, std::string_view name) {
  for (const ConsoleCommand& command : Registry()) {
    if (command.space == space && command.name == name)
      return &command;
  }
  return nullptr;
}

ConsoleArg ConsoleCommands::Convert(ConsoleParamType type, std::string_view word) {
  switch (type) {
    case ConsoleParamType::Bool:
      return Lower(word) == "true";
    case ConsoleParamType::Int: {
      int value = 0;
      const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
      // The end check rejects trailing characters that from_chars would merely stop at: "12" gives
      // 12, but "12s" and "1.5" give 0, as does a number too large for int.
      return (error == std::errc() && end == word.data() + word.size()) ? value : 0;
    }
    case ConsoleParamType::Float: {
      float value = 0.0f;
      const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
      return (error == std::errc() && end == word.data() + word.size()) ? value : 0.0f;
    }
    case ConsoleParamType::String:
    case ConsoleParamType::Other:
      break;
  }
  return std::string(word);
}

namespace Detail {

std::string DemangledName(const char* mangled) {
  int status = 0;
  // __cxa_demangle allocates its result with malloc, hence free as the deleter; when it fails, the
  // mangled name is returned.
  std::unique_ptr<char, decltype(&std::free)> name(
      abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(mangled);
}

}  // namespace Detail
}  // namespace Corvix
