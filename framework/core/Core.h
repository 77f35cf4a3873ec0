// The framework's core configuration: device identity, the game's short name, the store it is
// sold in, and the key and salt behind the byte cipher and the MD5 text digest that storage and
// the loader use. The raw key and salt come from the Configs/Core asset and are wiped once the
// derived values exist.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/StaticConfig.h"

namespace Corvix {

class Core : public StaticConfig<Core> {
 public:
  static constexpr const char* kTypeName = "Corvix.Core";
  static constexpr const char* kAssetName = "Core";
  static constexpr const char* Version = "7.1.2";

  struct SecurityOptions {
    std::string cryptokey;
    std::string salt;
    KEL_FIELDS(cryptokey, salt)
  };

  SecurityOptions securityOptions;
  /// The store whose app-details page is the game's page (scheme and host, no path).
  std::string storeAddress = "https://play.google.com";
  std::string baseDeviceId;
  std::string deviceId;
  std::string hashsalt;
  std::vector<uint8_t> cryptoKey;
  KEL_FIELDS_DERIVED(StaticConfigBase, securityOptions, storeAddress)

  void OnInitialize() override;

  static const std::string& BaseDeviceId() { return Instance().baseDeviceId; }
  static const std::string& DeviceId() { return Instance().deviceId; }
  /// The hashed salt, never the configured one.
  static const std::string& Salt() { return Instance().hashsalt; }
  static const std::vector<uint8_t>& CryptoKey() { return Instance().cryptoKey; }
  static const std::string& GameName();
  static void SetGameName(std::string name);

  /// MD5 of `str` + `salt` as ASCII (a character above 127 counts as "?"), as 32 upper-case
  /// hexadecimal digits.
  static std::string ComputeMD5(std::string_view str, std::string_view salt);
  /// Adds the key byte by byte, modulo 256; the output is as long as the input.
  static std::vector<uint8_t> Encrypt(std::span<const uint8_t> bytes);
  static std::vector<uint8_t> Decrypt(std::span<const uint8_t> bytes);
  /// The last non-empty dot-separated piece of the identifier, else the product name without
  /// spaces in lower case.
  static std::string GetGameName(std::string_view identifier, std::string_view productName);
};

}  // namespace Corvix
