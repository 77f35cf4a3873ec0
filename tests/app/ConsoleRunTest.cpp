// Console command lines given to the real executable, as a tester's script would.
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "ScratchFolder.h"

namespace {

// A file that cannot be opened gives an empty string, not an error.
std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The search resumes one character after each match, so overlapping matches count too.
size_t Count(const std::string& text, const std::string& needle) {
  size_t n = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
    ++n;
  return n;
}

TEST(ConsoleRun, CommandLinesRunInOrderAfterLoadingAndPrintWhatTheyLog) {
  KelTest::ScratchFolder data;
  const auto out = data.path() / "stdout.txt";
  const auto err = data.path() / "stderr.txt";
  // The single quotes keep 'profile display' and 'no such' one argument each through the shell.
  // The two streams go to separate files, so console text and logged errors can be checked apart.
  const std::string command = std::string("'") + KEL_BINARY +
                              "' --headless --frames 300 --data-dir '" + data.path().string() +
                              "' --console help --console 'profile display' --console 'no such'" +
                              " > '" + out.string() + "' 2> '" + err.string() + "'";
  // The result is a wait status, not an exit code, so it must be unpacked with the macros.
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0) << ReadAll(err);
  const std::string printed = ReadAll(out);
  // Commands registered in every layer's library are there, each once.
  for (const char* entry :
       {"\nprofile display  : Display all profile Data\n",
        "\nprofile display : Display all profile data\n", "\nprofile reset : Quit the game",
        "\ngame notif (delayInSeconds) : Test local notification system\n", "\nsave log \n",
        "\nclear data \n", "\ntest admob \n"}) {
    // The leading line break ties an entry to the start of a line. The two "profile display"
    // entries differ in spacing and capitals, so each counts once by itself.
    EXPECT_EQ(Count(printed, entry), 1u) << entry << "\n" << printed;
  }
  const size_t help = printed.find("List of commands:\n");
  const size_t display = printed.find("Execute: profile display\n{");
  const size_t missing = printed.find("Execute: no such\nCommand not found!\n");
  ASSERT_NE(help, std::string::npos) << printed;
  ASSERT_NE(display, std::string::npos) << printed;
  ASSERT_NE(missing, std::string::npos) << printed;
  EXPECT_LT(help, display);
  EXPECT_LT(display, missing);
  // The game's profile, printed after loading completed.
  EXPECT_NE(printed.find("\"campainLevel\""), std::string::npos) << printed;
  // The unknown command is answered on the console and must not be logged as an error.
  EXPECT_EQ(Count(ReadAll(err), "[E]"), 0u) << ReadAll(err);
}

}  // namespace
