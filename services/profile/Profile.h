// The player's one record: currencies, level and score counters, purchase flags, owned items
// and free key-values, kept as one object file ("Profile.Data"). It loads during start-up,
// counts the sessions, saves itself whenever it changed (checked once a second), and when the
// application is paused or quits. The game installs a record type of its own derived from
// Database; everything here works on whichever type is installed.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/storage/CryptoInt.h"
#include "platform/events/Event.h"
#include "platform/routines/Task.h"
#include "platform/scene/Component.h"
#include "platform/serialize/Json.h"
#include "services/ads/Ad.h"

namespace Infrastructure {

class Profile {
 public:
  static constexpr const char* kStorageKey = "Profile.Data";
  static constexpr const char* kLog = "[Profile] ";

  struct Item {
    std::string sku;
    int64_t time = 0;
    KEL_FIELDS(sku, time)
  };
  struct KeyValue {
    std::string k;
    std::string v;
    template <class Visitor>
    void Visit(Visitor& visit) {
      visit("k", k);
      visit("v", v);
    }
  };

  /// The record. Derived records add their fields after these; they override the three
  /// virtuals so the profile can store, read and make whichever type is installed.
  struct Database {
    Corvix::CryptoInt sessions = 0;
    Corvix::CryptoInt level = 1;
    Corvix::CryptoInt score = 0;
    Corvix::CryptoInt highScore = 0;
    Corvix::CryptoInt campainLevel = 1;
    Corvix::CryptoInt campainScore = 0;
    Corvix::CryptoInt campainHighScore = 0;
    Corvix::CryptoInt challengeLevel = 1;
    Corvix::CryptoInt challengeScore = 0;
    Corvix::CryptoInt challengeHighScore = 0;
    Corvix::CryptoInt gems = 0;
    Corvix::CryptoInt coins = 0;
    Corvix::CryptoInt keys = 0;
    bool noAds = false;
    bool instagram = false;
    std::vector<Item> items;
    std::vector<KeyValue> values;
    KEL_FIELDS(sessions, level, score, highScore, campainLevel, campainScore, campainHighScore,
               challengeLevel, challengeScore, challengeHighScore, gems, coins, keys, noAds,
               instagram, items, values)

    virtual ~Database() = default;
    virtual Platform::Json ToJson();
    /// The automatic save's change check: text equal for equal records. This form builds the
    /// JSON text; a record type overrides it with Platform::WriteSnapshot over its own fields,
    /// which allocates nothing once `out` has its room.
    virtual void Snapshot(std::string& out);
    /// False when the JSON is not an object (nothing is read then).
    virtual bool FromJson(const Platform::Json& json);
    virtual std::string TypeName() const { return "Database"; }
  };

  using Factory = std::function<std::unique_ptr<Database>()>;

  /// An outside store of the record (a cloud save). The game installs none.
  class ISerializer {
   public:
    virtual ~ISerializer() = default;
    virtual void SignIn(std::function<void(bool)> callback) = 0;
    virtual void Load(std::function<void(const std::string&)> callback) = 0;
    virtual void Save(const std::string& data, std::function<void(bool)> callback) = 0;
    virtual std::string ToString() const { return "serializer"; }
  };
  static void SetSerializer(std::shared_ptr<ISerializer> serializer);
  static void SignInToSerializer(std::function<void(bool)> callback);
  /// Reads the outside copy; it replaces the local record when it counts at least as many
  /// sessions.
  static void LoadFromSerializer(std::function<void(bool)> callback);

  /// The live record; replaced whole by load and reset, so never keep it across frames.
  static Database& data();
  /// The live record as a T, or none.
  template <class T>
  static T* GetData() {
    return dynamic_cast<T*>(&data());
  }
  /// Installs T as the record type; the live record becomes a new T.
  template <class T>
  static void SetDataType() {
    SetDataType([] { return std::make_unique<T>(); });
  }
  static void SetDataType(Factory make);

  static bool IsFirstSession() { return Sessions() == 1; }
  static int Sessions();
  static void SetSessions(int value);
  static int Level();
  static void SetLevel(int value);
  static int Score();
  static void SetScore(int value);
  static int HighScore();
  static void SetHighScore(int value);
  static int ChallengeLevel();
  static void SetChallengeLevel(int value);
  static int ChallengeScore();
  static void SetChallengeScore(int value);
  static int ChallengeHighScore();
  static void SetChallengeHighScore(int value);
  static int Gems();
  static int Coins();
  static int Keys();
  static bool NoAds();
  static void SetNoAds(bool value);
  static bool Instagram();
  static void SetInstagram(bool value);

  /// Whether the purchase with that store token has been granted.
  static bool PurchaseGranted(const std::string& token);
  /// Records, or forgets, the grant of the purchase with that store token: a key-value pair
  /// named by a digest of the token (never the token, a credential), so the stored record
  /// keeps its members and one stored before there were grants reads as it was.
  static void SetPurchaseGranted(const std::string& token, bool granted);

  static void SetString(const std::string& key, const std::string& value);
  static std::string GetString(const std::string& key, const std::string& defaultValue);
  static void SetInt(const std::string& key, int value);
  static int GetInt(const std::string& key, int defaultValue);
  static void SetFloat(const std::string& key, float value);
  static float GetFloat(const std::string& key, float defaultValue);

  /// Earnings of 1 or more are added and reported as item place + "_" + item.
  static void EarnGems(int value, const std::string& place, const std::string& item);
  static void EarnCoins(int value, const std::string& place, const std::string& item);
  static void EarnKeys(int value, const std::string& place, const std::string& item);
  /// A watched ad's payout: the place's reward, reported as item "ad_" + the place's name.
  static void EarnGems(const Ad::Place& adplace);
  static void EarnCoins(const Ad::Place& adplace);
  static void EarnKeys(const Ad::Place& adplace);
  /// False, and nothing changes, when the balance is short.
  static bool SpendGems(int value, const std::string& place, const std::string& item);
  static bool SpendCoins(int value, const std::string& place, const std::string& item);
  static bool SpendKeys(int value, const std::string& place, const std::string& item);

  /// Reads the stored record. A damaged file is kept aside and the run goes on with a fresh
  /// record, which then saves over it as usual. A file that cannot be read (its permissions)
  /// is never saved over: the run plays on a fresh record in memory, says so once, and the
  /// next start tries the file again.
  static Platform::Task<> Load();
  /// The local half of Load: the object file alone.
  static Platform::Task<> LoadLocal();
  /// False (and no "Saved" line) when the file could not be written, or is not written
  /// because the stored profile could not be read (then quietly).
  static bool Save();
  /// Quits, clears every stored value and file, and saves a fresh record.
  static void Reset();
  static void Display();

  /// Raised at the end of loading on a first session.
  static Platform::Event<>& OnFirstSession();
  /// The start-up hook: the loader actions 20, 50 and 100.
  static void OnInitialize();
  /// Seconds between change checks; 0 or less stops them.
  static int SaveInterval;

  /// Saves whenever the record changed, and on pause and quit.
  class AutoSave : public Platform::Component {
   public:
    KEL_NO_FIELDS

   protected:
    void Start() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

   private:
    Platform::Task<> Watch();
    std::string snapshot_;
    std::string latest_;  // the last check's text; kept for its room
  };
};

}  // namespace Infrastructure
