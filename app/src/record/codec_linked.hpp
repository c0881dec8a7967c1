#pragma once
// The codec component linked into the program (the native build): the same
// eight functions the DLL exports, without loading anything.
#include "record/codec_api.hpp"

namespace zm {

CodecApi linked_codec_api();

}  // namespace zm
