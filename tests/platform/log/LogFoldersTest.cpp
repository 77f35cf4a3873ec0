// Log lines, and so the console and the error events made from them, name the player's files
// relative to the data folder, never by where they are on the device.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "OrdinaryUser.h"
#include "SceneFixture.h"
#include "platform/files/Files.h"
#include "platform/log/Log.h"

namespace {

class LogFoldersTest : public KelTest::SceneFixture {};

TEST_F(LogFoldersTest, FilesOfTheDataFolderAreNamedRelativeToIt) {
  KelTest::LogCapture log;
  const std::string data = dataDir().string();
  struct Case {
    std::string message;
    std::string logged;
  };
  // The data folder and the slash after it are cut out wherever they occur, twice in the second
  // case. With a data folder of /d, "/d/logs/kel.log" becomes "logs/kel.log". Without a slash
  // behind it the folder's own path stays, as in the last case.
  const Case cases[] = {
      {"Could not open " + data + "/ab12.corvix: Permission denied",
       "Could not open ab12.corvix: Permission denied"},
      {"moved " + data + "/cache/CrossAds/v.mp4 to " + data + "/x/y.json",
       "moved cache/CrossAds/v.mp4 to x/y.json"},
      {"log in " + data + "/logs/kel.log", "log in logs/kel.log"},
      {"elsewhere: /usr/share/fonts/a.ttf", "elsewhere: /usr/share/fonts/a.ttf"},
      {"the folder itself: " + data, "the folder itself: " + data},
  };
  for (const Case& c : cases)
    Platform::Log::Error(c.message);
  // Must be an ASSERT: the loop below indexes Problems() by case and would run past its end if a
  // line were lost.
  ASSERT_EQ(log.Problems().size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(log.Problems()[i], cases[i].logged);
}

TEST_F(LogFoldersTest, AFileThatCannotBeOpenedIsToldByItsDataName) {
  const std::filesystem::path file = dataDir() / "locked.corvix";
  std::ofstream(file) << "{}";
  // Mode 0 only stops an ordinary user; root could still open the file, so the read runs through
  // RunAsOrdinaryUser.
  ASSERT_EQ(::chmod(file.c_str(), 0), 0);
  KelTest::RunAsOrdinaryUser(
      [&] {
        KelTest::LogCapture log;
        std::string error;
        ASSERT_FALSE(Platform::Files::ReadFile(file, &error).has_value());
        // The shortened name is checked on the captured line, after the message has passed through
        // the log, and not on error itself.
        Platform::Log::Error("[Storage] Can't read file: " + error);
        ASSERT_EQ(log.Problems().size(), 1u);
        EXPECT_EQ(log.Problems()[0],
                  "[Storage] Can't read file: Could not open locked.corvix: Permission denied");
      },
      {dataDir()});
}

}  // namespace
