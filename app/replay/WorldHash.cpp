/*
 * Boils the state of a run down to one 64-bit number by feeding chosen values, one after another,
 * into an FNV-1a hash. HashWorld mixes in the frame count, the objects that have a rigid body, the
 * racers, and then the level's counters and gems, and builds a readable summary beside it. Order
 * matters as much as the values, so adding, dropping or moving one changes the hash and breaks
 * comparison with stored ones. HexHash and ParseHexHash turn the number into text and back.
 */
#include "app/replay/WorldHash.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include <glm/glm.hpp>

#include "game/config/PlayInfo.h"
#include "game/gameplay/Player.h"
#include "game/gameplay/Playground.h"
#include "platform/physics/Colliders.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "platform/time/Time.h"
#include "services/profile/Profile.h"

namespace App {
namespace {

/// FNV-1a over the world's numbers, floats rounded to 1e-4 so that compilers and optimisation
/// levels that differ in the last bits still agree.
class StateHash {
 public:
  void Add(int64_t value) {
    for (int i = 0; i < 8; ++i) {
      // Shifting takes the lowest byte first whatever the machine's byte order, so the same value
      // hashes alike everywhere.
      hash_ ^= static_cast<uint64_t>(value >> (8 * i)) & 0xffu;
      hash_ *= 0x100000001b3ull;
    }
  }
  void Add(float value) {
    // For example 0.50001 and 0.50003 both become 5000 and hash alike, while 0.5001 becomes 5001.
    Add(static_cast<int64_t>(std::llround(static_cast<double>(value) * 1e4)));
  }
  void Add(const glm::vec3& v) {
    Add(v.x);
    Add(v.y);
    Add(v.z);
  }
  void Add(const std::string& text) {
    // The length keeps neighbouring texts apart: without it "ab" then "c" would feed the same
    // bytes as "a" then "bc".
    Add(static_cast<int64_t>(text.size()));
    for (const char c : text)
      Add(static_cast<int64_t>(c));
  }
  uint64_t value() const { return hash_; }

 private:
  uint64_t hash_ = 0xcbf29ce484222325ull;
};

}  // namespace

WorldState HashWorld(Platform::World& world) {
  StateHash h;
  WorldState end;
  end.frame = Platform::Time::frameCount();
  h.Add(end.frame);
  for (Platform::GameObject* object : world.AllObjects()) {
    const auto* body = object->GetComponent<Platform::Rigidbody>();
    if (body == nullptr)
      continue;
    ++end.bodies;
    h.Add(object->name());
    h.Add(body->position());
    h.Add(body->velocity());
    h.Add(body->angularVelocity());
  }
  end.summary =
      "frame " + std::to_string(end.frame) + ", " + std::to_string(end.bodies) + " rigid bodies";
  for (const auto& racer : Playground::players()) {
    if (!racer)
      continue;
    const Kel::Info::Player& model = racer->Model();
    h.Add(static_cast<int64_t>(model.id));
    h.Add(racer->transform().position());
    h.Add(static_cast<int64_t>(racer->State()));
    h.Add(static_cast<int64_t>(racer->Movement()->RoadIndex()));
    h.Add(static_cast<int64_t>(model.scores));
    h.Add(static_cast<int64_t>(model.goals));
    end.summary += "; racer " + std::to_string(model.id) + " on road " +
                   std::to_string(racer->Movement()->RoadIndex()) + ", " +
                   std::to_string(model.scores) + " scored";
  }
  const Kel::Info::Stats& stats = Kel::PlayInfo::stats();
  h.Add(static_cast<int64_t>(stats.winnerId));
  h.Add(static_cast<int64_t>(stats.currentBalls));
  h.Add(static_cast<int64_t>(stats.currentSegmentIndex));
  h.Add(static_cast<int64_t>(stats.grabbedGems));
  h.Add(stats.pathPassed);
  h.Add(static_cast<int64_t>(Infrastructure::Profile::Gems()));
  end.summary += "; winner " + std::to_string(stats.winnerId) + ", " +
                 std::to_string(Infrastructure::Profile::Gems()) + " gems";
  end.hash = h.value();
  return end;
}

std::string HexHash(uint64_t hash) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%016llx", static_cast<unsigned long long>(hash));
  return text;
}

bool ParseHexHash(const std::string& text, uint64_t& hash) {
  if (text.size() != 18 || !text.starts_with("0x"))
    return false;
  const char* end = text.data() + text.size();
  // from_chars takes no "0x" in base 16, so parsing starts after it. It stops at the first
  // character that is not a hex digit, which the ptr test catches; hash may have been overwritten
  // by then, so use it only when this returns true.
  auto [ptr, ec] = std::from_chars(text.data() + 2, end, hash, 16);
  return ec == std::errc() && ptr == end;
}

}  // namespace App
