// The single place the start of the application is sequenced. Services register, from their
// start-up hooks, ordered actions to run before and after the shared text downloads, and
// handlers for the moment loading is complete; the loader runs them one after another on the
// main thread and then raises OnLoadCompleted once.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/events/Event.h"
#include "platform/routines/Task.h"
#include "platform/scene/Component.h"

namespace Infrastructure {

class Loader : public Platform::Component {
 public:
  struct OrderedAction {
    int order = 0;
    std::function<Platform::Task<>()> action;
  };

  struct DownloadText {
    bool changed = false;
    std::string name;
    std::string url;
    std::string text;
  };

  static constexpr const char* kRequestKeyPrefix = "Kelvane.Loader.Request.";
  /// Wall-clock seconds loading waits for the downloads.
  static constexpr float kDownloadCapSeconds = 5.0f;

  static void AddPreloadAction(int order, std::function<Platform::Task<>()> action);
  static void AddPostloadAction(int order, std::function<Platform::Task<>()> action);
  static void AddDownload(std::string name, std::string url);
  /// The text of the first download named `name`; none when there is no such download, or when
  /// `onlyChanged` and it did not change since the previous run.
  static std::optional<std::string> GetDownloadedText(const std::string& name, bool onlyChanged);
  /// Handlers run once, in subscription order, after the post-load actions.
  static Platform::Event<>& OnLoadCompleted();
  /// The share of the start-up work done, from 0 to 1: the resources and first scene (done by
  /// the time the loader starts), then every action and download as it ends. 1 only once the
  /// completion handlers have run; it never goes down.
  static float Progress();

  /// Start-up hook before the splash: the version lines.
  static void OnRuntimeInitializeFirst();
  /// Start-up hook after the first scene: the persistent "Loader" object.
  static void OnRuntimeInitialize();

  int ExecutionOrder() const override { return 1000; }

 protected:
  void Awake() override;
  void Start() override;

 private:
  Platform::Task<> Load();
  static Platform::Task<> RunActions(std::vector<OrderedAction>& actions);
  static Platform::Task<> Download(std::shared_ptr<DownloadText> entry);
};

}  // namespace Infrastructure
