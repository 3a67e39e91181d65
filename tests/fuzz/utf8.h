// Whether text is well-formed UTF-8, for the Shift-JIS targets.
#pragma once

#include <string_view>

namespace fuzz {

inline bool IsUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    // Length from the lead byte; continuation bytes 0x80 to 0xBF, 0xC0, 0xC1 and bytes above 0xF4
    // start nothing, so they fail.
    std::size_t n = c < 0x80                 ? 1
                    : c >= 0xC2 && c <= 0xDF ? 2
                    : c >= 0xE0 && c <= 0xEF ? 3
                    : c >= 0xF0 && c <= 0xF4 ? 4
                                             : 0;
    if (n == 0 || i + n > s.size()) return false;
    // Only the first continuation byte is narrowed: E0 and F0 refuse overlong forms, ED refuses
    // surrogates, and F4 refuses anything above U+10FFFF; E0 9F 80, for example, fails.
    unsigned char lo = 0x80, hi = 0xBF;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
    for (std::size_t k = 1; k < n; ++k) {
      auto t = static_cast<unsigned char>(s[i + k]);
      if (t < lo || t > hi) return false;
      lo = 0x80;
      hi = 0xBF;
    }
    i += n;
  }
  return true;
}

}  // namespace fuzz
