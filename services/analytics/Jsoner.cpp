/*
 * Builds the text of one flat JSON object for an analytics event. AddParams and the Add overloads
 * turn each pair into a finished "key":value fragment in builder_, and GetJsonAndClear joins the
 * fragments and empties the list, so the next event starts fresh. Fragments are joined as they
 * stand, so all escaping has to happen in Quote and Number before they are stored.
 */
#include <charconv>
#include <cmath>

#include "services/analytics/Analytics.h"

#include "platform/log/Log.h"
#include "platform/serialize/Json.h"

namespace Infrastructure {

std::string Analytics::Jsoner::Quote(const std::string& text) {
  // Broken UTF-8 is replaced rather than refused: a report must always go out as valid JSON.
  return Platform::Json(text).dump(-1, ' ', false, Platform::Json::error_handler_t::replace);
}

std::string Analytics::Jsoner::Number(float value) {
  // JSON has no literal for NaN or the infinities, so they go out as quoted strings.
  if (std::isnan(value))
    return "\"NaN\"";
  if (std::isinf(value))
    return value > 0 ? "\"Infinity\"" : "\"-Infinity\"";
  char buffer[32];
  // General format, 7 significant digits, "." whatever the locale.
  const auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 7);
  return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

void Analytics::Jsoner::AddParams(const Params& args) {
  if (args.empty())
    return;
  if (args.size() % 2 != 0) {
    Platform::Log::Error("Params must contain pair of Key-Value!");
    return;
  }
  // Even positions hold keys, odd ones values: {"value", "60"} becomes "value":"60". A key that is
  // not a string drops only its own pair.
  for (size_t i = 0; i + 1 < args.size(); i += 2) {
    const auto* key = std::get_if<std::string>(&args[i]);
    if (key == nullptr)
      continue;
    const Value& value = args[i + 1];
    if (const auto* s = std::get_if<std::string>(&value)) {
      Add(*key, *s);
    } else if (const auto* n = std::get_if<int32_t>(&value)) {
      Add(*key, *n);
    } else if (const auto* f = std::get_if<float>(&value)) {
      Add(*key, *f);
    }
  }
}

void Analytics::Jsoner::Add(const std::string& key, const std::string& value) {
  builder_.push_back(Quote(key) + ":" + Quote(value));
}

void Analytics::Jsoner::Add(const std::string& key, int32_t value) {
  builder_.push_back(Quote(key) + ":" + std::to_string(value));
}

void Analytics::Jsoner::Add(const std::string& key, float value) {
  builder_.push_back(Quote(key) + ":" + Number(value));
}

std::string Analytics::Jsoner::GetJsonAndClear() {
  std::string json = "{";
  // With no fragments the result is "{}".
  for (size_t i = 0; i < builder_.size(); ++i) {
    if (i > 0)
      json += ',';
    json += builder_[i];
  }
  json += '}';
  builder_.clear();
  return json;
}

}  // namespace Infrastructure
