/*
 * Checks the storage layer against a real data folder: how keys become file names, which bytes a
 * save puts on disk, what a load returns for missing, damaged or unreadable files, and how failed
 * saves and clearing behave. Tests typically write through LocalStorage, inspect the disk with
 * FileOf, Deciphered and Entries, then load again, so the format is pinned from both sides.
 * Damaged files come from a table that feeds one parameterised test. Log captures begin after the
 * setup whose messages must not count, since several tests expect exactly one reported problem.
 */
#include "framework/storage/LocalStorage.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FileSizeLimit.h"

#include "LogCapture.h"
#include "SceneFixture.h"
#include "framework/core/Core.h"
#include "framework/core/StaticConfig.h"
#include "framework/storage/CryptoInt.h"
#include "platform/device/Application.h"
#include "platform/files/Files.h"

namespace {

namespace fs = std::filesystem;
using Corvix::Core;
using Corvix::CryptoInt;
using Corvix::LoadStatus;
using Corvix::LocalStorage;

// Declaration order matters here: the list given to KEL_FIELDS sets the order of members in the
// JSON, which a later test compares as exact text. Reordering or adding a field means changing
// that expected text too.
struct Player {
  std::string name;
  int level = 1;
  std::vector<int> scores;
  CryptoInt gems;
  std::map<std::string, std::string> keyValues;
  KEL_FIELDS(name, level, scores, gems, keyValues)

