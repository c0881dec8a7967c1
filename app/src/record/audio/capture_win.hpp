#pragma once
// The sound capture on Windows: the default output device through WASAPI,
// a silent stream that keeps the device running and paces the loop, and a
// loopback stream of what the computer plays.
#include <memory>

#include "record/audio/capture_loop.hpp"

namespace zm {

// Opens the default render endpoint for loopback capture with both streams
// started; nothing when there is no usable device or format. Call it inside
// the multithreaded apartment, and drop the device before leaving it.
std::unique_ptr<LoopbackDevice> open_loopback_device();

// The capture thread's body: enters COM, runs the capture, leaves COM.
void run_audio_capture(AudioCaptureParams params);

}  // namespace zm
