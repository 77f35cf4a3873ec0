/*
 * Plays one cached video in a popup and tells the caller on closing whether it ran long enough for
 * a reward. Setup stores the item and callback, hooks up the player's events and starts playback;
 * the prepared event then starts the clock that the reward and the earliest closing time depend
 * on. The close button starts hidden and is shown by a timer. Closing goes through Back, which
 * stops the player and calls the callback at most once.
 */
#include "services/crossad/Popup_CrossAds.h"

#include <utility>

#include "framework/screens/GameManager.h"
#include "framework/screens/UiShowHide.h"
#include "platform/log/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"
#include "platform/ui/Image.h"
#include "platform/ui/Selectable.h"
#include "platform/video/VideoPlayer.h"
#include "services/ads/Ad.h"
#include "services/analytics/Analytics.h"
#include "services/crossad/CrossAds.h"

namespace Infrastructure::CrossAd {

// Has to run before Setup, which switches the banner off; read later, the value put back on
// disabling would be that off state.
void Popup_CrossAds::OnEnable() {
  bannerState = Ad::Banner();
}

void Popup_CrossAds::OnDisable() {
  Ad::Banner() = bannerState;
}

Popup_CrossAds* Popup_CrossAds::Setup(const Model::Item& item, const std::filesystem::path& file,
                                      std::function<void(bool, bool)> onCloseCallback) {
  item_ = item;
  onClose = std::move(onCloseCallback);
  if (installButton) {
    // Captures a copy of the item instead of the popup, so a click needs nothing from the popup's
    // own fields.
    installButton->onClick.Subscribe([item] {
      Analytics::Ad::Cross::Clicked(item.EventName());
      CrossAds::Clicked(item);
    });
  }
  Ad::Banner() = false;
  Platform::VideoPlayer* player = videoPlayer.get();
  if (player == nullptr) {
    Platform::Log::Error(std::string(CrossAds::logName) + "Popup_CrossAds has no video player");
    failed_ = true;
    return this;
  }
  // The handlers hold this reference and test it, since an event may arrive when the popup is
  // gone. They are subscribed before Play so that no early event is missed.
  const Platform::Ref<Popup_CrossAds> self(this);
  player->isLooping = false;
  player->prepareCompleted.Subscribe([self](Platform::VideoPlayer&) {
    if (self)
      self->OnPrepared();
  });
  player->errorReceived.Subscribe([self](Platform::VideoPlayer&, const std::string&) {
    if (self)
      self->failed_ = true;
  });
  player->url = file.string();
  Platform::Log::Info(std::string(CrossAds::logName) + "Try to play cross video from " +
                      player->url);
  player->Play();
  return this;
}

void Popup_CrossAds::OnPrepared() {
  Platform::Log::Info(std::string(CrossAds::logName) + "Cross Video Prepare Completed " +
                      item_.name);
  Platform::VideoPlayer* player = videoPlayer.get();
  videoLenght = player->length();
  // The clock starts at preparation, not at opening, so loading time does not count as watching.
  startTime = Platform::Time::realtimeSinceStartup();
  prepared_ = true;
  if (Platform::RawImage* image = viewport.get()) {
    image->texture = player->texture();
    image->color = {};
  }
  Analytics::Ad::Cross::Show(item_.EventName());
}

// Measured in real time, not by playback position: a 15 second video prepared at 100 earns the
// reward from 115 on. A video that was never prepared earns none.
bool Popup_CrossAds::rewarded() const {
  return prepared_ && Platform::Time::realtimeSinceStartup() - startTime >= videoLenght;
}

void Popup_CrossAds::Start() {
  Corvix::UiShowHide::ShowAll(gameObject());
  if (closeButton) {
    const Platform::Ref<Popup_CrossAds> self(this);
    closeButton->onClick.Subscribe([self] {
      if (self)
        self->Back();
    });
    closeButton->gameObject().SetActive(false);
  }
  StartCoroutine(ShowCloseLater());
}

Platform::Task<> Popup_CrossAds::ShowCloseLater() {
  // Real seconds, so a stopped or slowed game clock does not hold the button back.
  co_await Platform::WaitForSecondsRealtime(kCloseAfter);
  closeShown_ = true;
  if (closeButton)
    closeButton->gameObject().SetActive(true);
}

void Popup_CrossAds::Back() {
  // Until the close button shows, neither it nor the back key closes the popup; a prepared
  // video also keeps it for its first seconds.
  if (!closeShown_ || closed_)
    return;
  // Preparation may lag behind the timer: a video ready 2 seconds after the timer started can be
  // closed only 2 seconds after the button appears. An earlier press is ignored and can be
  // repeated.
  if (prepared_ && Platform::Time::realtimeSinceStartup() - startTime < kCloseAfter)
    return;
  // Set before anything else happens, so a second call during closing returns at the check above.
  closed_ = true;
  const bool paid = rewarded();
  const float watched = prepared_ ? Platform::Time::realtimeSinceStartup() - startTime : 0.0f;
  Platform::Log::Info(std::string(CrossAds::logName) + "Closed " + item_.name + " after " +
                      std::to_string(watched) + " s of " + std::to_string(videoLenght) +
                      (paid ? " s: rewarded" : " s: not rewarded"));
  // Callback and result are held in locals because closing may destroy the popup; after that call
  // no member is touched.
  auto callback = std::move(onClose);
  onClose = nullptr;
  if (Platform::VideoPlayer* player = videoPlayer.get())
    player->Stop();
  Corvix::GameManager::Back(this);
  if (callback)
    callback(true, paid);
}

}  // namespace Infrastructure::CrossAd
