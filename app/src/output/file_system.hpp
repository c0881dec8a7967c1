#pragma once
// The save folder's file system as the naming rules need it. Every failure
// carries the system's own text, finished (never a message key).
#include <expected>
#include <string>
#include <vector>

#include "output/request.hpp"
#include "text/error_text.hpp"

namespace zm {

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Creates the folder and its missing parents; the system's error text on failure.
  virtual std::expected<void, ErrorText> create_directories(const std::string& folder) = 0;
  // Entry names of the folder; empty when it cannot be read.
  virtual std::vector<std::string> list_names(const std::string& folder) = 0;
  // Whether the file system reports metadata for the path (any error: false).
  virtual bool exists(const std::string& path) = 0;
  // Creates the file only if it does not exist yet and writes the bytes.
  // AlreadyExists tells the caller to try the next name.
  enum class CreateError { AlreadyExists, Other };
  struct CreateFailure {
    CreateError kind = CreateError::Other;
    ErrorText text = ErrorText::finished({});  // the system's text
  };
  virtual std::expected<void, CreateFailure> create_new_file(const std::string& path, const Bytes& bytes) = 0;
  virtual std::string join(const std::string& folder, const std::string& name) = 0;
};

}  // namespace zm
