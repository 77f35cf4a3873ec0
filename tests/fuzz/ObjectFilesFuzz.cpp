// The enciphered object files of the data folder, read as the player profile is. An input
// starting with "R" is the file's bytes as found on disk; any other input is the JSON text
// inside, enciphered here first, so the fuzzer explores the record as well as the cipher.
// A profile read from a file and saved again reads back as the same record.
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "framework/core/Core.h"
#include "framework/storage/LocalStorage.h"
#include "game/profile/Profile.h"

namespace {

using Corvix::LoadStatus;
using Corvix::LocalStorage;
using KelFuzz::Expect;

constexpr const char* kKey = "Profile.Data";

std::vector<uint8_t> FileBytes(const uint8_t* data, size_t size) {
  if (size > 0 && data[0] == 'R')
    return {data + 1, data + size};
  return Corvix::Core::Encrypt({data, size});
}

void CheckProfileRoundTrip(const Platform::Json& stored) {
  Kel::Model::ProfileModel record;
  if (!record.FromJson(stored))
    return;
  const Platform::Json written = record.ToJson();
  Expect(LocalStorage::WriteJson(kKey, written), "the profile is saved");
  const auto again = LocalStorage::ReadJson(kKey);
  Expect(again.status == LoadStatus::Loaded, "a saved profile loads");
  Expect(again.value == written, "a saved profile reads back as written");
  Kel::Model::ProfileModel reread;
  Expect(reread.FromJson(again.value), "a saved profile is a record");
  std::string before;
  std::string after;
  record.Snapshot(before);
  reread.Snapshot(after);
  Expect(before == after, "the record read back equals the one saved");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  KelFuzz::SharedEngine();
  const std::vector<uint8_t> bytes = FileBytes(data, size);
  Expect(LocalStorage::SaveData(LocalStorage::FileName(kKey), bytes), "the file is written");

  const auto stored = LocalStorage::ReadJson(kKey);
  Expect(stored.status == LoadStatus::Loaded || stored.status == LoadStatus::Damaged,
         "a readable file is loaded or damaged");
  if (bytes.empty())
    Expect(stored.status == LoadStatus::Damaged, "an empty file is damaged");
  LocalStorage::LoadObject<Kel::Model::ProfileModel>(kKey);
  if (stored.loaded())
    CheckProfileRoundTrip(stored.value);

  // The same cipher names the files: text goes through it and back unchanged.
  const std::string text(KelFuzz::AsText(data, size));
  const auto back = LocalStorage::DecryptString(LocalStorage::EncryptString(text));
  Expect(back && *back == text, "text enciphered and deciphered is unchanged");
  LocalStorage::DecryptString(text);
  return 0;
}
