// How a typed command line runs: "help" lists the commands; otherwise the first two words name
// the command and the rest are its arguments, one word each.
#include <algorithm>
#include <cctype>
#include <exception>
#include <string>
#include <vector>

#include "framework/console/Console.h"
#include "framework/console/ConsoleCommand.h"
#include "platform/log/Log.h"

namespace Corvix {
namespace {

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

/// Split at every single blank: two blanks in a row give an empty word.
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  size_t from = 0;
  while (true) {
    const size_t blank = text.find(' ', from);
    // At the last word blank is npos, and substr clamps the huge count to the end of the text. An
    // empty text therefore gives one empty word, never an empty list.
    words.push_back(text.substr(from, blank - from));
    if (blank == std::string::npos)
      return words;
    from = blank + 1;
  }
}

}  // namespace

// Replies go to the log, not to the caller. Checks run from cheapest to most specific, and invoke
// is reached only when the command exists and its arguments fit.
void Console::RunCommand(const std::string& text) {
  // The whole line must match: "help" with a trailing blank is treated as a command line instead.
  if (Lower(text) == "help") {
    const std::vector<ConsoleCommand>& commands = ConsoleCommands::All();
    if (commands.empty()) {
      Platform::Log::Info("No command founded!");
      return;
    }
    std::string list = "List of commands:\n";
    for (const ConsoleCommand& command : commands) {
      list += command.space;
      list += ' ';
      list += command.name;
      list += ' ';
      list += command.help;
      list += '\n';
    }
    Platform::Log::Info(list);
    return;
  }
  Platform::Log::Info("Execute: " + text);
  const std::vector<std::string> words = Words(text);
  if (words.size() < 2) {
    Platform::Log::Info("Nothing to execute!");
    return;
  }
  const ConsoleCommand* command = ConsoleCommands::Find(Lower(words[0]), Lower(words[1]));
  if (command == nullptr) {
    Platform::Log::Info("Command not found!");
    return;
  }
  std::vector<ConsoleArg> args;
  // A command without parameters skips the count check, so extra words after its name are ignored.
  if (!command->params.empty()) {
    // The 2 stands for category and name: one parameter needs exactly three words. A doubled or
    // trailing blank adds an empty word and so counts as a mismatch.
    if (words.size() != command->params.size() + 2) {
      Platform::Log::Info("Mismatched parameters!\n" + command->space + " " + command->name + " " +
                          command->help);
      return;
    }
    for (size_t i = 0; i < command->params.size(); ++i) {
      const ConsoleParam& param = command->params[i];
      // Stopping here keeps the promise made to invoke: one argument per parameter, each holding
      // the type that std::get will ask for.
      if (param.type == ConsoleParamType::Other) {
        Platform::Log::Info("Not a type value!");
        return;
      }
      args.push_back(ConsoleCommands::Convert(param.type, words[i + 2]));
    }
  }
  // A command that throws a std::exception is logged under its category and name, and the console
  // carries on.
  try {
    command->invoke(args);
  } catch (const std::exception& e) {
    Platform::Log::Exception("[Console] " + command->space + " " + command->name + ": " + e.what());
  }
}

}  // namespace Corvix
