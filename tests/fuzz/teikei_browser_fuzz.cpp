// Teikei.dat as the browser reads it, and that the editor's format of what was read reads back
// whole.
#include "tests/fuzz/fuzz_check.h"
#include "text/teikei.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  const text::TeikeiLoad load =
      text::ParseTeikei(fuzz::Bytes(data, size), text::BrowserDefaultTeikei());
  for (const text::TeikeiEntry& e : load.entries)
    FUZZ_CHECK(e.title.find('\n') == std::string::npos);
  const text::TeikeiLoad again =
      text::ParseTeikei(text::FormatTeikei(load.entries), text::EditorDefaultTeikei());
  FUZZ_CHECK(!again.damaged);
  FUZZ_CHECK(again.entries == load.entries);
  return 0;
}
