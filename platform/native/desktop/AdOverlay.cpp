/*
 * Builds the ad card and the banner strip as trees of UI objects under a canvas root of their own,
 * using the small helpers at the top. The classes keep Ref handles rather than owning pointers,
 * because a scene tear-down may destroy the objects first; each later use therefore checks for
 * null. After construction the owner drives the ad card through SetSecondsLeft, which updates the
 * texts and decides when the back key may close it. The close button and the back key both end in
 * the caller's onClose, and the destructors destroy the root if it still exists.
 */
#include "platform/native/desktop/AdOverlay.h"

#include <cmath>
#include <utility>

#include "platform/input/Input.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/RectTransform.h"
#include "platform/serialize/Fields.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/Image.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

namespace Platform {
namespace {

const Color kBackdrop{0.02f, 0.03f, 0.06f, 0.8f};
const Color kCard{0.12f, 0.15f, 0.24f, 1.0f};
const Color kBadge{0.98f, 0.76f, 0.18f, 1.0f};
const Color kInk{1.0f, 1.0f, 1.0f, 1.0f};
const Color kDim{0.70f, 0.75f, 0.85f, 1.0f};
const Color kDark{0.08f, 0.09f, 0.13f, 1.0f};
const Color kClose{0.90f, 0.25f, 0.27f, 1.0f};

/// A UI element under `parent` spanning the anchors, `size` beyond them, at `position`.
GameObject& Element(const char* name, GameObject& parent, glm::vec2 anchorMin, glm::vec2 anchorMax,
                    glm::vec2 size, glm::vec2 position = {0.0f, 0.0f}) {
  GameObject& object = GameObject::CreateUI(name, &parent.transform());
  RectTransform& rect = *object.rectTransform();
  rect.anchorMin = anchorMin;
  rect.anchorMax = anchorMax;
  // With equal anchors this is the element's own size; with spread anchors it is added to the
  // parent's span. A width of -80 across the 900-wide card gives 820, a margin of 40 on each side.
  rect.sizeDelta = size;
  rect.setAnchoredPosition(position);
  return object;
}

// takesTaps decides whether the image stops a tap or lets it through to what lies behind; the
// badges pass false because the card behind them already takes it.
Image& Fill(GameObject& object, const Color& color, bool takesTaps) {
  Image& image = object.AddComponent<Image>();
  image.color = color;
  image.raycastTarget = takesTaps;
  return image;
}

Text& Label(GameObject& object, std::string text, int size, const Color& color) {
  Text& label = object.AddComponent<Text>();
  label.text = std::move(text);
  label.fontSize = size;
  label.color = color;
  label.alignment = TextAnchor::MiddleCenter;
  // A label is not a tap target, so a tap on the close caption reaches the button's image under
  // it.
  label.raycastTarget = false;
  return label;
}

// Goes by the ad's type, not by paysReward_: an interstitial reads "CLOSE" from the start, a
// rewarded ad only once its countdown is over.
std::string CloseCaption(bool rewarded, bool complete) {
  return rewarded && !complete ? "CLOSE (NO REWARD)" : "CLOSE";
}

/// A screen-space canvas above the game's, scaled like the game's portrait reference screen.
GameObject& CardCanvas(const char* name, int sortingOrder) {
  GameObject& root = GameObject::CreateUI(name);
  // Keeps the card through a scene load while the ad is still showing.
  DontDestroyOnLoad(root);
  Canvas& canvas = root.AddComponent<Canvas>();
  canvas.sortingOrder = sortingOrder;
  auto& scaler = root.AddComponent<CanvasScaler>();
  scaler.uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
  scaler.referenceResolution = {1080.0f, 1920.0f};
  // Weighs width and height equally, so a screen of another shape than 1080 x 1920 shifts the
  // scale by a compromise between the two.
  scaler.matchWidthOrHeight = 0.5f;
  root.AddComponent<GraphicRaycaster>();
  // An event system added here sits on the card's own root, so it goes when the card does.
  if (EventSystem::current() == nullptr)
    root.AddComponent<EventSystem>();  // taps need one; the game's is used when it has one
  return root;
}

}  // namespace

/// The back key while the card is up. A phone hands it to the ad, never to the game under it:
/// it closes an ad that may be closed without loss, and does nothing to one that may not.
class AdOverlay::BackKey : public Component {
 public:
  KEL_NO_FIELDS

  std::function<void()> close;
  bool closable = false;

