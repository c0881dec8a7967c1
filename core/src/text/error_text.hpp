#pragma once
// A failure as the user will read it: either a message-table key (the
// Korean text of a message, translated only when it is shown) or text that
// is already finished, such as the system's own error message or a path and
// an error on two lines. Which one it is travels with the text, so nothing
// has to guess; translate_error (i18n) is the one place that turns it into
// what the user sees.
#include <string>
#include <string_view>
#include <utility>

namespace zm {

class ErrorText {
 public:
  enum class Kind { Key, Finished };

  static ErrorText key(std::string_view message_key) { return ErrorText(Kind::Key, std::string(message_key)); }
  static ErrorText finished(std::string text) { return ErrorText(Kind::Finished, std::move(text)); }

  Kind kind() const { return kind_; }
  bool is_key() const { return kind_ == Kind::Key; }
  // The key or the finished text, as stored.
  const std::string& raw() const { return text_; }

  bool operator==(const ErrorText&) const = default;

 private:
  ErrorText(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) {}

  Kind kind_;
  std::string text_;
};

}  // namespace zm
