#pragma once
// What the GIF tests share: a scratch folder, an opener over /dev/full, a
// small GIF reader of their own (blocks, tables, LZW), and the real tools
// (PIL, gifsicle) that read the files back independently.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "output/tests/temp_folder.hpp"
#include "record/anim/gif_frame.hpp"
#include "record/anim/output_file.hpp"
#include "record/anim/tests/tool_output.hpp"

namespace zm::gif_test {

using ScratchFolder = test::TempFolder;

inline std::vector<std::uint8_t> read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_bytes(const std::string& path, std::span<const std::uint8_t> bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A descriptor opened without any of the opener's checks: /dev/full fails
// every write with the system's "No space left on device".
class RawFile final : public OutputFile {
 public:
  explicit RawFile(int fd) : fd_(fd) {}
  ~RawFile() override {
    if (fd_ >= 0) ::close(fd_);
  }
  std::optional<ErrorText> write(std::span<const std::uint8_t> bytes) override {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
      if (n < 0) return ErrorText::finished(std::system_category().message(errno));
      done += static_cast<std::size_t>(n);
    }
    return std::nullopt;
  }
  std::optional<ErrorText> close() override {
    const int fd = fd_;
    fd_ = -1;
    return fd >= 0 && ::close(fd) != 0 ? std::optional(ErrorText::finished(std::system_category().message(errno)))
                                       : std::nullopt;
  }
  void discard() override { close(); }

 private:
  int fd_;
};

inline std::expected<std::unique_ptr<OutputFile>, ErrorText> open_raw(const std::string& path, OutputFileMode) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(ErrorText::finished(std::system_category().message(errno)));
  return std::make_unique<RawFile>(fd);
}

// ---- Reading GIF files back, independently of the writer's code ----

// The indices of an LZW code stream (the sub-blocks already joined), or
// nothing if the stream breaks a rule. Counts the clear codes it meets.
struct LzwDecoded {
  std::vector<std::uint8_t> indices;
  int clear_codes = 0;
  bool ended = false;  // the end code came
};

inline std::optional<LzwDecoded> decode_lzw(std::span<const std::uint8_t> data, int min_code_size) {
  LzwDecoded result;
  const int clear = 1 << min_code_size;
  const int end = clear + 1;
  std::vector<std::vector<std::uint8_t>> table;
  auto reset = [&] {
    table.clear();
    for (int i = 0; i < clear + 2; ++i) table.push_back({static_cast<std::uint8_t>(i)});
  };
  reset();
  int bits = min_code_size + 1;
  std::size_t bit_pos = 0;
  int previous = -1;
  while (bit_pos + static_cast<std::size_t>(bits) <= data.size() * 8) {
    int code = 0;
    for (int b = 0; b < bits; ++b, ++bit_pos) code |= ((data[bit_pos / 8] >> (bit_pos % 8)) & 1) << b;
    if (code == clear) {
      ++result.clear_codes;
      reset();
      bits = min_code_size + 1;
      previous = -1;
      continue;
    }
    if (code == end) {
      result.ended = true;
      return result;
    }
    if (result.clear_codes == 0) return std::nullopt;  // must open with a clear code
    std::vector<std::uint8_t> entry;
    if (code < static_cast<int>(table.size())) {
      entry = table[code];
    } else if (code == static_cast<int>(table.size()) && previous >= 0) {
      entry = table[previous];
      entry.push_back(table[previous][0]);
    } else {
      return std::nullopt;
    }
    if (previous >= 0 && table.size() < 4096) {
      std::vector<std::uint8_t> added = table[previous];
      added.push_back(entry[0]);
      table.push_back(std::move(added));
    }
    if (static_cast<int>(table.size()) == (1 << bits) && bits < 12) ++bits;
    result.indices.insert(result.indices.end(), entry.begin(), entry.end());
    previous = code;
  }
  return std::nullopt;  // ran out before the end code
}

struct ImageData {
  int min_code_size = 0;
  std::vector<std::uint8_t> joined;  // the sub-blocks' bytes
  std::vector<std::size_t> block_sizes;
  std::size_t bytes = 0;  // min size, blocks, terminator
};

