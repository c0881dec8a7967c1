#pragma once
// Putting a picture or a text on the Windows clipboard. One attempt each:
// when another program holds the clipboard or refuses the data, the copy
// fails at once and the user is told (show_clipboard_blocked); nothing waits
// for the clipboard to come free.
#include <windows.h>

#include <cstdint>
#include <span>
#include <string_view>

#include "image/image.hpp"

namespace zm {

// Replaces the clipboard's contents with one block of the given format.
// The owner window becomes the clipboard's owner: without one, Windows
// refuses SetClipboardData after EmptyClipboard. False when the block
// cannot be allocated, the clipboard cannot be opened or emptied, or the
// data is refused; the user's previous clipboard is untouched when the
// block cannot be had.
bool put_clipboard(HWND owner, UINT format, std::span<const std::uint8_t> bytes);

// The picture as CF_DIB (24 bits, rows bottom-up). Reports nothing itself:
// the caller shows show_clipboard_blocked.
bool copy_image_to_clipboard(HWND owner, const Image& image);

// The UTF-8 text as CF_UNICODETEXT; on failure shows show_clipboard_blocked
// in the language.
void copy_text_to_clipboard(HWND owner, std::string_view utf8, std::string_view language);

// The information box "A program preventing clipboard usage is running.",
// titled with the product name. Modal.
void show_clipboard_blocked(std::string_view language);

}  // namespace zm
