/*
 * Provides the install's id, the active vibrator and facts about the system. The id is taken from
 * the stored file, else hashed from the machine id, else made of random bytes, and then cached
 * together with its folder. That cache, the vibrator and the screen values sit in one DeviceState
 * behind a mutex, while systemInfo reads the kernel, DMI and os-release facts afresh on each call.
 */
#include "platform/device/Device.h"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <mutex>
#include <optional>
#include <random>
#include <string_view>
#include <thread>

#include "platform/device/Application.h"
#include "platform/files/Files.h"
#include "platform/log/Log.h"

namespace Platform {
namespace {

constexpr const char* kDeviceIdFile = "device-id";
constexpr const char* kMachineIdFile = "/etc/machine-id";
constexpr size_t kIdBytes = 16;

// Returns a view into the caller's text, which must outlive the result.
std::string_view Trim(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && blank(text.back()))
    text.remove_suffix(1);
  return text;
}

std::string Hex(const unsigned char* bytes, size_t count) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(count * 2);
  for (size_t i = 0; i < count; ++i) {
    // High half first, so the byte 0x3f becomes "3f" and 16 bytes become 32 digits.
    out += kDigits[bytes[i] >> 4];
    out += kDigits[bytes[i] & 0xf];
  }
  return out;
}

bool IsHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// What a stored id may look like; anything else is a damaged file.
bool PlausibleId(std::string_view id) {
  // An empty file is refused here and so gets a new id.
  if (id.empty() || id.size() > 128)
    return false;
  return std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' ||
           c == '_';
  });
}

// The machine id as machine-id(5) writes it: 32 hex digits. Containers often have an empty or
// "uninitialized" file, which must not become everybody's shared id.
std::optional<std::string> ReadMachineId(const std::filesystem::path& file) {
  const auto bytes = Files::ReadFile(file);
  if (!bytes)
    return std::nullopt;
  const std::string_view id = Trim(*bytes);
  // "uninitialized" already fails on its length of 13.
  if (id.size() != 32 || !std::all_of(id.begin(), id.end(), IsHex))
    return std::nullopt;
  // A row of 32 zeros passes the hex test but identifies no machine.
  if (std::all_of(id.begin(), id.end(), [](char c) { return c == '0'; }))
    return std::nullopt;
  return std::string(id);
}

std::string DeriveFromMachineId(const std::string& machineId) {
  // With the application identifier in the hash, another application on the same machine gets a
  // different id, while this one gets the same id again even after its data folder is deleted.
  const std::string input = Application::identifier() + ":" + machineId;
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  // SHA-256 gives 32 bytes, of which the first 16 are kept. The empty string returned on failure
  // sends the caller to RandomId.
  if (EVP_Digest(input.data(), input.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1 ||
      length < kIdBytes) {
    return {};
  }
  return Hex(digest.data(), kIdBytes);
}

std::string RandomId() {
  std::array<unsigned char, kIdBytes> bytes{};
  // When OpenSSL cannot deliver random bytes, the standard library's random device fills the array
  // instead.
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
    std::random_device device;
    for (auto& byte : bytes)
      byte = static_cast<unsigned char>(device());
  }
  return Hex(bytes.data(), bytes.size());
}

// `vibrator` is never null, since it starts as a NoVibrator and SetVibrator swaps null for one.
// `idFolder` records which data folder the cached `id` belongs to.
struct DeviceState {
  std::mutex mutex;
  std::filesystem::path idFolder;
  std::string id;
  std::unique_ptr<Vibrator> vibrator = std::make_unique<NoVibrator>();
  int screenWidth = 0;
  int screenHeight = 0;
  float screenDpi = 0.0f;
};

DeviceState& State() {
  // Built on first use, which C++ makes thread-safe; the mutex then guards the fields.
  static DeviceState state;
  return state;
}

std::string ReadLine(const std::filesystem::path& file) {
  const auto bytes = Files::ReadFile(file);
  if (!bytes)
    return {};
  std::string_view text = *bytes;
  // Without a newline find returns npos, and substr then keeps the whole text.
  text = text.substr(0, text.find('\n'));
  return std::string(Trim(text));
}

// PRETTY_NAME from os-release(5): KEY=value lines, the value optionally quoted.
std::string DistributionName() {
  // The first file that can be read decides: the second is not consulted when the first merely
  // lacks the key.
  for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
    const auto bytes = Files::ReadFile(path);
    if (!bytes)
      continue;
    std::string_view rest = *bytes;
    while (!rest.empty()) {
      const size_t end = rest.find('\n');
      std::string_view line = Trim(rest.substr(0, end));
      // The check for npos is needed because npos + 1 wraps to 0, which would start over at the
      // same line forever.
      rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
      constexpr std::string_view kKey = "PRETTY_NAME=";
      if (!line.starts_with(kKey))
        continue;
      line.remove_prefix(kKey.size());
      // At least two characters are needed, or a lone quote would match itself as both ends.
      if (line.size() >= 2 && (line.front() == '"' || line.front() == '\'') &&
          line.back() == line.front()) {
        line = line.substr(1, line.size() - 2);
      }
      std::string value;
      for (size_t i = 0; i < line.size(); ++i) {
        // A backslash is dropped and the character after it kept, so a\"b becomes a"b; a backslash
        // at the very end stays.
        if (line[i] == '\\' && i + 1 < line.size())
          ++i;
        value += line[i];
      }
      return value;
    }
    return {};
  }
  return {};
}

}  // namespace

