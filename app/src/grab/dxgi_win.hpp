#pragma once
// Reading the screen through desktop duplication (DXGI and Direct3D 11).
// Failures are quiet values: callers fall back to GDI.
#include <windows.h>

#include <d3d11.h>
#include <dxgi1_2.h>

#include <cstdint>
#include <expected>
#include <span>
#include <utility>
#include <vector>

#include "grab/duplication.hpp"
#include "model/geometry.hpp"
#include "win/com_win.hpp"

namespace zm {

// One monitor being duplicated. Outputs of the same adapter share its device
// and context (each entry holds its own reference).
struct DuplicatedOutput {
  ComPtr<IDXGIOutputDuplication> duplication;
  ComPtr<ID3D11Device> device;
  ComPtr<ID3D11DeviceContext> context;
  Rect desktop;
  ComPtr<ID3D11Texture2D> staging;  // absent until this output's first frame was copied
};

// Every monitor attached to the desktop, in the order adapters and then their
// outputs are enumerated. Owns all its COM objects.
struct DuplicationSet {
  std::vector<DuplicatedOutput> outputs;
};

// Duplicates every attached monitor and waits until each has delivered a
// first image, at most 500 ms for all of them together. Fails when any
// monitor cannot be duplicated (rotated monitors, the secure desktop, too many
// duplications, no support); the failure says whether that can ever change.
std::expected<DuplicationSet, DuplicationFailure> open_duplication();

// Takes the newest image of every output that changed, waiting at most
// `timeout_ms` for each. False leaves the set unusable.
bool acquire_frames(DuplicationSet& set, std::uint32_t timeout_ms);

// Copies `rect` out of the outputs' latest images into `dest`
// (rect.width() * rect.height() * 4 bytes); parts on no monitor come out black.
// False when an output the rectangle needs has no image or cannot be read.
bool copy_from_duplication(DuplicationSet& set, const Rect& rect, std::span<std::uint8_t> dest);

}  // namespace zm
