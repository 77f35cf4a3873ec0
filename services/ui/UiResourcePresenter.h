// A resource counter on screen (gems, coins, keys, score): it shows a value and animates gains.
// Particles fly from where a gain happened into every visible counter of that resource; each
// one that arrives adds its share to the shown number, shakes it and ticks. The stored value
// has already changed; only the display catches up. T is the counter's own type, so each kind
// has its own list of visible counters, its own number format and its own tick counter; the
// kinds themselves say where their value comes from.
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "framework/audio/AudioManager.h"
#include "framework/effects/UiParticleRenderer.h"
#include "platform/animation/MinMax.h"
#include "platform/audio/AudioClip.h"
#include "platform/engine/Engine.h"
#include "platform/events/Event.h"
#include "platform/object/Ref.h"
#include "platform/random/Random.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/routines/Task.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/RectTransform.h"
#include "platform/serialize/Fields.h"
#include "platform/time/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace Infrastructure {

enum class ResourceSource {
  Profile = 0,
  PlayingTotal = 1,
  PlayingGrabbed = 2,
  PlayingAvailable = 3
};
enum class ResourceEmitFrom { Volume = 0, Eadge = 1 };

/// The default number format: the nearest whole number, halves to the even one.
std::string RoundedText(float value);

template <class T>
class UiResourcePresenter : public Platform::Component {
 public:
  using SourceType = ResourceSource;
  using EmitFrom = ResourceEmitFrom;

  SourceType source = SourceType::Profile;
  Platform::Ref<Platform::Text> text;
  glm::vec2 textShakeRange{0.1f, 0.5f};
  Platform::Ref<Platform::Image> icon;
  glm::vec2 iconShakeRange{0.1f, 0.5f};
  Platform::MinMaxCurve startLifetime = Platform::MinMaxCurve::FromConstant(2.0f);
  Platform::MinMaxCurve startSpeed = Platform::MinMaxCurve::FromConstant(50.0f);
  int maxParticles = 20;
  float rateOverTime = 0.0f;
  bool burst = true;
  EmitFrom emitFrom = EmitFrom::Volume;
  std::shared_ptr<const Platform::AudioClip> particleSound;
  std::shared_ptr<const Platform::AudioClip> finishedSound;
  Platform::Ref<Corvix::UiParticleRenderer> particleRenderer;
  KEL_FIELDS(source, text, textShakeRange, icon, iconShakeRange, startLifetime, startSpeed,
             maxParticles, rateOverTime, burst, emitFrom, particleSound, finishedSound,
             particleRenderer)

  Platform::Event<> OnParticleDead;
  Platform::Event<> OnFinished;

  /// The true value the display tends to.
  virtual float Value() const = 0;
  float currentValue() const { return currentValue_; }

  /// Animates a gain of `amount` on every visible counter of this kind, from `startTransform`.
  static void Add(Platform::Transform& startTransform, int amount) {
    if (amount <= 0)
      return;
    const Platform::Ref<Platform::Transform> start = &startTransform;
    for (const auto& counter : Kind().all) {
      if (counter)
        counter->StartCoroutine(counter->Emit(start, amount));
    }
  }
  /// Every visible counter of this kind shows its true value at once.
  static void Remove(int /*amount*/) {
    for (const auto& counter : Kind().all) {
      if (counter) {
        counter->currentValue_ = counter->Value();
        counter->UpdateText();
      }
    }
  }
  static void SetConvertFunction(std::function<std::string(float)> convert) {
    Kind().convert = std::move(convert);
  }
  /// The visible counters of this kind.
  static size_t visibleCount() { return Kind().all.size(); }

 protected:
  void OnEnable() override {
    Kind().all.emplace_back(static_cast<T*>(this));
    currentValue_ = Value();
    UpdateText();
    if (particleRenderer) {
      deadId_ = particleRenderer->OnParticleDead.Subscribe([this] { Arrived(); });
      finishedId_ = particleRenderer->OnFinished.Subscribe([this] { AllArrived(); });
    }
  }
  void OnDisable() override {
    auto& all = Kind().all;
    std::erase_if(all, [this](const Platform::Ref<T>& c) { return !c || c.get() == this; });
    if (particleRenderer) {
      particleRenderer->OnParticleDead.Unsubscribe(deadId_);
      particleRenderer->OnFinished.Unsubscribe(finishedId_);
    }
  }
  void Start() override {
    canvas_ = gameObject().template GetComponentInParent<Platform::Canvas>();
  }
  void Update() override {
    if (shakeTime_ > 0.0f) {
      shakeTime_ -= Platform::Time::unscaledDeltaTime();
      Shake(text ? &text->transform() : nullptr, textShakeRange);
      Shake(icon ? &icon->transform() : nullptr, iconShakeRange);
    } else {
      if (text)
        text->transform().localScale = glm::vec3(1.0f);
      if (icon)
        icon->transform().localScale = glm::vec3(1.0f);
    }
  }

 private:
  struct KindState {
    std::vector<Platform::Ref<T>> all;
    std::function<std::string(float)> convert = RoundedText;
    int soundCounter = 0;
  };
  static KindState& Kind() { return Platform::EngineState<KindState>(); }

