// The result channel between worker threads and the user-interface thread,
// and the repaint request that wakes the window after a worker has sent.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace ov::desktop {

// An unbounded multi-producer channel. Senders are cheap copies; the one
// receiver drains it without blocking. Once the receiver is gone, sends fail
// and whatever was queued has been released.
template <class T>
class Channel {
  struct State {
    std::mutex mutex;
    std::deque<T> queue;
    bool open = true;
  };

 public:
  class Sender {
   public:
    // False when the receiver is gone; the message is then released.
    bool send(T message) const {
      std::lock_guard lock(state_->mutex);
      if (!state_->open) return false;
      state_->queue.push_back(std::move(message));
      return true;
    }

   private:
    friend class Channel;
    explicit Sender(std::shared_ptr<State> state) : state_(std::move(state)) {}
    std::shared_ptr<State> state_;
  };

  class Receiver {
   public:
    Receiver(Receiver&&) noexcept = default;
    Receiver& operator=(Receiver&& other) noexcept {
      if (this != &other) {
        close();
        state_ = std::move(other.state_);
      }
      return *this;
    }
    ~Receiver() { close(); }

    // The oldest message, or none when the channel is empty.
    std::optional<T> try_receive() {
      std::lock_guard lock(state_->mutex);
      if (state_->queue.empty()) return std::nullopt;
      T message = std::move(state_->queue.front());
      state_->queue.pop_front();
      return message;
    }

   private:
    friend class Channel;
    explicit Receiver(std::shared_ptr<State> state) : state_(std::move(state)) {}
    void close() {
      if (!state_) return;
      std::deque<T> dropped;
      std::lock_guard lock(state_->mutex);
      state_->open = false;
      dropped.swap(state_->queue);
    }
    std::shared_ptr<State> state_;
  };

  static std::pair<Sender, Receiver> make() {
    auto state = std::make_shared<State>();
    return {Sender(state), Receiver(state)};
  }
};

// The window's repaint request, usable from any thread. The window shell
// attaches its wake-up call while the window exists and detaches it before
// the window goes, so a worker that finishes later asks nobody.
class RepaintHandle {
 public:
  void request() const {
    std::lock_guard lock(mutex_);
    if (wake_) wake_();
  }
  void attach(std::function<void()> wake) {
    std::lock_guard lock(mutex_);
    wake_ = std::move(wake);
  }
  void detach() { attach(nullptr); }

 private:
  mutable std::mutex mutex_;
  std::function<void()> wake_;
};

}  // namespace ov::desktop
