#pragma once
// Exclusive access to a value that the handlers of one thread share: window
// procedures, UI events and timers all reach the application state through
// one cell, one at a time.
//
// The rule that keeps this sound: no borrow is held across anything that
// runs a message loop (message boxes, menus, drag loops, dialogs, a
// SendMessage to another process). A handler copies out what the modal step
// needs, lets the borrow go, runs the step, and borrows again to apply the
// result. A message dispatched while a borrow is held anyway is not lost:
// the main window defers it and replays it from the release hook.
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

// Debug builds end the process on a second borrow; define it to 0 or 1 to
// choose otherwise.
#ifndef ZM_STRICT_STATE_BORROWS
#ifdef NDEBUG
#define ZM_STRICT_STATE_BORROWS 0
#else
#define ZM_STRICT_STATE_BORROWS 1
#endif
#endif

namespace zm {

template <typename T>
class StateCell {
 public:
  explicit StateCell(T value) : value_(std::move(value)) {}
  StateCell(const StateCell&) = delete;
  StateCell& operator=(const StateCell&) = delete;

  class Borrow {
   public:
    explicit Borrow(StateCell& cell) : cell_(&cell) {}
    Borrow(Borrow&& other) noexcept : cell_(std::exchange(other.cell_, nullptr)) {}
    Borrow(const Borrow&) = delete;
    Borrow& operator=(const Borrow&) = delete;
    Borrow& operator=(Borrow&&) = delete;
    ~Borrow() {
      if (cell_) cell_->release();
    }
    T& operator*() const { return cell_->value_; }
    T* operator->() const { return &cell_->value_; }

   private:
    StateCell* cell_;
  };

  // The value for as long as the Borrow lives. Borrowing again before it
  // ends is a programming error (some handler kept the value across a
  // message loop): debug builds end the process with a message; release
  // builds answer nullopt and the caller leaves its work undone rather than
  // change the record under another handler.
  std::optional<Borrow> borrow() {
    if (borrowed_) {
#if ZM_STRICT_STATE_BORROWS
      std::fputs("fatal: the application state was borrowed twice (held across a message loop?)\n", stderr);
      std::fflush(stderr);
      std::abort();
#else
      return std::nullopt;
#endif
    }
    borrowed_ = true;
    return std::optional<Borrow>(std::in_place, *this);
  }

  // Whether a borrow is held now. The message router asks before it borrows,
  // and defers what finds the value busy.
  bool borrowed() const { return borrowed_; }

  // Runs right after every borrow ends (deferred messages are replayed
  // there). Borrowing inside the hook is allowed.
  void set_release_hook(std::function<void()> hook) { release_hook_ = std::move(hook); }

 private:
  void release() {
    borrowed_ = false;
    if (release_hook_) release_hook_();
  }

  T value_;
  bool borrowed_ = false;
  std::function<void()> release_hook_;
};

}  // namespace zm
