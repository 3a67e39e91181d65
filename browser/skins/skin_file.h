// A skin's .skn file: four gradient bars, the pictures with their offsets, four hot spots and
// three colours, in text read as formatted input (any run of white space, blank lines
// included, where a line ends). A file that lacks a number, has one malformed or out of range,
// or names fewer than five pictures is no skin at all.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/types.h"

namespace mirabo {

// The pictures a skin needs: the handle, two copies of the button block, the grip, the icon.
inline constexpr int kSkinMinPictures = 5;

// A bar's record: three colours (start, middle, end) along it, its thickness, the length
// added to the browser area's side, and its offsets.
struct BarLook {
  std::array<int, 3> start{}, middle{}, end{};
  int thickness = 0, extra = 0, dx = 0, dy = 0;
  bool operator==(const BarLook&) const = default;
};

struct SkinPicture {
  std::string file;  // the bitmap's name in the Skin folder, as the file holds it
  int dx = 0, dy = 0;
  bool operator==(const SkinPicture&) const = default;
};

// A hot spot in the coordinates of its picture; every edge lies inside it.
struct HotRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const HotRect&) const = default;
};

struct SkinFile {
  std::array<BarLook, 4> bars;  // top, right, bottom, left
  std::vector<SkinPicture> pictures;
  std::array<HotRect, 4> hot;
  // The browser area's background; the tool bar's; the add-in strip's. As the file holds
  // them: ColorOf cuts each component to its low 8 bits.
  std::array<std::array<int, 3>, 3> colors{};
};

// The skin a .skn file's bytes describe; nullopt when they describe none.
std::optional<SkinFile> ParseSkn(std::string_view text);

// A colour of a skin file: each component cut to its low 8 bits (300 is 44).
ui::Color ColorOf(const std::array<int, 3>& rgb);

}  // namespace mirabo
