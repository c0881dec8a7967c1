#pragma once
// The application state: one record, owned by the UI thread, reached by window
// procedures and handlers through a single-threaded shared cell.
#include <cstddef>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "prefs/prefs.hpp"
#include "startup/result_slot.hpp"

namespace zm {

// Filled in by the recording and web-capture modules; until they exist nothing
// ever creates one, so these records stay empty.
struct RecordingSession {};
struct WebSession {};

enum class NoticeOutcome { Done, DoneAndQuit };
// Recognised text lines, or the error text.
using OcrOutcome = std::expected<std::vector<std::string>, std::string>;
// The uploaded picture's address, or the error text.
using UploadOutcome = std::expected<std::string, std::string>;

struct AppState {
  std::optional<std::size_t> selected_color;
  std::optional<std::size_t> ocr_language;
  std::optional<WebSession> web_session;
  std::string language;
  Prefs prefs;
  std::string current_color;
  std::vector<std::string> picked_colors;
  std::vector<std::string> ocr_languages;
  std::string record_time_text;
  std::optional<RecordingSession> recording;
  SharedSlot<NoticeOutcome> notice_slot = make_slot<NoticeOutcome>();
  SharedSlot<OcrOutcome> ocr_slot = make_slot<OcrOutcome>();
  SharedSlot<UploadOutcome> upload_slot = make_slot<UploadOutcome>();
  AreaKind mode_before_web = AreaKind::FullScreen;
  bool autostart = false;
  bool quitting = false;
  bool folder_dialog_open = false;
  bool capture_busy = false;
  bool web_busy = false;
};

// Exclusive access to a value that handlers on one thread share. A handler that
// runs while another still holds the state (a message dispatched from inside a
// handler) is a programming error and ends the process rather than letting two
// handlers change the record under each other.
template <typename T>
class StateCell {
 public:
  explicit StateCell(T value) : value_(std::move(value)) {}

  class Borrow {
   public:
    explicit Borrow(StateCell& cell) : cell_(&cell) {}
    Borrow(Borrow&& other) noexcept : cell_(std::exchange(other.cell_, nullptr)) {}
    Borrow(const Borrow&) = delete;
    Borrow& operator=(const Borrow&) = delete;
    Borrow& operator=(Borrow&&) = delete;
    ~Borrow() {
      if (cell_) cell_->borrowed_ = false;
    }
    T& operator*() const { return cell_->value_; }
    T* operator->() const { return &cell_->value_; }

   private:
    StateCell* cell_;
  };

  // nullopt when the value is already borrowed.
  std::optional<Borrow> try_borrow() {
    if (borrowed_) return std::nullopt;
    borrowed_ = true;
    return std::optional<Borrow>(std::in_place, *this);
  }
  bool borrowed() const { return borrowed_; }

 private:
  T value_;
  bool borrowed_ = false;
};

}  // namespace zm
