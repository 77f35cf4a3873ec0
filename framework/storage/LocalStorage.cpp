/*
 * Turns values into enciphered files and back. A write dumps JSON to text, enciphers it through
 * Core and passes the bytes to SaveData; a read goes through LoadData, Core::Decrypt and the
 * parser, and the first stage that fails ends it with a status. Both directions find the file by
 * enciphering the key again, so the same key must give the same name on every run. No state is
 * kept here between calls.
 */
#include "framework/storage/LocalStorage.h"

#include <openssl/evp.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "framework/core/Core.h"
#include "platform/device/Application.h"
#include "platform/files/Files.h"
#include "platform/log/Log.h"

namespace Corvix {
namespace {

namespace fs = std::filesystem;

// The folder's own name is whatever the platform gives; only what follows is ours.
fs::path DataPath(std::string_view path) {
  std::string full = Platform::Application::persistentDataPath();
  full += '/';
  full.append(path);
  return fs::path(full);
}

// The span borrows the text's memory, so the string must outlive it; WriteJson holds its dump in a
// local for this reason.
std::span<const uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Deletes one entry of a folder being cleared; a symbolic link goes itself, never what it
// points to.
bool Delete(const fs::directory_entry& entry, bool folder) {
  // With an error_code these calls report a failed deletion instead of throwing, so one stuck
  // entry does not end the clearing.
  std::error_code ec;
  if (folder) {
    fs::remove_all(entry.path(), ec);
  } else {
    fs::remove(entry.path(), ec);
  }
  if (ec) {
    Platform::Log::Error("[Storage] Can't delete " + entry.path().string() + ": " + ec.message());
    return false;
  }
  return true;
}

// Files first, then folders, the order the clearing has always had.
bool ClearFolder(const fs::path& folder) {
  std::error_code ec;
  // A folder that does not exist has nothing to clear and counts as success.
  if (!fs::is_directory(folder, ec))
    return true;
  // Entries are gathered before any is deleted, so the folder does not change under the iterator.
  std::vector<fs::directory_entry> files;
  std::vector<fs::directory_entry> folders;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    // The type is read without following links, so a link to a folder lands among the files. Its
    // error is kept apart from ec, which would end the loop.
    std::error_code typeError;
    const bool isFolder = fs::is_directory(it->symlink_status(typeError));
    (isFolder ? folders : files).push_back(*it);
  }
  bool ok = true;
  if (ec) {
    Platform::Log::Error("[Storage] Can't list " + folder.string() + ": " + ec.message());
    ok = false;
  }
  // Delete stands left of && so that it still runs once ok is false.
  for (const auto& entry : files)
    ok = Delete(entry, false) && ok;
  for (const auto& entry : folders)
    ok = Delete(entry, true) && ok;
  return ok;
}

}  // namespace

std::string LocalStorage::EncryptString(std::string_view value) {
  const std::vector<uint8_t> bytes = Core::Encrypt(AsBytes(value));
  // EVP_EncodeBlock takes an int length; whole groups of three bytes encode independently.
  constexpr size_t kChunk = 3 * 1024;
  std::string out;
  // Four characters for every started group of three bytes: 10 bytes give (10 + 2) / 3 * 4 = 16.
  out.reserve((bytes.size() + 2) / 3 * 4);
  // The extra byte holds the terminating NUL that EVP_EncodeBlock writes but does not count.
  unsigned char encoded[kChunk / 3 * 4 + 1];
  // Only the last chunk can be other than a multiple of three, so padding appears only at the end:
  // 5000 bytes go as 3072 and 1928, giving 4096 + 2572 characters.
  for (size_t at = 0; at < bytes.size(); at += kChunk) {
    const size_t count = std::min(kChunk, bytes.size() - at);
    const int written = EVP_EncodeBlock(encoded, bytes.data() + at, static_cast<int>(count));
    out.append(reinterpret_cast<const char*>(encoded), static_cast<size_t>(written));
  }
  return out;
}

std::optional<std::string> LocalStorage::DecryptString(std::string_view text) {
  if (text.size() % 4 != 0)
    return std::nullopt;
  std::vector<uint8_t> decoded(text.size() / 4 * 3);
  if (!text.empty()) {
    const int length =
        EVP_DecodeBlock(decoded.data(), reinterpret_cast<const unsigned char*>(text.data()),
                        static_cast<int>(text.size()));
    if (length < 0)
      return std::nullopt;
    // EVP_DecodeBlock counts the padding as zero bytes.
    size_t padding = 0;
    // "QQ==" decodes to a length of 3 with two padding signs, which leaves 1 real byte.
    while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=')
      ++padding;
    decoded.resize(static_cast<size_t>(length) - padding);
  }
  const std::vector<uint8_t> plain = Core::Decrypt(decoded);
  return std::string(plain.begin(), plain.end());
}

