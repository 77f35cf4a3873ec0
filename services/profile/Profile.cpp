/*
 * Keeps one live record behind static functions and moves it between memory, the local file and an
 * optional outside store. OnInitialize queues the start-up on the loader: sign-in, then loading
 * and the session count, then the first-session event. Setters, earnings and key-values change
 * memory alone; the AutoSave component, created after loading, compares snapshots and calls Save.
 * Loading, SetDataType and Reset replace the whole record object, so references into it end there.
 * An unreadable stored file blocks Save until a Reset.
 */
#include "services/profile/Profile.h"

#include <algorithm>
#include <charconv>
#include <exception>

#include "framework/console/ConsoleCommand.h"
#include "framework/core/CommonEx.h"
#include "framework/core/Core.h"
#include "framework/storage/LocalStorage.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/prefs/Preferences.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"
#include "platform/time/WallClock.h"
#include "services/analytics/Analytics.h"
#include "services/loader/Loader.h"

namespace Infrastructure {

int Profile::SaveInterval = 1;

namespace {

// `make` builds every later record, so loading and resetting give the installed type. `data` is
// filled from the start, which lets data() dereference it without a check.
struct ProfileState {
  Profile::Factory make = [] { return std::make_unique<Profile::Database>(); };
  std::unique_ptr<Profile::Database> data = std::make_unique<Profile::Database>();
  Platform::Event<> onFirstSession;
  std::shared_ptr<Profile::ISerializer> serializer;
  bool registered = false;
  // The stored profile is there but could not be read: it must not be saved over, so this
  // run's progress stays in memory.
  bool unreadable = false;
};

ProfileState& State() {
  return Platform::EngineState<ProfileState>();
}

void Log(const std::string& text) {
  Platform::Log::Info(std::string(Profile::kLog) + text);
}

// The pointer goes stale when a pair is added or erased or the record is replaced, so use it at
// once and do not keep it.
Profile::KeyValue* FindValue(const std::string& key) {
  for (auto& pair : Profile::data().values) {
    if (pair.k == key)
      return &pair;
  }
  return nullptr;
}

// Ad payouts share the plain earn path: "ad" + "_" + name.
constexpr const char* kAdPlace = "ad";

void Earn(Corvix::CryptoInt& counter, const char* currency, int value, const std::string& place,
          const std::string& item) {
  if (value < 1)
    return;
  counter = counter + value;
  Analytics::Resources::Earn(place + "_" + item, currency, value, Analytics::Default);
}

// All or nothing: with 30 in the counter a price of 50 returns false and reports nothing, while a
// price of 30 passes and leaves 0.
bool Spend(Corvix::CryptoInt& counter, const char* currency, int value, const std::string& place,
           const std::string& item) {
  if (counter < value)
    return false;
  counter = counter - value;
  Analytics::Resources::Spend(place + "_" + item, currency, value, Analytics::Default);
  return true;
}

}  // namespace

// ---- The record ------------------------------------------------------------------------------

Platform::Json Profile::Database::ToJson() {
  // `*this` is a plain Database here, which is why a derived record overrides this to have its own
  // fields stored.
  return Platform::ToJson(*this);
}

// Goes through the virtual ToJson, so a derived record that overrides only that one still has its
// own fields compared.
void Profile::Database::Snapshot(std::string& out) {
  out = ToJson().dump();
}

bool Profile::Database::FromJson(const Platform::Json& json) {
  if (!json.is_object())
    return false;
  Platform::FromJson(json, *this, kStorageKey);
  return true;
}

Profile::Database& Profile::data() {
  return *State().data;
}

// The old record is dropped, not converted, so a type has to be installed before the profile is
// loaded. `make` must be callable and return a record, because the result is dereferenced right
// here.
void Profile::SetDataType(Factory make) {
  State().make = std::move(make);
  State().data = State().make();
  Log("Set data type to " + State().data->TypeName());
}

// ---- Accessors -------------------------------------------------------------------------------

int Profile::Sessions() {
  return data().sessions;
}
void Profile::SetSessions(int value) {
  data().sessions = value;
}
int Profile::Level() {
  return data().level;
}
void Profile::SetLevel(int value) {
  data().level = value;
}
int Profile::Score() {
  return data().score;
}
void Profile::SetScore(int value) {
  data().score = value;
}
int Profile::HighScore() {
  return data().highScore;
}
void Profile::SetHighScore(int value) {
  data().highScore = value;
}
int Profile::ChallengeLevel() {
  return data().challengeLevel;
}
void Profile::SetChallengeLevel(int value) {
  data().challengeLevel = value;
}
int Profile::ChallengeScore() {
  return data().challengeScore;
}
void Profile::SetChallengeScore(int value) {
  data().challengeScore = value;
}
int Profile::ChallengeHighScore() {
  return data().challengeHighScore;
}
void Profile::SetChallengeHighScore(int value) {
  data().challengeHighScore = value;
}
int Profile::Gems() {
  return data().gems;
}
int Profile::Coins() {
  return data().coins;
}
int Profile::Keys() {
  return data().keys;
}
bool Profile::NoAds() {
  return data().noAds;
}
void Profile::SetNoAds(bool value) {
  data().noAds = value;
}
bool Profile::Instagram() {
  return data().instagram;
}
void Profile::SetInstagram(bool value) {
  data().instagram = value;
}

namespace {
constexpr const char* kGranted = "granted";

// Of the token's bytes in hexadecimal, so that no two tokens (whatever their bytes) share one;
// under a fixed domain, not the configuration's salt, which must not make a grant forgotten.
std::string PurchaseKey(const std::string& token) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string bytes;
  bytes.reserve(token.size() * 2);
  for (const char c : token) {
    // The cast keeps bytes above 0x7F from turning negative where char is signed, which would
    // index outside kHex. The token "A1" becomes "4131".
    const auto b = static_cast<unsigned char>(c);
    bytes.push_back(kHex[b >> 4]);
    bytes.push_back(kHex[b & 0x0F]);
  }
  return "purchase." + Corvix::Core::ComputeMD5(bytes, ":granted purchase");
}
}  // namespace