 protected:
  void Update() override {
    if (closable && close && Input::backPressed())
      close();  // may remove the card: nothing of it is touched afterwards
  }
};

AdOverlay::AdOverlay(const std::string& type, const std::string& placement, bool paysReward,
                     std::function<void()> onClose)
    : rewarded_(type == "rewarded"), paysReward_(paysReward) {
  // Everything below hangs under this root, so destroying it is all the destructor has to do.
  GameObject& root = CardCanvas("SablefinAdOverlay", kSortingOrder);
  root_ = &root;

  const glm::vec2 stretchMin{0.0f, 0.0f}, stretchMax{1.0f, 1.0f};
  // Dims the game and swallows every tap meant for it.
  Fill(Element("Backdrop", root, stretchMin, stretchMax, {0.0f, 0.0f}), kBackdrop, true);

  GameObject& card = Element("Card", root, {0.5f, 0.5f}, {0.5f, 0.5f}, {900.0f, 1240.0f});
  Fill(card, kCard, true);

  // Hung from the card's top edge, with y counted downwards as negative. The badge is centred 110
  // below the edge and 96 high, so it covers 62 to 158; the kind line covers 210 to 330 and the
  // placement 335 to 425.
  GameObject& badge =
      Element("Badge", card, {0.5f, 1.0f}, {0.5f, 1.0f}, {420.0f, 96.0f}, {0.0f, -110.0f});
  Fill(badge, kBadge, false);
  Label(Element("Caption", badge, stretchMin, stretchMax, {0.0f, 0.0f}), "TEST AD", 56, kDark);

  // A type other than the two known ones is shown as it was passed in.
  Label(Element("Kind", card, {0.0f, 1.0f}, {1.0f, 1.0f}, {-80.0f, 120.0f}, {0.0f, -270.0f}),
        rewarded_ ? "Rewarded video" : (type == "interstitial" ? "Interstitial" : type), 80, kInk);
  Label(Element("Placement", card, {0.0f, 1.0f}, {1.0f, 1.0f}, {-80.0f, 90.0f}, {0.0f, -380.0f}),
        placement, 56, kDim);

  countdownCaption_ = &Label(Element("CountdownCaption", card, {0.0f, 0.5f}, {1.0f, 0.5f},
                                     {-80.0f, 80.0f}, {0.0f, 100.0f}),
                             paysReward_ ? "REWARD IN" : "AD ENDS IN", 48, kDim);
  // Stays blank until the first SetSecondsLeft call supplies a number.
  countdown_ = &Label(
      Element("Countdown", card, {0.0f, 0.5f}, {1.0f, 0.5f}, {-80.0f, 260.0f}, {0.0f, -70.0f}), "",
      200, kInk);

  GameObject& close =
      Element("Close", card, {0.5f, 0.0f}, {0.5f, 0.0f}, {760.0f, 170.0f}, {0.0f, 150.0f});
  Fill(close, kClose, true);
  Button& button = close.AddComponent<Button>();
  // The lambda takes its own copy of onClose. It has to be made before the std::move into the back
  // key further down, which would otherwise leave the button with an emptied function.
  button.onClick.Subscribe([onClose] {
    if (onClose)
      onClose();
  });
  close_ = &close;
  closeLabel_ = &Label(Element("Label", close, stretchMin, stretchMax, {0.0f, 0.0f}),
                       CloseCaption(rewarded_, false), 56, kInk);

  BackKey& backKey = root.AddComponent<BackKey>();
  backKey.close = std::move(onClose);
  // An interstitial can be closed by the back key at once; a rewarded ad waits until
  // SetSecondsLeft reaches 0.
  backKey.closable = !rewarded_;
  backKey_ = &backKey;
}

AdOverlay::~AdOverlay() {
  if (GameObject* root = root_.get())
    Destroy(root);
}

bool AdOverlay::alive() const {
  return root_ != nullptr;
}

GameObject* AdOverlay::closeButton() const {
  return close_.get();
}

void AdOverlay::SetSecondsLeft(double seconds) {
  // Rounds up so that 0 appears only when the time is really over: 4.2 shows 5. Subtracting 1e-6
  // absorbs floating-point residue, so 2.0000003 shows 2 and not 3.
  const int whole = seconds <= 0.0 ? 0 : static_cast<int>(std::ceil(seconds - 1e-6));
  // Callers may pass the time every frame, and the texts are touched only when the whole number
  // changes. The initial -1 matches no result, so even a first call with 0 gets through.
  if (whole == shownSeconds_)
    return;
  // Recorded before the handles are checked, so complete() stays right even if the card has been
  // destroyed.
  shownSeconds_ = whole;
  if (Text* countdown = countdown_.get()) {
    if (whole > 0) {
      countdown->text = std::to_string(whole);
      countdown->fontSize = 200;
    } else {
      countdown->text = paysReward_ ? "Reward earned" : "Ad complete";
      // The closing words are far longer than a number and need a smaller size to fit the line;
      // the branch above sets 200 again should the time go back up.
      countdown->fontSize = 80;
    }
  }
  // At 0 the caption is blanked, because the large line now carries the whole message.
  if (Text* caption = countdownCaption_.get())
    caption->text = whole > 0 ? (paysReward_ ? "REWARD IN" : "AD ENDS IN") : "";
  if (Text* label = closeLabel_.get())
    label->text = CloseCaption(rewarded_, whole == 0);
  // A rewarded video ignores the back key until closing it keeps the reward.
  if (BackKey* backKey = backKey_.get())
    backKey->closable = !rewarded_ || whole == 0;
}

BannerCard::BannerCard(const std::string& placement) {
  GameObject& root = CardCanvas("SablefinBanner", kSortingOrder);
  root_ = &root;
  // Spans the full width, since a size of 0 adds nothing to the spread anchors. Raising it by half
  // its height, 65 of 130, rests its lower edge on the screen's edge instead of leaving half of it
  // below.
  GameObject& card = Element("Card", root, {0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, kReferenceHeight},
                             {0.0f, kReferenceHeight * 0.5f});
  Fill(card, kCard, true);
  card_ = &card;
  // Badge and placement share one row around the card's middle: the badge runs from -380 to 80 and
  // the placement from 90 to 450, leaving a gap of 10.
  GameObject& badge =
      Element("Badge", card, {0.5f, 0.5f}, {0.5f, 0.5f}, {460.0f, 80.0f}, {-150.0f, 0.0f});
  Fill(badge, kBadge, false);
  Label(Element("Caption", badge, {0.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 0.0f}), "TEST BANNER", 52,
        kDark);
  Label(Element("Placement", card, {0.5f, 0.5f}, {0.5f, 0.5f}, {360.0f, 80.0f}, {270.0f, 0.0f}),
        placement, 44, kDim);
}

BannerCard::~BannerCard() {
  // The handle is null if the world was torn down first, and then there is nothing left to
  // destroy.
  if (GameObject* root = root_.get())
    Destroy(root);
}

GameObject* BannerCard::card() const {
  return card_.get();
}

}  // namespace Platform
