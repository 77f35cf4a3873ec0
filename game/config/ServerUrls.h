// The servers the game knows of. Nothing calls them yet; they are carried in the configuration
// so a build can be pointed elsewhere without a code change.
#pragma once

#include <string>

#include "platform/serialize/Json.h"

namespace Kel::Model {

class ServerUrls {
 public:
  KEL_FIELDS(config, ipLocation)

  /// Base address of the game server.
  const std::string& ConfigUrl() const { return config; }
  /// A service that answers with the caller's IP location as JSON.
  const std::string& IpLocationUrl() const { return ipLocation; }

 private:
  std::string config = "https://game.example.com/";
  std::string ipLocation = "https://ipinfo.io/json";
};

}  // namespace Kel::Model
