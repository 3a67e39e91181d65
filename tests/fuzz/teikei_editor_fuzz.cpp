// Teikei.dat as the template editor reads it: opened and saved unchanged, every body keeps its
// bytes, whatever line ends the file had.
#include "tests/fuzz/fuzz_check.h"
#include "text/teikei.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  const std::string_view bytes = fuzz::Bytes(data, size);
  const text::TeikeiLoad editor = text::ParseTeikeiForEditor(bytes);
  const text::TeikeiLoad file = text::ParseTeikei(bytes, text::EditorDefaultTeikei());
  FUZZ_CHECK(editor.damaged == file.damaged);
  for (int i = 0; i < text::kTeikeiCount; ++i) {
    FUZZ_CHECK(editor.entries[i].title == file.entries[i].title);
    FUZZ_CHECK(text::TeikeiBodyFromCrLf(editor.entries[i].body) == file.entries[i].body);
  }
  return 0;
}
