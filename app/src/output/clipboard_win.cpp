#include "output/clipboard_win.hpp"

#include <cstring>

#include "dialog/message_box_win.hpp"
#include "i18n/language.hpp"
#include "model/product.hpp"
#include "output/clipboard.hpp"
#include "output/messages.hpp"
#include "win/handles_win.hpp"
#include "win/wide.hpp"

namespace zm {

bool put_clipboard(HWND owner, UINT format, std::span<const std::uint8_t> bytes) {
  // The block is filled before the clipboard is opened: other programs are
  // shut out only for the hand-over itself, and a block that cannot be had
  // leaves what the user copied before where it was.
  UniqueGlobal block(GlobalAlloc(GMEM_MOVEABLE, bytes.size()));
  if (!block) return false;
  {
    const LockedGlobal memory(block.get());
    if (!memory) return false;
    std::memcpy(memory.get(), bytes.data(), bytes.size());
  }
  const OpenedClipboard clipboard(owner);
  if (!clipboard) return false;
  if (!EmptyClipboard()) return false;
  if (!SetClipboardData(format, block.get())) return false;
  // The clipboard owns the block now.
  (void)block.release();
  return true;
}

bool copy_image_to_clipboard(HWND owner, const Image& image) {
  const auto dib = clipboard_dib(image);
  return dib && put_clipboard(owner, CF_DIB, *dib);
}

void copy_text_to_clipboard(HWND owner, std::string_view utf8, std::string_view language) {
  if (!put_clipboard(owner, CF_UNICODETEXT, clipboard_text(utf8))) show_clipboard_blocked(language);
}

void show_clipboard_blocked(std::string_view language) {
  (void)vantlib::message_box(to_wide(tr_title(kProductName, language)), to_wide(tr(kClipboardBlockedKey, language)),
                             vantlib::IconKind::Information, /*ok_only=*/true, /*default_no=*/false,
                             right_to_left(language));
}

}  // namespace zm
