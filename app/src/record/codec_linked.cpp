/*
 * Fills the codec table with the linked library's eight zcd_ functions, so the native build loads
 * no DLL.
 */
#include "record/codec_linked.hpp"

namespace zm {

CodecApi linked_codec_api() {
  CodecApi api;
  api.check = zcd_check;
  api.set_log = zcd_set_log;
  api.open = zcd_open;
  api.video = zcd_video;
  api.audio = zcd_audio;
  api.finish = zcd_finish;
  api.close = zcd_close;
  api.strerror = zcd_strerror;
  return api;
}

}  // namespace zm
