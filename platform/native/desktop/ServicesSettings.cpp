/*
 * Turns the services file into ServicesSettings, starting from the defaults and overwriting only
 * what fits. LoadServicesSettings reads the text and ParseServicesSettings walks it with a
 * SettingsReader, which adds each misfit to one list of problems. Report then logs that list as a
 * single error. No bad input stops the run: a file that cannot be read or parsed just gives the
 * defaults.
 */
#include "platform/native/desktop/ServicesSettings.h"

#include <cmath>
#include <initializer_list>

#include "platform/files/Files.h"
#include "platform/log/Log.h"

namespace Platform {
namespace {

// The note in Seconds spells out the same limit, so change both together.
constexpr double kLongestAd = 3600.0;

/// Reads fields of one JSON object; what does not fit is noted and keeps its default.
class SettingsReader {
 public:
  // Keeps a reference, so the list must outlive the reader.
  explicit SettingsReader(std::vector<std::string>& problems) : problems_(problems) {}

  /// The object at `key` of `parent`, or nullptr when absent (or noted when not an object).
  const Json* Object(const Json& parent, const char* key, const std::string& path) {
    const auto it = parent.find(key);
    if (it == parent.end())
      return nullptr;
    if (!it->is_object()) {
      Note(path, "an object");
      return nullptr;
    }
    // Points into the parsed document and is valid only as long as that lives.
    return &*it;
  }

  // The pattern of the field readers: an absent key is silent, a wrong type is noted, and `out`
  // keeps its default in both cases. A 1 in place of true is noted, not converted.
  void Bool(const Json& parent, const char* key, const std::string& path, bool& out) {
    const auto it = parent.find(key);
    if (it == parent.end())
      return;
    if (it->is_boolean())
      out = it->get<bool>();
    else
      Note(path, "true or false");
  }

  void Seconds(const Json& parent, const char* key, const std::string& path, double& out) {
    const auto it = parent.find(key);
    if (it == parent.end())
      return;
    // The type is tested first because get<double> throws on a non-number. Both ends are allowed:
    // 0 and 3600 pass, 3600.5 is noted.
    if (it->is_number() && it->get<double>() >= 0.0 && it->get<double>() <= kLongestAd)
      out = it->get<double>();
    else
      Note(path, "seconds from 0 to 3600");
  }

  void Try(const Json& parent, const char* key, const std::string& path, int& out) {
    const auto it = parent.find(key);
    if (it == parent.end())
      return;
    // Compared as 64-bit before the cast, so the narrowing to int cannot overflow. 2 passes, but
    // 2.0 is a floating-point number in JSON and is noted.
    if (it->is_number_integer() && it->get<int64_t>() >= 1 && it->get<int64_t>() <= 1000000)
      out = static_cast<int>(it->get<int64_t>());
    else
      Note(path, "a whole number from 1");
  }

  void Overlay(const Json& parent, const char* key, const std::string& path, AdOverlayMode& out) {
    const auto it = parent.find(key);
    if (it == parent.end())
      return;
    // A value that is not a string matches none of the three names and ends in the note below.
    const std::string text = it->is_string() ? it->get<std::string>() : std::string();
    if (text == "auto")
      out = AdOverlayMode::Auto;
    else if (text == "always")
      out = AdOverlayMode::Always;
    else if (text == "never")
      out = AdOverlayMode::Never;
    else
      Note(path, "\"auto\", \"always\" or \"never\"");
  }

  void Values(const Json& parent, const char* key, const std::string& path, Json& out) {
    const Json* values = Object(parent, key, path);
    if (values == nullptr)
      return;
    // The file's object replaces the default values as a whole and is not merged with them. An
    // entry that is not a string is noted and left out; the rest stay.
    out = Json::object();
    for (const auto& [name, value] : values->items()) {
      if (value.is_string())
        out[name] = value;
      else
        Note(path + "." + name, "a string");
    }
  }

  void Purchases(const Json& parent, const char* key, const std::string& path,
                 std::vector<StorePurchase>& out) {
    const auto it = parent.find(key);
    if (it == parent.end())
      return;
    if (!it->is_array()) {
      Note(path, "a list of {\"sku\", \"status\", \"token\"}");
      return;
    }
    // A list in the file replaces the default purchases, so an empty list means no purchases.
    out.clear();
    for (size_t i = 0; i < it->size(); ++i) {
      const Json& entry = (*it)[i];
      const std::string at = path + "[" + std::to_string(i) + "]";
      auto text = [&](const char* field) -> const Json* {
        const auto f = entry.find(field);
        return f != entry.end() && f->is_string() ? &*f : nullptr;
      };
      // is_object comes first, so the field lookups run only on objects. One missing or non-string
      // field drops that entry alone; a bad second entry is noted at "billing.purchases[1]".
      if (!entry.is_object() || !text("sku") || !text("status") || !text("token")) {
        Note(at, "{\"sku\", \"status\", \"token\"} strings");
        continue;
      }
      // An extra field is reported, but the purchase is still taken.
      Unknown(entry, {"sku", "status", "token"}, at);
      out.push_back({text("sku")->get<std::string>(), text("status")->get<std::string>(),
                     text("token")->get<std::string>()});
    }
  }

  // Reports names that no reader looks at, which catches misspellings: "second" under ads gives
  // "ads.second is not a setting". An empty path marks the top level and adds no leading dot.
  void Unknown(const Json& object, std::initializer_list<const char*> known,
               const std::string& path) {
    for (const auto& [name, value] : object.items()) {
      bool listed = false;
      for (const char* k : known)
        listed = listed || name == k;
      if (!listed)
        problems_.push_back((path.empty() ? "" : path + ".") + name + " is not a setting");
    }
  }

