#include "grab/dxgi_win.hpp"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <optional>

#include "grab/screen_win.hpp"
#include "grab/stitch.hpp"

namespace zm {
namespace {

// The portable classification speaks of these answers by number.
static_assert(kHresultNotImplemented == static_cast<std::uint32_t>(E_NOTIMPL));
static_assert(kHresultNoInterface == static_cast<std::uint32_t>(E_NOINTERFACE));
static_assert(kHresultDxgiUnsupported == static_cast<std::uint32_t>(DXGI_ERROR_UNSUPPORTED));

constexpr auto kFirstFrameDeadline = std::chrono::milliseconds(500);

std::unexpected<DuplicationFailure> failed(HRESULT hr) {
  return std::unexpected(DuplicationFailure{static_cast<std::uint32_t>(hr)});
}

// A refusal of our own, where no system call failed.
std::unexpected<DuplicationFailure> refused() { return std::unexpected(DuplicationFailure{}); }

// Duplicates every attached output of one adapter into `set`; a failure fails
// the whole opening.
std::expected<void, DuplicationFailure> add_adapter_outputs(IDXGIAdapter1* adapter, DuplicationSet& set) {
  ComPtr<ID3D11Device> device;
  ComPtr<ID3D11DeviceContext> context;
  for (UINT index = 0;; ++index) {
    ComPtr<IDXGIOutput> output;
    if (FAILED(adapter->EnumOutputs(index, output.put())) || !output) return {};

    DXGI_OUTPUT_DESC desc{};
    if (const HRESULT hr = output->GetDesc(&desc); FAILED(hr)) return failed(hr);
    if (!desc.AttachedToDesktop) continue;
    // Duplication hands out rotated monitors unrotated; GDI reads them right.
    if (desc.Rotation != DXGI_MODE_ROTATION_UNSPECIFIED && desc.Rotation != DXGI_MODE_ROTATION_IDENTITY) {
      return refused();
    }

    if (!device) {
      const HRESULT hr = D3D11CreateDevice(adapter, D3D_DRIVER_TYPE_UNKNOWN, nullptr, D3D11_CREATE_DEVICE_BGRA_SUPPORT,
                                           nullptr, 0, D3D11_SDK_VERSION, device.put(), nullptr, context.put());
      if (FAILED(hr)) return failed(hr);
    }

    ComPtr<IDXGIOutput1> output1;
    if (const HRESULT hr = output->QueryInterface(__uuidof(IDXGIOutput1), reinterpret_cast<void**>(output1.put()));
        FAILED(hr)) {
      return failed(hr);
    }
    ComPtr<IDXGIOutputDuplication> duplication;
    if (const HRESULT hr = output1->DuplicateOutput(device.get(), duplication.put()); FAILED(hr)) return failed(hr);
    if (!duplication) return refused();

    DXGI_OUTDUPL_DESC dupl_desc{};
    duplication->GetDesc(&dupl_desc);
    if (dupl_desc.ModeDesc.Format != DXGI_FORMAT_B8G8R8A8_UNORM) return refused();

    set.outputs.push_back(DuplicatedOutput{std::move(duplication), device.share(), context.share(),
                                           to_rect(desc.DesktopCoordinates), {}});
  }
}

// Brings one frame of `out` into its staging texture.
HRESULT copy_frame(DuplicatedOutput& out, IDXGIResource* resource) {
  ComPtr<ID3D11Texture2D> texture;
  if (const HRESULT hr = resource->QueryInterface(__uuidof(ID3D11Texture2D), reinterpret_cast<void**>(texture.put()));
      FAILED(hr)) {
    return hr;
  }
  if (!out.staging) {
    D3D11_TEXTURE2D_DESC desc{};
    texture->GetDesc(&desc);
    desc.Usage = D3D11_USAGE_STAGING;
    desc.BindFlags = 0;
    desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    desc.MiscFlags = 0;
    desc.MipLevels = 1;
    desc.ArraySize = 1;
    if (const HRESULT hr = out.device->CreateTexture2D(&desc, nullptr, out.staging.put()); FAILED(hr)) return hr;
    if (!out.staging) return E_FAIL;
  }
  out.context->CopyResource(out.staging.get(), texture.get());
  return S_OK;
}

// Takes the newest image of one output if it changes within `timeout_ms`.
// S_OK also when it did not change; any failure leaves the set unusable.
HRESULT acquire_output(DuplicatedOutput& out, UINT timeout_ms) {
  DXGI_OUTDUPL_FRAME_INFO info{};
  ComPtr<IDXGIResource> resource;
  const HRESULT hr = out.duplication->AcquireNextFrame(timeout_ms, &info, resource.put());
  if (hr == DXGI_ERROR_WAIT_TIMEOUT) return S_OK;  // this monitor has not changed
  if (FAILED(hr)) return hr;
  // A zero present time means only the pointer moved: the image is the old one.
  HRESULT copied = S_OK;
  if (info.LastPresentTime.QuadPart != 0 && resource) copied = copy_frame(out, resource.get());
  resource.reset();
  out.duplication->ReleaseFrame();
  return copied;
}

// One output's staging texture, mapped for reading while this lives.
class MappedStaging {
 public:
  static std::optional<MappedStaging> map(const DuplicatedOutput& out) {
    D3D11_MAPPED_SUBRESOURCE memory{};
    if (FAILED(out.context->Map(out.staging.get(), 0, D3D11_MAP_READ, 0, &memory)) || !memory.pData) {
      return std::nullopt;
    }
    return MappedStaging(out.context.get(), out.staging.get(), memory);
  }
  ~MappedStaging() {
    if (context_) context_->Unmap(texture_, 0);
  }
  MappedStaging(MappedStaging&& other) noexcept
      : context_(std::exchange(other.context_, nullptr)), texture_(other.texture_), memory_(other.memory_) {}
  MappedStaging(const MappedStaging&) = delete;
  MappedStaging& operator=(const MappedStaging&) = delete;
  MappedStaging& operator=(MappedStaging&&) = delete;