std::string Device::UniqueIdentifier() {
  const std::filesystem::path folder = Application::persistentDataPath();
  DeviceState& s = State();
  std::lock_guard lock(s.mutex);
  // A different data folder makes the cached id stale. The lock is held while the id is read or
  // created, so two threads calling this cannot create two ids.
  if (s.id.empty() || s.idFolder != folder) {
    s.id = UniqueIdentifier(folder, kMachineIdFile);
    s.idFolder = folder;
  }
  return s.id;
}

std::string Device::UniqueIdentifier(const std::filesystem::path& dataFolder,
                                     const std::filesystem::path& machineIdFile) {
  const std::filesystem::path file = dataFolder / kDeviceIdFile;
  if (const auto stored = Files::ReadFile(file)) {
    // A plausible stored id wins over the machine id, so the install keeps its id even if the
    // machine id changes later.
    const std::string_view id = Trim(*stored);
    if (PlausibleId(id))
      return std::string(id);
    Log::Warning("[Device] " + file.string() + " does not hold a device id; it is replaced");
  }

  bool fromMachine = false;
  std::string id;
  if (const auto machineId = ReadMachineId(machineIdFile)) {
    id = DeriveFromMachineId(*machineId);
    // A failed hash leaves the id empty and falls through to the random one. The flag affects only
    // the warning below: a derived id comes out the same on the next run, a random one does not.
    fromMachine = !id.empty();
  }
  if (id.empty())
    id = RandomId();

  std::string error;
  // A failed write does not fail the call; the id is still returned and serves this run.
  if (!Files::EnsureDirectory(dataFolder, &error) ||
      !Files::WriteFileAtomically(file, id + "\n", &error)) {
    Log::Warning("[Device] Could not store the device id: " + error +
                 (fromMachine ? "" : "; the next run gets a different id"));
  }
  return id;
}

Vibrator& Device::vibrator() {
  DeviceState& s = State();
  std::lock_guard lock(s.mutex);
  // The lock covers only the lookup. The reference stays valid until the next SetVibrator, which
  // destroys the old object, so callers must not keep it beyond that.
  return *s.vibrator;
}

void Device::SetVibrator(std::unique_ptr<Vibrator> vibrator) {
  DeviceState& s = State();
  std::lock_guard lock(s.mutex);
  s.vibrator = vibrator ? std::move(vibrator) : std::make_unique<NoVibrator>();
}

void Device::SetScreen(int width, int height, float dpi) {
  DeviceState& s = State();
  std::lock_guard lock(s.mutex);
  s.screenWidth = width;
  s.screenHeight = height;
  s.screenDpi = dpi;
}

SystemInfo Device::systemInfo() {
  SystemInfo info;
  utsname names{};
  // On failure the four fields simply stay empty.
  if (::uname(&names) == 0) {
    info.osName = names.sysname;
    info.osVersion = names.release;
    info.deviceName = names.nodename;
    info.deviceModel = names.machine;
  }
  const std::string vendor = ReadLine("/sys/class/dmi/id/sys_vendor");
  const std::string product = ReadLine("/sys/class/dmi/id/product_name");
  // The product name replaces the machine type, with the vendor in front when known; a vendor
  // without a product is ignored.
  if (!product.empty())
    info.deviceModel = vendor.empty() ? product : vendor + " " + product;
  info.distribution = DistributionName();
  info.operatingSystem = info.osName + " " + info.osVersion;
  if (!info.distribution.empty())
    info.operatingSystem += " (" + info.distribution + ")";

  const long processors = ::sysconf(_SC_NPROCESSORS_ONLN);
  // sysconf gives -1 on failure and hardware_concurrency may give 0, so the result is at least 1.
  info.processorCount = processors > 0
                            ? static_cast<int>(processors)
                            : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  struct sysinfo memory {};
  if (::sysinfo(&memory) == 0) {
    // totalram counts blocks of mem_unit bytes, and widening to 64 bits first keeps the product
    // from overflowing where long has 32 bits. For example, 4194304 blocks of 4096 bytes give
    // 16384 MB.
    info.systemMemoryMB = static_cast<int64_t>(static_cast<uint64_t>(memory.totalram) *
                                               memory.mem_unit / (1024 * 1024));
  }

  DeviceState& s = State();
  // Taken only now, so the file reads above do not hold up other threads.
  std::lock_guard lock(s.mutex);
  info.screenWidth = s.screenWidth;
  info.screenHeight = s.screenHeight;
  info.screenDpi = s.screenDpi;
  return info;
}

void Device::RequestAdvertisingIdentifier(AdvertisingIdCallback callback) {
  // Runs before this method returns, so the caller must be ready for the answer; the check matters
  // because calling an empty std::function throws.
  if (callback)
    callback("", false, "no advertising identifier on this device");
}

}  // namespace Platform
