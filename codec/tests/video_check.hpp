#pragma once
// What the codec tests need to read back what the component wrote: a
// throw-away folder, Debian's ffprobe for the container's facts and ffmpeg
// for the decoded pictures, and the BT.709 arithmetic to compare them with
// the BGRA that went in.
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace zm::codec::test {

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zm_codec_XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // A UTF-8 path inside the folder.
  std::string file(const std::string& name) const { return (path_ / std::filesystem::u8path(name)).string(); }

 private:
  std::filesystem::path path_;
};

// The path quoted for the shell.
inline std::string quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

// Standard output of a shell command; `ok` tells whether it exited with 0.
inline std::string run_command(const std::string& command, bool* ok = nullptr) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) {
    if (ok) *ok = false;
    return out;
  }
  char chunk[65536];
  std::size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) out.append(chunk, n);
  const int status = ::pclose(pipe);
  if (ok) *ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return out;
}

struct ProbedPacket {
  double pts = 0;
  double dts = 0;
  double duration = 0;
};

struct ProbedVideo {
  bool ok = false;
  std::string codec;
  int width = 0;
  int height = 0;
  std::string pix_fmt;
  std::string color_space, color_transfer, color_primaries, color_range;
  int has_b_frames = -1;
  double duration = 0;  // the container's
  std::vector<ProbedPacket> packets;
};

inline double number(const nlohmann::json& value) {
  if (value.is_string()) return std::stod(value.get<std::string>());
  if (value.is_number()) return value.get<double>();
  return NAN;
}

inline ProbedVideo probe(const std::string& path) {
  ProbedVideo video;
  bool ok = false;
  const std::string out = run_command(
      "ffprobe -v error -of json -select_streams v:0 "
      "-show_entries stream=codec_name,width,height,pix_fmt,color_space,color_transfer,color_primaries,color_range,"
      "has_b_frames:format=duration:packet=pts_time,dts_time,duration_time " +
          quoted(path),
      &ok);
  if (!ok) return video;
  const auto json = nlohmann::json::parse(out, nullptr, false);
  if (json.is_discarded() || !json.contains("streams") || json["streams"].empty()) return video;
  const auto& s = json["streams"][0];
  video.codec = s.value("codec_name", "");
  video.width = s.value("width", 0);
  video.height = s.value("height", 0);
  video.pix_fmt = s.value("pix_fmt", "");
  video.color_space = s.value("color_space", "");
  video.color_transfer = s.value("color_transfer", "");
  video.color_primaries = s.value("color_primaries", "");
  video.color_range = s.value("color_range", "");
  video.has_b_frames = s.value("has_b_frames", -1);
  video.duration = number(json["format"]["duration"]);
  for (const auto& p : json.value("packets", nlohmann::json::array())) {
    video.packets.push_back({number(p["pts_time"]), number(p["dts_time"]), number(p["duration_time"])});
  }
  video.ok = true;
  return video;
}

struct Bgr {
  int b, g, r;
};

// Every frame decoded, each as the mean colour of its pictures' middle,
// turned back into RGB with BT.709 at video levels (what the file says it is).
inline std::vector<Bgr> decoded_colours(const std::string& path, int width, int height) {
  bool ok = false;
  const std::string raw =
      run_command("ffmpeg -v error -i " + quoted(path) + " -fps_mode passthrough -f rawvideo -pix_fmt yuv420p -", &ok);
  std::vector<Bgr> colours;
  if (!ok) return colours;
  const std::size_t luma = std::size_t(width) * height;
  const std::size_t frame = luma + 2 * (luma / 4);
  for (std::size_t at = 0; at + frame <= raw.size(); at += frame) {
    const auto* y = reinterpret_cast<const uint8_t*>(raw.data() + at);
    const auto* u = y + luma;
    const auto* v = u + luma / 4;
    const int cx = width / 2, cy = height / 2;
    const double Y = y[std::size_t(cy) * width + cx];
    const double Cb = u[std::size_t(cy / 2) * (width / 2) + cx / 2];
    const double Cr = v[std::size_t(cy / 2) * (width / 2) + cx / 2];
    const double yl = (Y - 16) * 255.0 / 219.0;
    const double pb = (Cb - 128) * 255.0 / 224.0;
    const double pr = (Cr - 128) * 255.0 / 224.0;
    const double r = yl + 1.5748 * pr;
    const double g = yl - 0.1873 * pb - 0.4681 * pr;
    const double b = yl + 1.8556 * pb;
    auto clamp = [](double c) { return int(std::lround(std::clamp(c, 0.0, 255.0))); };
    colours.push_back({clamp(b), clamp(g), clamp(r)});
  }
  return colours;
}

