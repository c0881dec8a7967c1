#include "sound.hpp"

#include <algorithm>
#include <cstring>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

#include "codec_log.hpp"
#include "encoder_packets.hpp"
#include "ffmpeg_owners.hpp"
#include "recording.hpp"
#include "zelmora_codec.h"

namespace zm::codec {

namespace {

// Input is converted this many sample frames at a time (85 ms at 48 kHz),
// whatever count one call brings: the buffers are sized for one piece.
constexpr int piece_frames = 4096;

AVSampleFormat packed_format(int32_t sample_format) {
  switch (sample_format) {
    case ZCD_SAMPLE_F32:
      return AV_SAMPLE_FMT_FLT;
    case ZCD_SAMPLE_S16:
      return AV_SAMPLE_FMT_S16;
    default:
      return AV_SAMPLE_FMT_S32;
  }
}

std::string layout_name(const AVChannelLayout& layout) {
  char text[64] = {};
  if (av_channel_layout_describe(&layout, text, sizeof text) < 0) return "?";
  return text;
}

std::string error_text(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

}  // namespace

struct SoundTrack::Parts {
  std::unique_ptr<AVCodecContext, CodecContextFreer> encoder;
  std::unique_ptr<SwrContext, ResamplerFreer> resampler;
  std::unique_ptr<AVAudioFifo, FifoFreer> fifo;
  std::unique_ptr<AVFrame, FrameFreer> frame;
  std::unique_ptr<AVPacket, PacketFreer> packet;
  AVFormatContext* format = nullptr;
  AVStream* stream = nullptr;
  int bytes_per_input_frame = 0;
  // The converted piece, planar, before it goes into the FIFO. Sized once
  // for the largest piece (plus what the resampler may still hold).
  std::vector<std::vector<float>> converted;
  int converted_capacity = 0;
  // Output sample frames handed to the encoder so far: the next frame's pts,
  // so that sample 0 is the recording's start.
  int64_t samples_encoded = 0;
};

SoundTrack::SoundTrack(std::unique_ptr<Parts> parts, std::string description)
    : parts_(std::move(parts)), description_(std::move(description)) {}

SoundTrack::~SoundTrack() = default;

std::expected<std::unique_ptr<SoundTrack>, Failure> SoundTrack::open(const SoundFormat& sound,
                                                                     AVFormatContext* format) {
  ErrorCapture capture;
  auto internal = [](std::string what) { return std::unexpected(Failure{ZCD_E_INTERNAL, std::move(what)}); };
  auto refused = [&capture](const std::string& what, int code) {
    std::string reason = capture.last().empty() ? error_text(code) : capture.last() + " (" + error_text(code) + ")";
    return std::unexpected(Failure{code, what + ": " + reason});
  };

  const AVCodec* codec = avcodec_find_encoder_by_name("aac");
  if (!codec) return std::unexpected(Failure{AVERROR_ENCODER_NOT_FOUND, "The AAC encoder is missing from this build"});

  auto parts = std::make_unique<Parts>();
  parts->format = format;
  parts->encoder.reset(avcodec_alloc_context3(codec));
  AVCodecContext* encoder = parts->encoder.get();
  if (!encoder) return internal("Out of memory");
  AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
  if (av_channel_layout_copy(&encoder->ch_layout, &stereo) < 0) return internal("Out of memory");
  encoder->sample_rate = sound_output_rate;
  encoder->sample_fmt = AV_SAMPLE_FMT_FLTP;
  encoder->bit_rate = sound_bit_rate;
  encoder->time_base = AVRational{1, sound_output_rate};
  if (format->oformat->flags & AVFMT_GLOBALHEADER) encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  const int opened = avcodec_open2(encoder, codec, nullptr);
  if (opened < 0) return refused("The AAC encoder refused 48000 Hz stereo", opened);

  // FFmpeg's default layout for the count: mono goes to both sides, more
  // channels are mixed down at FFmpeg's usual levels. The mix is not scaled
  // to full scale: a surround device mostly plays stereo sound on its front
  // pair, which scaling would make 7.6 dB quieter for the rare moment when
  // every speaker is loud at once.
  AVChannelLayout input_layout{};
  av_channel_layout_default(&input_layout, sound.channels);
  const AVSampleFormat input_format = packed_format(sound.sample_format);
  SwrContext* resampler = nullptr;
  const int allocated = swr_alloc_set_opts2(&resampler, &stereo, AV_SAMPLE_FMT_FLTP, sound_output_rate,
                                            &input_layout, input_format, sound.sample_rate, 0, nullptr);
  parts->resampler.reset(resampler);
  if (allocated < 0 || !resampler) return internal("The sound conversion could not be set up");
  const int initialised = swr_init(resampler);
  if (initialised < 0) return refused("The sound conversion refused its formats", initialised);

  parts->stream = avformat_new_stream(format, nullptr);
  if (!parts->stream) return internal("Out of memory");
  parts->stream->time_base = encoder->time_base;
  if (avcodec_parameters_from_context(parts->stream->codecpar, encoder) < 0) return internal("Out of memory");

  parts->fifo.reset(av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, 2, encoder->frame_size * 2));
  parts->frame.reset(av_frame_alloc());
  parts->packet.reset(av_packet_alloc());
  if (!parts->fifo || !parts->frame || !parts->packet) return internal("Out of memory");
  AVFrame* frame = parts->frame.get();
  frame->format = AV_SAMPLE_FMT_FLTP;
  frame->sample_rate = sound_output_rate;
  frame->nb_samples = encoder->frame_size;
  if (av_channel_layout_copy(&frame->ch_layout, &stereo) < 0) return internal("Out of memory");
  if (av_frame_get_buffer(frame, 0) < 0) return internal("Out of memory");