bool Profile::PurchaseGranted(const std::string& token) {
  return GetString(PurchaseKey(token), "") == kGranted;
}

// Forgetting erases the pair instead of writing another value, so no trace of the grant stays in
// the record. Like the other setters this changes memory only: a grant that must be on disk at
// once needs a Save after it.
void Profile::SetPurchaseGranted(const std::string& token, bool granted) {
  const std::string key = PurchaseKey(token);
  if (granted)
    SetString(key, kGranted);
  else
    std::erase_if(data().values, [&](const KeyValue& pair) { return pair.k == key; });
}

// Updating in place avoids a second pair for the same key, which FindValue would never reach
// because it stops at the first match.
void Profile::SetString(const std::string& key, const std::string& value) {
  if (KeyValue* pair = FindValue(key)) {
    pair->v = value;
  } else {
    data().values.push_back({key, value});
  }
}

std::string Profile::GetString(const std::string& key, const std::string& defaultValue) {
  const KeyValue* pair = FindValue(key);
  return pair ? pair->v : defaultValue;
}

void Profile::SetInt(const std::string& key, int value) {
  SetString(key, std::to_string(value));
}

int Profile::GetInt(const std::string& key, int defaultValue) {
  const KeyValue* pair = FindValue(key);
  return pair ? Corvix::CommonEx::ToInt(pair->v, defaultValue) : defaultValue;
}

void Profile::SetFloat(const std::string& key, float value) {
  // "." whatever the locale, so a file reads back the same everywhere.
  char buffer[32];
  // Without a precision to_chars writes the shortest text that reads back as the same float, so
  // 0.1f gives "0.1". The buffer has room for any float in that form.
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  SetString(key, ec == std::errc() ? std::string(buffer, end) : std::string("0"));
}

float Profile::GetFloat(const std::string& key, float defaultValue) {
  const KeyValue* pair = FindValue(key);
  return pair ? Corvix::CommonEx::ToFloat(pair->v, defaultValue) : defaultValue;
}

void Profile::EarnGems(int value, const std::string& place, const std::string& item) {
  Earn(data().gems, "gems", value, place, item);
}
void Profile::EarnCoins(int value, const std::string& place, const std::string& item) {
  Earn(data().coins, "coins", value, place, item);
}
void Profile::EarnKeys(int value, const std::string& place, const std::string& item) {
  Earn(data().keys, "keys", value, place, item);
}
void Profile::EarnGems(const Ad::Place& adplace) {
  Earn(data().gems, "gems", adplace.reward, kAdPlace, adplace.name);
}
void Profile::EarnCoins(const Ad::Place& adplace) {
  Earn(data().coins, "coins", adplace.reward, kAdPlace, adplace.name);
}
void Profile::EarnKeys(const Ad::Place& adplace) {
  Earn(data().keys, "keys", adplace.reward, kAdPlace, adplace.name);
}
bool Profile::SpendGems(int value, const std::string& place, const std::string& item) {
  return Spend(data().gems, "gems", value, place, item);
}
bool Profile::SpendCoins(int value, const std::string& place, const std::string& item) {
  return Spend(data().coins, "coins", value, place, item);
}
bool Profile::SpendKeys(int value, const std::string& place, const std::string& item) {
  return Spend(data().keys, "keys", value, place, item);
}

