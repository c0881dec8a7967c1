#pragma once
// The one owner of each kind of FFmpeg object the component creates: every
// path out of an opening or a recording, failures included, frees exactly
// what was made.
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace zm::codec {

struct CodecContextFreer {
  void operator()(AVCodecContext* context) const noexcept { avcodec_free_context(&context); }
};
struct FormatContextFreer {
  void operator()(AVFormatContext* context) const noexcept {
    if (context->pb) avio_closep(&context->pb);
    avformat_free_context(context);
  }
};
struct ScalerFreer {
  void operator()(SwsContext* scaler) const noexcept { sws_freeContext(scaler); }
};
struct ResamplerFreer {
  void operator()(SwrContext* resampler) const noexcept { swr_free(&resampler); }
};
struct FifoFreer {
  void operator()(AVAudioFifo* fifo) const noexcept { av_audio_fifo_free(fifo); }
};
struct FrameFreer {
  void operator()(AVFrame* frame) const noexcept { av_frame_free(&frame); }
};
struct PacketFreer {
  void operator()(AVPacket* packet) const noexcept { av_packet_free(&packet); }
};
struct DictionaryFreer {
  void operator()(AVDictionary* dictionary) const noexcept { av_dict_free(&dictionary); }
};

}  // namespace zm::codec
