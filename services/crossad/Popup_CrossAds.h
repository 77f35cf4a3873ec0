// The promotion popup: plays a cached video full screen, offers the promoted game's install
// link, and can be closed once its close button shows, 5 seconds in. It counts as rewarded only
// when the video was prepared and has run for its whole length; the banner is off meanwhile.
#pragma once

#include <filesystem>
#include <functional>

#include "framework/screens/GameState.h"
#include "platform/object/Ref.h"
#include "platform/ui/Image.h"
#include "platform/ui/Selectable.h"
#include "platform/video/VideoPlayer.h"
#include "services/crossad/Model.h"

namespace Infrastructure::CrossAd {

class Popup_CrossAds : public Corvix::GameState {
  CORVIX_SCREEN(Popup_CrossAds)

 public:
  /// Real seconds before the popup may be closed.
  static constexpr float kCloseAfter = 5.0f;

  Platform::Ref<Platform::Button> closeButton;
  Platform::Ref<Platform::VideoPlayer> videoPlayer;
  /// Shows the video's texture.
  Platform::Ref<Platform::RawImage> viewport;
  Platform::Ref<Platform::Button> installButton;
  KEL_FIELDS(closeButton, videoPlayer, viewport, installButton)

  /// Seconds; 0 until the video is prepared.
  double videoLenght = 0.0;
  /// Real time when the video was prepared; 0 until then.
  float startTime = 0.0f;
  std::function<void(bool displayed, bool rewarded)> onClose;
  bool bannerState = true;

  Popup_CrossAds* Setup(const Model::Item& item, const std::filesystem::path& file,
                        std::function<void(bool, bool)> onClose);

  bool prepared() const { return prepared_; }
  /// The close button shows and the back key is heard.
  bool closable() const { return closeShown_; }
  /// The video was prepared and has run its whole length by now.
  bool rewarded() const;
  /// The video could not be played; closing pays nothing.
  bool failed() const { return failed_; }

  void Back() override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;

 private:
  Platform::Task<> ShowCloseLater();
  void OnPrepared();

  Model::Item item_;
  bool prepared_ = false;
  bool failed_ = false;
  bool closeShown_ = false;
  bool closed_ = false;
};

}  // namespace Infrastructure::CrossAd
