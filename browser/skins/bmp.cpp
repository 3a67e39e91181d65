/*
 * Reads a bitmap file's bytes into ui::Bitmap pixels packed as 0xRRGGBB from the file's blue,
 * green, red byte order. It checks the "BM" signature and one of two header forms, reads the
 * palette for 1, 4 and 8 bits per pixel, and confirms that every row lies inside the bytes before
 * copying. It then copies pixels row by row, flipping bottom-up files so that output row 0 is the
 * top.
 */
#include "browser/skins/bmp.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace mirabo {

namespace {

// Little-endian 16-bit read; the caller must already know that at + 1 is inside b.
std::uint32_t U16(std::string_view b, std::size_t at) {
  return static_cast<std::uint8_t>(b[at]) | static_cast<std::uint8_t>(b[at + 1]) << 8;
}
// Low half first: bytes 01 02 03 04 give 0x04030201.
std::uint32_t U32(std::string_view b, std::size_t at) { return U16(b, at) | U16(b, at + 2) << 16; }

}  // namespace

std::optional<ui::Bitmap> ReadBmp(std::string_view b) {
  constexpr std::size_t kFileHeader = 14;
  // 26 bytes are the 14-byte file header plus the 12-byte OS/2 header, which covers every field
  // the first branch reads.
  if (b.size() < kFileHeader + 12 || b[0] != 'B' || b[1] != 'M') return std::nullopt;
  const std::uint32_t data_at = U32(b, 10);
  const std::uint32_t header = U32(b, kFileHeader);
  std::int64_t width = 0, height = 0;
  std::uint32_t bits = 0, compression = 0, colours_used = 0;
  std::size_t palette_entry = 4;
  if (header == 12) {  // the OS/2 header: 16-bit sizes, three-byte palette entries
    width = static_cast<std::int16_t>(U16(b, kFileHeader + 4));
    height = static_cast<std::int16_t>(U16(b, kFileHeader + 6));
    bits = U16(b, kFileHeader + 10);
    palette_entry = 3;
  } else if (header >= 40 && header <= 124 && b.size() >= kFileHeader + header) {
    width = static_cast<std::int32_t>(U32(b, kFileHeader + 4));
    height = static_cast<std::int32_t>(U32(b, kFileHeader + 8));
    bits = U16(b, kFileHeader + 14);
    compression = U32(b, kFileHeader + 16);
    colours_used = U32(b, kFileHeader + 32);
  } else {
    return std::nullopt;
  }
  // Uncompressed only; 32-bit pixels may name their masks (bit fields), read as BGRX.
  if (compression != 0 && !(compression == 3 && bits == 32)) return std::nullopt;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return std::nullopt;
  // A negative height marks rows stored top-down; it came from 16 or 32 bits, so llabs in 64 bits
  // cannot overflow.
  const bool top_down = height < 0;
  height = std::llabs(height);
  // Bounding both sides keeps width * height and width * bits far inside int and size_t.
  if (width <= 0 || height <= 0 || width > kMaxBitmapSide || height > kMaxBitmapSide)
    return std::nullopt;

  std::vector<std::uint32_t> palette;
  if (bits <= 8) {
    // Zero colours_used means the full palette: 4 bits with 0 gives 16 entries, while 20 is
    // refused below.
    std::size_t count = colours_used ? colours_used : (1u << bits);
    if (count > (1u << bits)) return std::nullopt;
    std::size_t at = kFileHeader + header;
    if (compression == 3) at += 12;
    // The palette must fit inside the bytes before any entry is read.
    if (at + count * palette_entry > b.size()) return std::nullopt;
    for (std::size_t i = 0; i < count; ++i, at += palette_entry)
      palette.push_back(static_cast<std::uint8_t>(b[at + 2]) << 16 |
                        static_cast<std::uint8_t>(b[at + 1]) << 8 |
                        static_cast<std::uint8_t>(b[at]));
  }
  // Rows are padded to whole 4-byte words: width 5 at 24 bits is 120 bits, (120 + 31) / 32 = 4
  // words, 16 bytes.
  const std::size_t stride = ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
  // Dividing the bytes after data_at by stride, instead of multiplying stride by height, cannot
  // overflow; passing it means every row read below is in range.
  if (data_at > b.size() || (b.size() - data_at) / stride < static_cast<std::size_t>(height))
    return std::nullopt;

  ui::Bitmap out;
  out.width = static_cast<int>(width);
  out.height = static_cast<int>(height);
  out.pixels.resize(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < out.height; ++y) {
    // Bottom-up files store the picture's last row first, so output row y reads file row height -
    // 1 - y.
    const std::size_t row = data_at + stride * (top_down ? y : out.height - 1 - y);
    for (int x = 0; x < out.width; ++x) {
      std::uint32_t c;
      if (bits >= 24) {
        // 24-bit pixels take three bytes, 32-bit ones four, whose fourth byte is skipped.
        std::size_t at = row + static_cast<std::size_t>(x) * (bits / 8);
        c = static_cast<std::uint8_t>(b[at + 2]) << 16 | static_cast<std::uint8_t>(b[at + 1]) << 8 |
            static_cast<std::uint8_t>(b[at]);
      } else {
        std::size_t bit = static_cast<std::size_t>(x) * bits;
        unsigned byte = static_cast<std::uint8_t>(b[row + bit / 8]);
        // Indexes are packed from the high bit down: at 4 bits, x = 3 is bit 12, so byte 1 shifted
        // by 8 - 4 - 4 = 0 gives its low nibble.
        unsigned index = (byte >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
        // An index beyond the palette is black, as the system drew it.
        c = index < palette.size() ? palette[index] : 0;
      }
      out.pixels[static_cast<std::size_t>(y) * out.width + x] = c;
    }
  }
  return out;
}

}  // namespace mirabo
