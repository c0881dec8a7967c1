#pragma once
// The click played around a capture: a complete WAVE file built into the
// program, so playing it never touches the disk.
#include <cstddef>
#include <cstdint>
#include <span>

namespace zm {

// RIFF/WAVE: one 16-byte "fmt " chunk (PCM, mono, 11025 Hz, 8 bits) and a
// 5480-byte "data" chunk, just under half a second.
inline constexpr std::size_t kCaptureSoundBytes = 5524;
inline constexpr std::uint32_t kCaptureSoundRate = 11025;
inline constexpr std::size_t kCaptureSoundSamples = 5480;

// The whole file; the bytes live for the whole run (PlaySoundW with
// SND_ASYNC keeps reading them after the call returns).
std::span<const std::uint8_t> capture_sound_wave();

}  // namespace zm
