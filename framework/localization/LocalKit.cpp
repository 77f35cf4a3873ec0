/*
 * Holds the table of texts and the current language for one engine, and answers lookups by
 * indexing a key's list with the language number. OnRuntimeInitialize fills it at start-up from
 * the preferences and the string files; SetLanguageIndex changes the language later and makes the
 * live texts show it. Lookups made before the start-up step find an empty table and return their
 * keys.
 */
#include "framework/localization/LocalKit.h"

#include "framework/core/ResourceFiles.h"
#include "framework/localization/LocalText.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/prefs/Preferences.h"
#include "platform/resources/Resources.h"
#include "platform/serialize/Json.h"

namespace Corvix {
namespace {

struct KitState {
  std::unordered_map<std::string, std::vector<std::string>> strings;
  int languageIndex = 0;
  bool rtl = false;
  KitState() { strings.reserve(64); }
};

KitState& State() {
  return Platform::EngineState<KitState>();
}

}  // namespace

std::string LocalKit::Get(const std::string& key) {
  const KitState& state = State();
  const auto it = state.strings.find(key);
  // A saved index from a newer or damaged preference file shows keys rather than nothing.
  if (it == state.strings.end() || state.languageIndex < 0 ||
      static_cast<size_t>(state.languageIndex) >= it->second.size())
    return key;
  return it->second[static_cast<size_t>(state.languageIndex)];
}

bool LocalKit::Exist(const std::string& key) {
  return State().strings.contains(key);
}

int LocalKit::LanguageIndex() {
  return State().languageIndex;
}

bool LocalKit::IsRtl() {
  return State().rtl;
}

int LocalKit::SavedLanguageIndex() {
  return Platform::Prefs::GetInt(kIndexKey, 0);
}

bool LocalKit::SavedLanguageRtl() {
  return Platform::Prefs::GetInt(kRtlKey, 0) > 0;
}

// Both state fields are set before LanguageChanged, because the texts call Get and IsRtl while
// they redisplay. The index is not checked here; Get copes with one outside a key's list.
void LocalKit::SetLanguageIndex(int languageIndex, bool rtl) {
  KitState& state = State();
  state.rtl = rtl;
  Platform::Prefs::SetInt(kRtlKey, rtl ? 1 : 0);
  state.languageIndex = languageIndex;
  Platform::Prefs::SetInt(kIndexKey, languageIndex);
  LocalText::LanguageChanged();
}

bool LocalKit::LoadFromJson(std::string_view json, std::string_view source) {
  // With exceptions turned off, malformed JSON comes back as a discarded value, which the next
  // test catches.
  const Platform::Json file = Platform::Json::parse(json, nullptr, false);
  if (file.is_discarded() || !file.is_object()) {
    Platform::Log::Error("[LocalKit] " + std::string(source.empty() ? "a string file" : source) +
                         " is not a JSON object of texts; skipped");
    return false;
  }
  KitState& state = State();
  for (const auto& [key, texts] : file.items()) {
    // The list is built aside and stored once complete, so a bad member leaves an entry from an
    // earlier file in place. From {"a": ["x", "y"], "b": 5}, "a" is stored, "b" is skipped and the
    // result is still true.
    std::vector<std::string> byLanguage;
    bool usable = texts.is_array();
    if (usable) {
      byLanguage.reserve(texts.size());
      for (const auto& text : texts) {
        if (!text.is_string()) {
          usable = false;
          break;
        }
        byLanguage.push_back(text.get<std::string>());
      }
    }
    if (!usable) {
      Platform::Log::Warning("[LocalKit] " + std::string(source) + ": \"" + key +
                             "\" is not a list of texts; skipped");
      continue;
    }
    state.strings[key] = std::move(byLanguage);
  }
  return true;
}

// Drops the texts but keeps the language and direction.
void LocalKit::Clear() {
  State().strings.clear();
}

void LocalKit::OnRuntimeInitialize() {
  Clear();
  // Set directly, not through SetLanguageIndex, which would write the values back and redisplay
  // texts before the tables are loaded.
  KitState& state = State();
  state.rtl = SavedLanguageRtl();
  state.languageIndex = SavedLanguageIndex();
  for (const ResourceFiles::File& file : ResourceFiles::FindAll(kFolder, true)) {
    const auto text = Platform::Resources::Load<Platform::TextAsset>(file.path);
    if (!text) {
      Platform::Log::Warning("[LocalKit] the string file " + file.path + " does not load");
      continue;
    }
    LoadFromJson(text->text, file.path);
  }
}

}  // namespace Corvix
