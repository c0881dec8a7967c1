#include "output/naming.hpp"

#include <cerrno>
#include <cstdint>
#include <limits>
#include <system_error>

#include "text/strings.hpp"

namespace zm {

namespace {

// More names than any folder will hold; it only stops a file system that
// claims every name is taken from keeping the UI thread here for ever.
constexpr std::uint32_t kMaxNameAttempts = 1'000'000;

void append_padded(std::string& out, std::uint64_t value, std::size_t width) {
  const std::string digits = std::to_string(value);
  if (digits.size() < width) out.append(width - digits.size(), '0');
  out += digits;
}

// The first number the sequence modes try.
std::int64_t first_sequence_number(FileSystem& fs, const std::string& folder, FileNaming naming) {
  if (naming != FileNaming::Sequence1) return 1;
  std::int64_t highest = 0;
  for (const std::string& name : fs.list_names(folder)) {
    if (auto number = sequence_number(name); number && *number > highest) highest = *number;
  }
  return highest + 1;
}

std::string candidate_name(FileNaming naming, std::int64_t first_number, std::uint32_t attempt,
                           std::string_view extension, const LocalStamp& stamp) {
  if (naming == FileNaming::DateTime) return date_time_name(stamp, attempt, extension);
  return sequence_name(first_number + attempt, extension);
}

// A path and the system's text about it, the way failures name their file.
// The file system's texts are finished by contract, so nothing is left to
// translate.
ErrorText on_two_lines(const std::string& path, const ErrorText& system_text) {
  return ErrorText::finished(path + "\n" + system_text.raw());
}

// Creates the folder, then offers each candidate path in order to `take`,
// which answers with a final result or nullopt for "try the next one".
// `exhausted` builds the failure when no candidate was taken.
template <typename Take, typename Exhausted>
std::expected<std::string, ErrorText> walk_candidates(FileSystem& fs, const std::string& folder, FileNaming naming,
                                                        std::string_view extension, const LocalStamp& stamp,
                                                        Take take, Exhausted exhausted) {
  if (auto created = fs.create_directories(folder); !created) return std::unexpected(on_two_lines(folder, created.error()));
  const std::int64_t first_number = first_sequence_number(fs, folder, naming);
  std::string path;
  for (std::uint32_t attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
    path = fs.join(folder, candidate_name(naming, first_number, attempt, extension, stamp));
    if (fs.exists(path)) continue;
    if (std::optional<std::expected<std::string, ErrorText>> result = take(path)) return std::move(*result);
  }
  return std::unexpected(on_two_lines(path, exhausted()));
}

ErrorText exists_text() { return ErrorText::finished(std::generic_category().message(EEXIST)); }

}  // namespace

std::optional<std::int32_t> sequence_number(std::string_view file_name) {
  if (!file_name.starts_with("Z-")) return std::nullopt;
  const std::string_view rest = file_name.substr(2);
  const std::size_t dot = rest.find('.');
  if (dot == std::string_view::npos) return std::nullopt;
  return parse_int32(rest.substr(0, dot));
}

std::string sequence_name(std::int64_t number, std::string_view extension) {
  std::string name = "Z-";
  if (number < 0) {
    name += '-';
    append_padded(name, static_cast<std::uint64_t>(-(number + 1)) + 1, 2);
  } else {
    append_padded(name, static_cast<std::uint64_t>(number), 3);
  }
  name += '.';
  name += extension;
  return name;
}

std::string date_time_name(const LocalStamp& stamp, std::uint32_t attempt, std::string_view extension) {
  std::string name = "Z-";
  append_padded(name, stamp.year, 4);
  append_padded(name, stamp.month, 2);
  append_padded(name, stamp.day, 2);
  name += '-';
  append_padded(name, stamp.hour, 2);
  append_padded(name, stamp.minute, 2);
  append_padded(name, stamp.second, 2);
  append_padded(name, stamp.millisecond, 3);
  if (attempt > 0) {
    name += '-';
    name += std::to_string(attempt);
  }
  name += '.';
  name += extension;
  return name;
}

std::expected<std::string, ErrorText> unique_file_path(FileSystem& fs, const std::string& folder, FileNaming naming,
                                                         std::string_view extension, const LocalStamp& stamp) {
  return walk_candidates(
      fs, folder, naming, extension, stamp,
      [](const std::string& path) { return std::optional<std::expected<std::string, ErrorText>>(path); },
      exists_text);
}

std::expected<std::string, ErrorText> save_in_folder(FileSystem& fs, const std::string& folder, FileNaming naming,
                                                       std::string_view extension, const LocalStamp& stamp,
                                                       const Bytes& bytes) {
  ErrorText last_exists_text = exists_text();
  return walk_candidates(
      fs, folder, naming, extension, stamp,
      [&](const std::string& path) -> std::optional<std::expected<std::string, ErrorText>> {
        auto created = fs.create_new_file(path, bytes);
        if (created) return path;
        if (created.error().kind == FileSystem::CreateError::AlreadyExists) {
          // Someone took the name since the check: leave that file alone.
          last_exists_text = created.error().text;
          return std::nullopt;
        }
        return std::unexpected(on_two_lines(path, created.error().text));
      },
      [&] { return last_exists_text; });
}

}  // namespace zm
