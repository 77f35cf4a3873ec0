/*
 * Checks a store that keeps typed values in memory and writes them to a JSON file on Save. Most
 * tests set values, save, and then build a second store on the same path, so what they compare has
 * been through the disk. Others start from a damaged, unreadable or read-only file, or make the
 * write fail, and check what becomes of the old bytes and how often a warning is logged. Loading
 * happens in the constructor, so a warning collector has to be created before the store it
 * watches. The last test uses a static facade that works on whichever store is current.
 */
#include "platform/prefs/Preferences.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <fstream>
#include <limits>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include "FileSizeLimit.h"
#include "OrdinaryUser.h"
#include "ScratchFolder.h"
#include "platform/files/Files.h"
#include "platform/log/Log.h"

namespace {

namespace fs = std::filesystem;
using Platform::PreferenceStore;
using Platform::Prefs;
using Platform::Files::ReadFile;

// Binary mode lets line endings and NUL bytes in the samples reach the disk unchanged. The stream
// closes on return, so the file is complete before a store opens it.
void WritePlain(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

/// Collects warnings while alive.
class Warnings {
 public:
  // The callback holds this, so the destructor must remove it before the members go. It may run on
  // another thread, which is why it shares a mutex with messages().
  Warnings() {
    id_ = Platform::Log::AddThreadedListener([this](const Platform::LogEntry& entry) {
      if (entry.type != Platform::LogType::Warning)
        return;
      std::lock_guard lock(mutex_);
      messages_.push_back(entry.message);
    });
  }
  ~Warnings() { Platform::Log::RemoveListener(id_); }
  // Returns a copy made under the lock, so a caller can index it while further warnings arrive.
  std::vector<std::string> messages() {
    std::lock_guard lock(mutex_);
    return messages_;
  }

 private:
  int id_ = 0;
  std::mutex mutex_;
  std::vector<std::string> messages_;
};

// Float comparison cannot be used for exact checks: NaN differs from itself, and -0 equals 0. Bit
// patterns tell all of these apart correctly.
uint32_t Bits(float value) {
  return std::bit_cast<uint32_t>(value);
}

TEST(Preferences, EveryValueSurvivesSaveAndReload) {
  KelTest::ScratchFolder dir;
  const fs::path file = dir / "prefs.json";
  const std::vector<std::pair<std::string, int32_t>> ints = {
      {"coins", 1200},
      {"min", std::numeric_limits<int32_t>::min()},
      {"max", std::numeric_limits<int32_t>::max()},
      {"zero", 0}};
  // These are the values a text format loses easily. The smallest denormal and one third need
  // enough digits, zero needs its sign, and JSON has no number for NaN or the infinities, so those
  // are stored as text.
  const std::vector<std::pair<std::string, float>> floats = {
      {"volume", 0.1f},
      {"negZero", -0.0f},
      {"tiny", std::numeric_limits<float>::denorm_min()},
      {"huge", std::numeric_limits<float>::max()},
      {"third", 1.0f / 3.0f},
      {"nan", std::numeric_limits<float>::quiet_NaN()},
      {"inf", std::numeric_limits<float>::infinity()},
      {"negInf", -std::numeric_limits<float>::infinity()}};
  // The tricky value needs escaping in JSON, and the last key shows that slashes and dots in a key
  // are not taken as a path.
  const std::vector<std::pair<std::string, std::string>> strings = {
      {"lang", "fa"},
      {"greeting", "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85"},
      {"empty", ""},
      {"tricky", "quote \" backslash \\ line\nbreak"},
      {"key with spaces/and.dots", "v"}};
  {
    // The inner scope destroys this store before the reload, leaving the file as the only source
    // of the values.
    PreferenceStore store(file);
    for (const auto& [key, value] : ints)
      store.SetInt(key, value);
    for (const auto& [key, value] : floats)
      store.SetFloat(key, value);
    for (const auto& [key, value] : strings)
      store.SetString(key, value);
    ASSERT_TRUE(store.Save());
  }
  Warnings warnings;
  PreferenceStore reloaded(file);
  EXPECT_TRUE(warnings.messages().empty());
  EXPECT_FALSE(reloaded.dirty());
  // The fallback 7 is not among the stored values. With the usual default of 0, a lost "zero"
  // entry would pass unnoticed.
  for (const auto& [key, value] : ints)
    EXPECT_EQ(reloaded.GetInt(key, 7), value) << key;
  for (const auto& [key, value] : floats) {
    EXPECT_EQ(Bits(reloaded.GetFloat(key, 7.0f)), Bits(value)) << key;
  }
  // The fallback "?" does the same for "empty", whose value equals the usual default.
  for (const auto& [key, value] : strings)
    EXPECT_EQ(reloaded.GetString(key, "?"), value) << key;

  // The file stays readable by people: one object per type, floats in their short form.
  const auto text = ReadFile(file);
  ASSERT_TRUE(text);
  // The newline right after 0.1 rules out the widened form 0.10000000149011612. It also rules out
  // a comma, so "volume" must be the last float in the file, as it is in alphabetical order.
  // Adding a float key that sorts after it would break this check.
  EXPECT_NE(text->find("\"volume\": 0.1\n"), std::string::npos) << *text;
  const auto doc = nlohmann::ordered_json::parse(*text);
  EXPECT_EQ(doc["ints"]["coins"], 1200);
  EXPECT_EQ(doc["floats"]["nan"], "NaN");
  EXPECT_EQ(doc["strings"]["lang"], "fa");
}

TEST(Preferences, KeyOfAnotherTypeReadsAsTheDefault) {
  KelTest::ScratchFolder dir;
  PreferenceStore store(dir / "prefs.json");
  store.SetInt("level", 5);
  // The stored 5 is not converted to 5.0; a getter of another type acts as if the key were absent.
  // HasKey, in contrast, ignores the type.
  EXPECT_EQ(store.GetFloat("level", 2.5f), 2.5f);
  EXPECT_EQ(store.GetString("level", "none"), "none");
  EXPECT_TRUE(store.HasKey("level"));

  store.SetFloat("level", 1.5f);  // a set replaces the old type
  // Gives the fallback 7 and not the old 5, because a key has one type at a time.
  EXPECT_EQ(store.GetInt("level", 7), 7);
  EXPECT_EQ(store.GetFloat("level"), 1.5f);
  ASSERT_TRUE(store.Save());

  PreferenceStore reloaded(dir / "prefs.json");
  EXPECT_EQ(reloaded.GetFloat("level"), 1.5f);
  EXPECT_EQ(reloaded.GetInt("level", 7), 7);
  EXPECT_EQ(reloaded.GetInt("missing"), 0);
  EXPECT_EQ(reloaded.GetString("missing"), "");
}

TEST(Preferences, DirtyOnlyWhenSomethingChanged) {
  KelTest::ScratchFolder dir;
  const fs::path file = dir / "prefs.json";
  PreferenceStore store(file);
  EXPECT_FALSE(store.dirty());
  // Saving with no changes counts as success, even though no file is made.
  EXPECT_TRUE(store.Save());
  EXPECT_FALSE(fs::exists(file)) << "nothing to save, nothing written";

  store.SetInt("a", 1);
  // NaN is used because it never equals itself: with a plain comparison, setting it again below
  // would mark the store dirty each time.
  store.SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
  EXPECT_TRUE(store.dirty());
  ASSERT_TRUE(store.Save());
  EXPECT_FALSE(store.dirty());
  EXPECT_TRUE(fs::exists(file));

  store.SetInt("a", 1);
  store.SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
  // Deleting a key that is absent is not a change either.
  store.DeleteKey("never-set");
  EXPECT_FALSE(store.dirty()) << "same values again change nothing";

  store.SetFloat("z", 0.0f);
  ASSERT_TRUE(store.Save());
  // The opposite trap to NaN: 0.0f == -0.0f is true, so a plain comparison would miss this change.
  store.SetFloat("z", -0.0f);
  EXPECT_TRUE(store.dirty()) << "-0 is another value";

  ASSERT_TRUE(store.Save());
  store.DeleteKey("a");
  EXPECT_TRUE(store.dirty());
  EXPECT_FALSE(store.HasKey("a"));

  store.DeleteAll();
  // An emptied store must still be written, or the old keys would come back on the next load.
  ASSERT_TRUE(store.Save());
  PreferenceStore reloaded(file);
  EXPECT_FALSE(reloaded.HasKey("nan"));
  EXPECT_FALSE(reloaded.HasKey("z"));
}

// One sample for the parameterized test below; the name ends up in the test's name and the bytes
// become the file.
struct DamagedFile {
  const char* name;
  std::string bytes;
};

// GoogleTest finds this by argument type and uses it to print the parameter, which keeps raw bytes
// out of the test output.
void PrintTo(const DamagedFile& c, std::ostream* os) {
  *os << c.name;
}

// The binary sample passes its length, 10, because a string built from the bare literal would stop
// at the first NUL and lose the last two bytes. The last three samples are valid JSON of the wrong
// shape, so parsing alone does not catch them.
const DamagedFile kDamagedFiles[] = {
    {"Truncated", R"({"ints": {"coins": 12)"},
    {"Empty", ""},
    {"Binary", std::string("\x89PNG\r\n\x1a\n\0\0", 10)},
    {"Array", "[1, 2, 3]"},
    {"ForeignSection", R"({"window": {"width": 800}})"},
    {"SectionNotAnObject", R"({"ints": 5})"},
};

class PreferencesDamaged : public ::testing::TestWithParam<DamagedFile> {};

// Follows one file through its stages: loading leaves it in place, a save without changes leaves
// it too, and the first save with a change puts the original bytes in "prefs.json.damaged" and
// writes a fresh file.
TEST_P(PreferencesDamaged, StartsEmptyAndKeepsTheFileUntilASaveSucceeds) {
  KelTest::ScratchFolder dir;
  const fs::path file = dir / "prefs.json";
  const std::string original = GetParam().bytes;
  WritePlain(file, original);

  // Lives through the whole test, so the count of 1 checked after the reload means that the reload
  // added no warning.
  Warnings warnings;
  {
    PreferenceStore store(file);
    EXPECT_FALSE(store.HasKey("coins"));
    EXPECT_FALSE(store.dirty());
    const auto messages = warnings.messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(file.string()), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find("damaged"), std::string::npos) << messages[0];

    EXPECT_TRUE(store.Save());  // nothing changed: the damaged file is not touched
    EXPECT_EQ(ReadFile(file), original);
    EXPECT_FALSE(fs::exists(dir / "prefs.json.damaged"));

    store.SetInt("coins", 5);
    ASSERT_TRUE(store.Save());
  }
  EXPECT_EQ(ReadFile(dir / "prefs.json.damaged"), original);
  PreferenceStore reloaded(file);
  EXPECT_EQ(reloaded.GetInt("coins"), 5);
  EXPECT_EQ(warnings.messages().size(), 1u) << "the saved file reads cleanly";

  // This store loaded a good file, so its save replaces that file without setting another copy
  // aside.
  reloaded.SetInt("coins", 6);
  ASSERT_TRUE(reloaded.Save());
  EXPECT_EQ(ReadFile(dir / "prefs.json.damaged"), original) << "the copy is made once";
}

// GoogleTest accepts only letters, digits and underscores in these names, which limits what a
// sample may be called.
INSTANTIATE_TEST_SUITE_P(Preferences, PreferencesDamaged, ::testing::ValuesIn(kDamagedFiles),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Preferences, EntriesOfTheWrongTypeAreDroppedAndTheFileKept) {
  KelTest::ScratchFolder dir;
  const fs::path file = dir / "prefs.json";
  // 4294967296 is 2^32, past the int32 maximum of 2147483647, and a plain cast would turn it into
  // 0. Likewise 1e300 is far above the float maximum of about 3.4e38. The whole number 2 is
  // accepted as a float, and "coins" appears in two sections to test a key with two types.
  const std::string original = R"({
    "ints": {"coins": 40, "tooBig": 4294967296, "fraction": 1.5, "text": "7"},
    "floats": {"volume": 2, "speed": "fast", "overflow": 1e300},
    "strings": {"name": "ali", "number": 3, "coins": "again"}
  })";
  WritePlain(file, original);
  // An older copy from an earlier incident is not replaced either.
  WritePlain(dir / "prefs.json.damaged", "older");

  Warnings warnings;
  PreferenceStore store(file);
  // The entry in "ints" wins over the one of the same name in "strings", which is reported as
  // dropped.
  EXPECT_EQ(store.GetInt("coins"), 40);
  EXPECT_EQ(store.GetFloat("volume"), 2.0f);
  EXPECT_EQ(store.GetString("name"), "ali");
  for (const char* key : {"tooBig", "fraction", "text", "speed", "overflow", "number"}) {
    EXPECT_FALSE(store.HasKey(key)) << key;
  }
  const auto messages = warnings.messages();
  // All dropped entries share one warning, which names each checked one by section and key.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("ints.tooBig"), std::string::npos) << messages[0];
  EXPECT_NE(messages[0].find("strings.coins"), std::string::npos) << messages[0];

  store.SetInt("coins", 41);
  ASSERT_TRUE(store.Save());
  EXPECT_EQ(ReadFile(dir / "prefs.json.damaged"), "older");
  // With the first name taken, the copy gets the suffix "-2".
  EXPECT_EQ(ReadFile(dir / "prefs.json.damaged-2"), original);
  PreferenceStore reloaded(file);
  EXPECT_EQ(reloaded.GetInt("coins"), 41);
  // Entries that loaded well are carried into the new file, although this store never set them.
  EXPECT_EQ(reloaded.GetString("name"), "ali");
}

