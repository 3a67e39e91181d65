// The arithmetic of a skin, apart from any window: where its bars and pictures sit around the
// browser area, the bars' gradients, the shape a picture gives the window, the hot spots, the
// grip's size limits and the iconized window's bobbing.
#pragma once

#include <vector>

#include "browser/skins/skin_file.h"
#include "ui/types.h"

namespace mirabo {

// The bars, by number.
enum SkinBar { kBarTop = 0, kBarRight = 1, kBarBottom = 2, kBarLeft = 3 };
// The pictures with a role, by number; 5 and more only decorate.
enum SkinPictureRole {
  kPicHandle = 0,
  kPicButtonsCopy = 1,
  kPicButtons = 2,
  kPicGrip = 3,
  kPicIcon = 4,
};

// The bar's place for the browser area `area` (client coordinates). Its length and thickness
// are kept between 0 and kMaxBitmapSide, whatever the file says.
ui::Rect BarBounds(int bar, const BarLook& look, const ui::Rect& area);
// A picture's place, of its bitmap's size, by its number and offsets.
ui::Rect PictureBounds(int number, int width, int height, int dx, int dy, const ui::Rect& area);

// The colours along a bar of `length` pixels, from its start to its end: each channel goes from
// start to middle over the first half and from middle to end over the rest, in steps of
// (middle - start) / half and (end - middle) / half, each value truncated and cut to its low
// 8 bits. A bar too short to have a half is the middle colour.
std::vector<ui::Color> Gradient(const BarLook& look, int length);
// The bar's pixels: each position of its gradient a line across its thickness.
ui::Bitmap BarPixels(int bar, const BarLook& look, int width, int height);

// The rectangles a picture gives the window's shape: each run of pixels in a row that are not
// the key colour becomes one rectangle one pixel high, moved by (x, y); rows from the top, runs
// from the left.
std::vector<ui::Rect> ShapeFromBitmap(const ui::Bitmap& bitmap, std::uint32_t key, int x, int y);

// Whether (x, y) lies in the hot spot, its four edges included.
bool InHotSpot(const HotRect& r, int x, int y);

// The size change of a drag on the grip, kept so that the browser area is never smaller than
// kMinBrowserWidth x kMinBrowserHeight and the window never larger than the screen.
inline constexpr int kMinBrowserWidth = 400;
inline constexpr int kMinBrowserHeight = 250;
struct SizeChange {
  int dx = 0, dy = 0;
  bool operator==(const SizeChange&) const = default;
};
SizeChange ClampResize(SizeChange d, int area_width, int area_height, int window_width,
                       int window_height, int screen_width, int screen_height);

// The iconized window's top at a step of its wave (degrees): up to 20 pixels about base.
int BobTop(int base, int step);

}  // namespace mirabo
