#pragma once
// Loading the codec component on Windows: ZelmoraCodec.dll from the
// program's folder or the system folder, its eight functions looked up by
// name. N editions of Windows, an incomplete installation or a damaged file
// all end in the same answer: the file is missing.
#include <windows.h>

#include <expected>
#include <string>

#include "record/codec_api.hpp"
#include "win/handles_win.hpp"

namespace zm {

struct LoadedCodec {
  UniqueModule module;
  CodecApi api;  // valid while `module` is loaded
};

// Loads the component from `path` with the loader's search `flags`; usable
// only when all eight functions are there and its check answers non-zero.
std::expected<LoadedCodec, CodecMissing> load_codec(const std::wstring& path, DWORD flags);

// The program's component, checked once per process and kept loaded for
// the rest of the run; every later call gives the same answer.
const CodecCheck& check_codec();

}  // namespace zm