  bool operator==(const Player& o) const {
    // Compares the three stored parts of gems instead of Value(). A CryptoInt whose parts disagree
    // reads as 0, so comparing values would let a corrupted one pass for a real zero.
    return name == o.name && level == o.level && scores == o.scores && gems.k == o.gems.k &&
           gems.v == o.gems.v && gems.c == o.gems.c && keyValues == o.keyValues;
  }
};

void PrintTo(const Player& p, std::ostream* os) {
  *os << "Player{" << p.name << ", level " << p.level << ", gems " << p.gems.Value() << "}";
}

// UTF-8 written as bytes, including two-byte and four-byte sequences. A hex escape swallows any
// hex digit that follows it, so a letter placed directly after one must lie outside a to f.
const std::string kNonAscii = "\xC3\x9Cn\xC3\xAF \xD8\xA8\xD8\xB3\xDA\xA9\xD8\xAA \xF0\x9F\x8F\x80";

Player SomePlayer() {
  // The quotes and the newline force JSON escaping, and 2147483647 is the largest 32-bit int, so a
  // round trip through a narrower or inexact number would show.
  return Player{kNonAscii + " \"quoted\"\n",
                14,
                {3, -2, 2147483647},
                CryptoInt(1200),
                {{"Ball3", "1"}, {"k\xC3\xA9y", "v"}}};
}

std::string Text(const std::vector<uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

std::vector<uint8_t> Bytes(std::string_view text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

std::set<std::string> Entries(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

class LocalStorageTest : public KelTest::SceneFixture {
 protected:
  fs::path FileOf(const std::string& key) const { return dataDir() / LocalStorage::FileName(key); }
  // A missing file is recorded as a test failure, and the empty fallback then lets the call finish
  // instead of dereferencing an empty optional.
  std::string Deciphered(const std::string& key) const {
    const auto bytes = Platform::Files::ReadFile(FileOf(key));
    EXPECT_TRUE(bytes.has_value()) << "no file for " << key;
    return Text(Core::Decrypt(Bytes(bytes.value_or(""))));
  }
  // Bypasses LocalStorage, so the bytes land exactly as given; callers that want a decipherable
  // file must pass them through Sealed first.
  void WriteRaw(const std::string& key, const std::vector<uint8_t>& bytes) {
    std::ofstream out(FileOf(key), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }
};

TEST_F(LocalStorageTest, NamesAreBase64OfTheCipherWithFourFixedLetters) {
  // Worked out independently (standard Base64 of the bytes plus the test key), and pinned:
  // these names are the files on every installation, they must never change.
  struct Case {
    std::string key, string, name;
  };
  // The cases cover each Base64 padding length: 12 key bytes need none, 7 need two '=' and 8 need
  // one. Comparing string with name shows the replacements: '+' becomes p, '/' becomes s and '='
  // becomes e. Those are ordinary Base64 letters as well, so a name cannot be turned back into its
  // key with certainty; only the string form is decoded below.
  for (const Case& c :
       {Case{"", "", ""}, Case{"Profile.Data", "Wt3U35bS1KBx1dnU", "Wt3U35bS1KBx1dnU"},
        Case{"Config1", "TdrT35bNoA==", "TdrT35bNoAee"},
        Case{"\xF0\x9F\x8F\x80\xF0\x9F\x8F\x80", "+gr0+R0F/vI=", "pgr0pR0FsvIe"}}) {
    EXPECT_EQ(LocalStorage::EncryptString(c.key), c.string) << c.key;
    EXPECT_EQ(LocalStorage::EncryptName(c.key), c.name) << c.key;
  }
  // An empty key is allowed and leaves just the extension as the file name.
  EXPECT_EQ(LocalStorage::FileName(""), ".corvix");

  // Over many keys every character a name cannot carry shows up before the replacement and
  // never after it; every length of padding is met and undone.
  std::set<char> replaced;
  // Each key gets i % 7 extra characters, alternating two and four bytes, to vary its length
  // modulo 3. For i = 5 that is 5 + 2 + 4 + 2 + 4 + 2 = 19 bytes, which needs two '='; i = 14
  // stays at 6 bytes and needs none.
  for (int i = 0; i < 400; ++i) {
    std::string key = "Key." + std::to_string(i);
    for (int n = 0; n < i % 7; ++n)
      key += n % 2 ? "\xF0\x9F\x8F\x80" : "\xD0\xBA";
    const std::string encoded = LocalStorage::EncryptString(key);
    for (char ch : encoded) {
      if (ch == '+' || ch == '/' || ch == '=')
        replaced.insert(ch);
    }
    EXPECT_EQ(LocalStorage::DecryptString(encoded), key);
    const std::string name = LocalStorage::EncryptName(key);
    EXPECT_EQ(name.size(), encoded.size());
    EXPECT_EQ(name.find_first_of("+/=."), std::string::npos) << name;
  }
  // Guards the loop itself: if one of these characters had not turned up, the check that names
  // never contain it would have proved nothing.
  EXPECT_EQ(replaced, (std::set<char>{'+', '/', '='}));
  // Malformed input yields an empty optional: the first has a length that is not a multiple of
  // four, the second a character outside the Base64 alphabet.
  EXPECT_FALSE(LocalStorage::DecryptString("abc").has_value());
  EXPECT_FALSE(LocalStorage::DecryptString("ab!d").has_value());
}

TEST_F(LocalStorageTest, RecordsRoundTripUnderAnyKey) {
  const Player player = SomePlayer();
  const std::vector<Player> list{player, Player{"second", 2, {}, CryptoInt(-5), {}}};
  // Some keys hold '/', '.', '+' or '=', which would make folders or clash with the extension if a
  // key were used as a file name directly.
  for (const std::string key :
       {"", "Profile.Data", "Corvix.Timer", "\xD0\xBA/\xC3\xBC \xF0\x9F\x8F\x80", "a.b+c/d=e"}) {
    ASSERT_TRUE(LocalStorage::SetObject(key, player)) << key;
    const auto typed = LocalStorage::LoadObject<Player>(key);
    EXPECT_EQ(typed.status, LoadStatus::Loaded) << key;
    EXPECT_EQ(typed.value, player) << key;
    EXPECT_EQ(typed.value.gems.Value(), 1200);

    // Reuses the key with another type, so the save has to replace the record completely; the bare
    // save below then replaces the list.
    ASSERT_TRUE(LocalStorage::SetObject(key, list));
    EXPECT_EQ(LocalStorage::GetObject<std::vector<Player>>(key, {}), list) << key;

    ASSERT_TRUE(LocalStorage::SetBareObject(key, player));
    EXPECT_EQ(LocalStorage::GetBareObject(key, Player{}), player) << key;
  }
  // One file per key, nothing else left behind by the writes.
  std::set<std::string> objectFiles;
  for (const auto& name : Entries(dataDir())) {
    if (name.ends_with(".corvix"))
      objectFiles.insert(name);
  }
  // Five keys were each saved three times, so five files show that a later save overwrites its
  // predecessor.
  EXPECT_EQ(objectFiles.size(), 5u);
  EXPECT_TRUE(objectFiles.contains(".corvix"));
}

TEST_F(LocalStorageTest, FileIsTheEncipheredCompactJsonInDeclarationOrder) {
  const Player player = SomePlayer();
  ASSERT_TRUE(LocalStorage::SetObject("Profile.Data", player));
  // The k and v parts belong to this particular CryptoInt, so they are taken from the object; only
  // the plain copy c can be written out as a literal.
  const std::string gems = "{\"k\":" + std::to_string(player.gems.k) +
                           ",\"v\":" + std::to_string(player.gems.v) + ",\"c\":1200}";
  const std::string record = "{\"name\":\"" + kNonAscii +
                             " \\\"quoted\\\"\\n\",\"level\":14,\"scores\":[3,-2,2147483647],"
                             "\"gems\":" +
                             gems + ",\"keyValues\":{\"Ball3\":\"1\",\"k\xC3\xA9y\":\"v\"}}";
  EXPECT_EQ(Deciphered("Profile.Data"), "{\"obj\":" + record + "}");

  // Enciphered whole: same length, and not the text itself.
  const auto raw = Platform::Files::ReadFile(FileOf("Profile.Data"));
  ASSERT_TRUE(raw.has_value());
  // The wrapper adds 8 characters, 7 for the opening {"obj": and 1 for the closing brace, and
  // enciphering adds none.
  EXPECT_EQ(raw->size(), record.size() + 8);
  EXPECT_EQ(raw->find("name"), std::string::npos);

  ASSERT_TRUE(LocalStorage::SetBareObject("Profile.Data", player));
  EXPECT_EQ(Deciphered("Profile.Data"), record);

  ASSERT_TRUE(LocalStorage::SetObject("Corvix.Timer", std::vector<int>{4, 5}));
  EXPECT_EQ(Deciphered("Corvix.Timer"), "{\"obj\":[4,5]}");
  ASSERT_TRUE(LocalStorage::SetObject("Corvix.Timer", std::vector<int>{}));
  // An empty list is written out as [] and not dropped, so it can be told apart from a file
  // without the wrapper's member.
  EXPECT_EQ(Deciphered("Corvix.Timer"), "{\"obj\":[]}");
}

// A first start, with nothing saved yet, is a normal state: NoFile has to stay distinct from
// Damaged and must not log a problem.
TEST_F(LocalStorageTest, NoFileGivesTheDefaultQuietly) {
  KelTest::LogCapture log;
  EXPECT_EQ(LocalStorage::LoadObject<Player>("Never.Written").status, LoadStatus::NoFile);
  const Player fallback{"default", 9, {1}, CryptoInt(3), {}};
  EXPECT_EQ(LocalStorage::GetObject("Never.Written", fallback), fallback);
  EXPECT_EQ(LocalStorage::GetBareObject("Never.Written", fallback), fallback);
  EXPECT_EQ(LocalStorage::LoadData("missing/file.bin").status, LoadStatus::NoFile);
  EXPECT_TRUE(log.Problems().empty());
}

// One way of spoiling a saved object, with the status a load must then report. The make function
// runs inside the test, when the file already exists, and receives its enciphered bytes so that it
// can derive a variant from them.
struct BadFile {
  const char* name;
  LoadStatus expected;
  // Puts something other than a good object file at `file`.
  std::function<void(const fs::path& file, const std::vector<uint8_t>& good)> make;
};

void PrintTo(const BadFile& c, std::ostream* os) {
  *os << c.name;
}

void WriteBytes(const fs::path& file, const std::vector<uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// Enciphers text correctly, so that a case built on it fails because of its content and not
// because of the cipher.
std::vector<uint8_t> Sealed(std::string_view text) {
  return Core::Encrypt(Bytes(text));
}

const BadFile kBadFiles[] = {
    {"Empty", LoadStatus::Damaged, [](const fs::path& f, const auto&) { WriteBytes(f, {}); }},
    {"Truncated", LoadStatus::Damaged,
     [](const fs::path& f, const auto& good) {
       WriteBytes(f, std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2));
     }},
    {"NotJson", LoadStatus::Damaged,
     [](const fs::path& f, const auto&) { WriteBytes(f, Sealed("secret-text not json")); }},
    {"OtherCipherKey", LoadStatus::Damaged,
     [](const fs::path& f, const auto& good) {
       // Recovers the plain text, then adds a different repeating key byte by byte, wrapping at
       // 256. The opening '{' (123) plus 'a' (97) is stored as 220.
       const std::string otherKey = "another game's key";
       std::vector<uint8_t> bytes = Core::Decrypt(good);
       for (size_t i = 0; i < bytes.size(); ++i)
         bytes[i] = static_cast<uint8_t>(bytes[i] + otherKey[i % otherKey.size()]);
       WriteBytes(f, bytes);
     }},
    {"NotEnciphered", LoadStatus::Damaged,
     [](const fs::path& f, const auto& good) { WriteBytes(f, Core::Decrypt(good)); }},
    {"NoWrapper", LoadStatus::Damaged,
     [](const fs::path& f, const auto&) { WriteBytes(f, Sealed("{\"name\":\"secret-text\"}")); }},
    {"WrongKind", LoadStatus::Damaged,
     [](const fs::path& f, const auto&) { WriteBytes(f, Sealed("{\"obj\":[\"secret-text\"]}")); }},
    {"FolderInTheWay", LoadStatus::Unreadable,
     [](const fs::path& f, const auto&) {
       // The saved file has to go first, since a folder cannot be created where a regular file of
       // that name exists.
       fs::remove(f);
       fs::create_directory(f);
       WriteBytes(f / "inside", Bytes("secret-text"));
     }},
};

class LocalStorageBadFile : public LocalStorageTest,
                            public ::testing::WithParamInterface<BadFile> {};

TEST_P(LocalStorageBadFile, GivesAFailureTheCallerCanActOnAndKeepsTheFile) {
  const std::string key = "Profile.Data";
  ASSERT_TRUE(LocalStorage::SetObject(key, SomePlayer()));
  // The good bytes are read as an argument, before make runs and overwrites the file they come
  // from.
  GetParam().make(FileOf(key), Bytes(*Platform::Files::ReadFile(FileOf(key))));
  const auto before = Platform::Files::ReadFile(FileOf(key));

  KelTest::LogCapture log;
  const auto result = LocalStorage::LoadObject<Player>(key);
  EXPECT_EQ(result.status, GetParam().expected);
  EXPECT_FALSE(result);
  // A failed load hands back a default-built record, with nothing half-filled. The comparison
  // works because a default CryptoInt has a fixed zero key.
  EXPECT_EQ(result.value, Player{});
  const auto problems = log.Problems();
  ASSERT_EQ(problems.size(), 1u);
  // A damaged file is reported by its quoted key, an unreadable one with the file error text.
  EXPECT_NE(problems[0].find(GetParam().expected == LoadStatus::Damaged ? "\"" + key + "\""
                                                                        : "Can't read file: "),
            std::string::npos)
      << problems[0];
  // Log text can travel further than the save does, so the message must quote neither the file's
  // contents nor the key material; "quoted" is part of the saved player's name.
  for (const char* secret : {"secret-text", "key-for-tests", "salt-for-tests", "quoted"})
    EXPECT_EQ(problems[0].find(secret), std::string::npos) << problems[0];

  const Player fallback{"fallback", 2, {}, CryptoInt(7), {}};
  EXPECT_EQ(LocalStorage::GetObject(key, fallback), fallback);
  // Reading never repairs or removes what it could not use.
  EXPECT_EQ(Platform::Files::ReadFile(FileOf(key)), before);
  // Equal results above could also be two failed reads, as with a folder, so the entry itself is
  // checked too.
  EXPECT_TRUE(fs::exists(FileOf(key)));
}

// The case name becomes part of the test name, where GoogleTest accepts only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(LocalStorage, LocalStorageBadFile, ::testing::ValuesIn(kBadFiles),
                         [](const auto& info) { return std::string(info.param.name); });

// Unlike the WrongKind case, where the whole value has the wrong shape, a single bad member does
// not fail the load: level is text here and keeps its initial 1, and the unknown member is
// ignored.
TEST_F(LocalStorageTest, FieldsOfTheWrongShapeKeepDefaultsButTheRestLoads) {
  WriteRaw("Profile.Data",
           Sealed("{\"obj\":{\"name\":\"kept\",\"level\":\"fourteen\",\"extra\":1}}"));
  const auto result = LocalStorage::LoadObject<Player>("Profile.Data");
  EXPECT_EQ(result.status, LoadStatus::Loaded);
  EXPECT_EQ(result.value.name, "kept");
  EXPECT_EQ(result.value.level, 1);
}

TEST_F(LocalStorageTest, RawFilesLiveUnderTheDataFolder) {
  // Zero bytes, 10 and 13 would expose text-mode translation or handling as a C string. Raw data
  // is stored as it is, without the cipher or the wrapper.
  std::vector<uint8_t> bytes{0, 1, 255, 10, 13, 0};
  ASSERT_TRUE(LocalStorage::SaveData("nested/deeper/blob.bin", bytes));
  EXPECT_EQ(Platform::Files::ReadFile(dataDir() / "nested/deeper/blob.bin"), Text(bytes));
  const auto loaded = LocalStorage::LoadData("nested/deeper/blob.bin");
  EXPECT_EQ(loaded.status, LoadStatus::Loaded);
  EXPECT_EQ(loaded.value, bytes);
  ASSERT_TRUE(LocalStorage::SaveData("nested/deeper/blob.bin", {}));
  // Empty raw data is a valid result, whereas an empty object file counts as Damaged.
  EXPECT_EQ(LocalStorage::LoadData("nested/deeper/blob.bin").status, LoadStatus::Loaded);
  EXPECT_TRUE(LocalStorage::LoadData("nested/deeper/blob.bin").value.empty());
}

// The disk fills up half-way through a save: the caller hears of it and the previous save is
// still there, whole.
TEST_F(LocalStorageTest, FailedSaveIsReportedAndKeepsThePreviousFile) {
  const Player previous = SomePlayer();
  ASSERT_TRUE(LocalStorage::SetObject("Profile.Data", previous));
  const auto entries = Entries(dataDir());
  Player larger = previous;
  // 64 KiB in one field takes the save far beyond the 4096-byte limit set below, so the write
  // breaks off part-way.
  larger.name.assign(64 * 1024, 'n');

  KelTest::LogCapture log;
  bool saved = false;
  {
    // The limit covers the save alone and is lifted at the end of the block, before the checks and
    // the second save need to write normally.
    KelTest::FileSizeLimit limit(4096);
    saved = LocalStorage::SetObject("Profile.Data", larger);
  }

  EXPECT_FALSE(saved);
  const auto problems = log.Problems();
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("Can't save the file: "), std::string::npos) << problems[0];
  // This is the system's text for the error a write gets at the size limit, so the cause must
  // reach the log.
  EXPECT_NE(problems[0].find("File too large"), std::string::npos) << problems[0];
  EXPECT_EQ(LocalStorage::GetObject("Profile.Data", Player{}), previous);
  EXPECT_EQ(Entries(dataDir()), entries) << "a temporary file was left behind";

  // The same save now succeeds, which shows that the limit caused the failure and that it left
  // nothing blocking a retry.
  ASSERT_TRUE(LocalStorage::SetObject("Profile.Data", larger));
  EXPECT_EQ(LocalStorage::GetObject("Profile.Data", Player{}), larger);

  // A folder where the file should be: refused, reported, the folder untouched.
  fs::create_directories(FileOf("Blocked") / "inside");
  EXPECT_FALSE(LocalStorage::SetObject("Blocked", previous));
  EXPECT_FALSE(LocalStorage::SaveData(LocalStorage::FileName("Profile.Data") + "/no", {}))
      << "a file in the way of the folder";
  EXPECT_TRUE(fs::is_directory(FileOf("Blocked") / "inside"));
}

// Root deletes anything, so the clearing runs with the effective user "nobody" there: a folder
// without write permission then really resists, as it would for the player.
class RunWithoutRoot {
 public:
  // Only the effective user changes, so the process keeps the right to become root again. When the
  // tests do not run as root, or the switch fails, dropped_ is false and the destructor does
  // nothing.
  RunWithoutRoot() : dropped_(::geteuid() == 0 && ::seteuid(65534) == 0) {}
  ~RunWithoutRoot() {
    if (dropped_ && ::seteuid(0) != 0)
      ADD_FAILURE() << "could not become root again";
  }
  RunWithoutRoot(const RunWithoutRoot&) = delete;
  RunWithoutRoot& operator=(const RunWithoutRoot&) = delete;

 private:
  bool dropped_;
};

TEST_F(LocalStorageTest, ClearDataDeletesEverythingItCanAndReportsWhatItCannot) {
  ASSERT_TRUE(LocalStorage::SetObject("Profile.Data", SomePlayer()));
  ASSERT_TRUE(LocalStorage::SetObject("Corvix.Timer", std::vector<int>{1}));
  // The two folders sort before and after "locked", so clearing that gave up at the first failure
  // in name order would leave one behind.
  ASSERT_TRUE(LocalStorage::SaveData("a-folder/deep/file.bin", Bytes("x")));
  ASSERT_TRUE(LocalStorage::SaveData("z-folder/file.bin", Bytes("y")));
  const fs::path cache = Platform::Application::temporaryCachePath();
  fs::create_directories(cache / "videos");
  WriteBytes(cache / "videos" / "ad.mp4", Bytes("v"));
  WriteBytes(cache / "loose.tmp", Bytes("c"));
  const fs::path locked = dataDir() / "locked";
  fs::create_directory(locked);
  WriteBytes(locked / "stuck.bin", Bytes("s"));
  // Everything may be deleted by anyone, except what is inside "locked".
  for (const auto& entry : fs::recursive_directory_iterator(dataDir())) {
    // Deleting an entry needs write permission on the folder holding it, not on the entry, so
    // opening the folders is enough.
    if (entry.is_directory())
      fs::permissions(entry.path(), fs::perms::all);
  }
  fs::permissions(dataDir(), fs::perms::all);
  // Must follow the loop above, which would otherwise open this folder again. Read and execute let
  // it be listed, but without write permission stuck.bin cannot be removed.
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read |
                              fs::perms::others_exec);

  KelTest::LogCapture log;
  bool cleared = true;
  {
    RunWithoutRoot guard;
    cleared = LocalStorage::ClearData();
  }
  // Runs after the guard has restored the user, and gives back the write permission that the
  // removal further down needs.
  fs::permissions(locked, fs::perms::owner_all, fs::perm_options::add);

  EXPECT_FALSE(cleared);
  const auto problems = log.Problems();
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("locked"), std::string::npos) << problems[0];
  EXPECT_TRUE(fs::exists(locked / "stuck.bin"));
  EXPECT_EQ(LocalStorage::LoadObject<Player>("Profile.Data").status, LoadStatus::NoFile);
  EXPECT_EQ(LocalStorage::LoadObject<std::vector<int>>("Corvix.Timer").status, LoadStatus::NoFile);
  std::set<std::string> left = Entries(dataDir());
  left.erase(cache.filename().string());  // asking for the cache folder makes it again
  EXPECT_EQ(left, std::set<std::string>{"locked"});
  EXPECT_TRUE(!fs::exists(cache) || fs::is_empty(cache));

  // With nothing in the way it succeeds.
  fs::remove_all(locked);
  EXPECT_TRUE(LocalStorage::ClearData());
}

// A configuration asset keeps its companion data under its name and version.
struct CompanionData {
  std::string note;
  CryptoInt count;
  KEL_FIELDS(note, count)
};

// The key joins kAssetName and the version, so version 7 gives "Core7"; the type name plays no
// part in it.
struct CompanionConfig : Corvix::StaticConfig<CompanionConfig, CompanionData> {
  static constexpr const char* kTypeName = "Corvix.Core";
  static constexpr const char* kAssetName = "Core";
};

TEST_F(LocalStorageTest, ConfigurationDataLivesUnderTheAssetNameAndVersion) {
  EXPECT_EQ(CompanionConfig::LoadData(CompanionData{"default", 3}).note, "default");
  CompanionConfig::Instance().version = 7;
  EXPECT_EQ(CompanionConfig::DataKey(), "Core7");
  ASSERT_TRUE(CompanionConfig::SaveData(CompanionData{"saved", 41}));
  EXPECT_TRUE(fs::exists(FileOf("Core7")));
  // Searching backwards from position 0 can match only at the start, so this is a prefix test. It
  // stops before the value of k, which is not known in advance.
  EXPECT_EQ(Deciphered("Core7").rfind("{\"obj\":{\"note\":\"saved\",\"count\":{\"k\":", 0), 0u);
  const CompanionData loaded = CompanionConfig::LoadData(CompanionData{"default", 3});
  EXPECT_EQ(loaded.note, "saved");
  EXPECT_EQ(loaded.count.Value(), 41);
  // Another version of the asset starts from its default again.
  CompanionConfig::Instance().version = 8;
  EXPECT_EQ(CompanionConfig::LoadData(CompanionData{"default", 3}).note, "default");
}

}  // namespace
