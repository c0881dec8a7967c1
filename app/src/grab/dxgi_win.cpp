#include "grab/dxgi_win.hpp"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstring>

#include "grab/screen_win.hpp"
#include "grab/stitch.hpp"

namespace zm {
namespace {

constexpr auto kFirstFrameDeadline = std::chrono::milliseconds(500);

bool all_have_images(const DuplicationSet& set) {
  return std::all_of(set.outputs.begin(), set.outputs.end(),
                     [](const DuplicatedOutput& out) { return static_cast<bool>(out.staging); });
}

// Duplicates every attached output of one adapter into `set`; false fails
// the whole opening.
bool add_adapter_outputs(IDXGIAdapter1* adapter, DuplicationSet& set) {
  ComPtr<ID3D11Device> device;
  ComPtr<ID3D11DeviceContext> context;
  for (UINT index = 0;; ++index) {
    ComPtr<IDXGIOutput> output;
    if (FAILED(adapter->EnumOutputs(index, output.put())) || !output) return true;

    DXGI_OUTPUT_DESC desc{};
    if (FAILED(output->GetDesc(&desc))) return false;
    if (!desc.AttachedToDesktop) continue;
    // Duplication hands out rotated monitors unrotated; GDI reads them right.
    if (desc.Rotation != DXGI_MODE_ROTATION_UNSPECIFIED && desc.Rotation != DXGI_MODE_ROTATION_IDENTITY) {
      return false;
    }

    if (!device) {
      if (FAILED(D3D11CreateDevice(adapter, D3D_DRIVER_TYPE_UNKNOWN, nullptr, D3D11_CREATE_DEVICE_BGRA_SUPPORT,
                                   nullptr, 0, D3D11_SDK_VERSION, device.put(), nullptr, context.put()))) {
        return false;
      }
    }

    ComPtr<IDXGIOutput1> output1;
    if (FAILED(output->QueryInterface(__uuidof(IDXGIOutput1), reinterpret_cast<void**>(output1.put())))) {
      return false;
    }
    ComPtr<IDXGIOutputDuplication> duplication;
    if (FAILED(output1->DuplicateOutput(device.get(), duplication.put())) || !duplication) return false;

    DXGI_OUTDUPL_DESC dupl_desc{};
    duplication->GetDesc(&dupl_desc);
    if (dupl_desc.ModeDesc.Format != DXGI_FORMAT_B8G8R8A8_UNORM) return false;

    set.outputs.push_back(DuplicatedOutput{std::move(duplication), device.share(), context.share(),
                                           to_rect(desc.DesktopCoordinates), {}});
  }
}

// Brings one frame of `out` into its staging texture; false when the
// texture could not be reached or made.
bool copy_frame(DuplicatedOutput& out, IDXGIResource* resource) {
  ComPtr<ID3D11Texture2D> texture;
  if (FAILED(resource->QueryInterface(__uuidof(ID3D11Texture2D), reinterpret_cast<void**>(texture.put())))) {
    return false;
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
    if (FAILED(out.device->CreateTexture2D(&desc, nullptr, out.staging.put())) || !out.staging) return false;
  }
  out.context->CopyResource(out.staging.get(), texture.get());
  return true;
}

}  // namespace

std::optional<DuplicationSet> open_duplication() {
  ComPtr<IDXGIFactory1> factory;
  if (FAILED(CreateDXGIFactory1(__uuidof(IDXGIFactory1), reinterpret_cast<void**>(factory.put())))) {
    return std::nullopt;
  }
  DuplicationSet set;
  for (UINT index = 0;; ++index) {
    ComPtr<IDXGIAdapter1> adapter;
    if (FAILED(factory->EnumAdapters1(index, adapter.put())) || !adapter) break;
    if (!add_adapter_outputs(adapter.get(), set)) return std::nullopt;
  }
  if (set.outputs.empty()) return std::nullopt;

  // Each output must show its first image before the set can serve a copy.
  const auto deadline = std::chrono::steady_clock::now() + kFirstFrameDeadline;
  for (;;) {
    if (all_have_images(set)) return set;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left < 1) return std::nullopt;
    if (!acquire_frames(set, static_cast<std::uint32_t>(left))) return std::nullopt;
  }
}

bool acquire_frames(DuplicationSet& set, std::uint32_t timeout_ms) {
  for (DuplicatedOutput& out : set.outputs) {
    DXGI_OUTDUPL_FRAME_INFO info{};
    ComPtr<IDXGIResource> resource;
    const HRESULT hr = out.duplication->AcquireNextFrame(timeout_ms, &info, resource.put());
    if (hr == DXGI_ERROR_WAIT_TIMEOUT) continue;  // this monitor has not changed
    if (FAILED(hr)) return false;
    // A zero present time means only the pointer moved: the image is the old one.
    bool ok = true;
    if (info.LastPresentTime.QuadPart != 0 && resource) ok = copy_frame(out, resource.get());
    resource.reset();
    out.duplication->ReleaseFrame();
    if (!ok) return false;
  }
  return true;
}

bool copy_from_duplication(DuplicationSet& set, const Rect& rect, std::span<std::uint8_t> dest) {
  const std::int64_t w = rect.width();
  const std::int64_t h = rect.height();
  if (w <= 0 || h <= 0 || dest.size() != static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4) {
    return false;
  }
  std::vector<Rect> desktops;
  desktops.reserve(set.outputs.size());
  for (const DuplicatedOutput& out : set.outputs) desktops.push_back(out.desktop);
  // Parts of the rectangle on no monitor must come out black.
  if (!any_output_contains(desktops, rect)) std::memset(dest.data(), 0, dest.size());

  for (DuplicatedOutput& out : set.outputs) {
    if (!intersect(out.desktop, rect)) continue;
    if (!out.staging) return false;
    D3D11_MAPPED_SUBRESOURCE mapped{};
    if (FAILED(out.context->Map(out.staging.get(), 0, D3D11_MAP_READ, 0, &mapped))) return false;
    const OutputView view{out.desktop, static_cast<const std::uint8_t*>(mapped.pData), mapped.RowPitch};
    copy_intersection(view, rect, dest);
    out.context->Unmap(out.staging.get(), 0);
  }
  return true;
}

}  // namespace zm
