#pragma once
// Draining an encoder: the picture and the sound track both take every
// packet that is ready after each input and at the end.
#include <cstdint>

#include "ffmpeg_owners.hpp"

namespace zm::codec {

// Hands every packet the encoder has ready to `each` (which leaves the packet
// empty when it returns). 0 once the encoder wants more input or has nothing
// left, else the first negative code of the encoder or of `each`.
template <class Each>
int32_t drain_encoder(AVCodecContext* encoder, AVPacket* packet, Each&& each) {
  for (;;) {
    const int received = avcodec_receive_packet(encoder, packet);
    if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return 0;
    if (received < 0) return received;
    if (const int32_t result = each(packet); result < 0) return result;
  }
}

}  // namespace zm::codec
