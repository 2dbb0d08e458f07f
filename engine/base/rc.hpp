// Single-thread reference counting.
//
// Runtime values never cross threads, so their shared cells carry a plain
// counter: copying a value is one increment, releasing it one decrement.
#pragma once

#include <cstdint>
#include <utility>

namespace ov::base {

// Base of every reference-counted cell. A new cell starts with one reference,
// owned by whoever made it.
struct RcBase {
  mutable std::uint32_t refs = 1;
};

// An owning handle to a cell of type T (T derives from RcBase and is the most
// derived type: the handle deletes it as a T).
template <class T>
class Rc {
 public:
  Rc() = default;
  // Takes over the reference that `cell` already holds.
  static Rc adopt(T* cell) { return Rc(cell); }
  // Takes one more reference to `cell`.
  static Rc share(T* cell) {
    if (cell) ++cell->refs;
    return Rc(cell);
  }
  template <class... Args>
  static Rc make(Args&&... args) {
    return Rc(new T(std::forward<Args>(args)...));
  }

  Rc(const Rc& other) : cell_(other.cell_) {
    if (cell_) ++cell_->refs;
  }
  Rc(Rc&& other) noexcept : cell_(std::exchange(other.cell_, nullptr)) {}
  Rc& operator=(Rc other) noexcept {
    std::swap(cell_, other.cell_);
    return *this;
  }
  ~Rc() {
    if (cell_ && --cell_->refs == 0) delete cell_;
  }

  T* get() const { return cell_; }
  T& operator*() const { return *cell_; }
  T* operator->() const { return cell_; }
  explicit operator bool() const { return cell_ != nullptr; }
  // Gives up the reference without releasing it.
  T* release() { return std::exchange(cell_, nullptr); }

 private:
  explicit Rc(T* cell) : cell_(cell) {}
  T* cell_ = nullptr;
};

}  // namespace ov::base