  // The most one piece (with what the resampler holds back) can become.
  parts->converted_capacity = swr_get_out_samples(resampler, piece_frames) + 256;
  parts->converted.assign(2, std::vector<float>(std::size_t(parts->converted_capacity)));
  parts->bytes_per_input_frame = av_get_bytes_per_sample(input_format) * sound.channels;

  std::string conversion;
  if (sound.sample_rate != sound_output_rate) conversion += ", resampled";
  if (sound.channels == 1) conversion += ", mono on both sides";
  if (sound.channels > 2) conversion += ", mixed down";
  std::string description = "sound " + std::to_string(sound.sample_rate) + " Hz " + layout_name(input_layout) + " " +
                            av_get_sample_fmt_name(input_format) + " -> aac " + std::to_string(sound_output_rate) +
                            " Hz stereo, " + std::to_string(sound_bit_rate / 1000) + " kb/s" + conversion;
  av_channel_layout_uninit(&input_layout);
  return std::unique_ptr<SoundTrack>(new SoundTrack(std::move(parts), std::move(description)));
}

int64_t SoundTrack::lead_in() const { return parts_->encoder->initial_padding; }

int32_t SoundTrack::write_packets() {
  AVCodecContext* encoder = parts_->encoder.get();
  return drain_encoder(encoder, parts_->packet.get(), [this, encoder](AVPacket* packet) {
    // The lead-in's packets come out before time 0; the track begins with
    // them instead, and the pictures wait as long (see the recording).
    packet->pts += encoder->initial_padding;
    packet->dts += encoder->initial_padding;
    av_packet_rescale_ts(packet, encoder->time_base, parts_->stream->time_base);
    packet->stream_index = parts_->stream->index;
    const int written = av_interleaved_write_frame(parts_->format, packet);
    av_packet_unref(packet);
    return written;
  });
}

// Hands every whole frame the FIFO holds to the encoder; with `pad_last`,
// also what is left, filled up with silence.
int32_t SoundTrack::encode_whole_frames(bool pad_last) {
  AVCodecContext* encoder = parts_->encoder.get();
  AVAudioFifo* fifo = parts_->fifo.get();
  AVFrame* frame = parts_->frame.get();
  const int size = encoder->frame_size;
  for (;;) {
    const int available = av_audio_fifo_size(fifo);
    if (available == 0 || (available < size && !pad_last)) return 0;
    int result = av_frame_make_writable(frame);
    if (result < 0) return result;
    const int taken = std::min(available, size);
    if (av_audio_fifo_read(fifo, reinterpret_cast<void**>(frame->data), taken) != taken) return ZCD_E_INTERNAL;
    if (taken < size) {
      av_samples_set_silence(frame->data, taken, size - taken, 2, AV_SAMPLE_FMT_FLTP);
    }
    frame->nb_samples = size;
    frame->pts = parts_->samples_encoded;
    parts_->samples_encoded += size;
    result = avcodec_send_frame(encoder, frame);
    if (result < 0) return result;
    result = write_packets();
    if (result < 0) return result;
  }
}

// One piece through the resampler into the FIFO; null samples drain it.
int32_t SoundTrack::convert(const uint8_t* samples, int frames) {
  // What the resampler holds back stays below its filter's length, so this
  // grows at most once or twice and never with the count given.
  const int needed = swr_get_out_samples(parts_->resampler.get(), frames);
  if (needed < 0) return needed;
  if (needed > parts_->converted_capacity) {
    parts_->converted_capacity = needed;
    for (auto& plane : parts_->converted) plane.resize(std::size_t(needed));
  }
  uint8_t* out[2] = {reinterpret_cast<uint8_t*>(parts_->converted[0].data()),
                     reinterpret_cast<uint8_t*>(parts_->converted[1].data())};
  const uint8_t* in[1] = {samples};
  const int made = swr_convert(parts_->resampler.get(), out, parts_->converted_capacity, samples ? in : nullptr,
                               samples ? frames : 0);
  if (made < 0) return made;
  if (made > 0 && av_audio_fifo_write(parts_->fifo.get(), reinterpret_cast<void**>(out), made) != made) {
    return ZCD_E_INTERNAL;
  }
  return made;
}

int32_t SoundTrack::add(const uint8_t* samples, uint32_t frames) {
  uint32_t done = 0;
  while (done < frames) {
    const int piece = static_cast<int>(std::min<uint32_t>(frames - done, piece_frames));
    const int32_t made = convert(samples + std::size_t(done) * std::size_t(parts_->bytes_per_input_frame), piece);
    if (made < 0) return made;
    const int32_t encoded = encode_whole_frames(false);
    if (encoded < 0) return encoded;
    done += static_cast<uint32_t>(piece);
  }
  return 0;
}

int32_t SoundTrack::finish() {
  for (;;) {
    const int32_t made = convert(nullptr, 0);
    if (made < 0) return made;
    const int32_t encoded = encode_whole_frames(false);
    if (encoded < 0) return encoded;
    if (made == 0) break;
  }
  int32_t result = encode_whole_frames(true);
  if (result < 0) return result;
  result = avcodec_send_frame(parts_->encoder.get(), nullptr);
  if (result < 0) return result;
  return write_packets();
}

}  // namespace zm::codec
