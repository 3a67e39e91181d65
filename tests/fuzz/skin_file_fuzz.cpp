// A skin's .skn file: any bytes are read or refused, never more; a skin that is read has its
// five pictures at least, and its bars make gradients and pixels of the sizes asked for.
#include "browser/skins/skin_file.h"
#include "browser/skins/skin_geometry.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  const std::optional<mirabo::SkinFile> skin = mirabo::ParseSkn(fuzz::Bytes(data, size));
  if (!skin) return 0;
  FUZZ_CHECK(skin->pictures.size() >= std::size_t(mirabo::kSkinMinPictures));
  for (int bar = 0; bar < 4; ++bar) {
    const mirabo::BarLook& look = skin->bars[bar];
    for (int length : {0, 1, 2, 7, 64})
      FUZZ_CHECK(mirabo::Gradient(look, length).size() == std::size_t(length));
    const ui::Bitmap pixels = mirabo::BarPixels(bar, look, 9, 5);
    FUZZ_CHECK(pixels.pixels.size() == std::size_t(pixels.width) * std::size_t(pixels.height));
  }
  return 0;
}