// The image data at `at`: minimum code size, sub-blocks, terminator.
inline std::optional<ImageData> read_image_data(std::span<const std::uint8_t> bytes, std::size_t at) {
  ImageData data;
  const std::size_t start = at;
  if (at >= bytes.size()) return std::nullopt;
  data.min_code_size = bytes[at++];
  while (true) {
    if (at >= bytes.size()) return std::nullopt;
    const std::size_t n = bytes[at++];
    if (n == 0) break;
    if (at + n > bytes.size()) return std::nullopt;
    data.block_sizes.push_back(n);
    data.joined.insert(data.joined.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                       bytes.begin() + static_cast<std::ptrdiff_t>(at + n));
    at += n;
  }
  data.bytes = at - start;
  return data;
}

struct ParsedFrame {
  std::uint16_t delay = 0;
  std::uint8_t control_packed = 0;
  PixelRect rect;
  std::uint8_t descriptor_packed = 0;
  std::vector<Rgb> table;  // the whole local table, fillers included
  int min_code_size = 0;
  std::vector<std::uint8_t> indices;
};

struct ParsedGif {
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  std::vector<ParsedFrame> frames;
  bool trailer = false;
};

inline std::uint16_t u16_at(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

// Reads the subset of GIF89a this writer produces; nothing if anything else
// (or anything broken) is met.
inline std::optional<ParsedGif> parse_gif(std::span<const std::uint8_t> b) {
  if (b.size() < 13 || std::string(b.begin(), b.begin() + 6) != "GIF89a") return std::nullopt;
  ParsedGif gif;
  gif.width = u16_at(b, 6);
  gif.height = u16_at(b, 8);
  std::size_t at = 13;
  if (b[10] & 0x80) at += 3 * (std::size_t{2} << (b[10] & 7));
  bool has_control = false;
  std::uint16_t delay = 0;
  std::uint8_t control_packed = 0;
  while (at < b.size()) {
    const std::uint8_t kind = b[at++];
    if (kind == 0x3B) {
      gif.trailer = at == b.size();
      return gif;
    }
    if (kind == 0x21) {
      if (at + 1 >= b.size()) return std::nullopt;
      const std::uint8_t label = b[at++];
      if (label == 0xF9) {
        if (at + 6 > b.size() || b[at] != 4 || b[at + 5] != 0) return std::nullopt;
        has_control = true;
        delay = u16_at(b, at + 2);
        control_packed = b[at + 1];
        at += 6;
        continue;
      }
      while (at < b.size() && b[at] != 0) at += 1 + b[at];  // other extensions: skipped
      ++at;
      continue;
    }
    if (kind != 0x2C || at + 9 > b.size() || !has_control) return std::nullopt;
    ParsedFrame frame;
    frame.delay = delay;
    frame.control_packed = control_packed;
    has_control = false;
    frame.rect = PixelRect{u16_at(b, at), u16_at(b, at + 2), u16_at(b, at + 4), u16_at(b, at + 6)};
    frame.descriptor_packed = b[at + 8];
    at += 9;
    if (frame.descriptor_packed & 0x80) {
      const std::size_t entries = std::size_t{2} << (frame.descriptor_packed & 7);
      if (at + entries * 3 > b.size()) return std::nullopt;
      for (std::size_t i = 0; i < entries; ++i, at += 3) frame.table.push_back(Rgb{b[at], b[at + 1], b[at + 2]});
    }
    auto data = read_image_data(b, at);
    if (!data) return std::nullopt;
    at += data->bytes;
    frame.min_code_size = data->min_code_size;
    auto decoded = decode_lzw(data->joined, data->min_code_size);
    if (!decoded || !decoded->ended) return std::nullopt;
    frame.indices = std::move(decoded->indices);
    gif.frames.push_back(std::move(frame));
  }
  return std::nullopt;  // no trailer
}

// ---- The real tools ----

using anim_test::have_program;

inline std::string run_output(const std::string& command) { return anim_test::tool_output(command).value_or(""); }

inline const char* kPython = "/usr/bin/python3";

inline bool have_pil() {
  return have_program(kPython) &&
         run_output(std::string(kPython) + " -c 'import PIL.Image; print(1)' 2>/dev/null") == "1\n";
}

// One frame as PIL composes it: the whole canvas in RGB, and its duration.
struct PilFrame {
  int duration_ms = -1;
  std::vector<std::uint8_t> rgb;
  std::vector<std::uint8_t> first_indices;  // frame 0 only: PIL's palette indices
};

inline std::vector<PilFrame> read_with_pil(const std::string& gif, const ScratchFolder& scratch) {
  const std::string script = scratch / "read_gif.py";
  std::ofstream(script) << R"(import sys
from PIL import Image
im = Image.open(sys.argv[1])
n = 0
while True:
    try:
        im.seek(n)
    except EOFError:
        break
    im.load()
    if n == 0 and im.mode == 'P':
        open(sys.argv[2] + '/pil_indices', 'wb').write(im.tobytes())
    open(sys.argv[2] + '/pil_%d.rgb' % n, 'wb').write(im.convert('RGB').tobytes())
    print(im.info.get('duration', -1))
    n += 1
)";
  const std::string out =
      run_output(std::string(kPython) + " '" + script + "' '" + gif + "' '" + scratch.path() + "' 2>&1");
  std::vector<PilFrame> frames;
  std::size_t at = 0;
  for (int n = 0; at < out.size(); ++n) {
    const std::size_t line_end = out.find('\n', at);
    PilFrame frame;
    frame.duration_ms = std::atoi(out.substr(at, line_end - at).c_str());
    frame.rgb = read_bytes(scratch / ("pil_" + std::to_string(n) + ".rgb"));
    if (n == 0) frame.first_indices = read_bytes(scratch / "pil_indices");
    frames.push_back(std::move(frame));
    if (line_end == std::string::npos) break;
    at = line_end + 1;
  }
  return frames;
}

