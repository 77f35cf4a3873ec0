/*
 * Builds a tree of volume groups in a Mixer from a loaded layout and drives their levels through
 * named parameters. The constructor adds groups, then parameters, then snapshots, since each kind
 * refers to the one before by name and entries that do not resolve are logged and dropped.
 * SetFloat changes a parameter at once, while TransitionTo starts a move that Update carries on,
 * so Update must be called with the same clock until transitioning() is false. Level changes reach
 * the Mixer through Apply, which recomputes a group's whole level.
 */
#include "platform/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

#include "platform/log/Log.h"

namespace Platform {
namespace {

// A stored level outside what the mixer can play is held at its ends.
float Level(float decibels) {
  return std::clamp(decibels, kSilentDecibels, kMaxDecibels);
}

}  // namespace

std::shared_ptr<AudioMixerAsset> AudioMixerAsset::LoadFile(const std::filesystem::path& file,
                                                           const std::string& resourcePath) {
  const std::string what = "mixer \"" + resourcePath + "\"";
  auto json = ReadJsonFile(file, what);
  if (!json)
    return nullptr;
  // The section is indexed only once it is known to exist; everything else in the file is ignored.
  if (!json->is_object() || !json->contains(kTypeName) || !(*json)[kTypeName].is_object()) {
    Log::Error("[Audio] " + what + " has no " + kTypeName + " section; not loaded");
    return nullptr;
  }
  auto asset = std::make_shared<AudioMixerAsset>();
  asset->name = std::filesystem::path(resourcePath).filename().string();
  FromJson((*json)[kTypeName], *asset, resourcePath);
  return asset;
}

AudioMixer::AudioMixer(const AudioMixerAsset& layout, Mixer& mixer)
    : mixer_(mixer), name_(layout.name) {
  const std::string where = "[Audio] mixer \"" + name_ + "\": ";
  for (const auto& def : layout.groups) {
    // Names must be unique across the whole mixer, not just under one parent, because parents and
    // parameters refer to groups by bare name.
    auto named = [&](const AudioMixerGroup& g) { return g.name == def.name; };
    if (def.name.empty() || std::any_of(groups_.begin(), groups_.end(), named)) {
      Log::Warning(where + "group \"" + def.name + "\" left out: empty or repeated name");
      continue;
    }
    // Only groups already added are searched, so a parent must come before its children in the
    // layout. Dropping a group therefore drops its descendants as well.
    auto parent = std::find_if(groups_.begin(), groups_.end(),
                               [&](const AudioMixerGroup& g) { return g.name == def.parent; });
    if (!def.parent.empty() && parent == groups_.end()) {
      Log::Warning(where + "group \"" + def.name + "\" left out: no earlier group \"" + def.parent +
                   "\"");
      continue;
    }
    const bool root = def.parent.empty();
    // Parent id 0 puts the group at the top level, and a returned 0 means no group was added.
    const GroupId id = mixer_.AddGroup(root ? 0 : parent->id, def.volume);
    if (id == 0)
      continue;
    std::string path = root ? def.name : parent->path + "/" + def.name;
    groups_.push_back({def.name, std::move(path), id});
    // Pushed together with `groups_`, so one index serves both lists.
    groupVolumes_.push_back(std::isfinite(def.volume) ? def.volume : 0.0f);
  }
  for (const auto& def : layout.parameters) {
    auto group = std::find_if(groups_.begin(), groups_.end(),
                              [&](const AudioMixerGroup& g) { return g.name == def.group; });
    if (def.name.empty() || ParameterIndex(def.name) >= 0 || group == groups_.end()) {
      Log::Warning(where + "parameter \"" + def.name + "\" left out: empty or repeated name, " +
                   "or no group \"" + def.group + "\"");
      continue;
    }
    Parameter p;
    p.name = def.name;
    p.group = static_cast<size_t>(group - groups_.begin());
    p.value = std::isfinite(def.value) ? Level(def.value) : 0.0f;
    parameters_.push_back(std::move(p));
  }
  for (const auto& def : layout.snapshots) {
    AudioMixerSnapshot snapshot{def.name, {}};
    // A bad value is left out alone; the snapshot stays with the values that remain.
    for (const auto& [parameter, value] : def.values) {
      const int index = ParameterIndex(parameter);
      if (index < 0 || !std::isfinite(value)) {
        Log::Warning(where + "snapshot \"" + def.name + "\": \"" + parameter + "\" left out");
        continue;
      }
      snapshot.values.emplace_back(static_cast<size_t>(index), Level(value));
    }
    snapshots_.push_back(std::move(snapshot));
  }
  // Runs after the parameters are in place, so their starting values count towards the first
  // levels sent.
  for (size_t g = 0; g < groups_.size(); ++g)
    Apply(g);
}

AudioMixer::~AudioMixer() {
  for (const AudioMixerGroup& g : groups_)
    mixer_.RemoveGroup(g.id);
}

std::vector<const AudioMixerGroup*> AudioMixer::FindMatchingGroups(std::string_view subPath) const {
  std::vector<const AudioMixerGroup*> found;
  if (subPath.empty())
    return found;
  for (const AudioMixerGroup& g : groups_) {
    const std::string_view path = g.path;
    // The character before the match must be a slash: "Music" finds "Master/Music" but not
    // "Master/GameMusic". The strict size test makes sure that character exists.
    const bool tail = path.size() > subPath.size() && path.ends_with(subPath) &&
                      path[path.size() - subPath.size() - 1] == '/';
    if (path == subPath || tail)
      found.push_back(&g);
  }
  return found;
}

int AudioMixer::ParameterIndex(std::string_view name) const {
  for (size_t k = 0; k < parameters_.size(); ++k) {
    if (parameters_[k].name == name)
      return static_cast<int>(k);
  }
  return -1;
}

bool AudioMixer::SetFloat(std::string_view parameter, float decibels) {
  const int index = ParameterIndex(parameter);
  // NaN is refused because clamping would let it through; an infinite level is held at the nearest
  // end.
  if (index < 0 || std::isnan(decibels))
    return false;
  Parameter& p = parameters_[static_cast<size_t>(index)];
  p.value = Level(decibels);
  // Ends a running transition, which would otherwise overwrite the new value at the next Update.
  p.moving = false;
  Apply(p.group);
  return true;
}

std::optional<float> AudioMixer::GetFloat(std::string_view parameter) const {
  const int index = ParameterIndex(parameter);
  if (index < 0)
    return std::nullopt;
  return parameters_[static_cast<size_t>(index)].value;
}

const AudioMixerSnapshot* AudioMixer::FindSnapshot(std::string_view name) const {
  for (const AudioMixerSnapshot& s : snapshots_) {
    if (s.name == name)
      return &s;
  }
  return nullptr;
}

void AudioMixer::TransitionTo(const AudioMixerSnapshot& snapshot, float seconds, double now) {
  for (const auto& [index, value] : snapshot.values) {
    if (index >= parameters_.size())
      continue;
    Parameter& p = parameters_[index];
    // Starting from the current value means a transition begun in the middle of another does not
    // jump. Parameters the snapshot does not name are left as they are, moving or not.
    p.from = p.value;
    p.to = value;
    p.start = now;
    // A negative or non-finite duration counts as zero, so the Update below puts the parameter on
    // its target at once.
    p.seconds = std::isfinite(seconds) ? std::max(0.0f, seconds) : 0.0f;
    p.moving = true;
  }
  Update(now);
}

void AudioMixer::Update(double now) {
  for (Parameter& p : parameters_) {
    if (!p.moving)
      continue;
    const double t = p.seconds > 0.0 ? (now - p.start) / p.seconds : 1.0;
    // Assigning the target itself avoids ending on a rounded value.
    if (t >= 1.0) {
      p.value = p.to;
      p.moving = false;
    } else {
      // The move is linear in decibels: from -20 to 0 over 2 seconds, half a second in gives -15.
      // A clock still before the start holds the old value.
      p.value = p.from + (p.to - p.from) * static_cast<float>(std::max(0.0, t));
    }
    Apply(p.group);
  }
}

bool AudioMixer::transitioning() const {
  return std::any_of(parameters_.begin(), parameters_.end(),
                     [](const Parameter& p) { return p.moving; });
}

// Adds the group's own volume and its parameters' values: -3 with -6 and +2 gives -7. Working from
// the stored parts each time keeps repeated calls from accumulating.
void AudioMixer::Apply(size_t group) {
  float decibels = groupVolumes_[group];
  bool silent = decibels <= kSilentDecibels;
  for (const Parameter& p : parameters_) {
    if (p.group == group) {
      decibels += p.value;
      // A level at silence silences, whatever another one adds.
      silent = silent || p.value <= kSilentDecibels;
    }
  }
  mixer_.SetGroupDecibels(groups_[group].id, silent ? kSilentDecibels : decibels);
}

}  // namespace Platform
