#include "framework/storage/Timer.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>
#include <optional>
#include <string>

#include "framework/storage/LocalStorage.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Calendar.h"

namespace Corvix {

namespace {

struct TimerState {
  Platform::Ref<Timer> instance;
  std::vector<Timer::TimeData> data;
  std::chrono::seconds deltaTime{0};
  // The stored timers are there but could not be read: saving would wipe them.
  bool unreadable = false;
};

TimerState& State() {
  return Platform::EngineState<TimerState>();
}

/// Seconds from 00:00 of 1 January of year 1 to the Unix epoch.
constexpr int64_t kYearOneToEpoch = 62135596800;

/// The local calendar time of a Unix time, or none when the system cannot convert it.
std::optional<std::chrono::local_seconds> ToLocal(int64_t unix) {
  const std::time_t t = static_cast<std::time_t>(unix);
  std::tm local{};
  if (localtime_r(&t, &local) == nullptr)
    return std::nullopt;
  return std::chrono::local_seconds(std::chrono::seconds(unix + local.tm_gmtoff));
}

std::chrono::local_seconds LocalNow() {
  const int64_t now = Platform::Calendar::UnixSeconds();
  return ToLocal(now).value_or(std::chrono::local_seconds(std::chrono::seconds(now)));
}

/// Seconds from year 1 to year 10000: no timer-clock moment lies outside [1, this].
constexpr int64_t kLatestSeconds = 315537897600;
/// About 31 years: a countdown longer than this was never set by the game.
constexpr double kLongestDuration = 1e9;

/// A stored timer that no run of the game could have written: a start before year 1 or after
/// year 9999 (a missing start reads 0), or a duration that is not a number or absurdly long.
bool Plausible(const Timer::TimeData& t) {
  return t.startTime > 0 && t.startTime <= kLatestSeconds && std::isfinite(t.duration) &&
         std::abs(static_cast<double>(t.duration)) <= kLongestDuration;
}

Timer::TimeData* Find(int id) {
  for (auto& t : State().data) {
    if (t.id == id)
      return &t;
  }
  return nullptr;
}

}  // namespace

std::chrono::local_seconds Timer::CurrentTime() {
  return LocalNow() + State().deltaTime;
}

int64_t Timer::CurrentSeconds() {
  return CurrentTime().time_since_epoch().count() + kYearOneToEpoch;
}

std::chrono::local_seconds Timer::UnixTimeToLocalTime(int64_t date) {
  return ToLocal(date).value_or(LocalNow());
}

void Timer::SyncTimer(int64_t unixTime) {
  if (unixTime < kOldestTrustedTime)
    return;
  State().deltaTime = UnixTimeToLocalTime(unixTime) - LocalNow();
  const auto days = std::chrono::duration<float, std::ratio<86400>>(State().deltaTime).count();
  if (std::abs(days) > 1800.0f) {
    Platform::Log::Info("[Timer] clock correction of " + std::to_string(State().deltaTime.count()) +
                        " s (" + std::to_string(std::lround(days)) + " days)");
  }
}

void Timer::Set(int timerId, float duration, int64_t startTime) {
  TimeData* timer = Find(timerId);
  if (timer == nullptr) {
    State().data.push_back(TimeData{timerId, 0, 0.0f});
    timer = &State().data.back();
  }
  timer->duration = duration;
  timer->startTime = startTime == 0 ? CurrentSeconds() : startTime;
  Save();
}

int Timer::GetRemainSeconds(int timerId, float duration) {
  const TimeData* timer = Find(timerId);
  if (timer == nullptr) {
    Set(timerId, duration, 0);
    timer = Find(timerId);
  }
  // The difference of two counts since year 1 is taken whole before the duration joins it: in
  // single precision the counts themselves are off by hours. Timers set in this run may still
  // be wild, so the sum is clamped before it becomes an int.
  int64_t elapsed = 0;
  if (__builtin_sub_overflow(timer->startTime, CurrentSeconds(), &elapsed))
    elapsed = timer->startTime < 0 ? std::numeric_limits<int64_t>::min()
                                   : std::numeric_limits<int64_t>::max();
  const double remain =
      std::floor(static_cast<double>(timer->duration) + static_cast<double>(elapsed));
  if (std::isnan(remain))
    return 0;
  return static_cast<int>(std::clamp(remain, static_cast<double>(std::numeric_limits<int>::min()),
                                     static_cast<double>(std::numeric_limits<int>::max())));
}

bool Timer::Exist(int timerId) {
  return Find(timerId) != nullptr;
}

void Timer::Remove(int timerId) {
  std::erase_if(State().data, [timerId](const TimeData& t) { return t.id == timerId; });
}

void Timer::Save() {
  // Said once when it was found; every change asks again.
  if (State().unreadable)
    return;
  if (!LocalStorage::SetObject(kStorageKey, State().data))
    Platform::Log::Error("[Timer] the timers could not be saved");
}

void Timer::Load() {
  auto loaded = LocalStorage::LoadObject<std::vector<TimeData>>(kStorageKey);
  State().unreadable = loaded.status == LoadStatus::Unreadable;
  if (State().unreadable) {
    Platform::Log::Error(
        "[Timer] The saved timers cannot be read and are left as they are: timers started in "
        "this run are not saved.");
  }
  if (!loaded)
    return;
  State().data = std::move(loaded.value);
  // A damaged entry is forgotten, so its next use starts it afresh instead of counting from a
  // moment that never was.
  std::erase_if(State().data, [](const TimeData& t) {
    if (Plausible(t))
      return false;
    Platform::Log::Warning("[Timer] timer " + std::to_string(t.id) +
                           " has an impossible start or duration and starts again");
    return true;
  });
}

void Timer::InitializeTimer() {
  if (State().instance)
    return;
  auto& object = Platform::GameObject::Create("Timer");
  object.AddComponent<Timer>();
  Platform::DontDestroyOnLoad(object);
}

Timer* Timer::instance() {
  return State().instance.get();
}

const std::vector<Timer::TimeData>& Timer::data() {
  return State().data;
}

std::chrono::seconds Timer::deltaTime() {
  return State().deltaTime;
}

void Timer::Awake() {
  State().instance = this;
  Load();
}

void Timer::OnApplicationPause(bool) {
  Save();
}

void Timer::OnApplicationQuit() {
  Save();
}

}  // namespace Corvix
