// Mixer layouts as content and their live state: a tree of named groups, exposed parameters
// (levels in decibels, each bound to one group, added to its own volume) and snapshots (named
// sets of parameter values) reached by timed transitions. The asset is plain data; an
// AudioMixer builds its groups in the process mixer, owns them while it lives and moves them
// as parameters change. Transitions run on whatever clock the owner passes to Update.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/Mixer.h"
#include "platform/serialize/Json.h"

namespace Platform {

/// The stored layout: {"Platform.AudioMixer": {"groups": […], "parameters": […],
/// "snapshots": […]}}. A group names its parent ("" for a root), which must come before it.
struct AudioMixerAsset {
  static constexpr std::string_view kExtensions[] = {".json"};
  static constexpr const char* kTypeName = "Platform.AudioMixer";

  struct GroupDef {
    std::string name;
    std::string parent;
    /// Decibels.
    float volume = 0.0f;
    KEL_FIELDS(name, parent, volume)
  };
  struct ParameterDef {
    std::string name;
    std::string group;
    /// Decibels, added to the group's volume.
    float value = 0.0f;
    KEL_FIELDS(name, group, value)
  };
  struct SnapshotDef {
    std::string name;
    /// Parameter name to decibels; parameters a snapshot does not name keep their level.
    std::map<std::string, float> values;
    KEL_FIELDS(name, values)
  };

  std::string name;
  std::vector<GroupDef> groups;
  std::vector<ParameterDef> parameters;
  std::vector<SnapshotDef> snapshots;
  KEL_FIELDS(groups, parameters, snapshots)

  /// None (logged) when the file does not parse or has no section; fields of the wrong shape
  /// are logged and keep their defaults.
  static std::shared_ptr<AudioMixerAsset> LoadFile(const std::filesystem::path& file,
                                                   const std::string& resourcePath);
};

struct AudioMixerGroup {
  std::string name;
  /// Names from the root down, joined by "/" ("Master/Music").
  std::string path;
  GroupId id = 0;
};

struct AudioMixerSnapshot {
  std::string name;
  /// Parameter index to decibels.
  std::vector<std::pair<size_t, float>> values;
};

class AudioMixer {
 public:
  /// Builds the layout in `mixer`. Entries that cannot be right (an unknown or later parent, a
  /// repeated name, a parameter of no group, a snapshot value of no parameter) are logged and
  /// left out; the rest works.
  AudioMixer(const AudioMixerAsset& layout, Mixer& mixer);
  ~AudioMixer();
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;

  const std::string& name() const { return name_; }
  const std::vector<AudioMixerGroup>& groups() const { return groups_; }
  /// Groups whose path is `subPath` or ends with "/" + `subPath`, in layout order.
  std::vector<const AudioMixerGroup*> FindMatchingGroups(std::string_view subPath) const;

  /// Sets an exposed parameter at once (a transition moving it lets go); false for no such one.
  bool SetFloat(std::string_view parameter, float decibels);
  std::optional<float> GetFloat(std::string_view parameter) const;

  const AudioMixerSnapshot* FindSnapshot(std::string_view name) const;
  /// Moves the snapshot's parameters from where they are to its values, linearly in decibels,
  /// reaching them `seconds` after `now` (at once for 0 or less).
  void TransitionTo(const AudioMixerSnapshot& snapshot, float seconds, double now);
  /// Moves running transitions on to `now`; one that is due lands exactly on its value.
  void Update(double now);
  bool transitioning() const;

 private:
  struct Parameter {
    std::string name;
    size_t group = 0;
    float value = 0.0f;
    bool moving = false;
    float from = 0.0f, to = 0.0f;
    double start = 0.0, seconds = 0.0;
  };

  int ParameterIndex(std::string_view name) const;
  /// Pushes a group's volume plus its parameters to the mixer.
  void Apply(size_t group);

  Mixer& mixer_;
  std::string name_;
  std::vector<AudioMixerGroup> groups_;
  std::vector<float> groupVolumes_;
  std::vector<Parameter> parameters_;
  std::vector<AudioMixerSnapshot> snapshots_;
};

}  // namespace Platform
