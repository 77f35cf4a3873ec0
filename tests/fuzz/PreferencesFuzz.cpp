// The preferences file of the data folder. Whatever it holds, the store opens, saves, and
// the saved file reopens with every value the store had; a file that was not taken in whole
// is first kept, byte for byte, as "<name>.damaged".
#include <bit>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>

#include "FuzzSupport.h"
#include "platform/files/Files.h"
#include "platform/prefs/Preferences.h"
#include "platform/serialize/Json.h"

namespace {

using KelFuzz::Expect;
namespace fs = std::filesystem;

// Every key the file names in any section, so both stores are asked about the same ones.
std::set<std::string> NamedKeys(std::string_view text) {
  std::set<std::string> keys;
  const Platform::Json doc = Platform::Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!doc.is_object())
    return keys;
  for (const auto& [section, entries] : doc.items()) {
    if (!entries.is_object())
      continue;
    for (const auto& [key, value] : entries.items())
      keys.insert(key);
  }
  return keys;
}

size_t DamagedCopies(const fs::path& folder) {
  size_t count = 0;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec))
    count += entry.path().filename().string().find(".damaged") != std::string::npos;
  return count;
}

void ExpectSameValue(const Platform::PreferenceStore& a, const Platform::PreferenceStore& b,
                     const std::string& key) {
  Expect(a.HasKey(key) == b.HasKey(key), "a key is there after the save or was not before");
  Expect(a.GetInt(key, -7) == b.GetInt(key, -7), "an int reads back the same");
  const float fa = a.GetFloat(key, -7.5f);
  const float fb = b.GetFloat(key, -7.5f);
  Expect(std::bit_cast<uint32_t>(fa) == std::bit_cast<uint32_t>(fb), "a float reads back the same");
  Expect(a.GetString(key, "\x01") == b.GetString(key, "\x01"), "a string reads back the same");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = KelFuzz::AsText(data, size);
  // An empty folder each time: kept damaged copies would pile up otherwise.
  static const fs::path folder = KelFuzz::ScratchFolder() / "prefs";
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec))
    fs::remove(entry.path(), ec);
  fs::create_directories(folder, ec);
  const fs::path file = folder / "prefs.json";
  Expect(Platform::Files::WriteFileAtomically(file, text), "the file is written");

  Platform::PreferenceStore first(file);
  first.SetString("fuzz.saved", "yes");
  Expect(first.Save(), "the store saves");
  Expect(!first.dirty(), "a saved store is clean");

  const fs::path damaged = folder / "prefs.json.damaged";
  if (fs::exists(damaged, ec)) {
    const auto kept = Platform::Files::ReadFile(damaged);
    Expect(kept && *kept == text, "the damaged file is kept byte for byte");
  }

  Platform::PreferenceStore second(file);
  Expect(!second.dirty(), "a store just opened is clean");
  std::set<std::string> keys = NamedKeys(text);
  keys.insert("fuzz.saved");
  for (const std::string& key : keys)
    ExpectSameValue(first, second, key);

  // A file the store wrote itself is never taken for a damaged one.
  const size_t keptBefore = DamagedCopies(folder);
  second.SetString("fuzz.saved", "again");
  Expect(second.Save(), "the store saves again");
  Expect(DamagedCopies(folder) == keptBefore, "our own file is never kept as damaged");
  return 0;
}
