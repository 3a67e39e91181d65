// Shift-JIS bytes from a file or page to UTF-8: always well formed, and once converted, the
// text goes back and forth unchanged.
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/utf8.h"
#include "text/sjis.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  const std::string utf8 = text::ToUtf8(fuzz::Bytes(data, size));
  FUZZ_CHECK(fuzz::IsUtf8(utf8));
  const std::string sjis = text::ToSjis(utf8);
  FUZZ_CHECK(text::ToSjis(text::ToUtf8(sjis)) == sjis);
  return 0;
}