  OutputView view(const Rect& desktop) const {
    return {desktop, static_cast<const std::uint8_t*>(memory_.pData), memory_.RowPitch};
  }

 private:
  // The output owns context and texture and outlives the mapping.
  MappedStaging(ID3D11DeviceContext* context, ID3D11Texture2D* texture, const D3D11_MAPPED_SUBRESOURCE& memory)
      : context_(context), texture_(texture), memory_(memory) {}

  ID3D11DeviceContext* context_;  // null once moved from
  ID3D11Texture2D* texture_;
  D3D11_MAPPED_SUBRESOURCE memory_;
};

}  // namespace

std::expected<DuplicationSet, DuplicationFailure> open_duplication() {
  ComPtr<IDXGIFactory1> factory;
  if (const HRESULT hr = CreateDXGIFactory1(__uuidof(IDXGIFactory1), reinterpret_cast<void**>(factory.put()));
      FAILED(hr)) {
    return failed(hr);
  }
  DuplicationSet set;
  for (UINT index = 0;; ++index) {
    ComPtr<IDXGIAdapter1> adapter;
    if (FAILED(factory->EnumAdapters1(index, adapter.put())) || !adapter) break;
    if (auto added = add_adapter_outputs(adapter.get(), set); !added) return std::unexpected(added.error());
  }
  if (set.outputs.empty()) return refused();

  // Each output must show its first image before the set can serve a copy.
  // Only outputs still without one are asked, and they share one deadline:
  // a monitor that already delivered and then stays still would otherwise
  // use up the whole wait by itself.
  const auto deadline = std::chrono::steady_clock::now() + kFirstFrameDeadline;
  for (DuplicatedOutput& out : set.outputs) {
    while (!out.staging) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
      if (left < 1) return failed(DXGI_ERROR_WAIT_TIMEOUT);
      if (const HRESULT hr = acquire_output(out, static_cast<UINT>(left)); FAILED(hr)) return failed(hr);
    }
  }
  return set;
}

bool acquire_frames(DuplicationSet& set, std::uint32_t timeout_ms) {
  return std::all_of(set.outputs.begin(), set.outputs.end(),
                     [&](DuplicatedOutput& out) { return SUCCEEDED(acquire_output(out, timeout_ms)); });
}

bool copy_from_duplication(DuplicationSet& set, const Rect& rect, std::span<std::uint8_t> dest) {
  const std::int64_t w = rect.width();
  const std::int64_t h = rect.height();
  // Checked before anything is mapped: mapping waits for the GPU's copy.
  if (w <= 0 || h <= 0 || dest.size() != static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4) {
    return false;
  }
  // Every output the rectangle touches is mapped for the whole stitching and
  // unmapped whatever happens; the others stay as views without an image,
  // which the stitching needs only where they show part of the rectangle.
  std::vector<MappedStaging> mapped;
  std::vector<OutputView> views;
  mapped.reserve(set.outputs.size());
  views.reserve(set.outputs.size());
  for (const DuplicatedOutput& out : set.outputs) {
    OutputView view{out.desktop, nullptr, 0};
    if (out.staging && intersect(out.desktop, rect)) {
      std::optional<MappedStaging> mapping = MappedStaging::map(out);
      if (!mapping) return false;
      view = mapping->view(out.desktop);
      mapped.push_back(std::move(*mapping));
    }
    views.push_back(view);
  }
  return stitch_outputs(views, rect, dest);
}

}  // namespace zm
