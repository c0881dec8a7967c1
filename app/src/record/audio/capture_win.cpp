/*
 * Opens the default output device through WASAPI with two clients on it, both in shared mode with
 * the same mix format. One client plays silence in event-driven mode, and its event paces the
 * capture loop. The other is a loopback client that records what the device plays. The mix format
 * is read once and checked by capture_format, and a format it refuses means no device at all.
 * WasapiLoopback hands run_capture the wait, padding, silence, packet and release calls it needs;
 * run_audio_capture wraps the run in a multithreaded COM apartment and supplies a default clock.
 */
#include "record/audio/capture_win.hpp"

#include <windows.h>
#include <audioclient.h>
#include <mmdeviceapi.h>
#include <mmreg.h>

#include <cstring>
#include <utility>

#include "grab/frame_source_win.hpp"
#include "win/com_win.hpp"
#include "win/handles_win.hpp"

namespace zm {
namespace {

// Both clients ask for this buffer length; the length actually granted is read back in frames with
// GetBufferSize.
constexpr REFERENCE_TIME kBufferDuration = 200'000;  // 20 ms in 100-ns units

// Copies the GUID field by field into the platform-neutral FormatGuid; Data4 is always 8 bytes.
FormatGuid to_format_guid(const GUID& guid) {
  FormatGuid out;
  out.data1 = guid.Data1;
  out.data2 = guid.Data2;
  out.data3 = guid.Data3;
  std::memcpy(out.data4.data(), guid.Data4, 8);
  return out;
}

// valid_bits and sub_format are filled only for an extensible format whose extension is really
// present; otherwise they keep MixFormat's defaults, and capture_format falls back on the plain
// fields.
MixFormat to_mix_format(const WAVEFORMATEX& wave) {
  MixFormat mix;
  mix.format_tag = wave.wFormatTag;
  mix.channels = wave.nChannels;
  mix.samples_per_sec = wave.nSamplesPerSec;
  mix.bits_per_sample = wave.wBitsPerSample;
  mix.block_align = wave.nBlockAlign;
  mix.cb_size = wave.cbSize;
  // cbSize counts the bytes after WAVEFORMATEX, and the extension needs the full difference of the
  // two structures, so a shorter cbSize would make the cast read past the format.
  if (wave.wFormatTag == WAVE_FORMAT_EXTENSIBLE && wave.cbSize >= sizeof(WAVEFORMATEXTENSIBLE) - sizeof(WAVEFORMATEX)) {
    const auto& extensible = reinterpret_cast<const WAVEFORMATEXTENSIBLE&>(wave);
    mix.valid_bits = extensible.Samples.wValidBitsPerSample;
    mix.sub_format = to_format_guid(extensible.SubFormat);
  }
  return mix;
}

class WasapiLoopback final : public LoopbackDevice {
 public:
  // Members are released in the reverse order of their declaration: the
  // service interfaces before the clients, the clients before the device,
  // the event the render client signals last.
  UniqueHandle event;
  ComPtr<IMMDeviceEnumerator> enumerator;
  ComPtr<IMMDevice> device;
  ComPtr<IAudioClient> render_client;   // plays silence, its event paces the loop
  ComPtr<IAudioClient> capture_client;  // loopback of the same mix
  ComPtr<IAudioRenderClient> render;
  ComPtr<IAudioCaptureClient> capture;
  AudioFormat audio_format;
  // The render buffer's size in frames, as granted by GetBufferSize.
  UINT32 buffer = 0;
  // Set only right after a successful Start, so the destructor stops exactly the streams that are
  // running.
  bool render_started = false;
  bool capture_started = false;

  // Also runs when open_loopback_device gives up halfway: the capture stream is stopped before the
  // render stream whose event paces it.
  ~WasapiLoopback() override {
    if (capture_started) capture_client->Stop();
    if (render_started) render_client->Stop();
  }

  AudioFormat format() const override { return audio_format; }

  // True only when the render event fires; a timeout or a failed wait both give false.
  bool wait(std::chrono::milliseconds limit) override {
    return WaitForSingleObject(event.get(), static_cast<DWORD>(limit.count())) == WAIT_OBJECT_0;
  }

  std::uint32_t buffer_frames() const override { return buffer; }

  // Frames written to the render buffer that the device has not played yet; nothing when the query
  // fails.
  std::optional<std::uint32_t> queued_frames() override {
    UINT32 padding = 0;
    if (FAILED(render_client->GetCurrentPadding(&padding))) return std::nullopt;
    return padding;
  }

  // The silent flag makes the engine play zeros, so the buffer's bytes are never written.
  bool play_silence(std::uint32_t frames) override {
    BYTE* data = nullptr;
    if (FAILED(render->GetBuffer(frames, &data))) return false;
    return SUCCEEDED(render->ReleaseBuffer(frames, AUDCLNT_BUFFERFLAGS_SILENT));
  }