std::string LocalStorage::EncryptName(std::string_view value) {
  std::string name = EncryptString(value);
  // The swaps lose information, since a "p" may have been a "+": a file name cannot be turned back
  // into its key.
  std::replace(name.begin(), name.end(), '+', 'p');
  std::replace(name.begin(), name.end(), '/', 's');
  std::replace(name.begin(), name.end(), '=', 'e');
  std::replace(name.begin(), name.end(), '.', 'd');
  return name;
}

std::string LocalStorage::FileName(std::string_view key) {
  return EncryptName(key) + kExtension;
}

bool LocalStorage::WriteJson(std::string_view key, const Platform::Json& json) {
  // Text that is not UTF-8 is stored with replacement characters rather than not at all.
  const std::string text = json.dump(-1, ' ', false, Platform::Json::error_handler_t::replace);
  return SaveData(FileName(key), Core::Encrypt(AsBytes(text)));
}

LoadResult<Platform::Json> LocalStorage::ReadJson(std::string_view key) {
  LoadResult<Platform::Json> result;
  LoadResult<std::vector<uint8_t>> bytes = LoadData(FileName(key));
  // Copied before the check, so NoFile and Unreadable reach the caller unchanged.
  result.status = bytes.status;
  if (!bytes.loaded())
    return result;
  // We never write an empty file, so one that is empty was damaged by someone else.
  if (bytes.value.empty()) {
    result.status = ReportDamaged(key, "it is empty");
    return result;
  }
  const std::vector<uint8_t> plain = Core::Decrypt(bytes.value);
  Platform::Json json = Platform::Json::parse(plain.begin(), plain.end(), nullptr,
                                              /*allow_exceptions=*/false);
  // With exceptions off, a failed parse shows only as a discarded value.
  if (json.is_discarded()) {
    // The parser's message quotes the text it read: it stays out of the log.
    result.status = ReportDamaged(key, "it is not JSON under this cipher key");
    return result;
  }
  result.value = std::move(json);
  return result;
}

LoadStatus LocalStorage::ReportDamaged(std::string_view key, std::string_view why) {
  Platform::Log::Error("[Storage] The saved object \"" + std::string(key) +
                       "\" is damaged and was not loaded: " + std::string(why));
  return LoadStatus::Damaged;
}

std::string LocalStorage::KeepAside(std::string_view key) {
  const fs::path original = DataPath(FileName(key));
  std::error_code ec;
  for (int n = 1; n < 1000; ++n) {
    fs::path copy = original;
    copy += ".damaged-" + std::to_string(n);
    if (fs::exists(copy, ec))
      continue;
    // copy_options::none makes an existing target an error, so a file that appears after the check
    // above is not overwritten.
    if (fs::copy_file(original, copy, fs::copy_options::none, ec))
      return copy.string();
    break;
  }
  // ec is set when copying failed; it is clear when all 999 names were taken.
  Platform::Log::Error("[Storage] Can't keep a copy of \"" + std::string(key) +
                       "\": " + (ec ? ec.message() : std::string("too many copies")));
  return {};
}

bool LocalStorage::SaveData(std::string_view path, std::span<const uint8_t> data) {
  const fs::path full = DataPath(path);
  std::string error;
  // The folder comes first because the path may name subfolders; if it cannot be made, the write
  // is not tried.
  if (!Platform::Files::EnsureDirectory(full.parent_path(), &error) ||
      !Platform::Files::WriteFileAtomically(
          full, {reinterpret_cast<const char*>(data.data()), data.size()}, &error)) {
    Platform::Log::Error("[Storage] Can't save the file: " + error);
    return false;
  }
  return true;
}

LoadResult<std::vector<uint8_t>> LocalStorage::LoadData(std::string_view path) {
  LoadResult<std::vector<uint8_t>> result;
  const fs::path full = DataPath(path);
  std::error_code ec;
  const fs::file_status status = fs::status(full, ec);
  // Tested before ec, which a missing file can set as well; the other order would report a first
  // run as Unreadable.
  if (status.type() == fs::file_type::not_found)
    return result;
  std::string error;
  std::optional<std::string> bytes;
  if (ec) {
    error = full.string() + ": " + ec.message();
  } else {
    bytes = Platform::Files::ReadFile(full, &error);
  }
  if (!bytes) {
    Platform::Log::Error("[Storage] Can't read file: " + error);
    result.status = LoadStatus::Unreadable;
    return result;
  }
  result.status = LoadStatus::Loaded;
  result.value.assign(bytes->begin(), bytes->end());
  return result;
}

bool LocalStorage::ClearData() {
  // Both results are taken before they are joined, so the cache is cleared even when the data
  // folder fails.
  const bool data = ClearFolder(Platform::Application::persistentDataPath());
  const bool cache = ClearFolder(Platform::Application::temporaryCachePath());
  return data && cache;
}

}  // namespace Corvix
