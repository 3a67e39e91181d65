// Picture files for the tests, written byte by byte: small Windows metafiles (WMF and EMF) of
// two colours, a damaged icon, and what a drawn picture shows at a pixel.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdint>
#include <string>

namespace e2e {

// Little-endian fields, as the metafile formats store them.
class LittleEndian {
 public:
  LittleEndian& u16(std::uint32_t v) {
    bytes_ += static_cast<char>(v & 0xFF);
    bytes_ += static_cast<char>((v >> 8) & 0xFF);
    return *this;
  }
  LittleEndian& u32(std::uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// A Windows colour value (0x00BBGGRR) for a colour written 0xRRGGBB.
inline std::uint32_t ColorRef(std::uint32_t rgb) {
  return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | (rgb >> 16);
}

// A placeable Windows metafile of 32 x 32 units at 96 units an inch (a 32-pixel icon): the left
// half filled with one colour, the right half with another, without outlines.
inline std::string TwoColourWmf(std::uint32_t left_rgb, std::uint32_t right_rgb) {
  LittleEndian records;
  records.u32(8).u16(0x02FA).u16(5).u16(0).u16(0).u32(0);  // CREATEPENINDIRECT, no line: #0
  records.u32(4).u16(0x012D).u16(0);                       // SELECTOBJECT #0
  records.u32(7).u16(0x02FC).u16(0).u32(ColorRef(left_rgb)).u16(0);  // CREATEBRUSHINDIRECT: #1
  records.u32(4).u16(0x012D).u16(1);
  records.u32(7).u16(0x041B).u16(32).u16(16).u16(0).u16(0);  // RECTANGLE bottom right top left
  records.u32(7).u16(0x02FC).u16(0).u32(ColorRef(right_rgb)).u16(0);  // #2
  records.u32(4).u16(0x012D).u16(2);
  records.u32(7).u16(0x041B).u16(32).u16(32).u16(0).u16(16);
  records.u32(3).u16(0);  // EOF
  LittleEndian placeable;
  placeable.u32(0x9AC6CDD7).u16(0).u16(0).u16(0).u16(32).u16(32).u16(96).u32(0);
  std::uint32_t checksum = 0;
  const std::string& p = placeable.bytes();
  for (int i = 0; i < 20; i += 2)
    checksum ^= static_cast<unsigned char>(p[i]) | (static_cast<unsigned char>(p[i + 1]) << 8);
  placeable.u16(checksum);
  LittleEndian header;  // in 16-bit words: the whole metafile, the largest record
  header.u16(1).u16(9).u16(0x0300).u32((18 + records.bytes().size()) / 2).u16(3).u32(8).u16(0);
  return placeable.bytes() + header.bytes() + records.bytes();
}

// An enhanced metafile of 32 x 32 pixels: the left half one colour, the right half another.
inline std::string TwoColourEmf(std::uint32_t left_rgb, std::uint32_t right_rgb) {
  LittleEndian records;
  records.u32(37).u32(12).u32(0x80000008);  // SELECTOBJECT the stock NULL_PEN
  records.u32(39).u32(24).u32(1).u32(0).u32(ColorRef(left_rgb)).u32(0);  // CREATEBRUSHINDIRECT
  records.u32(37).u32(12).u32(1);
  records.u32(43).u32(24).u32(0).u32(0).u32(16).u32(32);  // RECTANGLE left top right bottom
  records.u32(39).u32(24).u32(2).u32(0).u32(ColorRef(right_rgb)).u32(0);
  records.u32(37).u32(12).u32(2);
  records.u32(43).u32(24).u32(16).u32(0).u32(32).u32(32);
  records.u32(14).u32(20).u32(0).u32(16).u32(20);  // EOF
  const std::uint32_t count = 9;                   // with the header
  LittleEndian header;
  header.u32(1).u32(88);                               // HEADER, its size
  header.u32(0).u32(0).u32(31).u32(31);                // bounds, in pixels
  header.u32(0).u32(0).u32(847).u32(847);              // frame, in hundredths of a millimetre
  header.u32(0x464D4520).u32(0x10000);                 // " EMF", version
  header.u32(88 + records.bytes().size()).u32(count);  // bytes, records
  header.u16(3).u16(0).u32(0).u32(0).u32(0);           // handles, descriptions, palette
  header.u32(1024).u32(768).u32(271).u32(203);         // the reference device
  return header.bytes() + records.bytes();
}

// An icon file whose directory promises a 16 x 16 picture that is not there.
inline std::string DamagedIcon() {
  LittleEndian icon;
  icon.u16(0).u16(1).u16(1);                                 // an icon file of one picture
  icon.u16(0x1010).u16(0).u16(1).u16(32).u32(1128).u32(22);  // 16 x 16, 1128 bytes at 22
  return icon.bytes() + "not a picture";
}

// The colour of a picture at x, y, as 0xRRGGBB.
inline std::uint32_t PixelAt(GdkPixbuf* p, int x, int y) {
  const guchar* px = gdk_pixbuf_read_pixels(p) + y * gdk_pixbuf_get_rowstride(p) +
                     x * gdk_pixbuf_get_n_channels(p);
  return (px[0] << 16) | (px[1] << 8) | px[2];
}

}  // namespace e2e
