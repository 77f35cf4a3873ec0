/*
 * Runs the start-up work as one coroutine: the pre-load actions, the text downloads, the post-load
 * actions, then the completion handlers. The static functions work on lists in a shared
 * LoaderState, so services can register without having a Loader component; the component's Start
 * begins the coroutine that goes through those lists. A counter rises as each action or download
 * ends, and Progress derives its share from it. An action added to a list that has already been
 * taken up does not run.
 */
#include "services/loader/Loader.h"

#include <algorithm>
#include <exception>

#include "framework/core/Core.h"
#include "framework/net/Http.h"
#include "platform/log/Log.h"
#include "platform/prefs/Preferences.h"
#include "platform/routines/WhenAll.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"
#include "platform/time/WallClock.h"
#include "services/config/Config.h"

namespace Infrastructure {
namespace {

struct LoaderState {
  std::vector<Loader::OrderedAction> preloadActions;
  std::vector<Loader::OrderedAction> postloadActions;
  std::vector<std::shared_ptr<Loader::DownloadText>> downloadTexts;
  Platform::Event<> onLoadCompleted;
  int stepsTotal = 0;
  int stepsDone = 0;
  bool completed = false;
};

LoaderState& State() {
  return Platform::EngineState<LoaderState>();
}

}  // namespace

void Loader::AddPreloadAction(int order, std::function<Platform::Task<>()> action) {
  State().preloadActions.push_back({order, std::move(action)});
}

void Loader::AddPostloadAction(int order, std::function<Platform::Task<>()> action) {
  State().postloadActions.push_back({order, std::move(action)});
}

void Loader::AddDownload(std::string name, std::string url) {
  auto entry = std::make_shared<DownloadText>();
  entry->name = std::move(name);
  entry->url = std::move(url);
  State().downloadTexts.push_back(std::move(entry));
}

// A download that failed or has not answered yet still has its entry, so without `onlyChanged` the
// caller gets an empty text rather than none.
std::optional<std::string> Loader::GetDownloadedText(const std::string& name, bool onlyChanged) {
  for (const auto& entry : State().downloadTexts) {
    if (entry->name != name)
      continue;
    if (onlyChanged && !entry->changed)
      return std::nullopt;
    return entry->text;
  }
  return std::nullopt;
}

Platform::Event<>& Loader::OnLoadCompleted() {
  return State().onLoadCompleted;
}

// With 2 pre-load actions, 1 download and 1 post-load action the total is 5: loading starts at
// 1/6, its work ends at 5/6, and `completed` makes it 1. The cap is needed because a post-load
// action registered during the pre-load phase is counted as done but is not in the total.
float Loader::Progress() {
  const LoaderState& s = State();
  if (s.completed)
    return 1.0f;
  if (s.stepsTotal <= 0)
    return 0.0f;
  // The last step is the completion itself, so the work alone never shows as all done.
  return std::min(static_cast<float>(s.stepsDone) / static_cast<float>(s.stepsTotal + 1), 1.0f);
}

void Loader::OnRuntimeInitializeFirst() {
  Platform::Log::Info(std::string("Corvix version ") + Corvix::Core::Version);
  Platform::Log::Info(std::string("Kelvane version ") + Config::Version);
  Platform::Log::SetStackTraceEnabled(Platform::LogType::Log, false);
}

void Loader::OnRuntimeInitialize() {
  Platform::GameObject& object = Platform::GameObject::Create("Loader");
  // The loading coroutine belongs to this object, so the object has to survive a scene change made
  // while loading runs.
  Platform::DontDestroyOnLoad(object);
  object.AddComponent<Loader>();
}

void Loader::Awake() {
  Platform::Time::setTargetFrameRate(60);
  Platform::Time::setTimeScale(1.0f);
}

void Loader::Start() {
  StartCoroutine(Load());
}

Platform::Task<> Loader::Load() {
  LoaderState& s = State();
  // The resources and the first scene are loaded before the loader starts.
  s.stepsTotal = 1 + static_cast<int>(s.preloadActions.size() + s.downloadTexts.size() +
                                      s.postloadActions.size());
  s.stepsDone = 1;
  co_await RunActions(State().preloadActions);

  std::vector<Platform::Task<>> downloads;
  for (const auto& entry : State().downloadTexts)
    downloads.push_back(Download(entry));
  co_await Platform::WhenAll(std::move(downloads));

  co_await RunActions(State().postloadActions);

  Platform::Event<>& completed = State().onLoadCompleted;
  if (!completed.empty()) {
    completed.SafeInvoke();
    completed.Clear();
  }
  State().completed = true;
}

// Actions with equal order numbers have no promised sequence among themselves, since std::sort is
// not stable.
Platform::Task<> Loader::RunActions(std::vector<OrderedAction>& actions) {
  // Plain comparison: ordering by subtraction overflows for far-apart order numbers.
  std::sort(actions.begin(), actions.end(),
            [](const OrderedAction& a, const OrderedAction& b) { return a.order < b.order; });
  // Moved out first: an action may register more (which then never runs, as documented).
  std::vector<OrderedAction> list = std::move(actions);
  actions.clear();
  // `list` keeps each function object alive while its coroutine is suspended: a lambda's captures
  // live in that object, not in the coroutine. A failure is logged and the next action still runs.
  for (OrderedAction& entry : list) {
    try {
      if (entry.action)
        co_await entry.action();
    } catch (const std::exception& e) {
      Platform::Log::Exception(std::string("Loader action ") + std::to_string(entry.order) + ": " +
                               e.what());
    } catch (...) {
      Platform::Log::Exception("Loader action " + std::to_string(entry.order) + " failed");
    }
    // Failed and empty actions count too, otherwise the progress would stop short.
    ++State().stepsDone;
  }
  actions.clear();
}

// The request's callback shares ownership of `entry` and `waiting`, so an answer after the
// deadline still finds both alive and fills in the text, although loading has moved on.
Platform::Task<> Loader::Download(std::shared_ptr<DownloadText> entry) {
  auto waiting = std::make_shared<bool>(true);
  Corvix::Http::DownloadText(
      entry->url,
      [entry, waiting](const std::optional<std::string>& text) {
        *waiting = false;
        // Nothing is stored on a failure, so the digest of the last good text stays for the next
        // run to compare with.
        if (!text || text->empty())
          return;
        const std::string key = kRequestKeyPrefix + entry->name;
        const std::string digest = Corvix::Core::ComputeMD5(*text, "");
        const std::string previous = Platform::Prefs::GetString(key, "");
        entry->text = *text;
        entry->changed = digest != previous;
        if (entry->changed)
          Platform::Prefs::SetString(key, digest);
      },
      0, 1);
  const Platform::WallDeadline cap(kDownloadCapSeconds);
  while (*waiting && !cap.Passed()) {
    co_await Platform::NextFrame();
  }
  ++State().stepsDone;
}

}  // namespace Infrastructure
