/*
 * Turns text or a file into a JSON value, reporting failure as a log line and nullopt.
 */
#include "platform/serialize/Json.h"

#include "platform/files/Files.h"
#include "platform/log/Log.h"

namespace Platform {

// The count is what hadErrors() reports; the field itself is left to the caller.
void JsonReader::Mismatch(const std::string& path, const char* expected, const Json& got) {
  ++errors_;
  Log::Warning("[Json] " + path + ": expected " + expected + ", found " + got.type_name() +
               "; keeping the default");
}

std::optional<Json> ParseJson(std::string_view text, const std::string& what) {
  // With exceptions off, bad syntax yields a discarded value, which must be caught here before
  // anyone uses it.
  Json parsed = Json::parse(text, nullptr, /*allow_exceptions=*/false, /*ignore_comments=*/true);
  if (parsed.is_discarded()) {
    Log::Error("[Json] " + what + " is not valid JSON");
    return std::nullopt;
  }
  return parsed;
}

std::optional<Json> ReadJsonFile(const std::filesystem::path& file, const std::string& what) {
  std::string error;
  auto text = Files::ReadFile(file, &error);
  if (!text) {
    Log::Error("[Json] cannot read " + what + " (" + file.string() + "): " + error);
    return std::nullopt;
  }
  return ParseJson(*text, what);
}

}  // namespace Platform
