// Where a run without --resources finds the content: the copy installed beside the executable
// (<prefix>/bin/kel reads <prefix>/share/kel/…) wins over the build tree, which serves a game
// run where it was built.
#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "ScratchFolder.h"
#include "app/InstalledResources.h"

namespace {

namespace fs = std::filesystem;

TEST(InstalledResources, TheInstalledCopyWinsAndTheBuildTreeServesTheRest) {
  KelTest::ScratchFolder root;
  const fs::path prefix = root.path() / "prefix";
  const fs::path buildGenerated = root.path() / "build" / "generated-resources";
  const fs::path buildSource = root.path() / "src" / "resources";
  fs::create_directories(prefix / "bin");
  fs::create_directories(buildGenerated);
  fs::create_directories(buildSource);
  const std::vector<fs::path> build = {buildGenerated, buildSource};
  const std::vector<fs::path> installed = {prefix / "share/kel/generated-resources",
                                           prefix / "share/kel/resources"};

  // Run where it was built: nothing is installed beside it.
  EXPECT_EQ(App::DefaultResourceRoots(root.path() / "build/app/kel", buildGenerated, buildSource),
            build);
  // Installed without its content yet, or with an unknown executable: the build tree.
  EXPECT_EQ(App::DefaultResourceRoots(prefix / "bin/kel", buildGenerated, buildSource), build);
  EXPECT_EQ(App::DefaultResourceRoots({}, buildGenerated, buildSource), build);

  fs::create_directories(prefix / "share/kel/resources");
  EXPECT_EQ(App::DefaultResourceRoots(prefix / "bin/kel", buildGenerated, buildSource), installed);
  // The build tree gone (the installed game run after `make clean`) changes nothing.
  fs::remove_all(root.path() / "build");
  fs::remove_all(root.path() / "src");
  EXPECT_EQ(App::DefaultResourceRoots(prefix / "bin/kel", buildGenerated, buildSource), installed);
}

TEST(InstalledResources, TheExecutableIsThisProcessFile) {
  const fs::path self = App::ExecutablePath();
  ASSERT_FALSE(self.empty());
  EXPECT_TRUE(self.is_absolute());
  EXPECT_TRUE(fs::equivalent(self, fs::canonical("/proc/self/exe")));
  EXPECT_EQ(self.filename(), "app_tests");
}

}  // namespace