// A picture of one colour, 4 bytes a pixel (blue, green, red, unused).
inline std::vector<uint8_t> solid_picture(int width, int height, Bgr colour, int stride = 0) {
  if (stride == 0) stride = width * 4;
  std::vector<uint8_t> pixels(std::size_t(stride) * height, 0x5A);
  for (int row = 0; row < height; ++row) {
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &pixels[std::size_t(row) * stride + std::size_t(x) * 4];
      p[0] = uint8_t(colour.b);
      p[1] = uint8_t(colour.g);
      p[2] = uint8_t(colour.r);
      p[3] = 0xFF;
    }
  }
  return pixels;
}

// The sample durations the file itself stores for one track, in seconds, in
// decoding order: what a player holds each picture for. Read from the boxes,
// since ffprobe reports the last sample of every fragment with the length of
// one frame whatever the file says.
inline std::vector<double> stored_sample_durations(const std::string& path, std::uint32_t track_id) {
  std::ifstream in(path, std::ios::binary);
  const std::string d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto u32 = [&d](std::size_t at) -> std::uint32_t {
    if (at + 4 > d.size()) return 0;
    return std::uint32_t(std::uint8_t(d[at])) << 24 | std::uint32_t(std::uint8_t(d[at + 1])) << 16 |
           std::uint32_t(std::uint8_t(d[at + 2])) << 8 | std::uint32_t(std::uint8_t(d[at + 3]));
  };
  std::uint32_t timescale = 0, trex_default = 0, current_track = 0, tfhd_default = 0;
  std::vector<double> durations;
  // Walks the boxes that hold others; reads the ones that give durations.
  auto walk = [&](auto&& self, std::size_t begin, std::size_t end) -> void {
    for (std::size_t at = begin; at + 8 <= end;) {
      const std::uint32_t size = u32(at);
      const std::string type = d.substr(at + 4, 4);
      if (size < 8 || at + size > end) return;
      const std::size_t body = at + 8;
      if (type == "moov" || type == "trak" || type == "mdia" || type == "mvex" || type == "moof" || type == "traf") {
        self(self, body, at + size);
      } else if (type == "tkhd") {
        current_track = u32(body + (d[body] == 1 ? 20 : 12));
      } else if (type == "mdhd" && current_track == track_id) {
        timescale = u32(body + (d[body] == 1 ? 20 : 12));
      } else if (type == "trex" && u32(body + 4) == track_id) {
        trex_default = u32(body + 12);
      } else if (type == "tfhd") {
        const std::uint32_t flags = u32(body) & 0xFFFFFF;
        current_track = u32(body + 4);
        std::size_t field = body + 8;
        if (flags & 0x1) field += 8;
        if (flags & 0x2) field += 4;
        tfhd_default = (flags & 0x8) ? u32(field) : trex_default;
      } else if (type == "trun" && current_track == track_id && timescale != 0) {
        const std::uint32_t flags = u32(body) & 0xFFFFFF;
        const std::uint32_t count = u32(body + 4);
        std::size_t field = body + 8;
        if (flags & 0x1) field += 4;
        if (flags & 0x4) field += 4;
        for (std::uint32_t i = 0; i < count; ++i) {
          std::uint32_t duration = tfhd_default;
          if (flags & 0x100) duration = u32(field), field += 4;
          field += 4 * (((flags & 0x200) != 0) + ((flags & 0x400) != 0) + ((flags & 0x800) != 0));
          durations.push_back(double(duration) / timescale);
        }
      }
      at += size;
    }
  };
  walk(walk, 0, d.size());
  return durations;
}

}  // namespace zm::codec::test