inline const char* kGifsicle = "/usr/bin/gifsicle";

// ---- Pictures ----

// A frame in the recording's layout (blue, green, red, fourth byte).
struct Bgra {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> bytes;

  Bgra(std::uint32_t w, std::uint32_t h, Rgb fill = {}) : width(w), height(h), bytes(std::size_t{w} * h * 4) {
    for (std::uint32_t y = 0; y < h; ++y)
      for (std::uint32_t x = 0; x < w; ++x) set(x, y, fill);
  }
  void set(std::uint32_t x, std::uint32_t y, Rgb c, std::uint8_t fourth = 0) {
    std::uint8_t* p = bytes.data() + (std::size_t{y} * width + x) * 4;
    p[0] = c.b;
    p[1] = c.g;
    p[2] = c.r;
    p[3] = fourth;
  }
  Rgb at(std::uint32_t x, std::uint32_t y) const {
    const std::uint8_t* p = bytes.data() + (std::size_t{y} * width + x) * 4;
    return Rgb{p[2], p[1], p[0]};
  }
  void fill(std::uint32_t left, std::uint32_t top, std::uint32_t w, std::uint32_t h, Rgb c) {
    for (std::uint32_t y = top; y < top + h; ++y)
      for (std::uint32_t x = left; x < left + w; ++x) set(x, y, c);
  }
  // The canvas as PIL gives it: red, green, blue.
  std::vector<std::uint8_t> rgb() const {
    std::vector<std::uint8_t> out;
    out.reserve(std::size_t{width} * height * 3);
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
      out.push_back(bytes[i + 2]);
      out.push_back(bytes[i + 1]);
      out.push_back(bytes[i]);
    }
    return out;
  }
};

// `count` distinct colours spread over the colour cube, in a fixed order.
inline std::vector<Rgb> distinct_colours(std::size_t count, std::uint32_t seed = 7) {
  std::vector<Rgb> colours;
  std::mt19937 random(seed);
  std::vector<bool> used(1 << 24);
  while (colours.size() < count) {
    const std::uint32_t c = random() & 0xFFFFFF;
    if (used[c]) continue;
    used[c] = true;
    colours.push_back(
        Rgb{static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8), static_cast<std::uint8_t>(c)});
  }
  return colours;
}

// A w x h RGBA picture whose pixels run through `colours` in order (each
// appears once when there are as many colours as pixels).
inline std::vector<std::uint8_t> rgba_of(const std::vector<Rgb>& colours, std::size_t pixels) {
  std::vector<std::uint8_t> rgba;
  rgba.reserve(pixels * 4);
  for (std::size_t i = 0; i < pixels; ++i) {
    const Rgb& c = colours[i % colours.size()];
    rgba.insert(rgba.end(), {c.r, c.g, c.b, 255});
  }
  return rgba;
}

}  // namespace zm::gif_test
