#pragma once
// The component's eight functions, looked up in a loaded DLL the way the
// program does it: by name, each one possibly missing.
#include <windows.h>

#include "zelmora_codec.h"

namespace zm::codec {

struct DllFunctions {
  decltype(&zcd_check) check = nullptr;
  decltype(&zcd_set_log) set_log = nullptr;
  decltype(&zcd_open) open = nullptr;
  decltype(&zcd_video) video = nullptr;
  decltype(&zcd_audio) audio = nullptr;
  decltype(&zcd_finish) finish = nullptr;
  decltype(&zcd_close) close = nullptr;
  decltype(&zcd_strerror) strerror = nullptr;
};

template <typename F>
void find_function(HMODULE module, const char* name, F& slot) {
  slot = reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

inline DllFunctions find_functions(HMODULE module) {
  DllFunctions f;
  find_function(module, "zcd_check", f.check);
  find_function(module, "zcd_set_log", f.set_log);
  find_function(module, "zcd_open", f.open);
  find_function(module, "zcd_video", f.video);
  find_function(module, "zcd_audio", f.audio);
  find_function(module, "zcd_finish", f.finish);
  find_function(module, "zcd_close", f.close);
  find_function(module, "zcd_strerror", f.strerror);
  return f;
}

}  // namespace zm::codec
