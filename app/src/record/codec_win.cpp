#include "record/codec_win.hpp"

#include <utility>

namespace zm {
namespace {

// GetProcAddress answers a generic function pointer; each is turned into
// the type the header declares for that name.
template <typename Function>
bool look_up(HMODULE module, const char* name, Function& out) {
  const FARPROC found = GetProcAddress(module, name);
  if (!found) return false;
  out = reinterpret_cast<Function>(reinterpret_cast<void*>(found));
  return true;
}

}  // namespace

std::expected<LoadedCodec, CodecMissing> load_codec(const std::wstring& path, DWORD flags) {
  LoadedCodec loaded;
  loaded.module.reset(LoadLibraryExW(path.c_str(), nullptr, flags));
  if (!loaded.module) return std::unexpected(CodecMissing{});
  HMODULE m = loaded.module.get();
  CodecApi& api = loaded.api;
  const bool all = look_up(m, "zcd_check", api.check) && look_up(m, "zcd_set_log", api.set_log) &&
                   look_up(m, "zcd_open", api.open) && look_up(m, "zcd_video", api.video) &&
                   look_up(m, "zcd_audio", api.audio) && look_up(m, "zcd_finish", api.finish) &&
                   look_up(m, "zcd_close", api.close) && look_up(m, "zcd_strerror", api.strerror);
  if (!all || api.check() == 0) return std::unexpected(CodecMissing{});
  return loaded;
}

const CodecCheck& check_codec() {
  struct Checked {
    UniqueModule module;
    CodecCheck result = std::unexpected(CodecMissing{});
  };
  static const Checked checked = [] {
    Checked c;
    // Never the current folder or PATH: only the program's own copy or the
    // system's.
    auto loaded = load_codec(L"" ZCD_DLL_NAME, LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (loaded) {
      c.result = loaded->api;
      c.module = std::move(loaded->module);
    }
    return c;
  }();
  return checked.result;
}

}  // namespace zm
