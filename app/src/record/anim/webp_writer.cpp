#include "record/anim/webp_writer.hpp"

#include <webp/encode.h>
#include <webp/mux.h>

#include <climits>
#include <cstddef>
#include <utility>

#include "output/messages.hpp"

namespace zm {
namespace {

struct AnimEncoderDelete {
  void operator()(WebPAnimEncoder* encoder) const { WebPAnimEncoderDelete(encoder); }
};
using UniqueAnimEncoder = std::unique_ptr<WebPAnimEncoder, AnimEncoderDelete>;

// A picture's pixels belong to the picture once imported.
class OwnedPicture {
 public:
  OwnedPicture() = default;
  OwnedPicture(const OwnedPicture&) = delete;
  OwnedPicture& operator=(const OwnedPicture&) = delete;
  ~OwnedPicture() { WebPPictureFree(&picture_); }
  WebPPicture* get() { return &picture_; }

 private:
  WebPPicture picture_{};
};

// The assembled file, released by the library that made it.
class OwnedData {
 public:
  OwnedData() { WebPDataInit(&data_); }
  OwnedData(const OwnedData&) = delete;
  OwnedData& operator=(const OwnedData&) = delete;
  ~OwnedData() { WebPDataClear(&data_); }
  WebPData* get() { return &data_; }
  std::span<const std::uint8_t> bytes() const { return {data_.bytes, data_.size}; }

 private:
  WebPData data_;
};

ErrorText encode_failed() { return ErrorText::key(kWebpEncodeFailedKey); }

// The quality the capture flow offers; anything else is a caller's mistake
// the library would quietly clamp.
constexpr std::uint32_t kLowestQuality = 60;
constexpr std::uint32_t kLosslessQuality = 100;

class WebPAnimationWriter final : public AnimationWriter {
 public:
  WebPAnimationWriter(std::string path, std::unique_ptr<OutputFile> file, UniqueAnimEncoder encoder,
                      const WebPConfig& config, std::uint32_t width, std::uint32_t height)
      : path_(std::move(path)),
        file_(std::move(file)),
        encoder_(std::move(encoder)),
        config_(config),
        width_(width),
        height_(height) {}

  // Dropped without finish (the program is ending): the reserved file holds
  // nothing yet, so none is left behind.
  ~WebPAnimationWriter() override {
    if (file_) file_->discard();
  }

  std::optional<ErrorText> add_frame(std::span<const std::uint8_t> pixels, std::uint64_t time_ms) override {
    if (!encoder_ || pixels.size() != std::size_t{width_} * height_ * 4) return encode_failed();
    const auto timestamp = next_timestamp(time_ms);
    if (!timestamp) return encode_failed();

    OwnedPicture picture;
    if (!WebPPictureInit(picture.get())) return ErrorText::finished("WebP");
    picture.get()->use_argb = 1;
    picture.get()->width = static_cast<int>(width_);
    picture.get()->height = static_cast<int>(height_);
    if (!WebPPictureImportBGRA(picture.get(), pixels.data(), static_cast<int>(width_ * 4))) return encode_failed();
    // The fourth byte of a screen frame is not alpha: every pixel is opaque.
    // Forced on the imported copy, which spares a second copy of the frame.
    force_opaque(*picture.get());
    if (!WebPAnimEncoderAdd(encoder_.get(), picture.get(), *timestamp, &config_)) return encode_failed();
    last_timestamp_ = *timestamp;
    frames_ += 1;
    return std::nullopt;
  }

  std::optional<ErrorText> finish(std::uint64_t end_ms) override {
    std::optional<ErrorText> failure = write_file(end_ms);
    encoder_.reset();
    if (failure) {
      // The file holds nothing a viewer could show: it goes, and it was ours.
      if (file_) file_->discard();
    }
    file_.reset();
    return failure;
  }

 private:
  // libwebp wants time stamps that never fall and fit an int; one that does
  // not rise gives the frame before it 1 ms rather than ending the recording.
  std::optional<int> next_timestamp(std::uint64_t time_ms) const {
    std::uint64_t t = time_ms;
    if (frames_ > 0 && t <= std::uint64_t(last_timestamp_)) t = std::uint64_t(last_timestamp_) + 1;
    if (t > std::uint64_t(INT_MAX)) return std::nullopt;
    return static_cast<int>(t);
  }

  static void force_opaque(WebPPicture& picture) {
    for (int y = 0; y < picture.height; ++y) {
      std::uint32_t* row = picture.argb + static_cast<std::ptrdiff_t>(y) * picture.argb_stride;
      for (int x = 0; x < picture.width; ++x) row[x] |= 0xFF000000u;
    }
  }

  std::optional<ErrorText> write_file(std::uint64_t end_ms) {
    if (!encoder_ || !file_) return encode_failed();
    // Without frames there is nothing to assemble: the library refuses.
    if (frames_ == 0) return encode_failed();
    const auto end = next_timestamp(end_ms);
    if (!end) return encode_failed();
    OwnedData assembled;
    if (!WebPAnimEncoderAdd(encoder_.get(), nullptr, *end, nullptr) ||
        !WebPAnimEncoderAssemble(encoder_.get(), assembled.get())) {
      return encode_failed();
    }
    if (auto failure = file_->write(assembled.bytes())) return failure;
    return file_->close();
  }

  std::string path_;
  std::unique_ptr<OutputFile> file_;
  UniqueAnimEncoder encoder_;
  WebPConfig config_;
  std::uint32_t width_;
  std::uint32_t height_;
  int last_timestamp_ = 0;
  std::uint64_t frames_ = 0;
};

}  // namespace

std::expected<std::unique_ptr<AnimationWriter>, ErrorText> create_webp_writer(const OutputFileOpener& open,
                                                                              const std::string& path,
                                                                              std::uint32_t width,
                                                                              std::uint32_t height,
                                                                              std::uint32_t quality_percent,
                                                                              OutputFileMode mode) {
  if (quality_percent < kLowestQuality || quality_percent > kLosslessQuality) {
    return std::unexpected(encode_failed());
  }
  // A WebP picture is at most 16383 pixels either way; the animation
  // encoder would take a larger canvas and refuse only its first frame.
  if (width == 0 || height == 0 || width > WEBP_MAX_DIMENSION || height > WEBP_MAX_DIMENSION) {
    return std::unexpected(encode_failed());
  }

  WebPAnimEncoderOptions options;
  if (!WebPAnimEncoderOptionsInit(&options)) return std::unexpected(encode_failed());
  UniqueAnimEncoder encoder(WebPAnimEncoderNew(static_cast<int>(width), static_cast<int>(height), &options));
  if (!encoder) return std::unexpected(encode_failed());

  WebPConfig config;
  if (!WebPConfigInit(&config)) return std::unexpected(encode_failed());
  if (quality_percent < kLosslessQuality) {
    config.quality = static_cast<float>(quality_percent);
  } else if (!WebPConfigLosslessPreset(&config, 6)) {
    return std::unexpected(encode_failed());
  }

  // The name is taken now, although the bytes come at the end: no other
  // file can appear under it meanwhile, and none is ever overwritten.
  if (!open) return std::unexpected(encode_failed());
  auto file = open(path, mode);
  if (!file) return std::unexpected(file.error());
  return std::make_unique<WebPAnimationWriter>(path, std::move(*file), std::move(encoder), config, width, height);
}

}  // namespace zm