 private:
  void Note(const std::string& path, const char* expected) {
    problems_.push_back(path + " needs " + expected);
  }
  std::vector<std::string>& problems_;
};

// A null pointer means this ad type has no such field, so the same key in the file is reported as
// unknown: "rewarded" is accepted under ads.rewarded but not under ads.interstitial. Pass
// `rewarded` only together with `displayed`, since the list of known names assumes both.
void ReadAd(SettingsReader& r, const Json& ads, const char* type, bool& ready, bool* displayed,
            bool* rewarded) {
  const std::string path = std::string("ads.") + type;
  const Json* ad = r.Object(ads, type, path);
  if (ad == nullptr)
    return;
  r.Bool(*ad, "ready", path + ".ready", ready);
  if (displayed != nullptr)
    r.Bool(*ad, "displayed", path + ".displayed", *displayed);
  if (rewarded != nullptr)
    r.Bool(*ad, "rewarded", path + ".rewarded", *rewarded);
  if (rewarded != nullptr)
    r.Unknown(*ad, {"ready", "displayed", "rewarded"}, path);
  else if (displayed != nullptr)
    r.Unknown(*ad, {"ready", "displayed"}, path);
  else
    r.Unknown(*ad, {"ready"}, path);
}

// Joins all problems into one line, for example: ads.seconds needs seconds from 0 to 3600; that
// setting keeps its default.
void Report(const std::string& fileName, const std::vector<std::string>& problems) {
  if (problems.empty())
    return;
  std::string line = "[DesktopServices] Services file \"" + fileName + "\": ";
  for (size_t i = 0; i < problems.size(); ++i)
    line += (i == 0 ? "" : "; ") + problems[i];
  line += problems.size() == 1 ? "; that setting keeps its default" : "; those keep their defaults";
  Log::Error(line);
}

}  // namespace

ServicesSettings ParseServicesSettings(std::string_view text, const std::string& fileName) {
  ServicesSettings s;
  // Comments are allowed in the file. A syntax error gives a discarded value instead of an
  // exception and is handled next.
  const Json doc = Json::parse(text, nullptr, /*allow_exceptions=*/false,
                               /*ignore_comments=*/true);
  if (doc.is_discarded() || !doc.is_object()) {
    Log::Error("[DesktopServices] Services file \"" + fileName + "\" is not " +
               (doc.is_discarded() ? "valid JSON" : "a JSON object") +
               "; every setting keeps its default");
    return s;
  }

  std::vector<std::string> problems;
  SettingsReader r(problems);
  // Each list of names must match what is read below it. A new setting needs adding in both
  // places, or its use is reported as unknown.
  r.Unknown(doc, {"online", "ads", "remoteConfig", "billing", "rateApp", "sendLogs"}, "");
  r.Bool(doc, "online", "online", s.online);
  r.Bool(doc, "sendLogs", "sendLogs", s.sendLogs);

  if (const Json* ads = r.Object(doc, "ads", "ads")) {
    r.Unknown(*ads, {"seconds", "overlay", "interstitial", "rewarded", "banner"}, "ads");
    r.Seconds(*ads, "seconds", "ads.seconds", s.adSeconds);
    r.Overlay(*ads, "overlay", "ads.overlay", s.overlay);
    ReadAd(r, *ads, "interstitial", s.interstitialReady, &s.interstitialDisplayed, nullptr);
    ReadAd(r, *ads, "rewarded", s.rewardedReady, &s.rewardedDisplayed, &s.rewardedRewarded);
    ReadAd(r, *ads, "banner", s.bannerReady, nullptr, nullptr);
  }
  if (const Json* remote = r.Object(doc, "remoteConfig", "remoteConfig")) {
    r.Unknown(*remote, {"values", "fetchSucceeds", "succeedOnTry"}, "remoteConfig");
    r.Values(*remote, "values", "remoteConfig.values", s.remoteValues);
    r.Bool(*remote, "fetchSucceeds", "remoteConfig.fetchSucceeds", s.fetchSucceeds);
    r.Try(*remote, "succeedOnTry", "remoteConfig.succeedOnTry", s.fetchSucceedsOnTry);
  }
  if (const Json* billing = r.Object(doc, "billing", "billing")) {
    r.Unknown(*billing, {"purchases", "failFirstConsume"}, "billing");
    r.Purchases(*billing, "purchases", "billing.purchases", s.purchases);
    r.Bool(*billing, "failFirstConsume", "billing.failFirstConsume", s.failFirstConsume);
  }
  if (const Json* rate = r.Object(doc, "rateApp", "rateApp")) {
    r.Unknown(*rate, {"answer"}, "rateApp");
    r.Bool(*rate, "answer", "rateApp.answer", s.rateAppAnswer);
  }
  Report(fileName, problems);
  return s;
}

ServicesSettings LoadServicesSettings(const std::filesystem::path& file) {
  // Having no file is a normal case and gives the defaults silently; a named file that cannot be
  // read is logged as an error.
  if (file.empty())
    return {};
  std::string error;
  const auto text = Files::ReadFile(file, &error);
  if (!text) {
    Log::Error("[DesktopServices] Services file \"" + file.string() + "\" cannot be read (" +
               error + "); every setting keeps its default");
    return {};
  }
  return ParseServicesSettings(*text, file.string());
}

}  // namespace Platform
