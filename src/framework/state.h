// Managed states: one object per command family, keyed by its type, each behind its own mutex.
//
//   app.states().manage(UpdateSlot{});             // first registration of a type wins
//   auto slot = app.states().get<UpdateSlot>();    // nullptr when nobody registered one
//   auto locked = slot->lock(); locked->written += n;
#pragma once

#include <memory>
#include <mutex>
#include <shared_mutex>
#include <typeindex>
#include <unordered_map>
#include <utility>

namespace orvik::framework {

template <class T>
class Managed {
 public:
  explicit Managed(T value) : value_(std::move(value)) {}

  // Exclusive access for as long as the guard lives.
  class Guard {
   public:
    explicit Guard(Managed& m) : lock_(m.mutex_), value_(&m.value_) {}
    T* operator->() { return value_; }
    T& operator*() { return *value_; }

   private:
    std::unique_lock<std::mutex> lock_;
    T* value_;
  };

  Guard lock() { return Guard(*this); }

 private:
  std::mutex mutex_;
  T value_;
};

class StateRegistry {
 public:
  // Registers `value` under its type; returns false (and keeps the first) when one exists.
  template <class T>
  bool manage(T value) {
    std::unique_lock lock(mutex_);
    auto [it, inserted] = states_.try_emplace(std::type_index(typeid(T)));
    if (inserted) it->second = std::make_shared<Managed<T>>(std::move(value));
    return inserted;
  }

  template <class T>
  std::shared_ptr<Managed<T>> get() const {
    std::shared_lock lock(mutex_);
    auto it = states_.find(std::type_index(typeid(T)));
    if (it == states_.end()) return nullptr;
    return std::static_pointer_cast<Managed<T>>(it->second);
  }

 private:
  mutable std::shared_mutex mutex_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> states_;
};

}  // namespace orvik::framework
