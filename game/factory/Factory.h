// Kel.Factory: the one place that turns a content index into a game object. Each kind of content
// is a folder of the resource catalogue; an index picks entry (index mod count) in id order and
// a copy of it goes under the given parent. The asset Configs/Factory also carries the sound
// clips, the racer label template and the opponents' names. What the copies do once placed is
// the gameplay's business: callers name the component they expect on a copy (Player, Bot,
// Trampoline, Segment, Hud) as a template argument. Copies belong to the scene; the pointers
// returned are for immediate use, hold a Ref across frames.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/ResourceFiles.h"
#include "framework/core/StaticConfig.h"
#include "game/config/LevelConfig.h"
#include "platform/log/Log.h"
#include "platform/render/Texture.h"
#include "platform/scene/GameObject.h"
#include "platform/serialize/Json.h"

namespace Kel {

class Factory : public Corvix::StaticConfig<Factory> {
 public:
  static constexpr const char* kTypeName = "Kel.Factory";
  static constexpr const char* kAssetName = "Factory";

  static constexpr std::string_view kPlayersFolder = "Game/Players/";
  static constexpr std::string_view kBallsFolder = "Game/Balls/";
  static constexpr std::string_view kTrampolinesFolder = "Game/Trampolines/";
  static constexpr std::string_view kBasketsFolder = "Game/Baskets/";
  static constexpr std::string_view kSegmentsFolder = "Game/Segments/Theme_";
  static constexpr std::string_view kLevelsFolder = "Game/Levels/";
  static constexpr std::string_view kChallengesFolder = "Game/Challenges/";
  static constexpr std::string_view kFlagsFolder = "Game/Flags/";
  /// Registered name of the shared basket's turning behaviour; a basket carrying it anywhere in
  /// its tree is interactive.
  static constexpr std::string_view kRotationComponent = "Rotation";

  using Entry = Corvix::ResourceFiles::File;

  /// Resource paths of the sound-effect clips, in the order the asset lists them.
  struct SoundEffects {
    std::string buttonClick;
    std::string start;
    std::string win;
    std::string lose;
    std::string jump;
    std::string goal;
    std::string ballPoof;
    std::string ballHit;
    std::string glassCracking;
    std::string glassBreaking;
    std::string dynamite;
    std::string multiplyReward;
    std::string claimGems;
    std::string luckySpin;
    std::string emptyReward;
    std::string openChest;
    KEL_FIELDS(buttonClick, start, win, lose, jump, goal, ballPoof, ballHit, glassCracking,
               glassBreaking, dynamite, multiplyReward, claimGems, luckySpin, emptyReward,
               openChest)
  };

  /// The asset's clips.
  static const SoundEffects& Sounds() { return Instance().soundEffects; }

  /// Entry (index mod count) of `folder` in id order. An empty folder or a negative index has
  /// no entry: one error naming the folder and the index, and none.
  static std::optional<Entry> Pick(std::string_view folder, int index);
  /// The segment folder number of theme `theme` when there are `themeFolders` of them:
  /// (theme + 1) mod themeFolders, signed; theme + 1 when there are none.
  static int ThemeFolder(int theme, int themeFolders);
  /// The same with the configured number of theme folders.
  static int ThemeFolder(int theme);
  /// "Game/Segments/Theme_" + n + "/".
  static std::string SegmentFolder(int themeFolder);

  /// A copy of the prefab of `entry` under `parent`, named as the resource. With
  /// `copyTransform` it takes the template's local position, rotation and scale; without, it
  /// starts at the parent's origin. None (logged) when the entry does not load.
  static Platform::GameObject* Place(const Entry& entry, Platform::Transform* parent,
                                     bool copyTransform);

  struct Players {
    /// The character at `index` under `parent`, given a TBot when `isbot`; none when the pick
    /// fails or the copy has no TPlayer.
    template <class TPlayer, class TBot>
    static TPlayer* Create(int index, Platform::Transform* parent, bool isbot) {
      auto entry = Pick(kPlayersFolder, index);
      Platform::GameObject* copy = entry ? Place(*entry, parent, true) : nullptr;
      if (copy != nullptr && isbot)
        copy->AddComponent<TBot>();
      return Typed<TPlayer>(copy, entry, "character");
    }
  };

  struct Balls {
    /// The ball at `index` under `parent`, or none.
    static Platform::Transform* Create(int index, Platform::Transform* parent);
  };

