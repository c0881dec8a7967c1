#pragma once
// What a failed attempt at desktop duplication means for the next one. The
// Win32 side hands over the system's answer; whether trying again can ever
// help is decided here, portably.
#include <atomic>
#include <cstdint>

namespace zm {

// The system answers that mean "this platform cannot duplicate the desktop at
// all". The Win32 side checks them against the SDK's own definitions.
inline constexpr std::uint32_t kHresultNotImplemented = 0x80004001;   // E_NOTIMPL
inline constexpr std::uint32_t kHresultNoInterface = 0x80004002;      // E_NOINTERFACE
inline constexpr std::uint32_t kHresultDxgiUnsupported = 0x887A0004;  // DXGI_ERROR_UNSUPPORTED

// True for an answer that will not change while the process lives: the
// system has no duplication (Wine answers "not implemented"), the adapter or
// session cannot duplicate, or DXGI predates duplication. Everything else
// (access lost, a secure desktop, too many duplications, a mode change, a
// timeout, unknown codes) may pass, so it is not remembered.
bool duplication_never_works(std::uint32_t hresult);

// Why desktop duplication gave no picture.
struct DuplicationFailure {
  // The failing call's HRESULT; 0 when no call failed (a rotated or non-BGRA
  // monitor, no monitor attached, an image that could not be copied).
  std::uint32_t hresult = 0;

  bool permanent() const { return duplication_never_works(hresult); }
};

// Remembers that the platform refused duplication for good, so later
// captures go straight to GDI instead of paying for a doomed attempt each
// time. Safe to share between threads (the UI thread's one-shot captures and
// a recording's frame source).
class DuplicationSupport {
 public:
  bool worth_trying() const { return !unsupported_.load(std::memory_order_relaxed); }
  // Only a permanent failure is remembered; a transient one is tried again.
  void note_failure(const DuplicationFailure& failure) {
    // The flag guards no other data, so no ordering is needed.
    if (failure.permanent()) unsupported_.store(true, std::memory_order_relaxed);
  }

 private:
  std::atomic<bool> unsupported_{false};
};

// The one record the whole process shares.
DuplicationSupport& process_duplication_support();

}  // namespace zm