// ---- Outside store ---------------------------------------------------------------------------

void Profile::SetSerializer(std::shared_ptr<ISerializer> serializer) {
  Log("Initialized with serializer: " +
      (serializer ? serializer->ToString() : std::string("none")));
  State().serializer = std::move(serializer);
}

void Profile::SignInToSerializer(std::function<void(bool)> callback) {
  if (!State().serializer) {
    if (callback)
      callback(false);
    return;
  }
  Analytics::Design::NewUniqueEvent(Analytics::Default, "app_manual_signin", false);
  State().serializer->SignIn(std::move(callback));
}

// The callback's true means that the store answered, not that its record was taken.
void Profile::LoadFromSerializer(std::function<void(bool)> callback) {
  Log("Loading profile from serializer...");
  auto report = [callback](bool ok) {
    if (!callback)
      return;
    try {
      callback(ok);
    } catch (const std::exception& e) {
      Platform::Log::Exception(std::string(kLog) + e.what());
    }
  };
  if (!State().serializer) {
    report(false);
    return;
  }
  // Runs whenever the store answers, even after Load has stopped waiting. With 8 local sessions an
  // outside record with 8 replaces the live one and one with 7 does not. An answer that comes
  // after the profile action is therefore measured against a count already raised for this run.
  State().serializer->Load([report](const std::string& text) {
    const auto json = Platform::Json::parse(text, nullptr, false);
    auto record = State().make();
    // An empty or foreign text is no record: the local one stays.
    if (!json.is_discarded() && record->FromJson(json) && record->sessions >= data().sessions)
      State().data = std::move(record);
    Log("Loaded profile from serializer");
    report(true);
  });
}

namespace {

/// Waits, frame by frame, while `waiting` holds and less than `seconds` of wall-clock time went
/// by: the answer comes from outside the game.
Platform::Task<> WaitFor(std::shared_ptr<bool> waiting, float seconds) {
  // A timeout simply ends the wait. The callback co-owns the flag, so a late answer still has
  // something to write to.
  const Platform::WallDeadline limit(seconds);
  while (*waiting && !limit.Passed())
    co_await Platform::NextFrame();
}

}  // namespace

// ---- Storage ---------------------------------------------------------------------------------

Platform::Task<> Profile::Load() {
  // The local record comes first, since its session count is what the outside copy is measured
  // against.
  co_await LoadLocal();
  if (!State().serializer)
    co_return;
  auto waiting = std::make_shared<bool>(true);
  LoadFromSerializer([waiting](bool) { *waiting = false; });
  co_await WaitFor(waiting, IsFirstSession() ? 15.0f : 5.0f);
}

Platform::Task<> Profile::LoadLocal() {
  auto stored = Corvix::LocalStorage::ReadJson(kStorageKey);
  if (stored.status == Corvix::LoadStatus::Loaded) {
    // Built apart from the live record and installed only once it is accepted; on every other path
    // the record already in memory stays.
    auto record = State().make();
    if (record->FromJson(stored.value)) {
      State().data = std::move(record);
      co_return;
    }
    // The file was read but holds no JSON object, so it is treated as damaged: a copy is set aside
    // before a later save replaces it.
    stored.status = Corvix::LoadStatus::Damaged;
  }
  if (stored.status == Corvix::LoadStatus::Unreadable) {
    // Most likely its permissions; a save would replace the player's progress with a fresh
    // record, so the file is left for the next start to read.
    State().unreadable = true;
    Platform::Log::Error(std::string(kLog) +
                         "The saved profile cannot be read and is left as it is. Playing on a "
                         "temporary profile: progress cannot be saved in this run.");
    co_return;
  }
  if (stored.status == Corvix::LoadStatus::Damaged) {
    // Kept for a person to look at; this run starts afresh and saves over the original.
    const std::string copy = Corvix::LocalStorage::KeepAside(kStorageKey);
    Platform::Log::Error(std::string(kLog) + "The saved profile is damaged" +
                         (copy.empty() ? std::string() : "; a copy is kept at " + copy) +
                         ". Starting with a fresh profile.");
  }
  co_return;
}

