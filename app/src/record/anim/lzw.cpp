#include "record/anim/lzw.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <memory>

namespace zm {

namespace {

constexpr int kMaxCodeBits = 12;
constexpr std::uint32_t kTableLimit = 1u << kMaxCodeBits;  // codes 0..4095

// Codes go out low bit first; whole bytes are cut into sub-blocks as they
// fill, each behind its length byte.
class BlockWriter {
 public:
  explicit BlockWriter(std::vector<std::uint8_t>& out) : out_(out) {}

  void put(std::uint32_t code, int bits) {
    pending_ |= static_cast<std::uint64_t>(code) << pending_bits_;
    pending_bits_ += bits;
    while (pending_bits_ >= 8) {
      byte(static_cast<std::uint8_t>(pending_));
      pending_ >>= 8;
      pending_bits_ -= 8;
    }
  }

  void finish() {
    if (pending_bits_ > 0) byte(static_cast<std::uint8_t>(pending_));
    pending_ = 0;
    pending_bits_ = 0;
    close_block();
    out_.push_back(0);  // block terminator
  }

 private:
  void byte(std::uint8_t value) {
    block_[block_size_++] = value;
    if (block_size_ == 255) close_block();
  }
  void close_block() {
    if (block_size_ == 0) return;
    out_.push_back(static_cast<std::uint8_t>(block_size_));
    out_.insert(out_.end(), block_.begin(), block_.begin() + block_size_);
    block_size_ = 0;
  }

  std::vector<std::uint8_t>& out_;
  std::uint64_t pending_ = 0;
  int pending_bits_ = 0;
  std::array<std::uint8_t, 255> block_{};
  std::size_t block_size_ = 0;
};

// The string table as (prefix code, next index) -> code, open addressing.
// Twice as many slots as codes keeps probes short; clearing it is a fill of
// 32 KiB, once every ~4000 codes at worst.
class StringTable {
 public:
  static constexpr std::size_t kSlots = 2 * kTableLimit;

  void clear() { keys_.fill(kEmpty); }

  // The code of the key, or -1; `slot` is where the key would go.
  int find(std::uint32_t key, std::size_t& slot) const {
    std::size_t at = hash(key);
    while (keys_[at] != kEmpty) {
      if (keys_[at] == key) {
        slot = at;
        return codes_[at];
      }
      at = (at + 1) & (kSlots - 1);
    }
    slot = at;
    return -1;
  }
  void insert_at(std::size_t slot, std::uint32_t key, std::uint16_t code) {
    keys_[slot] = key;
    codes_[slot] = code;
  }

 private:
  static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;
  static std::size_t hash(std::uint32_t key) { return (key * 2654435761u) >> (32 - 13); }

  std::array<std::uint32_t, kSlots> keys_{};
  std::array<std::uint16_t, kSlots> codes_{};
};
static_assert(StringTable::kSlots == 1u << 13);

}  // namespace

int lzw_min_code_size(std::span<const std::uint8_t> indices) {
  std::uint8_t largest = 0;
  for (std::uint8_t index : indices) largest = std::max(largest, index);
  return std::max(2, static_cast<int>(std::bit_width(largest)));
}

void append_lzw_image_data(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> indices, int min_code_size) {
  out.push_back(static_cast<std::uint8_t>(min_code_size));
  const std::uint32_t clear_code = 1u << min_code_size;
  const std::uint32_t end_code = clear_code + 1;

  BlockWriter writer(out);
  auto table = std::make_unique<StringTable>();
  table->clear();
  int bits = min_code_size + 1;
  std::uint32_t next_code = clear_code + 2;

  // A code goes out at the current width; the width then grows as soon as
  // the next free code no longer fits, which is the moment a decoder, one
  // entry behind, widens too.
  auto emit = [&](std::uint32_t code) {
    writer.put(code, bits);
    if (next_code >= (1u << bits) && bits < kMaxCodeBits) ++bits;
  };

  emit(clear_code);
  if (!indices.empty()) {
    std::uint32_t current = indices[0];
    for (std::size_t i = 1; i < indices.size(); ++i) {
      const std::uint32_t index = indices[i];
      const std::uint32_t key = (current << 8) | index;
      std::size_t slot = 0;
      if (const int code = table->find(key, slot); code >= 0) {
        current = static_cast<std::uint32_t>(code);
        continue;
      }
      emit(current);
      table->insert_at(slot, key, static_cast<std::uint16_t>(next_code++));
      if (next_code == kTableLimit) {
        emit(clear_code);
        table->clear();
        bits = min_code_size + 1;
        next_code = clear_code + 2;
      }
      current = index;
    }
    emit(current);
  }
  emit(end_code);
  writer.finish();
}

}  // namespace zm
