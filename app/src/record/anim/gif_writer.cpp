#include "record/anim/gif_writer.hpp"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "record/anim/gif_frame.hpp"

namespace zm {

namespace {

constexpr std::uint32_t kMaxSide = 65535;
constexpr std::size_t kWriteBufferBytes = 8192;

// Writes reach the file in pieces of the buffer's size; a piece larger than
// what is left goes out after the buffer's own bytes, straight from the
// caller.
class BufferedFile {
 public:
  explicit BufferedFile(std::unique_ptr<OutputFile> file) : file_(std::move(file)) {
    buffer_.reserve(kWriteBufferBytes);
  }
  BufferedFile(const BufferedFile&) = delete;
  BufferedFile& operator=(const BufferedFile&) = delete;
  // Dropped without close (the program is ending): every frame written so
  // far still reaches the file.
  ~BufferedFile() { flush(); }

  std::optional<ErrorText> write(std::span<const std::uint8_t> bytes) {
    if (buffer_.size() + bytes.size() <= kWriteBufferBytes) {
      buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
      if (buffer_.size() == kWriteBufferBytes) return flush();
      return std::nullopt;
    }
    if (auto error = flush()) return error;
    if (bytes.size() >= kWriteBufferBytes) return file_->write(bytes);
    buffer_.assign(bytes.begin(), bytes.end());
    return std::nullopt;
  }

  // What the buffer holds goes to the file. After a failure those bytes are
  // gone: the file is broken anyway, and they must not be written twice.
  std::optional<ErrorText> flush() {
    if (buffer_.empty()) return std::nullopt;
    auto error = file_->write(buffer_);
    buffer_.clear();
    return error;
  }

  std::optional<ErrorText> close() {
    if (auto error = flush()) return error;
    return file_->close();
  }

 private:
  std::unique_ptr<OutputFile> file_;
  std::vector<std::uint8_t> buffer_;
};

std::vector<std::uint8_t> file_start(std::uint16_t width, std::uint16_t height) {
  std::vector<std::uint8_t> bytes = {'G', 'I', 'F', '8', '9', 'a'};
  bytes.push_back(static_cast<std::uint8_t>(width & 0xFF));
  bytes.push_back(static_cast<std::uint8_t>(width >> 8));
  bytes.push_back(static_cast<std::uint8_t>(height & 0xFF));
  bytes.push_back(static_cast<std::uint8_t>(height >> 8));
  // A global table of two black entries that no frame uses (each frame
  // brings its own), background 0, no aspect ratio.
  const std::uint8_t rest[] = {0x80, 0x00, 0x00, 0, 0, 0, 0, 0, 0,
                               // Loop forever.
                               0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 0x03, 0x01,
                               0x00, 0x00, 0x00};
  bytes.insert(bytes.end(), std::begin(rest), std::end(rest));
  return bytes;
}

class GifAnimationWriter final : public AnimationWriter {
 public:
  GifAnimationWriter(std::unique_ptr<OutputFile> file, std::uint32_t width, std::uint32_t height)
      : out_(std::move(file)), width_(width), height_(height) {}

  std::optional<ErrorText> start() {
    const auto bytes = file_start(static_cast<std::uint16_t>(width_), static_cast<std::uint16_t>(height_));
    return out_.write(bytes);
  }

  std::optional<ErrorText> add_frame(std::span<const std::uint8_t> pixels, std::uint64_t time_ms) override {
    const std::size_t expected = std::size_t{width_} * height_ * 4;
    if (pixels.size() != expected) {
      return ErrorText::finished("The frame holds " + std::to_string(pixels.size()) + " bytes; a " +
                                 std::to_string(width_) + " x " + std::to_string(height_) + " recording needs " +
                                 std::to_string(expected) + ".");
    }
    const auto rect = changed_rect(previous_, pixels, width_, height_);
    if (!rect) return std::nullopt;  // the frame before simply lasts longer

    const auto rgba = copy_rect_rgba(pixels, width_, *rect);
    IndexedFrame frame = index_rgba(rgba, *rect);
    if (auto error = write_pending(time_ms)) return error;  // this frame is dropped
    pending_ = std::move(frame);
    pending_ms_ = time_ms;
    previous_.assign(pixels.begin(), pixels.end());
    return std::nullopt;
  }

  std::optional<ErrorText> finish(std::uint64_t end_ms) override {
    if (auto error = write_pending(end_ms)) return error;
    const std::uint8_t trailer[] = {0x3B};
    if (auto error = out_.write(trailer)) return error;
    return out_.close();
  }

 private:
  // The pending frame's delay ends now; it goes out, or is given up if the
  // write fails (its bytes may be half in the file, never to be repeated).
  std::optional<ErrorText> write_pending(std::uint64_t until_ms) {
    if (!pending_) return std::nullopt;
    scratch_.clear();
    append_gif_image(scratch_, *pending_, gif_delay(pending_ms_, until_ms));
    pending_.reset();
    return out_.write(scratch_);
  }

  BufferedFile out_;
  std::vector<std::uint8_t> previous_;
  std::optional<IndexedFrame> pending_;
  std::uint64_t pending_ms_ = 0;
  std::uint32_t width_;
  std::uint32_t height_;
  std::vector<std::uint8_t> scratch_;
};

}  // namespace

std::expected<std::unique_ptr<AnimationWriter>, ErrorText> create_gif_writer(const OutputFileOpener& open,
                                                                             const std::string& path,
                                                                             std::uint32_t width, std::uint32_t height,
                                                                             OutputFileMode mode) {
  if (width > kMaxSide || height > kMaxSide) {
    return std::unexpected(ErrorText::finished("A GIF picture is at most 65535 x 65535 pixels; this recording is " +
                                               std::to_string(width) + " x " + std::to_string(height) + "."));
  }
  auto file = open(path, mode);
  if (!file) return std::unexpected(file.error());
  auto writer = std::make_unique<GifAnimationWriter>(std::move(*file), width, height);
  if (auto error = writer->start()) return std::unexpected(*error);
  return writer;
}

}  // namespace zm