// Root reads any file, so the case runs as an ordinary user. The new file must not take the
// unreadable one's mode, or every later start would find it unreadable again.
TEST(Preferences, UnreadableFileIsMovedAsideOnTheFirstSave) {
  KelTest::ScratchFolder dir;
  KelTest::RunAsOrdinaryUser(
      [&] {
        const fs::path file = dir / "prefs.json";
        WritePlain(file, R"({"ints": {"coins": 3}})");
        ASSERT_EQ(::chmod(file.c_str(), 0), 0);

        Warnings warnings;
        PreferenceStore store(file);
        EXPECT_FALSE(store.HasKey("coins"));
        ASSERT_EQ(warnings.messages().size(), 1u);
        EXPECT_NE(warnings.messages()[0].find("Permission denied"), std::string::npos);
        store.SetInt("coins", 4);
        // A new file normally asks for 0666, and a umask of 022 leaves 0644, the mode expected
        // below. The umask belongs to the whole process, so it is restored before the assertion,
        // which could leave the function early.
        const mode_t previous = ::umask(022);
        const bool saved = store.Save();
        ::umask(previous);
        ASSERT_TRUE(saved);

        struct stat info {};
        ASSERT_EQ(::stat(file.c_str(), &info), 0);
        // The mask keeps the permission bits and drops the file type that st_mode also carries.
        EXPECT_EQ(info.st_mode & 07777, 0644u);
        // The file set aside can still have mode 0, so it is made readable before its bytes are
        // compared.
        ASSERT_EQ(::chmod((dir / "prefs.json.damaged").c_str(), 0600), 0);
        EXPECT_EQ(ReadFile(dir / "prefs.json.damaged"), R"({"ints": {"coins": 3}})");
        EXPECT_EQ(PreferenceStore(file).GetInt("coins"), 4);
      },
      {dir.path()});
}

