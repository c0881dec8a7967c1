#pragma once
// The value types the application sees: status codes, event types, key codes,
// modifier bits and the opaque handles.
#include <cstdint>

namespace dunmere {

struct View;
struct Document;
struct Node;
struct Event;

enum class EngineStatus : std::int32_t {
  Ok = 0,
  BadArgument = 1,  // also: the operation does not apply to the node
  AlreadyAttached = 3,
  NativeFailure = 4,  // native window or device failure
  OutOfMemory = 5,
};

enum class EventType : std::int32_t {
  None = 0,
  Click = 1,
  DblClick = 2,
  MouseDown = 3,
  MouseUp = 4,
  MouseMove = 5,
  MouseEnter = 6,
  MouseLeave = 7,
  Wheel = 8,
  KeyDown = 9,
  KeyUp = 10,
  Input = 11,
  Change = 12,
  Focus = 13,
  Blur = 14,
  Scroll = 15,
  Resize = 16,
  ContextMenu = 17,
  Activate = 18,
  Deactivate = 19,
  CompositionStart = 20,
  CompositionUpdate = 21,
  CompositionEnd = 22,
};

// Space, digits and upper-case letters keep their ASCII codes (KeyCode{'A'});
// other keys with a printable character report that character; 0 is a key
// without one.
enum class KeyCode : std::int32_t {
  None = 0,
  Space = 32,
  Backspace = 256,
  Tab = 257,
  Enter = 258,
  Escape = 259,
  Delete = 260,
  Insert = 261,
  Home = 262,
  End = 263,
  PageUp = 264,
  PageDown = 265,
  Left = 266,
  Right = 267,
  Up = 268,
  Down = 269,
  Shift = 270,
  Control = 271,
  Alt = 272,
  Meta = 273,
  F1 = 274,
  F2 = 275,
  F3 = 276,
  F4 = 277,
  F5 = 278,
  F6 = 279,
  F7 = 280,
  F8 = 281,
  F9 = 282,
  F10 = 283,
  F11 = 284,
  F12 = 285,
};

// Modifier bits of key and mouse events; Meta is either Windows key.
enum ModifierBit : std::uint32_t {
  ModShift = 1,
  ModControl = 2,
  ModAlt = 4,
  ModMeta = 8,
};

enum class MouseButton : std::int32_t { Left = 0, Middle = 1, Right = 2 };

using EventCallback = void (*)(Event* event, void* user_data);

}  // namespace dunmere
