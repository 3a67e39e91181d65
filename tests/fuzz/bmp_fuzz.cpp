// A skin's bitmap: any bytes are read or refused; a picture that is read holds every pixel it
// names, and its shape stays inside it.
#include "browser/skins/bmp.h"
#include "browser/skins/skin_geometry.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  const std::optional<ui::Bitmap> bitmap = mirabo::ReadBmp(fuzz::Bytes(data, size));
  if (!bitmap) return 0;
  FUZZ_CHECK(bitmap->width >= 0 && bitmap->height >= 0);
  FUZZ_CHECK(bitmap->pixels.size() == std::size_t(bitmap->width) * std::size_t(bitmap->height));
  const std::uint32_t key = bitmap->pixels.empty() ? 0 : bitmap->pixels.front();
  for (const ui::Rect& r : mirabo::ShapeFromBitmap(*bitmap, key, 0, 0)) {
    FUZZ_CHECK(r.height == 1 && r.width > 0);
    FUZZ_CHECK(r.left >= 0 && r.right() <= bitmap->width && r.top >= 0 && r.top < bitmap->height);
  }
  return 0;
}
