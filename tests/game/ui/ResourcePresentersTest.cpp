/*
 * Earns or spends gems on a test profile, tells the counters through their static Add and Remove,
 * and checks the number they display while frames are stepped by hand. The balance changes before
 * the presenters hear of it, so a counter that skips its animation can show the final value
 * straight away. The particle count and the two events tell how far an animated counter has come.
 * The remaining tests time the claim sequence, load the counter prefabs and check how numbers are
 * rounded.
 */
#include "game/ui/ResourcePresenters.h"

#include <string>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "UiFixture.h"
#include "framework/FrameworkModule.h"
#include "game/GameModule.h"
#include "platform/prefab/Prefab.h"
#include "platform/resources/Resources.h"
#include "platform/scene/GameObject.h"
#include "services/profile/Profile.h"

namespace {

using Platform::GameObject;

class ResourcePresentersTest : public KelTest::UiFixture {
 protected:
  ResourcePresentersTest() { Corvix::RegisterModule(); }

  /// A gem counter with its number and, unless `bare`, a particle renderer.
  UiGemsPresenter& Counter(const char* name, bool bare = false) {
    GameObject& o = GameObject::CreateUI(name, &canvas().transform());
    GameObject& number = GameObject::CreateUI("Number", &o.transform());
    // The batch stays open until the text and the renderer are assigned, so that the counter is
    // activated with its fields already filled.
    world().BeginActivationBatch();
    auto& counter = o.AddComponent<UiGemsPresenter>();
    counter.text = &number.AddComponent<Platform::Text>();
    if (!bare) {
      GameObject& fx = GameObject::CreateUI("Particles", &o.transform());
      counter.particleRenderer = &fx.AddComponent<Corvix::UiParticleRenderer>();
    }
    world().EndActivationBatch();
    return counter;
  }
  GameObject& Source() {
    GameObject& o = GameObject::CreateUI("Button", &canvas().transform());
    o.rectTransform()->sizeDelta = {200, 100};
    return o;
  }
};

TEST_F(ResourcePresentersTest, AGainFliesInAsAtMostTwentyParticlesAndEndsOnTheTrueValue) {
  struct Case {
    int amount;
    size_t particles;
    float step;
  };
  // A gain of 5 sends one particle per gem, while 300 is over the limit and sends 20.
  for (const Case c : {Case{5, 5, 1.0f}, Case{300, 20, 15.0f}}) {
    SCOPED_TRACE(c.amount);
    // The second pass expects "0" again although the first one earned 5 gems, so the profile is
    // set up anew each time.
    Infrastructure::Profile::SetDataType<Infrastructure::Profile::Database>();
    UiGemsPresenter& counter = Counter("Gems");
    Frame(1);
    EXPECT_EQ(counter.text->text, "0");
    Infrastructure::Profile::EarnGems(c.amount, "test", "gain");
    int arrivals = 0;
    bool finished = false;
    counter.OnParticleDead.Subscribe([&] { ++arrivals; });
    counter.OnFinished.Subscribe([&] { finished = true; });
    UiGemsPresenter::Add(Source().transform(), c.amount);
    Frame(1);
    EXPECT_EQ(counter.particleRenderer->particles.size(), c.particles);
    EXPECT_EQ(counter.text->text, "0");  // the display catches up as particles arrive
    StepSeconds(3.0);
    EXPECT_EQ(arrivals, static_cast<int>(c.particles));
    EXPECT_TRUE(finished);
    EXPECT_EQ(counter.text->text, std::to_string(c.amount));
    // Add is static and reaches the counters on show, so one left over from the first pass would
    // take part in the second.
    Platform::DestroyImmediate(&counter.gameObject());
  }
}

TEST_F(ResourcePresentersTest, NoGainNoRendererAndSpendsShowTheTrueValueAtOnce) {
  Infrastructure::Profile::SetDataType<Infrastructure::Profile::Database>();
  UiGemsPresenter& animated = Counter("Animated");
  UiGemsPresenter& bare = Counter("Bare", true);
  Frame(1);
  UiGemsPresenter::Add(Source().transform(), 0);
  UiGemsPresenter::Add(Source().transform(), -3);
  Frame(1);
  EXPECT_TRUE(animated.particleRenderer->particles.empty());

  Infrastructure::Profile::EarnGems(80, "test", "gain");
  bool finished = false;
  // Subscribed before Add, since a counter without a renderer may finish at once.
  bare.OnFinished.Subscribe([&] { finished = true; });
  UiGemsPresenter::Add(Source().transform(), 80);
  Frame(1);
  EXPECT_TRUE(finished);  // without particles: at once
  EXPECT_EQ(bare.text->text, "80");
  EXPECT_EQ(animated.text->text, "0");  // still flying

  // The spend comes while the particles of the 80 gems are still in flight. Remove makes both
  // counters show 80 - 50 = 30 with no frame in between, so it also cuts the running animation
  // short.
  ASSERT_TRUE(Infrastructure::Profile::SpendGems(50, "test", "spend"));
  UiGemsPresenter::Remove(50);
  EXPECT_EQ(animated.text->text, "30");
  EXPECT_EQ(bare.text->text, "30");
  EXPECT_EQ(UiGemsPresenter::visibleCount(), 2u);
  EXPECT_EQ(UiCoinsPresenter::visibleCount(), 0u);  // each kind keeps its own list
}

TEST_F(ResourcePresentersTest, TheClaimSequenceEndsAfterItsStepsOnEveryShownInstance) {
  int completed = 0;
  for (int i = 0; i < 2; ++i)
    GameObject::Create("Claim").AddComponent<UiParticleResourcePresenter>();
  Frame(1);
  UiParticleResourcePresenter::PlayParticles(4, [&] { ++completed; });
  // This adds up to 0.9 s of a sequence that lasts 1.0 s. The 0.2 s further down lead past its
  // end, and the callback has then run once for each of the two instances.
  StepSeconds(0.1 + 4 * 0.1 + 0.4);
  EXPECT_EQ(completed, 0);  // 0.1 s, four steps of 0.1 s, then 0.5 s
  StepSeconds(0.2);
  EXPECT_EQ(completed, 2);
}

TEST_F(ResourcePresentersTest, TheCounterWidgetsCarryTheirPresenterWiredUp) {
  Kel::RegisterModule();
  KelTest::LogCapture log;
  for (const char* name : {"GemCounter", "CoinCounter", "KeyCounter", "ScoreCounter"}) {
    SCOPED_TRACE(name);
    auto prefab = Platform::Resources::Load<Platform::Prefab>(std::string("Widgets/") + name);
    ASSERT_NE(prefab, nullptr);
    GameObject* widget = Platform::Instantiate(prefab, &canvas().transform());
    ASSERT_NE(widget, nullptr);
    auto* gems = widget->GetComponent<UiGemsPresenter>();
    auto* coins = widget->GetComponent<UiCoinsPresenter>();
    auto* keys = widget->GetComponent<UiKeysPresenter>();
    auto* scores = widget->GetComponent<UiScoresPresenter>();
    // Each pointer found adds 1, so a sum of 1 rules out a widget with no presenter as well as one
    // with two kinds.
    const int kinds =
        (gems != nullptr) + (coins != nullptr) + (keys != nullptr) + (scores != nullptr);
    EXPECT_EQ(kinds, 1);
  }
  Frame(2);
  EXPECT_EQ(UiGemsPresenter::visibleCount(), 1u);
  EXPECT_EQ(UiScoresPresenter::visibleCount(), 1u);
  for (const auto& problem : log.Problems())
    ADD_FAILURE() << problem;
}

TEST_F(ResourcePresentersTest, TheDefaultFormatRoundsHalvesToEven) {
  // Both 12.5 and 13.5 are exact in binary and therefore true ties. Rounding halves up would turn
  // the first into 13.
  EXPECT_EQ(Infrastructure::RoundedText(12.5f), "12");
  EXPECT_EQ(Infrastructure::RoundedText(13.5f), "14");
  EXPECT_EQ(Infrastructure::RoundedText(7.4f), "7");
}

}  // namespace
