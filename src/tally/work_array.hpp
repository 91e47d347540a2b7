// Working arrays whose every element is written before it is read: growing
// one leaves the new elements as the allocator gave them instead of zeroing
// them first, so its pages are touched once, by the writes that fill them.
#pragma once

#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace zunkaro {

template <typename T>
struct Unzeroed : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = Unzeroed<U>;
  };
  Unzeroed() = default;
  template <typename U>
  explicit Unzeroed(const Unzeroed<U>&) noexcept {}
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;  // default-initialised: left as it is
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

template <typename T>
using WorkArray = std::vector<T, Unzeroed<T>>;

}  // namespace zunkaro
