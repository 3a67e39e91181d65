// your.id: what the start-up reader makes of any bytes, and that the writer's format reads back.
#include "browser/member/saved_id.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  const mirabo::SavedId s = mirabo::ParseSavedId(fuzz::Bytes(data, size));
  FUZZ_CHECK(s.id.find('\n') == std::string::npos);
  FUZZ_CHECK(s.password.find('\n') == std::string::npos);
  // Saved again (WriteSavedId's format), the file reads back as it was read.
  const mirabo::SavedId again = mirabo::ParseSavedId(s.id + "\r\n" + s.password + "\r\n");
  FUZZ_CHECK(again.id == s.id && again.password == s.password);
  return 0;
}
