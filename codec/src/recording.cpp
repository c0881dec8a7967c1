#include "recording.hpp"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <limits>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include "candidates.hpp"
#include "codec_log.hpp"
#include "encoder_packets.hpp"
#include "ffmpeg_owners.hpp"
#include "platform.hpp"
#include "zelmora_codec.h"

namespace zm::codec {

namespace {

std::string error_string(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

// The encoder's own reason when it logged one, with the code's text.
std::string refusal_reason(const ErrorCapture& capture, int code) {
  if (capture.last().empty()) return error_string(code);
  return capture.last() + " (" + error_string(code) + ")";
}

// x264's constant-quality mode is its rate control when the component
// chooses: crf 23 at the veryfast preset keeps screen text sharp at a
// fraction of a fixed rate's size. The others get a bit rate.
constexpr const char* x264_name = "libx264";
constexpr const char* media_foundation_name = "h264_mf";
constexpr int x264_crf = 23;
constexpr int64_t max_interleave_delta_us = 1'000'000;
// The file is cut into fragments of at most this length (and at every key
// frame), each complete on disk with its own index.
constexpr int64_t fragment_duration_us = 1'000'000;

// The first candidate this system can run, or why there is none.
std::expected<const AVCodec*, Failure> choose_encoder() {
  std::string reasons;
  for (const std::string& name : encoder_candidates()) {
    std::string reason;
    const AVCodec* codec = avcodec_find_encoder_by_name(name.c_str());
    if (!codec) {
      reason = "not built in";
    } else if (name == media_foundation_name) {
      if (auto missing = media_foundation_h264_missing()) reason = std::move(*missing);
    }
    if (reason.empty()) return codec;
    if (!reasons.empty()) reasons += "; ";
    reasons += name + ": " + reason;
  }
  if (reasons.empty()) reasons = "no encoder is configured";
  // The program recognises this failure by the text's first word.
  return std::unexpected(Failure{AVERROR_ENCODER_NOT_FOUND, "H.264 encoder not found (" + reasons + ")"});
}

// Media Foundation's encoder takes NV12 natively; the others planar 4:2:0.
AVPixelFormat picture_format(const AVCodec* codec) {
  const AVPixelFormat wanted =
      std::string_view(codec->name) == media_foundation_name ? AV_PIX_FMT_NV12 : AV_PIX_FMT_YUV420P;
  if (!codec->pix_fmts) return wanted;
  for (const AVPixelFormat* f = codec->pix_fmts; *f != AV_PIX_FMT_NONE; ++f) {
    if (*f == wanted) return wanted;
  }
  for (const AVPixelFormat* f = codec->pix_fmts; *f != AV_PIX_FMT_NONE; ++f) {
    if (*f == AV_PIX_FMT_YUV420P || *f == AV_PIX_FMT_NV12) return *f;
  }
  return AV_PIX_FMT_NONE;
}

}  // namespace

int64_t automatic_bit_rate(int32_t width, int32_t height, int32_t fps) {
  const int64_t pixels_per_second = int64_t{width} * height * fps;
  return std::max<int64_t>(1'000'000, pixels_per_second / 10);
}

struct Recording::Parts {
  std::unique_ptr<AVFormatContext, FormatContextFreer> format;
  std::unique_ptr<AVCodecContext, CodecContextFreer> encoder;
  std::unique_ptr<SwsContext, ScalerFreer> scaler;
  std::unique_ptr<AVFrame, FrameFreer> frame;
  std::unique_ptr<AVPacket, PacketFreer> packet;
  // The last picture's packet, held until the next one tells how long it
  // is shown (a fragment's last sample keeps only the duration it is given).
  std::unique_ptr<AVPacket, PacketFreer> held;
  bool holding = false;
  AVStream* stream = nullptr;
  std::string path;
};

Recording::Recording(std::unique_ptr<Parts> parts, std::unique_ptr<SoundTrack> sound, std::string encoder_name)
    : parts_(std::move(parts)), sound_(std::move(sound)), encoder_name_(std::move(encoder_name)) {}

Recording::~Recording() = default;

std::expected<std::unique_ptr<Recording>, Failure> Recording::open(const OpenRequest& request) {
  ErrorCapture capture;
  auto chosen = choose_encoder();
  if (!chosen) return std::unexpected(chosen.error());
  const AVCodec* codec = *chosen;
  const std::string name = codec->name;
  const std::string size_text = std::to_string(request.width) + "x" + std::to_string(request.height) + " at " +
                                std::to_string(request.fps) + " fps";
  auto internal = [](std::string what) { return std::unexpected(Failure{ZCD_E_INTERNAL, std::move(what)}); };

  auto parts = std::make_unique<Parts>();
  parts->path = request.path;

  // The container first (no file yet): the encoder must know whether the
  // container wants its headers up front.
  const AVOutputFormat* mp4 = av_guess_format("mp4", nullptr, nullptr);
  AVFormatContext* format = nullptr;
  if (!mp4 || avformat_alloc_output_context2(&format, mp4, nullptr, nullptr) < 0 || !format) {
    return internal("The MP4 writer is missing from this build");
  }
  parts->format.reset(format);

  const AVPixelFormat pixel_format = picture_format(codec);
  if (pixel_format == AV_PIX_FMT_NONE) {
    return std::unexpected(
        Failure{AVERROR(EINVAL), "Encoder " + name + " refused " + size_text + ": it takes no 4:2:0 pictures"});
  }

  parts->encoder.reset(avcodec_alloc_context3(codec));
  AVCodecContext* encoder = parts->encoder.get();
  if (!encoder) return internal("Out of memory");
  encoder->width = request.width;
  encoder->height = request.height;
  encoder->pix_fmt = pixel_format;
  encoder->sample_aspect_ratio = AVRational{1, 1};
  // One tick per frame: a frame's index is its presentation time.
  encoder->time_base = AVRational{1, request.fps};
  encoder->framerate = AVRational{request.fps, 1};
  // Pictures leave the encoder in the order they came: decode time equals
  // presentation time, and every packet lasts exactly one frame.
  encoder->max_b_frames = 0;
  encoder->color_primaries = AVCOL_PRI_BT709;
  encoder->color_trc = AVCOL_TRC_BT709;
  encoder->colorspace = AVCOL_SPC_BT709;
  encoder->color_range = AVCOL_RANGE_MPEG;
  if (format->oformat->flags & AVFMT_GLOBALHEADER) encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;

  AVDictionary* raw_options = nullptr;
  std::string rate_text;
  const bool automatic = request.bit_rate == ZCD_BIT_RATE_AUTO;
  if (name == x264_name) {
    av_dict_set(&raw_options, "preset", "veryfast", 0);
  }
  if (name == media_foundation_name) {
    // Software only: hardware encoders differ from machine to machine in
    // what they accept, and Media Foundation's own choice is the software one.
    av_dict_set(&raw_options, "hw_encoding", "0", 0);
  }
  if (name == x264_name && automatic) {
    av_dict_set_int(&raw_options, "crf", x264_crf, 0);
    rate_text = "crf " + std::to_string(x264_crf);
  } else {
    // Never the encoder's default: Media Foundation's is 200 kb/s.
    encoder->bit_rate = automatic ? automatic_bit_rate(request.width, request.height, request.fps) : request.bit_rate;
    rate_text = std::to_string(encoder->bit_rate) + " b/s";
  }
  std::unique_ptr<AVDictionary, DictionaryFreer> options_owner(raw_options);
  AVDictionary* options = options_owner.release();
  const int opened = avcodec_open2(encoder, codec, &options);
  options_owner.reset(options);
  if (opened < 0) {
    return std::unexpected(
        Failure{opened, "Encoder " + name + " refused " + size_text + ": " + refusal_reason(capture, opened)});
  }

  parts->stream = avformat_new_stream(format, nullptr);
  if (!parts->stream) return internal("Out of memory");
  parts->stream->time_base = encoder->time_base;
  if (avcodec_parameters_from_context(parts->stream->codecpar, encoder) < 0) return internal("Out of memory");

  // Screen pixels are full-range RGB; the file is BT.709 with video levels,
  // as it is tagged, so that players show the colours that were captured.
  parts->scaler.reset(sws_getContext(request.width, request.height, AV_PIX_FMT_BGRA, request.width, request.height,
                                     pixel_format, SWS_BILINEAR, nullptr, nullptr, nullptr));
  if (!parts->scaler) return internal("The colour conversion could not be set up");
  const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
  if (sws_setColorspaceDetails(parts->scaler.get(), bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16) < 0) {
    return internal("The colour conversion does not support BT.709");
  }

  std::unique_ptr<SoundTrack> sound;
  if (request.sound.sample_rate != 0) {
    auto track = SoundTrack::open(request.sound, format);
    if (!track) return std::unexpected(std::move(track.error()));
    sound = std::move(*track);
  }
  // The muxer holds packets back to interleave the tracks by time; when the
  // sound stops mid-recording (a device lost) it would hold every picture
  // until its default of 10 s is reached. One second keeps that memory
  // small and the file growing as it is recorded.
  format->max_interleave_delta = max_interleave_delta_us;
  // Each fragment reaches the file as soon as it is complete, not when the
  // write buffer happens to fill.
  format->flags |= AVFMT_FLAG_FLUSH_PACKETS;
  // No time is ever negative here; left to itself the muxer would move both
  // tracks so that whichever packet it happens to get first starts at 0,
  // and the pictures would lose their wait for the sound's lead-in.
  format->avoid_negative_ts = AVFMT_AVOID_NEG_TS_DISABLED;

  parts->frame.reset(av_frame_alloc());
  parts->packet.reset(av_packet_alloc());
  parts->held.reset(av_packet_alloc());
  if (!parts->frame || !parts->packet || !parts->held) return internal("Out of memory");
  parts->frame->format = pixel_format;
  parts->frame->width = request.width;
  parts->frame->height = request.height;
  if (av_frame_get_buffer(parts->frame.get(), 0) < 0) return internal("Out of memory");

  // Only now the file. "file:" keeps a path with a colon from being read as
  // another protocol.
  const std::string url = "file:" + request.path;
  const int created = avio_open(&format->pb, url.c_str(), AVIO_FLAG_WRITE);
  if (created < 0) {
    return std::unexpected(Failure{created, request.path + "\n" + error_string(created)});
  }
  // A fragmented file, written once front to back. A plain MP4 keeps the
  // index of every sample in memory until the end (over 10 MiB for an hour
  // of sound alone), and a program that dies mid-recording leaves a file
  // without any index, which nothing plays. Fragments carry their own index:
  // memory stays flat and everything up to the last fragment plays.
  // No edit lists: players that read fragmented files ignore them (the
  // sound's lead-in would then play over the pictures); the time line
  // itself holds the lead-in instead.
  AVDictionary* raw_muxer_options = nullptr;
  av_dict_set(&raw_muxer_options, "movflags", "+frag_keyframe+empty_moov+default_base_moof", 0);
  av_dict_set_int(&raw_muxer_options, "frag_duration", fragment_duration_us, 0);
  av_dict_set_int(&raw_muxer_options, "use_editlist", 0, 0);
  std::unique_ptr<AVDictionary, DictionaryFreer> muxer_options_owner(raw_muxer_options);
  AVDictionary* muxer_options = muxer_options_owner.release();
  const int header = avformat_write_header(format, &muxer_options);
  muxer_options_owner.reset(muxer_options);
  if (header < 0) {
    avio_closep(&format->pb);
    remove_file(request.path);
    return std::unexpected(Failure{header, request.path + "\n" + refusal_reason(capture, header)});
  }

  auto recording = std::unique_ptr<Recording>(new Recording(std::move(parts), std::move(sound), name));
  if (recording->sound_) {
    // The sound starts with the encoder's lead-in; the first picture comes
    // with the first sample that was given.
    recording->picture_delay_ = av_rescale_q(recording->sound_->lead_in(), AVRational{1, sound_output_rate},
                                             recording->parts_->stream->time_base);
  }
  log_own_line("ZelmoraCodec: encoder %s, %dx%d, %d fps, %s\n", name.c_str(), request.width, request.height,
               request.fps, rate_text.c_str());
  if (recording->sound_) log_own_line("ZelmoraCodec: %s\n", recording->sound_->description().c_str());
  return recording;
}

int32_t Recording::write_packets() {
  AVCodecContext* encoder = parts_->encoder.get();
  return drain_encoder(encoder, parts_->packet.get(), [this, encoder](AVPacket* packet) {
    // One frame unless a later picture says otherwise; without a duration
    // the muxer gives the last picture none, and it would vanish.
    packet->duration = 1;
    av_packet_rescale_ts(packet, encoder->time_base, parts_->stream->time_base);
    // The first picture (nothing held yet) is shown from the very start,
    // through the sound's lead-in: a track that began later would be moved
    // to 0 by players and muxer alike, and every picture would come early.
    if (!parts_->holding) {
      packet->pts = packet->dts = 0;
    } else {
      packet->pts += picture_delay_;
      packet->dts += picture_delay_;
    }
    packet->stream_index = parts_->stream->index;
    // A picture is shown until the next one, across a gap in the indices too.
    if (parts_->holding) parts_->held->duration = packet->pts - parts_->held->pts;
    const int written = write_held();
    av_packet_move_ref(parts_->held.get(), packet);
    parts_->holding = true;
    return written;
  });
}

int32_t Recording::write_held() {
  if (!parts_->holding) return 0;
  parts_->holding = false;
  const int written = av_interleaved_write_frame(parts_->format.get(), parts_->held.get());
  av_packet_unref(parts_->held.get());
  return written;
}

int32_t Recording::video(const uint8_t* pixels, int32_t stride, uint64_t index) {
  if (failed_) return ZCD_E_FAILED;
  if (index > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return ZCD_E_ARGUMENT;
  const auto pts = static_cast<int64_t>(index);
  if (last_pts_ >= 0 && pts <= last_pts_) return ZCD_E_FRAME_ORDER;

  AVFrame* frame = parts_->frame.get();
  // The encoder may still hold the previous picture's buffer.
  int result = av_frame_make_writable(frame);
  if (result < 0) return result;
  const uint8_t* source[1] = {pixels};
  const int source_stride[1] = {stride};
  sws_scale(parts_->scaler.get(), source, source_stride, 0, parts_->encoder->height, frame->data, frame->linesize);
  frame->pts = pts;
  frame->pkt_duration = 1;

  result = avcodec_send_frame(parts_->encoder.get(), frame);
  if (result < 0) {
    failed_ = true;
    return result;
  }
  last_pts_ = pts;
  ++frames_;
  result = write_packets();
  if (result < 0) {
    failed_ = true;
    return result;
  }
  return 0;
}

int32_t Recording::audio(const uint8_t* samples, uint32_t frames) {
  if (failed_) return ZCD_E_FAILED;
  if (!sound_) return ZCD_E_ARGUMENT;
  const int32_t result = sound_->add(samples, frames);
  if (result < 0) failed_ = true;
  return result;
}

int32_t Recording::finish() {
  AVFormatContext* format = parts_->format.get();
  if (frames_ == 0) {
    avio_closep(&format->pb);
    remove_file(parts_->path);
    log_own_line("ZelmoraCodec: no frames were recorded\n");
    return ZCD_E_NO_FRAMES;
  }
  // After a failure the file is still completed as far as it can be; the
  // first error is the one reported.
  int32_t first_error = 0;
  auto keep = [&first_error](int result) {
    if (result < 0 && first_error == 0) first_error = result;
  };
  if (!failed_) {
    keep(avcodec_send_frame(parts_->encoder.get(), nullptr));
    keep(write_packets());
    keep(write_held());
    if (sound_) keep(sound_->finish());
  }
  keep(av_write_trailer(format));
  keep(avio_closep(&format->pb));
  log_own_line("ZelmoraCodec: %" PRIu64 " frames\n", frames_);
  return first_error;
}

}  // namespace zm::codec
