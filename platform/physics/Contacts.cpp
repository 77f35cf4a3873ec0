#include "platform/physics/Contacts.h"

#include <bullet/btBulletCollisionCommon.h>

#include <algorithm>

#include "platform/physics/BulletConvert.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Guarded.h"

namespace Platform {

namespace {

bool Alive(const Ref<Collider>& c) {
  return c && c->isActiveAndEnabled();
}

}  // namespace

ContactEvents::ContactEvents(float touchDistance) : touchDistance_(touchDistance) {
  // Room for a busy level's contacts up front, rather than a growth now and then in play.
  pairs_.reserve(256);
  currentPairs_.reserve(256);
  freshContacts_.reserve(64);
}

void ContactEvents::Forget(uint64_t id) {
  std::erase_if(pairs_, [id](const Pair& p) { return p.first == id || p.second == id; });
}

void ContactEvents::Deliver(btCollisionDispatcher& dispatcher) {
  // The lists of this step are kept between steps, so a step allocates nothing once they have
  // grown; swapped out while in use, in case a handler ends up here again.
  std::vector<Pair> current;
  std::vector<Contact> fresh;
  current.swap(currentPairs_);
  fresh.swap(freshContacts_);
  current.clear();
  fresh.clear();
  const int count = dispatcher.getNumManifolds();
  for (int i = 0; i < count; ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    if (m->getNumContacts() == 0)
      continue;
    auto* ca = static_cast<Collider*>(m->getBody0()->getUserPointer());
    auto* cb = static_cast<Collider*>(m->getBody1()->getUserPointer());
    if (ca == nullptr || cb == nullptr)
      continue;
    const uint64_t ia = ca->InstanceId(), ib = cb->InstanceId();
    const Pair key = ia < ib ? Pair(ia, ib) : Pair(ib, ia);
    const bool known = std::binary_search(pairs_.begin(), pairs_.end(), key);
    int touching = -1;
    for (int p = 0; p < m->getNumContacts() && touching < 0; ++p) {
      if (m->getContactPoint(p).getDistance() < touchDistance_)
        touching = p;
    }
    if (!known && touching < 0)
      continue;
    current.push_back(key);
    if (known)
      continue;
    const btManifoldPoint& pt = m->getContactPoint(touching);
    Contact contact;
    contact.a = Ref<Collider>(ca);
    contact.b = Ref<Collider>(cb);
    contact.trigger = ca->isTrigger || cb->isTrigger;
    contact.point = 0.5f * (ToGlm(pt.getPositionWorldOnA()) + ToGlm(pt.getPositionWorldOnB()));
    contact.normalOnB = ToGlm(pt.m_normalWorldOnB);
    contact.velA = ca->body_->preStepVelocity;
    contact.velB = cb->body_->preStepVelocity;
    fresh.push_back(std::move(contact));
  }
  std::sort(current.begin(), current.end());
  current.erase(std::unique(current.begin(), current.end()), current.end());
  pairs_.swap(current);
  currentPairs_.swap(current);  // the last step's pairs: their room serves the next step

  for (const Contact& contact : fresh) {
    if (contact.trigger) {
      DeliverTrigger(contact.a, contact.b);
      DeliverTrigger(contact.b, contact.a);
    } else {
      DeliverCollision(contact.a, contact.b, contact.point, contact.normalOnB,
                       contact.velA - contact.velB);
      DeliverCollision(contact.b, contact.a, contact.point, -contact.normalOnB,
                       contact.velB - contact.velA);
    }
  }
  fresh.clear();
  freshContacts_.swap(fresh);
}

/// Every enabled component of self's object, while both sides are still alive.
template <class Fn>
void ContactEvents::ForEachReceiver(const Ref<Collider>& self, const Ref<Collider>& other,
                                    Fn&& fn) {
  if (!Alive(self) || !Alive(other))
    return;
  // The list of this depth is kept for reuse: a delivery allocates nothing once it has grown.
  if (receiverLists_.size() <= depth_)
    receiverLists_.resize(depth_ + 1);
  std::vector<Ref<Component>> receivers;
  receivers.swap(receiverLists_[depth_]);
  receivers.clear();
  for (const auto& owned : self->gameObject().components())
    receivers.emplace_back(owned.get());
  struct Restore {
    ContactEvents& events;
    std::vector<Ref<Component>>& list;
    size_t at;
    ~Restore() {
      events.depth_ = at;
      list.clear();
      events.receiverLists_[at].swap(list);  // by index: a deeper delivery may have grown them
    }
  } restore{*this, receivers, depth_++};
  for (const Ref<Component>& ref : receivers) {
    if (!Alive(self) || !Alive(other))
      return;
    Component* c = ref.get();
    if (c != nullptr && c->isActiveAndEnabled() && dynamic_cast<Transform*>(c) == nullptr)
      fn(*c);
  }
}

void ContactEvents::DeliverTrigger(const Ref<Collider>& self, const Ref<Collider>& other) {
  ForEachReceiver(self, other, [&](Component& c) {
    Guarded(c, "OnTriggerEnter", [&] { c.OnTriggerEnter(*other.get()); });
  });
}

void ContactEvents::DeliverCollision(const Ref<Collider>& self, const Ref<Collider>& other,
                                     const glm::vec3& point, const glm::vec3& normal,
                                     const glm::vec3& relative) {
  ForEachReceiver(self, other, [&](Component& c) {
    Collision collision;
    collision.collider = other.get();
    collision.rigidbody = other->attachedRigidbody();
    collision.gameObject = &other->gameObject();
    collision.point = point;
    collision.normal = normal;
    collision.relativeVelocity = relative;
    Guarded(c, "OnCollisionEnter", [&] { c.OnCollisionEnter(collision); });
  });
}

}  // namespace Platform
