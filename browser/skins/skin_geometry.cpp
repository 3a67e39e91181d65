/*
 * Turns a skin file's numbers into window geometry. BarBounds and PictureBounds place bars and
 * pictures around the browser area, Gradient supplies BarPixels with one colour per position,
 * ShapeFromBitmap cuts a picture into one-pixel-high rectangles, and ClampResize bounds a grip
 * drag. Sums of file numbers are taken in 64 bits and passed through Coord or Extent, so even huge
 * or negative values give an int result.
 */
#include "browser/skins/skin_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "browser/skins/bmp.h"

namespace mirabo {

namespace {

// A coordinate computed from a file's numbers, kept to what a window can have.
int Coord(std::int64_t v) {
  // Positions are clamped to ±2^20 (1048576): a left of 10 plus a dx of INT_MAX gives 1048576.
  constexpr std::int64_t kFar = 1 << 20;
  return static_cast<int>(std::clamp<std::int64_t>(v, -kFar, kFar));
}
// A negative extra that makes W + extra negative gives a zero length, never a negative width.
int Extent(std::int64_t v) {
  return static_cast<int>(std::clamp<std::int64_t>(v, 0, kMaxBitmapSide));
}

}  // namespace

ui::Rect BarBounds(int bar, const BarLook& s, const ui::Rect& a) {
  const std::int64_t L = a.left, T = a.top, W = a.width, H = a.height;
  const int thick = Extent(s.thickness);
  switch (bar) {
    case kBarTop:
      // The top bar lies just above the area: area top 100 and thickness 8 give y 92 and height 8.
      return {Coord(L + s.dx), Coord(T - thick + s.dy), Extent(W + s.extra), thick};
    case kBarRight:
      return {Coord(L + W + s.dx), Coord(T + s.dy), thick, Extent(H + s.extra)};
    case kBarBottom:
      return {Coord(L + s.dx), Coord(T + H + s.dy), Extent(W + s.extra), thick};
    default:
      // kBarLeft and any other number land here; the left bar starts at the area's left edge
      // itself, shifted only by dx and dy, not by its thickness.
      return {Coord(L + s.dx), Coord(T + s.dy), thick, Extent(H + s.extra)};
  }
}

ui::Rect PictureBounds(int number, int w, int h, int dx, int dy, const ui::Rect& a) {
  const std::int64_t L = a.left, T = a.top, W = a.width, H = a.height;
  switch (number) {
    case kPicButtonsCopy:
    case kPicButtons:
      // Both button blocks are right-aligned to the area and sit above it: with L 0, W 800 and a
      // 120 x 30 picture, x is 680 and y is T - 30.
      return {Coord(L + W - w + dx), Coord(T - h + dy), w, h};
    case kPicGrip:
      return {Coord(L + W + dx), Coord(T + H + dy), w, h};
    default:
      // The handle, the icon and the decorations sit above the area at its left edge.
      return {Coord(L + dx), Coord(T - h + dy), w, h};
  }
}

std::vector<ui::Color> Gradient(const BarLook& s, int length) {
  std::vector<ui::Color> out;
  // For length 1, half is 0, so the steps are skipped and the only colour is the middle one.
  if (length <= 0) return out;
  const int half = length / 2;
  int channel[3][3];  // [start, middle, end][r, g, b]
  for (int c = 0; c < 3; ++c) {
    channel[0][c] = s.start[c];
    channel[1][c] = s.middle[c];
    channel[2][c] = s.end[c];
  }
  out.reserve(length);
  for (int p = 0; p < length; ++p) {
    int v[3];
    for (int c = 0; c < 3; ++c) {
      double value = channel[1][c];
      if (half > 0) {
        const double one = (static_cast<double>(channel[1][c]) - channel[0][c]) / half;
        const double two = (static_cast<double>(channel[2][c]) - channel[1][c]) / half;
        // With start 0, middle 100 and length 10: half is 5 and the step is 20, so p 3 gives 60
        // and p 5 begins the second leg at the middle colour.
        value = p < half ? channel[0][c] + p * one : channel[1][c] + (p - half) * two;
      }
      // The value is truncated, then masked: 300 becomes 44 and -1 becomes 255.
      v[c] = static_cast<int>(static_cast<std::int64_t>(value) & 0xff);
    }
    out.push_back(ui::Color::Rgb(v[0], v[1], v[2]));
  }
  return out;
}

ui::Bitmap BarPixels(int bar, const BarLook& look, int width, int height) {
  ui::Bitmap b;
  if (width <= 0 || height <= 0) return b;
  b.width = width;
  b.height = height;
  b.pixels.resize(static_cast<std::size_t>(width) * height);
  const bool across = bar == kBarTop || bar == kBarBottom;
  std::vector<ui::Color> colors = Gradient(look, across ? width : height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const ui::Color& c = colors[across ? x : y];
      // Each pixel is packed as 0x00RRGGBB.
      b.pixels[static_cast<std::size_t>(y) * width + x] = c.r << 16 | c.g << 8 | c.b;
    }
  return b;
}

std::vector<ui::Rect> ShapeFromBitmap(const ui::Bitmap& b, std::uint32_t key, int x, int y) {
  std::vector<ui::Rect> out;
  for (int row = 0; row < b.height; ++row) {
    int col = 0;
    // Row key,A,A,key,B gives two rectangles: one from column 1, 2 wide, and one from column 4, 1
    // wide.
    while (col < b.width) {
      if (b.At(col, row) == key) {
        ++col;
        continue;
      }
      int from = col;
      while (col < b.width && b.At(col, row) != key) ++col;
      out.push_back({x + from, y + row, col - from, 1});
    }
  }
  return out;
}

bool InHotSpot(const HotRect& r, int x, int y) {
  // A rectangle whose right is less than its left contains no point.
  return r.left <= x && x <= r.right && r.top <= y && y <= r.bottom;
}

SizeChange ClampResize(SizeChange d, int area_width, int area_height, int window_width,
                       int window_height, int screen_width, int screen_height) {
  // In the order the limits were applied one pixel at a time: the screen wins over the floor.
  std::int64_t dx = d.dx, dy = d.dy;
  // With an area 450 wide, dx cannot go below -50.
  dx = std::max<std::int64_t>(dx, std::int64_t{kMinBrowserWidth} - area_width);
  dy = std::max<std::int64_t>(dy, std::int64_t{kMinBrowserHeight} - area_height);
  // With a screen 1024 wide and a window 1000 wide, dx is at most 24.
  dx = std::min<std::int64_t>(dx, std::int64_t{screen_width} - window_width);
  dy = std::min<std::int64_t>(dy, std::int64_t{screen_height} - window_height);
  return {Coord(dx), Coord(dy)};
}

int BobTop(int base, int step) {
  // The step is in degrees, taken with pi as 3.14159, and the sum truncates toward zero: step 90
  // gives base + 20.
  return static_cast<int>(base + 20 * std::sin(step * 3.14159 / 180));
}

}  // namespace mirabo
