// Contacts and triggers: after each step, which pairs of colliders touch, which of them are new,
// and trigger-enter or collision-enter to every component of both objects of a new pair. Keeps
// the pairs of the last step; the body sync keeps the velocities the events report. Physics
// files only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "platform/object/Ref.h"

class btCollisionDispatcher;

namespace Platform {

class Collider;
class Component;

class ContactEvents {
 public:
  /// A point nearer than `touchDistance` (m) starts a contact.
  explicit ContactEvents(float touchDistance);
  ContactEvents(const ContactEvents&) = delete;
  ContactEvents& operator=(const ContactEvents&) = delete;

  /// Reads the manifolds of the step just taken and delivers the events of its new pairs.
  void Deliver(btCollisionDispatcher& dispatcher);
  /// Forgets the pairs of an object leaving the world, so it enters afresh if it comes back.
  void Forget(uint64_t colliderId);

 private:
  struct Contact {
    Ref<Collider> a, b;
    bool trigger = false;
    glm::vec3 point{0.0f};
    glm::vec3 normalOnB{0.0f};  // from b towards a
    glm::vec3 velA{0.0f}, velB{0.0f};
  };
  using Pair = std::pair<uint64_t, uint64_t>;

  template <class Fn>
  void ForEachReceiver(const Ref<Collider>& self, const Ref<Collider>& other, Fn&& fn);
  void DeliverTrigger(const Ref<Collider>& self, const Ref<Collider>& other);
  void DeliverCollision(const Ref<Collider>& self, const Ref<Collider>& other,
                        const glm::vec3& point, const glm::vec3& normal, const glm::vec3& relative);

  float touchDistance_;
  // The pairs in contact after the last step, sorted.
  std::vector<Pair> pairs_;
  std::vector<Pair> currentPairs_;
  std::vector<Contact> freshContacts_;
  // One list of receivers per depth of deliveries in progress (a handler may make more).
  std::vector<std::vector<Ref<Component>>> receiverLists_;
  size_t depth_ = 0;
};

}  // namespace Platform
