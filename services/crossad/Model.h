// The promotion list as the remote value "adcross" gives it: the promoted games in rotation
// order, each with its video address and its install link template. Read defensively: a list
// that cannot be read gives no promotions, an item without a video address is left out.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/serialize/Fields.h"

namespace Infrastructure::CrossAd {

struct Model {
  struct Item {
    std::string name;
    std::string videoUrl;
    /// May hold "{adid}", "{source}" and "{version}".
    std::string installUrl;
    KEL_FIELDS(name, videoUrl, installUrl)

    /// The name for analytics: blanks become "_", "!@$#&" go, lower case.
    std::string EventName() const;
  };

  std::vector<Item> videos;
  KEL_FIELDS(videos)

  /// Longer lists are cut: a remote value must not make the game fetch without end.
  static constexpr size_t kMaxItems = 32;

  /// The list in `text`; none (logged) when it is not a JSON object with a "videos" list.
  static std::optional<Model> Parse(std::string_view text);
};

}  // namespace Infrastructure::CrossAd
