#pragma once
// Remote control through WM_COPYDATA: another process sends a small JSON
// object such as {"command":"capture"}.
#include <cstddef>
#include <cstdint>

namespace zm {

enum class RemoteCommand { None, Capture, About };

inline constexpr std::uint64_t kCopyDataJson = 1;
// A command is a few dozen bytes; anything this large is not one of ours and is
// not worth parsing on the UI thread.
inline constexpr std::size_t kMaxCopyDataBytes = 64 * 1024;

// Decodes the payload (UTF-16 text of byte_count / 2 units, cut at the first
// NUL) and recognises the command. None for another dwData, an odd byte count,
// invalid UTF-16, an oversized payload, text that is not JSON, JSON that is not
// an object, or an object without a known "command" string.
RemoteCommand decode_copydata(std::uint64_t dw_data, const void* data, std::size_t byte_count);

}  // namespace zm