// A file that can be read but not written by its owner (0400) is replaced by a new file with
// a new file's mode, so the next save does not depend on what mode the player left it in.
TEST(Preferences, ASavedFileHasTheModeOfANewFile) {
  KelTest::ScratchFolder dir;
  const fs::path file = dir / "prefs.json";
  WritePlain(file, R"({"ints": {"coins": 3}})");
  ASSERT_EQ(::chmod(file.c_str(), 0400), 0);
  PreferenceStore store(file);
  EXPECT_EQ(store.GetInt("coins"), 3);
  store.SetInt("coins", 5);
  // Fixes the umask for the same reason as in the test above, so that 0644 does not depend on who
  // runs it.
  const mode_t previous = ::umask(022);
  const bool saved = store.Save();
  ::umask(previous);
  ASSERT_TRUE(saved);
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0644u);
  EXPECT_EQ(PreferenceStore(file).GetInt("coins"), 5);
}

// The disk fills while saving: the old file stays whole, the store stays dirty so the engine
// tries again, and the reason is logged once rather than every second.
TEST(Preferences, FailedSaveKeepsTheOldFileAndStaysDirty) {
  KelTest::ScratchFolder dir;
  const fs::path file = dir / "prefs.json";
  PreferenceStore store(file);
  store.SetInt("coins", 10);
  ASSERT_TRUE(store.Save());
  const auto saved = ReadFile(file);
  // 64 KiB of text cannot fit under the 4096-byte limit set below, so the save is bound to fail
  // partway.
  store.SetString("history", std::string(64 * 1024, 'h'));

  Warnings warnings;
  bool first = false;
  bool second = false;
  {
    // The limit ends with this scope. The results are kept in variables and checked afterwards, so
    // nothing the checks print falls under it.
    KelTest::FileSizeLimit limit(4096);
    first = store.Save();
    second = store.Save();
  }

  EXPECT_FALSE(first);
  EXPECT_FALSE(second);
  EXPECT_TRUE(store.dirty());
  // Both attempts must leave the earlier file, with coins at 10, the same byte for byte.
  EXPECT_EQ(ReadFile(file), saved);
  const auto messages = warnings.messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("File too large"), std::string::npos) << messages[0];

  // No value is set in between, so this save writes only because the store stayed dirty. The
  // reload below proves it, since a clean store would also return true without writing.
  EXPECT_TRUE(store.Save());
  EXPECT_FALSE(store.dirty());
  EXPECT_EQ(PreferenceStore(file).GetString("history").size(), 64u * 1024);
}

