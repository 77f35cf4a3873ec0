/*
 * Turns the configured key and salt into the device id, the hashed salt and the cipher key, then
 * serves the digest and the byte cipher. OnInitialize does the derivation and has to run before
 * the values are read. Encrypt and Decrypt take the key from the shared instance, so bytes come
 * back intact only under the key that encrypted them. The game name is kept in engine state,
 * outside the instance.
 */
#include "framework/core/Core.h"

#include <openssl/evp.h>

#include <array>
#include <cctype>

#include "platform/device/Application.h"
#include "platform/device/Device.h"

namespace Corvix {
namespace {

struct GameNameState {
  std::string name;
};

/// ASCII the way the digest has always been fed: each UTF-16 unit above 127 becomes "?", so a
/// character outside the basic plane counts twice; a byte that is not UTF-8 counts once.
std::string ToAsciiWithQuestionMarks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      out.push_back(static_cast<char>(b));
      ++i;
      continue;
    }
    size_t length = b >= 0xF0 && b < 0xF8 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    // A sequence cut off by the end of the text is invalid, which also keeps text[i + k] in range.
    bool valid = length > 1 && i + length <= text.size();
    for (size_t k = 1; valid && k < length; ++k) {
      valid = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
    }
    if (!valid)
      length = 1;
    out.append(valid && length == 4 ? 2 : 1, '?');
    i += length;
  }
  return out;
}

}  // namespace

std::string Core::ComputeMD5(std::string_view str, std::string_view salt) {
  std::string input(str);
  input.append(salt);
  const std::string ascii = ToAsciiWithQuestionMarks(input);
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int size = 0;
  EVP_Digest(ascii.data(), ascii.size(), digest.data(), &size, EVP_md5(), nullptr);
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string hex;
  hex.reserve(size * 2);
  for (unsigned int i = 0; i < size; ++i) {
    // The high half of the byte comes first: 0x3F is written as "3F".
    hex.push_back(kHex[digest[i] >> 4]);
    hex.push_back(kHex[digest[i] & 0x0F]);
  }
  return hex;
}

std::vector<uint8_t> Core::Encrypt(std::span<const uint8_t> bytes) {
  const std::vector<uint8_t>& key = CryptoKey();
  std::vector<uint8_t> out(bytes.begin(), bytes.end());
  // An empty key would make the modulo below divide by zero, so the bytes are returned unchanged.
  if (key.empty())
    return out;
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<uint8_t>(out[i] + key[i % key.size()]);
  return out;
}

std::vector<uint8_t> Core::Decrypt(std::span<const uint8_t> bytes) {
  const std::vector<uint8_t>& key = CryptoKey();
  std::vector<uint8_t> out(bytes.begin(), bytes.end());
  if (key.empty())
    return out;
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<uint8_t>(out[i] - key[i % key.size()]);
  return out;
}

std::string Core::GetGameName(std::string_view identifier, std::string_view productName) {
  std::string last;
  size_t begin = 0;
  while (begin <= identifier.size()) {
    size_t end = identifier.find('.', begin);
    if (end == std::string_view::npos)
      end = identifier.size();
    // Empty pieces are skipped, so "com.studio.game" gives "game" and "com.studio." gives
    // "studio".
    if (end > begin)
      last = std::string(identifier.substr(begin, end - begin));
    begin = end + 1;
  }
  if (!last.empty())
    return last;
  std::string name;
  for (char c : productName) {
    if (c != ' ')
      name.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  return name;
}

const std::string& Core::GameName() {
  // Called only for its effect: the name is set in OnInitialize, not stored in the instance.
  Instance();
  return Platform::EngineState<GameNameState>().name;
}

void Core::SetGameName(std::string name) {
  Platform::EngineState<GameNameState>().name = std::move(name);
}

void Core::OnInitialize() {
  baseDeviceId = Platform::Device::UniqueIdentifier();
  deviceId = ComputeMD5(baseDeviceId, securityOptions.salt);
  hashsalt = ComputeMD5(securityOptions.salt, securityOptions.salt);
  // The configured key goes through the same "?" replacement as the digest input, so changing that
  // conversion would change the cipher key for texts outside ASCII.
  const std::string key = ToAsciiWithQuestionMarks(securityOptions.cryptokey);
  cryptoKey.assign(key.begin(), key.end());
  // The digits of hashsalt follow the configured key, so the cipher depends on the salt too.
  cryptoKey.insert(cryptoKey.end(), hashsalt.begin(), hashsalt.end());
  // The raw values are needed only for the derivation above.
  securityOptions.cryptokey.clear();
  securityOptions.salt.clear();
  // This replaces a name set earlier through SetGameName; one set afterwards stays.
  SetGameName(
      GetGameName(Platform::Application::identifier(), Platform::Application::productName()));
}

}  // namespace Corvix
