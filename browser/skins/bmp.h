// Windows bitmap files (.bmp) read into pixels: uncompressed 1, 4, 8, 24 and 32 bits per
// pixel, bottom-up or top-down. Whatever the bytes hold, reading never goes outside them.
#pragma once

#include <optional>
#include <string_view>

#include "ui/types.h"

namespace mirabo {

// The largest picture read, on each side; bigger ones are refused.
inline constexpr int kMaxBitmapSide = 8192;

// The pixels of a bitmap file's bytes; nullopt when they are not a bitmap this reads.
std::optional<ui::Bitmap> ReadBmp(std::string_view bytes);

}  // namespace mirabo
