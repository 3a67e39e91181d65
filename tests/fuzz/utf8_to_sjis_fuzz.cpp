// Text from the widgets and pages (UTF-8, or not) to Shift-JIS: what comes out reads back as
// well-formed UTF-8 and goes back and forth unchanged.
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/utf8.h"
#include "text/sjis.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  const std::string sjis = text::ToSjis(fuzz::Bytes(data, size));
  const std::string utf8 = text::ToUtf8(sjis);
  FUZZ_CHECK(fuzz::IsUtf8(utf8));
  FUZZ_CHECK(text::ToSjis(utf8) == sjis);
  return 0;
}