  void UpdateText() {
    if (!text)
      return;
    text->text = Kind().convert(currentValue_);
    text->SetVerticesDirty();
  }

  static void Shake(Platform::Transform* target, glm::vec2 range) {
    if (target == nullptr)
      return;
    target->localScale = {1.0f + Platform::Random::Range(-range.x, range.x),
                          1.0f + Platform::Random::Range(-range.y, range.y), 1.0f};
  }

  Platform::Task<> Emit(Platform::Ref<Platform::Transform> start, int amount) {
    if (!particleRenderer || !start) {
      AllArrived();
      co_return;
    }
    currentStepValue_ = amount > maxParticles
                            ? static_cast<float>(amount) / static_cast<float>(maxParticles)
                            : 1.0f;
    const int count = std::min(amount, maxParticles);
    const bool paced = !burst && rateOverTime > 0.1f;
    Platform::RectTransform* startRect = start->gameObject().rectTransform();
    for (int i = 0; i < count; ++i) {
      if (!particleRenderer || !start)
        co_return;
      glm::vec3 position(0.0f);
      glm::vec2 half(1.0f);
      if (startRect != nullptr) {
        // The start rectangle's pivot seen from the renderer.
        position = particleRenderer->transform().InverseTransformPoint(startRect->position());
        half = startRect->rect().size() * 0.5f;
      } else {
        position = ProjectObject(*start);
      }
      AddParticle(static_cast<float>(i) / static_cast<float>(count), position, half);
      if (paced)
        co_await Platform::WaitForSecondsRealtime(1.0f / rateOverTime);
    }
  }

  /// A point on or around an object of the level, projected into the renderer's rectangle.
  glm::vec3 ProjectObject(Platform::Transform& object) const {
    glm::vec3 extent(1.0f);
    if (auto* r = object.gameObject().template GetComponent<Platform::MeshRenderer>())
      extent = r->worldBounds().extents;
    const glm::vec3 jitter(Platform::Random::Range(-extent.x, extent.x),
                           Platform::Random::Range(-extent.y, extent.y),
                           Platform::Random::Range(-extent.z, extent.z));
    const glm::vec3 world = object.position() + jitter * 0.5f;
    Platform::Camera* camera = Platform::Camera::main();
    if (camera == nullptr || !particleRenderer)
      return glm::vec3(0.0f);
    const glm::vec3 screen = camera->WorldToScreenPoint(world);
    // The rectangle's own canvas tells whether screen points go through a camera.
    const auto local = Platform::RectTransformUtility::ScreenPointToLocalPointInRectangle(
        *particleRenderer->rectTransform(), glm::vec2(screen));
    return glm::vec3(local.value_or(glm::vec2(0.0f)), 0.0f);
  }

  void AddParticle(float t, glm::vec3 position, glm::vec2 half) {
    glm::vec2 inside(0.0f);
    do {
      inside = {Platform::Random::Range(-1.0f, 1.0f), Platform::Random::Range(-1.0f, 1.0f)};
    } while (glm::dot(inside, inside) > 1.0f);
    glm::vec3 startPoint(0.0f);
    if (emitFrom == EmitFrom::Volume) {
      startPoint = position + glm::vec3(half * inside, 0.0f);
    } else if (emitFrom == EmitFrom::Eadge) {
      const glm::vec2 rim = glm::length(inside) > 1e-6f ? glm::normalize(inside) : glm::vec2(1, 0);
      startPoint = position + glm::vec3(half * rim, 0.0f);
    }
    const float speed = startSpeed.Evaluate(t, Platform::Random::value());
    const float lifetime = startLifetime.Evaluate(t, Platform::Random::value());
    const glm::vec3 out = startPoint - position;
    const glm::vec3 direction = glm::length(out) > 1e-6f ? glm::normalize(out) : glm::vec3(0.0f);
    particleRenderer->Add(lifetime, 1.0f, 0.0f, Platform::Color{1, 1, 1, 1}, startPoint,
                          direction * speed, glm::vec3(0.0f));
  }

  void Arrived() {
    currentValue_ = std::min(currentValue_ + currentStepValue_, Value());
    shakeTime_ = 0.1f;
    UpdateText();
    auto& kind = Kind();
    if (kind.soundCounter == 0 && particleSound)
      Corvix::AudioManager::PlaySound(particleSound, Platform::Random::Range(0.98f, 1.02f));
    kind.soundCounter = (kind.soundCounter + 1) % 3;
    OnParticleDead.SafeInvoke();
  }

  void AllArrived() {
    currentValue_ = Value();
    UpdateText();
    if (finishedSound)
      Corvix::AudioManager::PlaySound(finishedSound, 1.0f);
    OnFinished.SafeInvoke();
  }

  Platform::Ref<Platform::Canvas> canvas_;
  float shakeTime_ = 0.0f;
  float currentValue_ = 0.0f;
  float currentStepValue_ = 1.0f;
  int deadId_ = 0;
  int finishedId_ = 0;
};

}  // namespace Infrastructure