  std::optional<std::uint32_t> next_packet_size() override {
    UINT32 frames = 0;
    if (FAILED(capture->GetNextPacketSize(&frames))) return std::nullopt;
    return frames;
  }

  // The device position is not asked for; only the counter position, which is passed on as the
  // packet's time.
  std::optional<CapturedBuffer> get_buffer() override {
    BYTE* data = nullptr;
    UINT32 frames = 0;
    DWORD flags = 0;
    UINT64 counter_position = 0;  // already in 100-ns units: the session's clock
    if (FAILED(capture->GetBuffer(&data, &frames, &flags, nullptr, &counter_position))) return std::nullopt;
    return CapturedBuffer{data, frames, static_cast<std::uint32_t>(flags), counter_position};
  }

  bool release_buffer(std::uint32_t frames) override { return SUCCEEDED(capture->ReleaseBuffer(frames)); }
};

using UniqueWaveFormat = std::unique_ptr<WAVEFORMATEX, CoTaskMemFreer>;

}  // namespace

// Every failing step returns nothing, and dropping d then releases whatever was acquired so far.
std::unique_ptr<LoopbackDevice> open_loopback_device() {
  auto d = std::make_unique<WasapiLoopback>();
  if (FAILED(CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL, __uuidof(IMMDeviceEnumerator),
                              d->enumerator.put_void()))) {
    return nullptr;
  }
  if (FAILED(d->enumerator->GetDefaultAudioEndpoint(eRender, eConsole, d->device.put()))) return nullptr;
  if (FAILED(d->device->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr, d->render_client.put_void()))) {
    return nullptr;
  }
  UniqueWaveFormat mix;
  {
    WAVEFORMATEX* raw = nullptr;
    if (FAILED(d->render_client->GetMixFormat(&raw)) || !raw) return nullptr;
    mix.reset(raw);
  }
  // The sample rate and channel count come straight from the mix, and the sample layout comes from
  // capture_format.
  const std::optional<CaptureFormat> format = capture_format(to_mix_format(*mix));
  if (!format) return nullptr;
  d->audio_format = AudioFormat{mix->nSamplesPerSec, mix->nChannels, *format};

  // Only the render client is event-driven; the loopback client is read whenever the loop wakes on
  // that event.
  if (FAILED(d->render_client->Initialize(AUDCLNT_SHAREMODE_SHARED, AUDCLNT_STREAMFLAGS_EVENTCALLBACK,
                                          kBufferDuration, 0, mix.get(), nullptr))) {
    return nullptr;
  }
  if (FAILED(d->device->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr, d->capture_client.put_void()))) {
    return nullptr;
  }
  if (FAILED(d->capture_client->Initialize(AUDCLNT_SHAREMODE_SHARED, AUDCLNT_STREAMFLAGS_LOOPBACK, kBufferDuration,
                                           0, mix.get(), nullptr))) {
    return nullptr;
  }
  // Both clients are initialized, so the mix format is no longer needed.
  mix.reset();

  // The event resets automatically, so each successful wait takes one signal.
  d->event.reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
  if (!d->event) return nullptr;
  if (FAILED(d->render_client->SetEventHandle(d->event.get()))) return nullptr;
  if (FAILED(d->render_client->GetBufferSize(&d->buffer))) return nullptr;
  if (FAILED(d->render_client->GetService(__uuidof(IAudioRenderClient), d->render.put_void()))) return nullptr;
  if (FAILED(d->capture_client->GetService(__uuidof(IAudioCaptureClient), d->capture.put_void()))) return nullptr;

  // The whole buffer of silence first, so the device has something to play
  // from the moment it starts.
  BYTE* data = nullptr;
  if (FAILED(d->render->GetBuffer(d->buffer, &data))) return nullptr;
  if (FAILED(d->render->ReleaseBuffer(d->buffer, AUDCLNT_BUFFERFLAGS_SILENT))) return nullptr;

  // Render starts first so the event is running before capture begins.
  if (FAILED(d->render_client->Start())) return nullptr;
  d->render_started = true;
  if (FAILED(d->capture_client->Start())) return nullptr;
  d->capture_started = true;
  return d;
}

void run_audio_capture(AudioCaptureParams params) {
  // Declared first so it outlives everything run_capture creates.
  const ComApartment com(COINIT_MULTITHREADED);
  // Falls back to the performance counter when the caller gave no clock.
  if (!params.now) params.now = performance_ticks;
  // Everything the capture made is released inside, before COM is left.
  run_capture(std::move(params), open_loopback_device);
}

}  // namespace zm
