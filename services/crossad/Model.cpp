/*
 * Reads the remote text into a list of promotions and makes analytics names from item names.
 * Errors are handled at two levels: text without a usable list gives no model, while a bad entry
 * is dropped and the others stay.
 */
#include "services/crossad/Model.h"

#include <cctype>

#include "platform/log/Log.h"
#include "platform/serialize/Json.h"

namespace Infrastructure::CrossAd {

// Removed signs leave the blanks around them, so "Hop & Run!" becomes "hop__run".
std::string Model::Item::EventName() const {
  std::string out;
  out.reserve(name.size());
  for (const char c : name) {
    if (c == ' ') {
      out += '_';
    } else if (c != '!' && c != '@' && c != '$' && c != '#' && c != '&') {
      // The cast matters for bytes above 127: where char is signed they are negative, which
      // tolower does not accept.
      out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
  }
  return out;
}

std::optional<Model> Model::Parse(std::string_view text) {
  const auto json = Platform::ParseJson(text, "[CrossAd] adcross");
  if (!json)
    return std::nullopt;
  // The lookup is made only on an object; for other values the end iterator fills in and the next
  // test rejects them.
  const auto videos = json->is_object() ? json->find("videos") : json->end();
  if (!json->is_object() || videos == json->end() || !videos->is_array()) {
    Platform::Log::Warning("[CrossAd] adcross has no \"videos\" list; no promotions");
    return std::nullopt;
  }
  Model model;
  for (const auto& entry : *videos) {
    // Counts accepted items, so dropped entries do not use up places; the warning comes only when
    // another entry follows the last accepted one.
    if (model.videos.size() == kMaxItems) {
      Platform::Log::Warning("[CrossAd] adcross lists more than " + std::to_string(kMaxItems) +
                             " videos; the rest are left out");
      break;
    }
    Item item;
    if (!Platform::FromJson(entry, item, "adcross.videos") || item.videoUrl.empty()) {
      Platform::Log::Warning("[CrossAd] an adcross item without a usable video is left out");
      continue;
    }
    model.videos.push_back(std::move(item));
  }
  return model;
}

}  // namespace Infrastructure::CrossAd