  struct Trampolines {
    /// The trampoline at `index` under `parent`, or none.
    template <class TTrampoline>
    static TTrampoline* Create(int index, Platform::Transform* parent) {
      auto entry = Pick(kTrampolinesFolder, index);
      return Typed<TTrampoline>(entry ? Place(*entry, parent, true) : nullptr, entry, "trampoline");
    }
  };

  struct Baskets {
    /// The basket at `index` under `parent`, or none.
    static Platform::Transform* Create(int index, Platform::Transform* parent);
    /// True when the basket at `index` carries the turning behaviour on itself or a child
    /// (nested prefabs included); read from the template, nothing is placed.
    static bool Interactive(int index);
  };

  struct Segments {
    /// Track segment `index` of the theme folder of `theme`, placed under `parent` without the
    /// template's pose (a segment places itself), with `basketId` set; or none.
    template <class TSegment>
    requires requires(TSegment& s, int id) { s.Setup(id); }
    static TSegment* Create(Platform::Transform* parent, int theme, int index, int basketId) {
      auto entry = Pick(SegmentFolder(ThemeFolder(theme)), index);
      TSegment* segment =
          Typed<TSegment>(entry ? Place(*entry, parent, false) : nullptr, entry, "segment");
      if (segment != nullptr)
        segment->Setup(basketId);
      return segment;
    }
    /// The finish segment of the theme folder of `theme` ("…/End"), or none when the folder has
    /// none; not an error, the level then simply has no finish.
    template <class TSegment>
    static TSegment* CreateEnd(Platform::Transform* parent, int theme) {
      const auto entry = EndEntry(theme);
      if (!entry)
        return nullptr;
      return Typed<TSegment>(Place(*entry, parent, false), entry, "finish segment");
    }
    /// The finish segment's resource of that theme, when there is one.
    static std::optional<Entry> EndEntry(int theme);
  };

  struct Levels {
    /// The campaign level description at `index` (mod the number of level files), or none.
    static std::shared_ptr<const LevelConfig> Get(int index);
  };

  struct Challenges {
    /// The challenge description at `index` (mod the number of challenge files), or none.
    static std::shared_ptr<const LevelConfig> Get(int index);
  };

  struct HUD {
    /// New flag order (the entries of Game/Flags/ shuffled) and new name order, both drawn
    /// from the engine's random source; called once at the start of every level.
    static void Reset();
    /// The flag entries of the current level in their shuffled order; empty before Reset.
    static const std::vector<Entry>& flags();
    /// A copy of the label template under `parent`, or none.
    template <class THud>
    static THud* Create(Platform::Transform* parent) {
      auto entry = LabelEntry();
      return Typed<THud>(entry ? Place(*entry, parent, true) : nullptr, entry, "racer label");
    }
    /// "You" for racer 0; otherwise name (index mod count) of the shuffled list. Empty (logged)
    /// for a negative index or an empty list.
    static std::string GetName(int index);
    /// None for racer 0; otherwise flag (index mod count) of the shuffled list. None (logged)
    /// for a negative index or when there are no flags.
    static std::shared_ptr<const Platform::Sprite> GetFlag(int index);
    /// The label template as an entry, or none (logged) when the asset names none.
    static std::optional<Entry> LabelEntry();
  };

  /// The order of the names as the next GetName calls see them.
  static const std::vector<std::string>& PlayerNames() { return Instance().playerNames; }
  /// Resource path of the racer label template.
  static const std::string& HudPrefab() { return Instance().hudPrefab; }

 private:
  /// The copy's T; none (and the copy removed) when it has none.
  template <class T>
  static T* Typed(Platform::GameObject* copy, const std::optional<Entry>& entry,
                  std::string_view what) {
    if (copy == nullptr)
      return nullptr;
    if (T* found = copy->GetComponent<T>())
      return found;
    Platform::Log::Error("[Factory] " + entry->path + " is not a " + std::string(what) +
                         ": its root object lacks the expected component");
    RemoveCopy(*copy);
    return nullptr;
  }
  static void RemoveCopy(Platform::GameObject& copy);

  SoundEffects soundEffects;
  std::string hudPrefab;
  std::vector<std::string> playerNames;

 public:
  KEL_FIELDS_DERIVED(Corvix::StaticConfigBase, soundEffects, hudPrefab, playerNames)
};

}  // namespace Kel