TEST(Preferences, TextThatIsNotUtf8StillSaves) {
  KelTest::ScratchFolder dir;
  PreferenceStore store(dir / "prefs.json");
  // The literal is split because "b" is a hex digit and would be read as part of the escape. The
  // byte 0xFF never occurs in UTF-8; it comes back as the three bytes EF BF BD, the replacement
  // character U+FFFD.
  store.SetString("name",
                  "a\xff"
                  "b");
  ASSERT_TRUE(store.Save());
  EXPECT_EQ(PreferenceStore(dir / "prefs.json").GetString("name"),
            "a\xEF\xBF\xBD"
            "b");
}

TEST(Preferences, SaveCreatesAMissingFolder) {
  KelTest::ScratchFolder dir;
  // Two folder levels are missing, so creating just the last one would not be enough.
  PreferenceStore store(dir / "not" / "yet" / "prefs.json");
  store.SetInt("a", 1);
  ASSERT_TRUE(store.Save());
  EXPECT_EQ(PreferenceStore(dir / "not" / "yet" / "prefs.json").GetInt("a"), 1);
}

TEST(Prefs, WorksOnTheCurrentStoreAndDefaultsWithoutOne) {
  KelTest::ScratchFolder dir;
  // Clears the current store first, so the outcome does not depend on tests that ran earlier.
  PreferenceStore::SetCurrent(nullptr);
  {
    Warnings warnings;
    EXPECT_EQ(Prefs::GetInt("coins", 3), 3);
    EXPECT_EQ(Prefs::GetFloat("volume", 0.5f), 0.5f);
    EXPECT_EQ(Prefs::GetString("lang", "en"), "en");
    EXPECT_FALSE(Prefs::HasKey("coins"));
    Prefs::SetInt("coins", 1);
    Prefs::SetString("lang", "fa");
    Prefs::DeleteAll();
    EXPECT_FALSE(Prefs::Save());
    // The eight calls above log a single warning between them.
    EXPECT_EQ(warnings.messages().size(), 1u);
    // The earlier SetInt had nowhere to go and is not remembered, so the fallback comes back.
    EXPECT_EQ(Prefs::GetInt("coins", 3), 3);
  }
  {
    PreferenceStore store(dir / "prefs.json");
    // The facade gets the address of a local, so the store must stop being current by the time
    // this scope ends.
    PreferenceStore::SetCurrent(&store);
    Prefs::SetInt("coins", 9);
    Prefs::SetFloat("volume", 0.25f);
    Prefs::SetString("lang", "fa");
    // Read from the store itself, to show that the facade keeps no values of its own.
    EXPECT_EQ(store.GetInt("coins"), 9);
    EXPECT_EQ(Prefs::GetFloat("volume"), 0.25f);
    EXPECT_TRUE(Prefs::dirty());
    EXPECT_TRUE(Prefs::Save());
    EXPECT_FALSE(store.dirty());
    Prefs::DeleteKey("coins");
    EXPECT_FALSE(store.HasKey("coins"));
  }
  // The store is gone; the facade must not reach it.
  EXPECT_EQ(PreferenceStore::current(), nullptr);
  // The store held "fa", so "en" shows that the facade is back to defaults. The saved file still
  // has "fa".
  EXPECT_EQ(Prefs::GetString("lang", "en"), "en");
  EXPECT_EQ(PreferenceStore(dir / "prefs.json").GetString("lang"), "fa");
}

}  // namespace
