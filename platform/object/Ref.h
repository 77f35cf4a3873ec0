// Weak handles to engine objects. The scene owns every object; code keeps a Ref, which reads as
// none as soon as its target is destroyed, so "when present" is a single comparison.
#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>

namespace Platform {

class Object;

/// Shared between an object and the handles to it; cleared when the object dies.
struct Lifeline {
  Object* target = nullptr;
};

/// Base of every engine object that handles can point to.
class Object {
 public:
  Object() : lifeline_(std::make_shared<Lifeline>(Lifeline{this})), id_(NextId()) {}
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() { lifeline_->target = nullptr; }

  /// Unique for the life of the process; never reused.
  uint64_t InstanceId() const { return id_; }
  const std::shared_ptr<Lifeline>& lifeline() const { return lifeline_; }

 private:
  static uint64_t NextId() {
    static uint64_t next = 1;
    return next++;
  }
  std::shared_ptr<Lifeline> lifeline_;
  uint64_t id_;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) {
    if (target != nullptr)
      line_ = static_cast<const Object*>(target)->lifeline();
  }
  Ref(T& target) : Ref(&target) {}
  template <class U>
  requires std::is_base_of_v<T, U> Ref(const Ref<U>& other) : Ref(other.get()) {}

  /// The target, or nullptr once it is destroyed.
  T* get() const {
    if (!line_ || line_->target == nullptr)
      return nullptr;
    return static_cast<T*>(static_cast<Object*>(line_->target));
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }
  template <class U>
  bool operator==(const Ref<U>& other) const {
    return static_cast<const void*>(get()) == static_cast<const void*>(other.get());
  }
  bool operator==(const T* other) const { return get() == other; }

  void Reset() { line_.reset(); }

 private:
  std::shared_ptr<Lifeline> line_;
};

/// A handle to a base-class target seen as a derived type; none when it is not one.
template <class T, class U>
Ref<T> RefCast(const Ref<U>& ref) {
  return Ref<T>(dynamic_cast<T*>(ref.get()));
}

}  // namespace Platform
