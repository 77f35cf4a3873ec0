/*
 * Registers two commands through the macro, then checks that they can be found, described and
 * called with typed arguments, and that typed words convert to those arguments. The called
 * functions leave a trace in one shared string, which the first test reads. The conversion test
 * needs no command and touches no shared state.
 */
#include "framework/console/ConsoleCommand.h"

#include <gtest/gtest.h>

#include <string>

namespace Corvix {
namespace {

struct Seen {
  static inline std::string calls;
};

struct Cheats {
  static void Grant(int amount, const std::string& what, bool loud, float scale) {
    // std::to_string prints a float with six decimals, so 0.5 is expected as 0.500000.
    Seen::calls += std::to_string(amount) + "|" + what + "|" + (loud ? "loud" : "quiet") + "|" +
                   std::to_string(scale) + ";";
  }
  static void Reset() { Seen::calls += "reset;"; }
};

// The empty help asks for a generated one, built from these parameter names and the function's
// argument types.
KEL_CONSOLE_COMMAND(&Cheats::Grant, "Cheat", "GRANT", "", "amount", "what", "loud", "scale");
KEL_CONSOLE_COMMAND(&Cheats::Reset, "Cheat", "", "resets it all");

TEST(ConsoleCommandTest, RegistersLowerCasedWithGeneratedHelpAndCallsWithTypedArguments) {
  const ConsoleCommand* grant = ConsoleCommands::Find("cheat", "grant");
  ASSERT_NE(grant, nullptr);
  EXPECT_EQ(grant->help, "amount:int what:string loud:bool scale:float");
  ASSERT_EQ(grant->params.size(), 4u);
  grant->invoke({7, std::string("Gems"), true, 0.5f});
  EXPECT_EQ(Seen::calls, "7|Gems|loud|0.500000;");

  // An empty name takes the function's own, lower-cased; a given help stays as written.
  const ConsoleCommand* reset = ConsoleCommands::Find("cheat", "reset");
  ASSERT_NE(reset, nullptr);
  EXPECT_EQ(reset->help, "resets it all");
  // Find does not lower-case what it is given, so callers must pass names already in lower case.
  EXPECT_EQ(ConsoleCommands::Find("Cheat", "reset"), nullptr);
}

TEST(ConsoleCommandTest, ConvertsWordsAsTheConsoleTypesThem) {
  struct Case {
    ConsoleParamType type;
    const char* word;
    ConsoleArg expected;
  };
  // Only "true", in whatever case, makes a true Bool. A number must use up the whole word and fit
  // its type, otherwise it becomes 0, as with "4x" and 99999999999.
  const Case cases[] = {
      {ConsoleParamType::Bool, "TRUE", true},
      {ConsoleParamType::Bool, "yes", false},
      {ConsoleParamType::Bool, "1", false},
      {ConsoleParamType::Int, "42", 42},
      {ConsoleParamType::Int, "-3", -3},
      {ConsoleParamType::Int, "4x", 0},
      {ConsoleParamType::Int, "", 0},
      {ConsoleParamType::Float, "2.5", 2.5f},
      {ConsoleParamType::Float, "abc", 0.0f},
      {ConsoleParamType::String, "Hi", std::string("Hi")},
      {ConsoleParamType::Int, "99999999999", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ConsoleCommands::Convert(c.type, c.word), c.expected) << c.word;
}

}  // namespace
}  // namespace Corvix