bool Profile::Save() {
  // Said once when it was found; the automatic saving asks every second.
  if (State().unreadable)
    return false;
  Log("Saving player profile...");
  // The local write decides the result. The outside store is sent the record only after that write
  // succeeded, and its answer is just logged, so true does not promise that the outside copy is
  // current.
  if (!Corvix::LocalStorage::WriteJson(kStorageKey, data().ToJson())) {
    Platform::Log::Error(std::string(kLog) + "The player profile could not be saved");
    return false;
  }
  if (const auto& serializer = State().serializer) {
    serializer->Save(data().ToJson().dump(), [](bool ok) {
      Log(std::string("Saved player profile in serializer:") + (ok ? "True" : "False"));
    });
  }
  Log("Saved player profile");
  return true;
}

// AutoSave writes the live record on quit, so clearing the files is not enough: the record in
// memory must be replaced too, or the old progress would come back. `unreadable` is cleared before
// Save, which refuses while it is set.
void Profile::Reset() {
  if (Platform::Engine* engine = Platform::Engine::Current())
    engine->RequestQuit();
  // This also removes the loader's download digests and the notification counters, so the next run
  // sees its downloads as changed and each slot starts again at its first text.
  Platform::Prefs::DeleteAll();
  if (!Corvix::LocalStorage::ClearData())
    Platform::Log::Error(std::string(kLog) + "Some stored files could not be cleared");
  // The player asked for everything to go, the unreadable profile with it.
  State().unreadable = false;
  State().data = State().make();
  Save();
}
KEL_CONSOLE_COMMAND(&Profile::Reset, "profile", "reset",
                    ": Quit the game, clear all and reset profile data");

void Profile::Display() {
  Platform::Log::Info(data().ToJson().dump(2));
}
KEL_CONSOLE_COMMAND(&Profile::Display, "profile", "display", ": Display all profile data");

Platform::Event<>& Profile::OnFirstSession() {
  return State().onFirstSession;
}

void Profile::OnInitialize() {
  // A second call would queue the actions twice and count two sessions for one start.
  if (State().registered)
    return;
  State().registered = true;
  // Sign-in: no external store is installed, so there is nothing to wait for.
  Loader::AddPostloadAction(20, []() -> Platform::Task<> {
    if (!State().serializer) {
      co_await Platform::NextFrame();
      co_return;
    }
    Analytics::Design::NewUniqueEvent(Analytics::Default, "app_loading_signin", false);
    auto waiting = std::make_shared<bool>(true);
    // The result is ignored: after an answer of either kind, or 60 seconds, loading goes on.
    State().serializer->SignIn([waiting](bool) { *waiting = false; });
    co_await WaitFor(waiting, 60.0f);
  });
  Loader::AddPostloadAction(50, []() -> Platform::Task<> {
    Analytics::Design::NewUniqueEvent(Analytics::Default, "app_loading_profile", false);
    Log("Loading player profile");
    co_await Load();
    // Counted after loading so that it adds to the stored number: 4 becomes 5, and a fresh
    // record's 0 becomes 1, the value IsFirstSession tests for in the last action.
    ++data().sessions;
    Log("Loaded player profile. session: " + std::to_string(Sessions()));
    // Created only now, because an automatic save before loading would write the default record
    // over the stored one.
    auto& object = Platform::GameObject::Create("Profile");
    object.AddComponent<AutoSave>();
    Platform::DontDestroyOnLoad(object);
  });
  Loader::AddPostloadAction(100, []() -> Platform::Task<> {
    Analytics::Design::NewUniqueEvent(Analytics::Default, "app_loading_completed", false);
    if (IsFirstSession()) {
      OnFirstSession().SafeInvoke();
      Log("Invoked first session");
    }
    co_await Platform::NextFrame();
  });
}

// ---- Automatic saving ------------------------------------------------------------------------

void Profile::AutoSave::Start() {
  // The baseline is the loaded record with this session already counted, so the first check writes
  // only what changed since.
  data().Snapshot(snapshot_);
  StartCoroutine(Watch());
}

Platform::Task<> Profile::AutoSave::Watch() {
  // The interval is read again each round. Once it is 0 or less the loop ends, and raising it
  // later does not restart it; pause and quit still save.
  while (SaveInterval > 0) {
    co_await Platform::WaitForSecondsRealtime(static_cast<float>(SaveInterval));
    // The swap after a save hands the old baseline's buffer to `latest_`, so both strings keep
    // their room and nothing is copied.
    data().Snapshot(latest_);
    // The snapshot moves only with a successful save, so a failed write is tried again.
    if (latest_ != snapshot_ && Save())
      snapshot_.swap(latest_);
  }
}

// Saves without comparing and leaves `snapshot_` alone, so a change made shortly before the pause
// may be written once more by the next check.
void Profile::AutoSave::OnApplicationPause(bool paused) {
  if (paused)
    Save();
}

void Profile::AutoSave::OnApplicationQuit() {
  Save();
}

}  // namespace Infrastructure
